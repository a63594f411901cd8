/*
 * Ties every scene name to its factory, its fade time and the names its back, next and home
 * buttons lead to. The links are plain names, so renaming a scene means changing its own row and
 * each row that points to it: "MainMenu", for example, is also the next of the splash, the back of
 * the announcement and the home of the last two rows. A null name means that the row has no such
 * link, as with the photo review, which can only go home. One function lets others read the table
 * and the other hands it to the frame.
 */
#include "scenes/GameScenes.h"

#include <array>

#include "frame/SceneChain.h"
#include "scenes/GamePlaySceneAnnoucement.h"
#include "scenes/GamePlaySceneDressing.h"
#include "scenes/GamePlaySceneNutsMaking.h"
#include "scenes/GamePlayScenePizzaMaking.h"
#include "scenes/GamePlaySceneRollMaking.h"
#include "scenes/GamePlaySceneRollMaking1.h"
#include "scenes/GamePlaySceneSaladMaking.h"
#include "scenes/GamePlaySceneSnapShot.h"
#include "scenes/MainMenu.h"
#include "scenes/Policy.h"
#include "scenes/Splash.h"

namespace {
// Every scene of the game, in the order of play.
constexpr std::array kChain = {
    // name                          factory               back                         next                          home        fade
    SceneLink{"Policy",                   &Policy::createScene, nullptr,                    "Splash",                      nullptr,    0.5f},
    SceneLink{"Splash",                   &Splash::createScene, nullptr,                    "MainMenu",                    nullptr,    0.5f},
    SceneLink{"MainMenu",                 &MainMenu::createScene, nullptr,                    "GamePlaySceneAnnoucement",    nullptr,    0.5f},
    SceneLink{"GamePlaySceneAnnoucement", &GamePlaySceneAnnoucement::createScene, "MainMenu",                 "GamePlayScenePizzaMaking",    nullptr,    0.5f},
    SceneLink{"GamePlayScenePizzaMaking", &GamePlayScenePizzaMaking::createScene, "GamePlaySceneAnnoucement", "GamePlaySceneSaladMaking",    nullptr,    0.5f},
    SceneLink{"GamePlaySceneSaladMaking", &GamePlaySceneSaladMaking::createScene, "GamePlayScenePizzaMaking", "GamePlaySceneNutsMaking",     nullptr,    0.5f},
    SceneLink{"GamePlaySceneNutsMaking",  &GamePlaySceneNutsMaking::createScene, "GamePlaySceneSaladMaking", "GamePlaySceneRollMaking",     nullptr,    0.5f},
    SceneLink{"GamePlaySceneRollMaking",  &GamePlaySceneRollMaking::createScene, "GamePlaySceneNutsMaking",  "GamePlaySceneRollMaking1",    nullptr,    0.5f},
    SceneLink{"GamePlaySceneRollMaking1", &GamePlaySceneRollMaking1::createScene, "GamePlaySceneRollMaking",  "GamePlaySceneDressing",       nullptr,    0.5f},
    // Its next is the photo taken.
    SceneLink{"GamePlaySceneDressing",    &GamePlaySceneDressing::createScene, "GamePlaySceneRollMaking1", "GamePlaySceneSnapShot", "MainMenu", 0.8f},
    SceneLink{"GamePlaySceneSnapShot",    &GamePlaySceneSnapShot::createScene, nullptr,                    nullptr,                 "MainMenu", 0.5f},
};
} // namespace

// The span points straight at the constant table, which lives as long as the program, so a caller
// may keep it.
std::span<const SceneLink> gameSceneChain() { return kChain; }

// Passes the same constant table each time, so a second call changes nothing.
void installGameScenes() { setSceneChain(kChain); }
