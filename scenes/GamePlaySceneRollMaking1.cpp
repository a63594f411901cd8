/*
 * Plays tomato mixing, roll filling and frying as one chain of taps. Each tap starts a sequence
 * whose last call-back sets the flag of the next step, so the order of play lives in the sequences
 * and not in the table. Filling loops over three rolls: currentRoll picks the one being worked and
 * endOfRoll either opens the next or changes to the frying stage. The mixing bowl is used again as
 * the paste source in filling, and one hint hand serves both filling and frying.
 */
#include "scenes/GamePlaySceneRollMaking1.h"

#include <algorithm>
#include <string>

#include "engine/actions/actions.h"
#include "engine/director/director.h"
#include "engine/nodes/input.h"
#include "engine/nodes/particle_system.h"
#include "engine/nodes/sprite.h"
#include "frame/SceneFactory.h"
#include "scenes/KitchenKit.h"

using namespace mz;
using namespace kitchen;

namespace {

constexpr const char* kSelection = "sounds/selection.mp3";
constexpr const char* kStage13Start = "sounds/13th-mix-tomatoo/speaking/start.mp3";
constexpr const char* kStirLoop = "sounds/13th-mix-tomatoo/spoon-stove.mp3";
constexpr const char* kStage14Start = "sounds/14th-scene-filling/speaking/start.mp3";
constexpr const char* kStage14End = "sounds/14th-scene-filling/speaking/end.mp3";
// Both the place the spoon is made at and the place it returns to after stirring.
constexpr Vec2 kSpoonRest{730, 135};
constexpr Vec2 kSpoonOverBowl{538, 219};
constexpr Vec2 kHandAtTray{472, 197};
// Left of the screen: the hand is put out of sight by its place and stays visible, so the shake
// begun in init need not be started again.
constexpr Vec2 kHandAwayFilling{-300, 356};

// Stage 15: the rolls lie smaller in the pot than on the plate.
FryingDescription rollFrying() {
    // The two oil sounds differ by one character: the loop is the file with the 1, the drop into
    // the pot the one without. No sound is named for the plate or for switching the stove off.
    return {
        .steps = {"B1", "B2", "B3", "B4", "B5"},
        .rawName = "rawRolls",
        .friedName = "friedRolls",
        .rawPicture = "RollMaking/Baking/item1.png",
        .friedPicture = "RollMaking/Baking/item2.png",
        .sounds = {.start = "sounds/15th-rolls-fry/speaking/start.mp3",
                   .oilLoop = "sounds/15th-rolls-fry/put-in-oil-pan1.mp3",
                   .pickUp = "sounds/15th-rolls-fry/select-roll.mp3",
                   .intoPot = "sounds/15th-rolls-fry/put-in-oil-pan.mp3",
                   .onPlate = nullptr,
                   .stoveSwitch = "sounds/15th-rolls-fry/on-off-button-fry.mp3",
                   .stoveOff = nullptr,
                   .fryLoop = "sounds/15th-rolls-fry/fry.mp3"},
        .friedPulse = kitchen::Pulse::Bounce,
        .inPotScale = 0.6f,
        .settleSeconds = 0.4f,
        .oilEndStopsAllEffects = true,
        .fryLoop = FryingDescription::FryLoop::SmokeToSwitchOff,
        .smokeAt = {470, 203},
        .smokeZ = 25,
    };
}

} // namespace

// This description holds no call-back into the scene; the scene drives the stage through create,
// rows, open and enableOil.
GamePlaySceneRollMaking1::GamePlaySceneRollMaking1() : frying(rollFrying()) {}

std::unique_ptr<GamePlaySceneRollMaking1> GamePlaySceneRollMaking1::create() {
    return createSceneLayer<GamePlaySceneRollMaking1>();
}

std::unique_ptr<Scene> GamePlaySceneRollMaking1::createScene() {
    return createSceneWith<GamePlaySceneRollMaking1>("GamePlaySceneRollMaking1");
}

