#include "scenes/GamePlaySceneRollMaking1.h"

#include <algorithm>
#include <string>

#include "engine/actions/actions.h"
#include "engine/director/director.h"
#include "engine/nodes/input.h"
#include "engine/nodes/particle_system.h"
#include "engine/nodes/sprite.h"
#include "frame/SceneFactory.h"

using namespace mz;

namespace {

constexpr const char* kSelection = "sounds/selection.mp3";
constexpr const char* kStage13Start = "sounds/13th-mix-tomatoo/speaking/start.mp3";
constexpr const char* kStirLoop = "sounds/13th-mix-tomatoo/spoon-stove.mp3";
constexpr const char* kStage14Start = "sounds/14th-scene-filling/speaking/start.mp3";
constexpr const char* kStage14End = "sounds/14th-scene-filling/speaking/end.mp3";
constexpr const char* kStage15Start = "sounds/15th-rolls-fry/speaking/start.mp3";
constexpr const char* kOilLoop = "sounds/15th-rolls-fry/put-in-oil-pan1.mp3";
constexpr const char* kSelectRoll = "sounds/15th-rolls-fry/select-roll.mp3";
constexpr const char* kIntoPan = "sounds/15th-rolls-fry/put-in-oil-pan.mp3";
constexpr const char* kStoveSwitch = "sounds/15th-rolls-fry/on-off-button-fry.mp3";
constexpr const char* kFryLoop = "sounds/15th-rolls-fry/fry.mp3";

constexpr Vec2 kSpoonRest{730, 135};
constexpr Vec2 kSpoonOverBowl{538, 219};
constexpr Vec2 kHandAtTray{472, 197};
constexpr Vec2 kHandAwayFilling{-300, 356};
constexpr Vec2 kHandAtSwitch{546, 143};
constexpr Vec2 kHandAtStove{434, 121};
constexpr Vec2 kHandAwayFrying{-330, 430};
constexpr Vec2 kOilBottleRest{724, 175};
constexpr Vec2 kPotMouth{488, 247};
// A raw roll drops into the pot once the finger passes this x (design units).
constexpr float kPotEdgeX = 315;
constexpr int kHeldZ = 20;
constexpr int kSettledZ = 15;

Sprite* addPicture(Node* parent, std::string name, const char* picture, int z, Vec2 position) {
    auto sprite = Sprite::create(picture);
    sprite->setPosition(position);
    return parent->addChild(std::move(sprite), z, std::move(name));
}

std::string indexed(const char* name, int i) { return std::string(name) + "[" + std::to_string(i) + "]"; }

Own<ActionInterval> easedMoveTo(float seconds, Vec2 to) {
    return EaseExponentialInOut::create(MoveTo::create(seconds, to));
}
Own<ActionInterval> easedMoveBy(float seconds, Vec2 by) {
    return EaseExponentialInOut::create(MoveBy::create(seconds, by));
}

} // namespace

std::unique_ptr<GamePlaySceneRollMaking1> GamePlaySceneRollMaking1::create() {
    return createSceneLayer<GamePlaySceneRollMaking1>();
}

std::unique_ptr<Scene> GamePlaySceneRollMaking1::createScene() {
    return createSceneWith<GamePlaySceneRollMaking1>("GamePlaySceneRollMaking1");
}

// --- creation -------------------------------------------------------------------

