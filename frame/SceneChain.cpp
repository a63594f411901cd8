#include "frame/SceneChain.h"

#include <array>
#include <map>

#include "engine/director.h"
#include "engine/log.h"
#include "scenes/GamePlayScenePizzaMaking.h"
#include "scenes/Policy.h"

namespace {
// Scenes whose class is not built yet have no factory.
const std::array kChain = {
    // name                          factory               back                         next                          home        fade
    SceneLink{"Policy",                   &Policy::createScene, nullptr,                    "Splash",                      nullptr,    0.5f},
    SceneLink{"Splash",                   nullptr,              nullptr,                    "MainMenu",                    nullptr,    0.5f},
    SceneLink{"MainMenu",                 nullptr,              nullptr,                    "GamePlaySceneAnnoucement",    nullptr,    0.5f},
    SceneLink{"GamePlaySceneAnnoucement", nullptr,              "MainMenu",                 "GamePlayScenePizzaMaking",    nullptr,    0.5f},
    SceneLink{"GamePlayScenePizzaMaking", &GamePlayScenePizzaMaking::createScene, "GamePlaySceneAnnoucement", "GamePlaySceneSaladMaking",    nullptr,    0.5f},
    SceneLink{"GamePlaySceneSaladMaking", nullptr,              "GamePlayScenePizzaMaking", "GamePlaySceneNutsMaking",     nullptr,    0.5f},
    SceneLink{"GamePlaySceneNutsMaking",  nullptr,              "GamePlaySceneSaladMaking", "GamePlaySceneRollMaking",     nullptr,    0.5f},
    SceneLink{"GamePlaySceneRollMaking",  nullptr,              "GamePlaySceneNutsMaking",  "GamePlaySceneRollMaking1",    nullptr,    0.5f},
    SceneLink{"GamePlaySceneRollMaking1", nullptr,              "GamePlaySceneRollMaking",  "GamePlaySceneDressing",       nullptr,    0.5f},
    SceneLink{"GamePlaySceneDressing",    nullptr,              "GamePlaySceneRollMaking1", "GamePlaySceneSnapShot",       "MainMenu", 0.8f},
    SceneLink{"GamePlaySceneSnapShot",    nullptr,              nullptr,                    nullptr,                       "MainMenu", 0.5f},
};
} // namespace

std::span<const SceneLink> sceneChain() { return kChain; }

const SceneLink* findScene(const std::string& name) {
    for (const auto& s : kChain)
        if (name == s.name) return &s;
    return nullptr;
}

namespace {
std::map<std::string, SceneFactory>& overrides() {
    static std::map<std::string, SceneFactory> o;
    return o;
}
} // namespace

void overrideSceneFactory(const std::string& name, SceneFactory factory) {
    if (factory) overrides()[name] = factory;
    else overrides().erase(name);
}

std::unique_ptr<mz::Scene> createScene(const std::string& name) {
    if (auto it = overrides().find(name); it != overrides().end()) return it->second();
    const SceneLink* s = findScene(name);
    if (!s || !s->create) return nullptr;
    return s->create();
}

const char* firstPlayableScene() {
    for (const auto& s : kChain)
        if (s.create && std::string_view(s.name) != "Policy") return s.name;
    return nullptr;
}

namespace {
std::string startScene;
}

void setStartScene(const std::string& name) { startScene = name; }

std::string sceneAfterPolicy() {
    if (!startScene.empty() && findScene(startScene) && findScene(startScene)->create) return startScene;
    const char* first = firstPlayableScene();
    return first ? first : "";
}

void goToLinkedScene(const std::string& from, SceneExit exit) {
    const SceneLink* link = findScene(from);
    if (!link) return;
    const char* to = exit == SceneExit::Back ? link->back : exit == SceneExit::Next ? link->next : link->home;
    auto scene = to ? createScene(to) : nullptr;
    if (!scene) {
        mz::log("scene %s not built yet; %s starts again", to ? to : "(none)", from.c_str());
        scene = createScene(from);
    }
    if (scene) mz::Director::instance().replaceScene(std::move(scene), link->fade);
}