// --- creation -------------------------------------------------------------------

bool GamePlaySceneRollMaking1::init() {
    // Both tables must be filled before createStage13 and createStage14 read them to place the
    // pieces and the rolls.
    bowlPiecePositions = {{{49, 109}, {140, 113}, {64, 80}, {126, 88}}};
    plateRollPositions = {{{59, 72}, {90, 57}, {130, 47}}};

    buildFrame({{80, 490}, {560, 490}, 5});

    auto bg = Sprite::create("NutsMaking/bg.png");
    bg->setAnchorPoint({0, 0});
    bg->setPosition(0, 0);
    // The scene takes over the sprite and bg is empty after the move, so the pointer to keep is
    // the one addChild returns.
    background = addChild(std::move(bg), 0, "background");
    eyeSprite = addPicture(this, "eyeSprite", "NutsMaking/eye.png", 0, {476, 323});
    eyeBlink(eyeSprite, 0.07f);

    createStage13();
    createStage14();
    // Made before the frying stage, which is handed the pointer. Its z of 25 puts it in front of
    // the pictures of stages 13 and 14, which go no higher than 6 in the scene.
    hintHand = addPicture(this, "hintHand", "pointing-hand.png", 25, {-300, 506});
    shakeNode(hintHand, 0, 10, 0.4f);
    frying.create(*this, hintHand);

    // The rows copy the sprite pointers as they are now, so every target must exist already; a row
    // built earlier would hold null.
    buildSteps();
    finishFrame();
    return true;
}

void GamePlaySceneRollMaking1::createStage13() {
    mixPlate = addPicture(this, "mixPlate", "RollMaking/Mixing/plate.png", 2, {208, 97});
    spoonStand = addPicture(this, "spoonStand", "RollMaking/Mixing/stand.png", 3, {734, 118});
    spoon = addPicture(this, "spoon", "RollMaking/Mixing/spoon.png", 6, kSpoonRest);
    spoon->setRotation(0);
    mixBowl = addPicture(this, "mixBowl", "RollMaking/Mixing/bowl.png", 3, {458, 124});
    // A child of the bowl, like the pieces below: its place is in the bowl's space, and it moves
    // and hides with the bowl.
    bowlSauce = addPicture(mixBowl, "bowlSauce", "RollMaking/Mixing/q-1.png", 1, {93, 96});
    // The four pieces share one picture; only their places differ.
    for (int i = 0; i < 4; ++i) {
        bowlPieces[i] = addPicture(mixBowl, indexed("bowlPieces", i), "RollMaking/Mixing/p-1.png", i, bowlPiecePositions[i]);
        // A fade of zero seconds makes the piece transparent but leaves it visible, so
        // plateSequence needs only a FadeIn to show it.
        bowlPieces[i]->runAction(FadeOut::create(0));
    }
}

void GamePlaySceneRollMaking1::createStage14() {
    // Waits off screen at x 1500. Its y is already the final 104, so openStage14 slides it in
    // level.
    rollPlate = addPicture(this, "rollPlate", "RollMaking/Making/plate.png", 3, {1500, 104});
    rollTray = addPicture(this, "rollTray", "RollMaking/Making/tray.png", 3, {458, 102});
    rollTray->setVisible(false);
    // The three sheets, pastes and rolls lie on top of each other, roll 0 on
    // top, so each finished roll uncovers the next sheet.
    for (int k = 0; k < 3; ++k) {
        plateRolls[k] = addPicture(rollPlate, indexed("plateRolls", k), "RollMaking/Making/r-1.png", k, plateRollPositions[k]);
        plateRolls[k]->runAction(FadeOut::create(0));
        // Sheets get z 4, 3, 2, pastes 7, 6, 5 and rolls 10, 9, 8. The ranges don't overlap, so a
        // paste lies over every sheet and a roll over every paste, whichever k they belong to.
        rollSheets[k] = addPicture(rollTray, indexed("rollSheets", k), "RollMaking/Making/patti.png", 4 - k, {164, 53});
        rollPastes[k] = addPicture(rollTray, indexed("rollPastes", k), "RollMaking/Making/roll-paste.png", 7 - k, {159, 58});
        rollPastes[k]->runAction(FadeOut::create(0));
        trayRolls[k] = addPicture(rollTray, indexed("trayRolls", k), "RollMaking/Making/r-1.png", 10 - k, {164, 63});
        trayRolls[k]->runAction(FadeOut::create(0));
    }
}