bool GamePlaySceneRollMaking1::init() {
    bowlPiecePositions = {{{49, 109}, {140, 113}, {64, 80}, {126, 88}}};
    plateRollPositions = {{{59, 72}, {90, 57}, {130, 47}}};
    panPositions = {{{519, 187}, {466, 194}, {504, 198}, {432, 193}}};
    servingPositions = {{{129, 114}, {190, 132}, {236, 116}, {178, 99}}};
    smokeColour = {255, 255, 255, 0.5f};

    buildFrame({{80, 490}, {560, 490}, 5});

    auto bg = Sprite::create("NutsMaking/bg.png");
    bg->setAnchorPoint({0, 0});
    bg->setPosition(0, 0);
    background = addChild(std::move(bg), 0, "background");
    eyeSprite = addPicture(this, "eyeSprite", "NutsMaking/eye.png", 0, {476, 323});
    eyeBlink(eyeSprite, 0.07f);

    createStage13();
    createStage14();
    hintHand = addPicture(this, "hintHand", "pointing-hand.png", 25, {-300, 506});
    shakeNode(hintHand, 0, 10, 0.4f);
    createStage15();

    auto smoke = ParticleSystem::createSmoke(10);
    smoke->setStartColor(smokeColour);
    smoke->setEndColor(smokeColour);
    smoke->setEmissionRate(10);
    smoke->setPosition(470, 203);
    smoke->setLife(2);
    smoke->stopSystem();
    fryingSmoke = addChild(std::move(smoke), 25, "fryingSmoke");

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
    bowlSauce = addPicture(mixBowl, "bowlSauce", "RollMaking/Mixing/q-1.png", 1, {93, 96});
    // The four pieces share one picture; only their places differ.
    for (int i = 0; i < 4; ++i) {
        bowlPieces[i] = addPicture(mixBowl, indexed("bowlPieces", i), "RollMaking/Mixing/p-1.png", i, bowlPiecePositions[i]);
        bowlPieces[i]->runAction(FadeOut::create(0));
    }
}

void GamePlaySceneRollMaking1::createStage14() {
    rollPlate = addPicture(this, "rollPlate", "RollMaking/Making/plate.png", 3, {1500, 104});
    rollTray = addPicture(this, "rollTray", "RollMaking/Making/tray.png", 3, {458, 102});
    rollTray->setVisible(false);
    // The three sheets, pastes and rolls lie on top of each other, roll 0 on
    // top, so each finished roll uncovers the next sheet.
    for (int k = 0; k < 3; ++k) {
        plateRolls[k] = addPicture(rollPlate, indexed("plateRolls", k), "RollMaking/Making/r-1.png", k, plateRollPositions[k]);
        plateRolls[k]->runAction(FadeOut::create(0));
        rollSheets[k] = addPicture(rollTray, indexed("rollSheets", k), "RollMaking/Making/patti.png", 4 - k, {164, 53});
        rollPastes[k] = addPicture(rollTray, indexed("rollPastes", k), "RollMaking/Making/roll-paste.png", 7 - k, {159, 58});
        rollPastes[k]->runAction(FadeOut::create(0));
        trayRolls[k] = addPicture(rollTray, indexed("trayRolls", k), "RollMaking/Making/r-1.png", 10 - k, {164, 63});
        trayRolls[k]->runAction(FadeOut::create(0));
    }
}

void GamePlaySceneRollMaking1::createStage15() {
    stove = addPicture(this, "stove", "NutsMaking/Baking/heater.png", 10, {479, 88});
    fryPlate = addPicture(this, "fryPlate", "NutsMaking/Baking/plate.png", 10, {185, 98});
    stoveFlame = addPicture(stove, "stoveFlame", "NutsMaking/Baking/hf1.png", 1, {178, 113});
    stoveFlame->setVisible(false);
    pot = addPicture(this, "pot", "NutsMaking/Baking/pot.png", 11, {473, 164});
    // Drawn over the rolls in the pot, the oil and the pot.
    potRim = addPicture(this, "potRim", "NutsMaking/Baking/potUper.png", 19, {473, 164});
    oilBottle = addPicture(this, "oilBottle", "NutsMaking/Baking/oil-bottlw.png", 12, {1500, 175});
    potOil = addPicture(this, "potOil", "NutsMaking/Baking/p_o1.png", 12, {474, 192});
    potOil->setScale(0);
    oilStream = addPicture(this, "oilStream", "NutsMaking/Baking/oil.png", 13, {492, 321});
    oilStream->setAnchorPoint({1, 1});
    oilStream->setScale(0);
    for (Sprite* s : {fryPlate, pot, potRim, stove}) s->setVisible(false);
    for (int i = 0; i < 4; ++i) {
        rawRolls[i] = addPicture(this, indexed("rawRolls", i), "RollMaking/Baking/item1.png", 12 + i, servingPositions[i]);
        rawRolls[i]->setVisible(false);
        friedRolls[i] = addPicture(this, indexed("friedRolls", i), "RollMaking/Baking/item2.png", 12 + i, panPositions[i]);
        friedRolls[i]->setScale(0.6f);
        friedRolls[i]->setOpacity(0);
    }
}

