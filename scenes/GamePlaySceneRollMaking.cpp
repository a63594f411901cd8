/*
 * Joins two ready-made stages, a meat machine and a tomato cutting stage, into one scene and hands
 * control from one to the other. The constructor gives each stage its description with call-backs
 * into this scene, init makes the nodes of both, and their step rows go into one table. Play
 * starts when the entering transition ends and the machine's switch is enabled. The machine's
 * closing sequence carries the opening of the cutting stage at its end, and the cutting stage's
 * allCut call-back ends the scene by shaking nextItem.
 */
#include "scenes/GamePlaySceneRollMaking.h"

#include <string>

#include "engine/actions/actions.h"
#include "engine/core/log.h"
#include "engine/nodes/sprite.h"
#include "frame/SceneFactory.h"
#include "scenes/KitchenKit.h"

// The log lines this file writes ("roll meat1" to "roll meat15") are the game's own and stay letter
// for letter, spelling included: they only look like leftover debugging.

using namespace mz;
using namespace kitchen;

namespace {

constexpr const char* kStage11Start = "sounds/11th-meat-machine/speaking/start.mp3";
// The folder's name is spelt so.
constexpr const char* kStage12Start = "sounds/12th-scene-cutting -tomatoo/speaking/start.mp3";

// Stage 12, with the log lines its creation writes: all three tomatoes from
// the one picture, whose name says potato.
CuttingDescription tomatoCutting(std::function<void()> allCut) {
    using Made = CuttingDescription::Made;
    constexpr const char* kTomato = "RollMaking/Cutting/potato1.png";
    // Each piecesOf pair is a first index into piecePositions and a count: {2, 2} gives the second
    // tomato pieces 2 and 3, and the three pairs use up the six places. A change to one list needs
    // the other changed with it. The fields must also stay in the order the struct declares them,
    // as designated initialisers require.
    return {
        .steps = {"C1", "C2", "C3"},
        .itemName = "tomatoes",
        .items = {{kTomato, 1, {743, 113}}, {kTomato, 2, {797, 130}}, {kTomato, 3, {721, 142}}},
        .knifeStand = {"RollMaking/Cutting/stand.png", 14, {265, 109}},
        .knife = {"RollMaking/Cutting/knife.png", 15, {234, 120}},
        .pieceName = "tomatoPieces",
        .piecePicture = "RollMaking/Cutting/p-",
        .piecePositions = {{440, 118}, {451, 99}, {466, 80}, {525, 122}, {541, 106}, {541, 84}},
        .piecesOf = {{0, 2}, {2, 2}, {4, 2}},
        .hiddenAtCreation = true,
        .onTheBoard = {448, 122},
        .knifeAtItem = {438, 156},
        .knifeRest = {234, 120},
        .firstSaw = 25,
        .selectItem = "sounds/12th-scene-cutting -tomatoo/select-vegetables.mp3",
        .knifeLoop = "sounds/12th-scene-cutting -tomatoo/knife-sound.mp3",
        .allCut = std::move(allCut),
        .onCreation =
            [](Made what, int t) {
                // With t running from 0 to 2 the tomatoes log 4, 5 and 6, which leads on to the
                // fixed 7, 8 and 9 below.
                switch (what) {
                case Made::Item: log("roll meat%d", 4 + t); break;
                case Made::Stand: log("roll meat7"); break;
                case Made::Knife: log("roll meat8"); break;
                case Made::Pieces: log("roll meat9"); break;
                }
            },
    };
}

} // namespace

// The call-backs given to both stages capture this, so the scene must keep its address for as long
// as the stages can call them. Handing it about by unique_ptr does that; a move or copy of the
// object would leave them pointing at the old one.
GamePlaySceneRollMaking::GamePlaySceneRollMaking()
    : machine({.sounds = {"sounds/11th-meat-machine/on-button.mp3", "sounds/11th-meat-machine/meat-machine-sound.mp3",
                          "sounds/11th-meat-machine/piece-in-machine.mp3"},
               .onCreation =
                   [](MeatMachineDescription::Made what) {
                       if (what == MeatMachineDescription::Made::Machine) {
                           log("roll meat1");
                           return;
                       }
                       log("roll meat2");
                       log("roll meat3");
                   },
               .stageOpening = [this](std::vector<Own<FiniteTimeAction>>& closing) { appendStageOpening(closing); }}),
      cutting(tomatoCutting([this] {
          // Runs on the scene itself, one second after the stage reports its last cut.
          runAction(Sequence::create(DelayTime::create(1.0f), CallFunc::create([this] {
              completionEffect();
              shakeNode(nextItem, 10, 0, 0.3f);
          })));
      })) {}

std::unique_ptr<GamePlaySceneRollMaking> GamePlaySceneRollMaking::create() {
    return createSceneLayer<GamePlaySceneRollMaking>();
}

std::unique_ptr<Scene> GamePlaySceneRollMaking::createScene() {
    return createSceneWith<GamePlaySceneRollMaking>("GamePlaySceneRollMaking");
}

// --- creation -------------------------------------------------------------------

bool GamePlaySceneRollMaking::init() {
    isExitDialogShown = 0;
    buildFrame({{80, 490}, {860, 490}, 5});
    const Background bg = addBackground(*this, "NutsMaking/bg.png", "NutsMaking/eye.png", {476, 323});
    background = bg.background;
    eyeSprite = bg.eye;
    // The machine is handed the background, so addBackground has to come first.
    machine.create(*this, background);
    cutting.create(*this);
    // The numbering skips 13.
    for (const char* line : {"roll meat10", "roll meat11", "roll meat12", "roll meat14", "roll meat15"}) log("%s", line);
    buildSteps();
    finishFrame();
    // The loop above ends with this line too, so the log shows it once before the step table is
    // built and once after the frame is finished.
    log("roll meat15");
    return true;
}

// --- the step table ---------------------------------------------------------------

void GamePlaySceneRollMaking::buildSteps() {
    // The rows are asked for only after both stages have created their nodes in init.
    std::vector<StepRow> rows = machine.rows();
    std::vector<StepRow> cuttingRows = cutting.rows();
    rows.insert(rows.end(), cuttingRows.begin(), cuttingRows.end());
    steps.setRows(std::move(rows));
}

void GamePlaySceneRollMaking::onEnterTransitionDidFinish() {
    SceneFrame::onEnterTransitionDidFinish();
    playEffect(kStage11Start, false);
    runAction(Sequence::create(DelayTime::create(0.5f), CallFunc::create([this] { machine.enableSwitchOn(); })));
}

// --- stage 11 closing, then stage 12 ------------------------------------------------

void GamePlaySceneRollMaking::appendStageOpening(std::vector<Own<FiniteTimeAction>>& closing) {
    // These steps are added behind whatever the machine has already put in the vector, so their
    // delays count from the end of its own closing: speech and tomatoes at 0.5 s, the first tomato
    // enabled at 1.0 s.
    closing.push_back(DelayTime::create(0.5f));
    closing.push_back(CallFunc::create([this] {
        playEffect(kStage12Start, false);
        cutting.show();
    }));
    closing.push_back(DelayTime::create(0.5f));
    // Comes after show(), since the stage is made hidden and a tomato must be on screen before it
    // can be asked for.
    closing.push_back(CallFunc::create([this] { cutting.enableFirst(); }));
}