// --- the step table ---------------------------------------------------------------

void GamePlaySceneRollMaking1::buildSteps() {
    // The rows keep the addresses of this scene's flags, and the lambdas below copy k, since the
    // loop variable is gone by the time a touch runs them. M2 runs on the scene and not on the
    // spoon because stirSequence stops all the spoon's actions halfway and would otherwise stop
    // itself.
    std::vector<StepRow> rows = {
        // Stage 13: the tomatoes into the bowl, then the stirring.
        TapStep{.step = "M1", .enabledBy = &isMixPlateEnabled, .target = mixPlate, .touchSound = kSelection,
                .runs = [this] { return plateSequence(); }},
        TapStep{.step = "M2", .enabledBy = &isSpoonEnabled, .target = spoon, .touchSound = kSelection,
                .runsOn = this, .runs = [this] { return stirSequence(); }},
    };
    // Stage 14, for the roll being worked: paste from the bowl, then two
    // tray touches. Both tray rows are tested on every touch; the second's
    // flag is only set half a second after the first fired.
    for (int k = 0; k < 3; ++k)
        rows.push_back(TapStep{.step = "F1", .enabledBy = &canAddPaste[k], .target = mixBowl, .touchSound = kSelection,
                               .runsOn = rollPastes[k], .runs = [this, k] { return pasteSequence(k); }});
    // The three rows share the tray as target and only the flag tells them apart. One flag at most
    // is set, because the next roll's paste is not enabled before endOfRoll has run for this one.
    for (int k = 0; k < 3; ++k)
        rows.push_back(TapStep{.step = "F2", .enabledBy = &canRollUp[k], .target = rollTray, .touchSound = kSelection,
                               .also = [this] { hintHand->setPosition(kHandAwayFilling); },
                               .runsOn = rollPastes[k], .runs = [this, k] { return rollUpSequence(k); }});
    // The tray roll is bouncing when this touch comes. That pulse must be stopped before the new
    // sequence starts on the same sprite, as stopping it later would end both.
    for (int k = 0; k < 3; ++k)
        rows.push_back(TapStep{.step = "F3", .enabledBy = &canMoveRoll[k], .target = rollTray, .touchSound = kSelection,
                               .stops = trayRolls[k],
                               .also = [this, k] {
                                   hintHand->setPosition(kHandAwayFilling);
                                   // At touch time: the end-of-roll decision counts it.
                                   isRollDone[k] = 1;
                               },
                               .runsOn = trayRolls[k], .runs = [this, k] { return toPlateSequence(k); }});
    std::vector<StepRow> fryingRows = frying.rows();
    rows.insert(rows.end(), fryingRows.begin(), fryingRows.end());
    steps.setRows(std::move(rows));
}

void GamePlaySceneRollMaking1::onEnterTransitionDidFinish() {
    SceneFrame::onEnterTransitionDidFinish();
    playEffect(kStage13Start, false);
    runAction(Sequence::create(DelayTime::create(0.5f), CallFunc::create([this] {
        // Flag and pulse go together: the pulse shows the player which object the table now
        // accepts.
        isMixPlateEnabled = 1;
        pulse(*this, mixPlate, Pulse::Elastic);
    })));
}