// --- the step table ---------------------------------------------------------------

void GamePlaySceneRollMaking1::buildSteps() {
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
    for (int k = 0; k < 3; ++k)
        rows.push_back(TapStep{.step = "F2", .enabledBy = &canRollUp[k], .target = rollTray, .touchSound = kSelection,
                               .also = [this] { hintHand->setPosition(kHandAwayFilling); },
                               .runsOn = rollPastes[k], .runs = [this, k] { return rollUpSequence(k); }});
    for (int k = 0; k < 3; ++k)
        rows.push_back(TapStep{.step = "F3", .enabledBy = &canMoveRoll[k], .target = rollTray, .touchSound = kSelection,
                               .stops = trayRolls[k],
                               .also = [this, k] {
                                   hintHand->setPosition(kHandAwayFilling);
                                   // At touch time: the end-of-roll decision counts it.
                                   isRollDone[k] = 1;
                               },
                               .runsOn = trayRolls[k], .runs = [this, k] { return toPlateSequence(k); }});
    // Stage 15: oil, the stove switched on and off by its own click.
    rows.push_back(TapStep{.step = "B1", .enabledBy = &isOilEnabled, .target = oilBottle, .touchSound = kSelection,
                           .runs = [this] { return oilSequence(); }});
    rows.push_back(TapStep{.step = "B3", .enabledBy = &isStoveOnEnabled, .target = stove, .touchSound = kStoveSwitch,
                           .also = [this] { hintHand->setPosition(kHandAwayFrying); },
                           .runs = [this] { return stoveOnSequence(); }});
    rows.push_back(TapStep{.step = "B4", .enabledBy = &isStoveOffEnabled, .target = stove, .touchSound = kStoveSwitch,
                           .also = [this] {
                               hintHand->setPosition(kHandAwayFrying);
                               // Ends the frying loop only: the click just played goes on.
                               if (fryLoop) stopEffect(fryLoop);
                               fryLoop = 0;
                           },
                           .runs = [this] { return stoveOffSequence(); }});
    // The two pick-up loops, raw rolls first.
    for (int i = 0; i < 4; ++i)
        rows.push_back(DragStep{.step = "B2", .free = &isRawRollFree[i], .held = &isRawRollHeld[i], .target = rawRolls[i],
                                .pickUp = [this, i] { pickUpRawRoll(i); }, .dropLock = &isDropBusy,
                                .dropWhen = [](Vec2 p) { return p.x > kPotEdgeX; },
                                .drop = [this, i] { dropRawRoll(i); }, .dropPoint = {470, 200}});
    for (int i = 0; i < 4; ++i)
        rows.push_back(DragStep{.step = "B5", .free = &isFriedRollFree[i], .held = &isFriedRollHeld[i], .target = friedRolls[i],
                                .pickUp = [this, i] { pickUpFriedRoll(i); }, .dropLock = &isDropBusy,
                                .onMove = [this, i](Vec2) { friedRolls[i]->setScale(0.6f); },
                                .dropWhen = [this, i](Vec2) { return StepTable::boxesMeet(friedRolls[i], fryPlate); },
                                .drop = [this, i] { dropFriedRoll(i); }, .dropPoint = {185, 98}});
    steps.setRows(std::move(rows));
}