// --- stage 13: tomato mixing ------------------------------------------------------

std::unique_ptr<Action> GamePlaySceneRollMaking1::plateSequence() {
    // The leading fade acts on the node the sequence runs on, the plate. The tomatoes don't
    // travel: they vanish with the plate and appear in the bowl. The spoon is enabled 0.9 s after
    // the touch.
    return Sequence::create(
        FadeOut::create(0.3f),
        CallFunc::create([this] {
            for (Sprite* piece : bowlPieces) piece->runAction(FadeIn::create(0.2f));
        }),
        DelayTime::create(0.4f), CallFunc::create([this] { completionEffect(); }),
        DelayTime::create(0.2f), CallFunc::create([this] {
            pulse(*this, spoon, Pulse::Elastic);
            isSpoonEnabled = 1;
        }));
}

std::unique_ptr<Action> GamePlaySceneRollMaking1::stirSequence() {
    // Counted from the touch: stirring from 0.4 to 3.6 s, darkening at 4.7 s, stage 14 opened at
    // 5.9 s and its first tap allowed at 6.1 s.
    return Sequence::create(
        CallFunc::create([this] {
            // Move and tilt both take 0.4 s, the same as the delay that follows, so the spoon is
            // in place before the strokes begin.
            spoon->runAction(Spawn::create(exponentialMoveTo(0.4f, kSpoonOverBowl), RotateTo::create(0.4f, -45)));
        }),
        DelayTime::create(0.4f), CallFunc::create([this] {
            playEffect(kStirLoop, true);
            playAnimation(bowlSauce, 3, "RollMaking/Mixing/q-", 0.2f, -1, false);
            // Longer than the 3.2 s of stirring: the pieces are gone 0.3 s after the spoon stops,
            // just as the completion effect plays.
            for (Sprite* piece : bowlPieces) piece->runAction(FadeOut::create(3.5f));
            // One stroke out and back takes 0.8 s, so the 3.2 s hold four of them and the spoon
            // stops about where it began.
            spoon->runAction(RepeatForever::create(Sequence::create(exponentialMoveBy(0.4f, {-50, 0}), exponentialMoveBy(0.4f, {50, 0}))));
        }),
        DelayTime::create(3.2f), CallFunc::create([this] {
            stopAllEffect();
            // The strokes repeat forever and must be ended here, or they would pull against the
            // move back to the stand.
            spoon->stopAllActions();
            // The sauce keeps the frame it shows now; the filling stage shows it so.
            bowlSauce->stopAllActions();
            spoon->runAction(Spawn::create(exponentialMoveTo(0.4f, kSpoonRest), RotateTo::create(0.4f, 0)));
        }),
        DelayTime::create(0.3f), CallFunc::create([this] { completionEffect(); }),
        DelayTime::create(0.8f), CallFunc::create([this] {
            // The tint takes 0.8 s and the next step waits 0.9 s, so the background is fully black
            // before it brightens again.
            background->runAction(TintTo::create(0.8f, 0, 0, 0));
            for (Sprite* s : {mixBowl, spoonStand, spoon}) s->setVisible(false);
        }),
        DelayTime::create(0.9f), CallFunc::create([this] { background->runAction(TintTo::create(0.5f, 255, 255, 255)); }),
        DelayTime::create(0.3f), CallFunc::create([this] { openStage14(); }),
        DelayTime::create(0.2f), CallFunc::create([this] { enableFirstRoll(); }));
}

// --- stage 14: roll filling -------------------------------------------------------

void GamePlaySceneRollMaking1::openStage14() {
    playEffect(kStage14Start, false);
    rollTray->setVisible(true);
    // Back with the sauce picture stage 13 left it.
    mixBowl->setPosition(198, 122);
    // Shown only after the move, so the jump from the middle to x 198 is not seen. The tomato
    // pieces in it stay transparent from the stirring.
    mixBowl->setVisible(true);
    // Still sliding when the bowl is enabled 0.2 s later; the plate is not needed before the first
    // F3 touch.
    rollPlate->runAction(exponentialMoveTo(0.4f, {745, 104}));
}