bool GamePlaySceneRollMaking1::onTouchBegan(Touch* touch) {
    const Vec2 p = designPoint(touch);
    sparkleAt(p);
    if (isExitDialogShown) return false;
    return steps.touchBegan(*touch, p);
}

void GamePlaySceneRollMaking1::onTouchMoved(Touch* touch) { steps.touchMoved(*touch, designPoint(touch)); }

void GamePlaySceneRollMaking1::onTouchEnded(Touch* touch) { steps.touchEnded(*touch); }

void GamePlaySceneRollMaking1::onEnterTransitionDidFinish() {
    SceneFrame::onEnterTransitionDidFinish();
    playEffect(kStage13Start, false);
    runAction(Sequence::create(DelayTime::create(0.5f), CallFunc::create([this] {
        isMixPlateEnabled = 1;
        pulse(mixPlate);
    })));
}

void GamePlaySceneRollMaking1::pulse(Node* node) { scaleUpDown1(node, 0.3f, 1.1f, 1.0f); }

// --- stage 13: tomato mixing ------------------------------------------------------

std::unique_ptr<Action> GamePlaySceneRollMaking1::plateSequence() {
    return Sequence::create(
        FadeOut::create(0.3f),
        CallFunc::create([this] {
            for (Sprite* piece : bowlPieces) piece->runAction(FadeIn::create(0.2f));
        }),
        DelayTime::create(0.4f), CallFunc::create([this] { completionEffect(); }),
        DelayTime::create(0.2f), CallFunc::create([this] {
            pulse(spoon);
            isSpoonEnabled = 1;
        }));
}

std::unique_ptr<Action> GamePlaySceneRollMaking1::stirSequence() {
    return Sequence::create(
        CallFunc::create([this] {
            spoon->runAction(Spawn::create(easedMoveTo(0.4f, kSpoonOverBowl), RotateTo::create(0.4f, -45)));
        }),
        DelayTime::create(0.4f), CallFunc::create([this] {
            playEffect(kStirLoop, true);
            playAnimation(bowlSauce, 3, "RollMaking/Mixing/q-", 0.2f, -1, false);
            for (Sprite* piece : bowlPieces) piece->runAction(FadeOut::create(3.5f));
            spoon->runAction(RepeatForever::create(Sequence::create(easedMoveBy(0.4f, {-50, 0}), easedMoveBy(0.4f, {50, 0}))));
        }),
        DelayTime::create(3.2f), CallFunc::create([this] {
            stopAllEffect();
            spoon->stopAllActions();
            // The sauce keeps the frame it shows now; the filling stage shows it so.
            bowlSauce->stopAllActions();
            spoon->runAction(Spawn::create(easedMoveTo(0.4f, kSpoonRest), RotateTo::create(0.4f, 0)));
        }),
        DelayTime::create(0.3f), CallFunc::create([this] { completionEffect(); }),
        DelayTime::create(0.8f), CallFunc::create([this] {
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
    mixBowl->setVisible(true);
    rollPlate->runAction(easedMoveTo(0.4f, {745, 104}));
}

void GamePlaySceneRollMaking1::enableFirstRoll() {
    completionEffect();
    canAddPaste[currentRoll] = 1;
    pulse(mixBowl);
}

std::unique_ptr<Action> GamePlaySceneRollMaking1::pasteSequence(int k) {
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
            rollSheets[k]->runAction(FadeOut::create(0.1f));
            rollPastes[k]->runAction(FadeOut::create(0.1f));
            trayRolls[k]->runAction(FadeIn::create(0.2f));
        }),
        DelayTime::create(0.3f), CallFunc::create([this, k] {
            completionEffect();
            scaleUpDown(trayRolls[k], 0.3f, 1.1f, 1.0f);
            canMoveRoll[k] = 1;
        }));
}

std::unique_ptr<Action> GamePlaySceneRollMaking1::toPlateSequence(int k) {
    return Sequence::create(
        FadeOut::create(0.2f),
        CallFunc::create([this, k] {
            rollSheets[k]->runAction(FadeOut::create(0.1f));
            plateRolls[k]->runAction(FadeIn::create(0.2f));
        }),
        DelayTime::create(0.3f), CallFunc::create([this] { completionEffect(); }),
        DelayTime::create(0.2f), CallFunc::create([this] { endOfRoll(); }));
}

void GamePlaySceneRollMaking1::endOfRoll() {
    if (!isRollDone[0] || !isRollDone[1] || !isRollDone[2]) {
        pulse(mixBowl);
        currentRoll = std::min(currentRoll + 1, 2);
        canAddPaste[currentRoll] = 1;
        return;
    }
    playEffect(kStage14End, false);
    runAction(Sequence::create(
        DelayTime::create(1.0f), CallFunc::create([this] {
            background->runAction(TintTo::create(0.8f, 0, 0, 0));
            for (Sprite* s : {mixBowl, rollTray, rollPlate}) s->setVisible(false);
        }),
        DelayTime::create(0.9f), CallFunc::create([this] { background->runAction(TintTo::create(0.8f, 255, 255, 255)); }),
        CallFunc::create([this] { openStage15(); }),
        DelayTime::create(0.2f), CallFunc::create([this] { enableOil(); })));
}

// --- stage 15: roll frying ----------------------------------------------------------

void GamePlaySceneRollMaking1::openStage15() {
    playEffect(kStage15Start, false);
    for (Sprite* s : {fryPlate, pot, potRim, stove}) s->setVisible(true);
    oilBottle->runAction(easedMoveTo(0.3f, kOilBottleRest));
    for (Sprite* roll : rawRolls) roll->setVisible(true);
}

void GamePlaySceneRollMaking1::enableOil() {
    isOilEnabled = 1;
    pulse(oilBottle);
    completionEffect();
}

std::unique_ptr<Action> GamePlaySceneRollMaking1::oilSequence() {
    return Sequence::create(
        easedMoveTo(0.5f, {580, 302}), RotateTo::create(0.4f, -90),
        CallFunc::create([this] {
            playEffect(kOilLoop, true);
            oilStream->runAction(ScaleTo::create(0.9f, 1.0f));
            potOil->runAction(ScaleTo::create(3.0f, 1.0f));
        }),
        DelayTime::create(3.3f), CallFunc::create([this] {
            oilStream->setVisible(false);
            stopAllEffect();
        }),
        RotateTo::create(0.4f, 0), easedMoveTo(0.5f, kOilBottleRest), DelayTime::create(0.7f),
        CallFunc::create([this] {
            completionEffect();
            for (int i = 0; i < 4; ++i) {
                scaleUpDown(rawRolls[i], 0.3f, 1.1f, 1.0f);
                isRawRollFree[i] = 1;
            }
        }));
}

void GamePlaySceneRollMaking1::pickUpRawRoll(int i) {
    playEffect(kSelectRoll, false);
    selectedRoll = i;
    // Its pulse goes on while it is dragged.
    rawRolls[i]->setLocalZOrder(kHeldZ);
}