void GamePlaySceneRollMaking1::enableFirstRoll() {
    completionEffect();
    // currentRoll is still 0 here, since endOfRoll alone advances it.
    canAddPaste[currentRoll] = 1;
    pulse(*this, mixBowl, Pulse::Elastic);
}

std::unique_ptr<Action> GamePlaySceneRollMaking1::pasteSequence(int k) {
    // Runs on paste k, so the opening fade brings the paste in over the sheet. The tray is enabled
    // 0.5 s after the touch.
    return Sequence::create(
        FadeIn::create(0.2f),
        CallFunc::create([this] { completionEffect(); }),
        DelayTime::create(0.3f), CallFunc::create([this, k] {
            hintHand->setPosition(kHandAtTray);
            canRollUp[k] = 1;
        }));
}

std::unique_ptr<Action> GamePlaySceneRollMaking1::rollUpSequence(int k) {
    return Sequence::create(
        FadeOut::create(0.2f),
        CallFunc::create([this, k] {
            // Removing sheet k bares sheet k + 1 below it; after the last one the tray is empty.
            rollSheets[k]->runAction(FadeOut::create(0.1f));
            rollPastes[k]->runAction(FadeOut::create(0.1f));
            trayRolls[k]->runAction(FadeIn::create(0.2f));
        }),
        DelayTime::create(0.3f), CallFunc::create([this, k] {
            completionEffect();
            pulse(*this, trayRolls[k], Pulse::Bounce);
            canMoveRoll[k] = 1;
        }));
}

std::unique_ptr<Action> GamePlaySceneRollMaking1::toPlateSequence(int k) {
    // Runs on tray roll k and fades it out.
    return Sequence::create(
        FadeOut::create(0.2f),
        CallFunc::create([this, k] {
            rollSheets[k]->runAction(FadeOut::create(0.1f));
            // The roll on the plate is a second sprite at its own place, so the change from tray
            // to plate is a cross-fade and no sprite crosses the screen.
            plateRolls[k]->runAction(FadeIn::create(0.2f));
        }),
        DelayTime::create(0.3f), CallFunc::create([this] { completionEffect(); }),
        DelayTime::create(0.2f), CallFunc::create([this] { endOfRoll(); }));
}

void GamePlaySceneRollMaking1::endOfRoll() {
    // The done mark was set at the touch, 0.7 s before this runs, so the roll just plated already
    // counts. After the first roll the marks are 1, 0, 0 and roll 1 opens; after the third all are
    // set and the stage ends.
    if (!isRollDone[0] || !isRollDone[1] || !isRollDone[2]) {
        pulse(*this, mixBowl, Pulse::Elastic);
        // The limit keeps the index inside the three-element flag arrays.
        currentRoll = std::min(currentRoll + 1, 2);
        canAddPaste[currentRoll] = 1;
        return;
    }
    playEffect(kStage14End, false);
    // The end line gets one second before the screen darkens. The frying stage then opens in the
    // same moment the background begins to brighten, and its oil is enabled 0.2 s later.
    runAction(Sequence::create(
        DelayTime::create(1.0f), CallFunc::create([this] {
            background->runAction(TintTo::create(0.8f, 0, 0, 0));
            // Hiding the tray and the plate hides their sheets, pastes and rolls too, as these are
            // their children.
            for (Sprite* s : {mixBowl, rollTray, rollPlate}) s->setVisible(false);
        }),
        DelayTime::create(0.9f), CallFunc::create([this] { background->runAction(TintTo::create(0.8f, 255, 255, 255)); }),
        CallFunc::create([this] { frying.open(); }),
        DelayTime::create(0.2f), CallFunc::create([this] { frying.enableOil(); })));
}