void GamePlaySceneRollMaking1::dropRawRoll(int i) {
    isDropBusy = 1;
    isRollInPan[i] = 1;
    isRawRollFree[i] = isRawRollHeld[i] = 0;
    Sprite* roll = rawRolls[i];
    roll->setLocalZOrder(kSettledZ);
    roll->stopAllActions();
    roll->setPosition(kPotMouth);
    roll->runAction(Sequence::create(
        CallFunc::create([this, roll, i] {
            playEffect(kIntoPan, false);
            roll->runAction(Spawn::create(easedMoveTo(0.3f, panPositions[i]), ScaleTo::create(0.3f, 0.6f)));
        }),
        DelayTime::create(0.4f), CallFunc::create([this] {
            if (!std::all_of(std::begin(isRollInPan), std::end(isRollInPan), [](uint8_t f) { return f != 0; })) {
                completionEffect();
                isDropBusy = 0;
                return;
            }
            // The last one: the hand points at the switch, and the lock stays
            // until the stove is switched off.
            runAction(Sequence::create(DelayTime::create(0.2f), CallFunc::create([this] {
                hintHand->setPosition(kHandAtSwitch);
                hintHand->setVisible(true);
                isStoveOnEnabled = 1;
            })));
        })));
}

std::unique_ptr<Action> GamePlaySceneRollMaking1::stoveOnSequence() {
    return Sequence::create(
        DelayTime::create(0.1f), CallFunc::create([this] {
            stoveFlame->setVisible(true);
            playAnimation(stoveFlame, 4, "NutsMaking/Baking/hf", 0.3f, -1, false);
        }),
        DelayTime::create(0.9f), CallFunc::create([this] {
            fryingSmoke->resetSystem();
            fryLoop = playEffect(kFryLoop, true);
            playAnimation(potOil, 3, "NutsMaking/Baking/p_o", 0.2f, -1, false);
        }),
        DelayTime::create(0.5f), CallFunc::create([this] {
            // A second bubbling on the same oil, over the first.
            playAnimation(potOil, 3, "NutsMaking/Baking/p_o", 0.2f, -1, false);
            for (int i = 0; i < 4; ++i) {
                rawRolls[i]->runAction(FadeOut::create(3.0f));
                friedRolls[i]->runAction(FadeIn::create(2.7f));
            }
        }),
        DelayTime::create(3.2f), CallFunc::create([this] {
            completionEffect();
            isStoveOffEnabled = 1;
            hintHand->setPosition(kHandAtStove);
        }));
}

std::unique_ptr<Action> GamePlaySceneRollMaking1::stoveOffSequence() {
    return Sequence::create(
        DelayTime::create(0.1f), CallFunc::create([this] {
            stoveFlame->setVisible(false);
            stoveFlame->stopAllActions();
            potOil->stopAllActions();
        }),
        DelayTime::create(0.2f), CallFunc::create([this] {
            completionEffect();
            selectedRoll = 0;
            isDropBusy = 0;
            fryingSmoke->stopSystem();
            for (int i = 0; i < 4; ++i) {
                scaleUpDown(friedRolls[i], 0.3f, 1.1f, 1.0f);
                isFriedRollFree[i] = 1;
            }
        }));
}

void GamePlaySceneRollMaking1::pickUpFriedRoll(int i) {
    playEffect(kSelectRoll, false);
    selectedRoll = i;
    // Its pulse would fight the drag's scale, so the roll would flicker and
    // its drop test would miss; it stops at the pick-up.
    friedRolls[i]->stopAllActions();
    friedRolls[i]->setLocalZOrder(kHeldZ);
}

void GamePlaySceneRollMaking1::dropFriedRoll(int i) {
    isDropBusy = 1;
    Sprite* roll = friedRolls[i];
    roll->setScale(1.0f);
    isRollOnPlate[i] = 1;
    isFriedRollFree[i] = isFriedRollHeld[i] = 0;
    roll->setLocalZOrder(kSettledZ);
    roll->stopAllActions();
    roll->setPosition(servingPositions[i]);
    roll->runAction(Sequence::create(DelayTime::create(0.1f), CallFunc::create([this] {
        if (!std::all_of(std::begin(isRollOnPlate), std::end(isRollOnPlate), [](uint8_t f) { return f != 0; })) {
            isDropBusy = 0;
            completionEffect();
            return;
        }
        completionEffect();
        shakeNode(nextItem, 10, 0, 0.3f);
    })));
}
