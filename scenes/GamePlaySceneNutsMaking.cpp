#include "scenes/GamePlaySceneNutsMaking.h"

#include <algorithm>
#include <string>

#include "engine/actions/actions.h"
#include "engine/core/log.h"
#include "engine/nodes/particle_system.h"
#include "engine/nodes/sprite.h"
#include "frame/SceneFactory.h"

using namespace mz;

namespace {

constexpr const char* kSelection = "sounds/selection.mp3";
constexpr const char* kStage8Start = "sounds/8th-meat-machine/speaking/start.mp3";
constexpr const char* kStage9Start = "sounds/9th-scene-salt/speaking/start.mp3";
constexpr const char* kPouringLoop = "sounds/9th-scene-salt/salt-pouring.mp3";
// The spoken name of each spice, by shaker.
constexpr const char* kSpiceNames[3] = {"sounds/9th-scene-salt/speaking/red-chili.mp3",
                                        "sounds/9th-scene-salt/speaking/balck-paper.mp3",
                                        "sounds/9th-scene-salt/speaking/salt.mp3"};
constexpr const char* kStage10Start = "sounds/10th-nuggets-fry/speaking/start.mp3";
constexpr const char* kOilLoop = "sounds/10th-nuggets-fry/put-in-oil-pan1.mp3";
constexpr const char* kSelectNugget = "sounds/10th-nuggets-fry/select-nuggets.mp3";
constexpr const char* kNuggetLands = "sounds/10th-nuggets-fry/put-in-oil-pan.mp3";
constexpr const char* kStoveKnob = "sounds/10th-nuggets-fry/on-off-button-fry.mp3";
constexpr const char* kFryLoop = "sounds/10th-nuggets-fry/fry.mp3";

constexpr Vec2 kPourPlace{694, 275};
constexpr Vec2 kOilBottleSpot{724, 175};
constexpr Vec2 kHandOffStove{-330, 430};

Sprite* addPicture(Node* parent, std::string name, const std::string& picture, int z, Vec2 position) {
    auto sprite = Sprite::create(picture);
    sprite->setPosition(position);
    return parent->addChild(std::move(sprite), z, std::move(name));
}

std::string indexed(const char* name, int i) { return std::string(name) + "[" + std::to_string(i) + "]"; }

Own<ActionInterval> exponentialMoveTo(float seconds, Vec2 to) {
    return EaseExponentialInOut::create(MoveTo::create(seconds, to));
}

template <size_t N>
bool all(const uint8_t (&flags)[N]) {
    return std::all_of(std::begin(flags), std::end(flags), [](uint8_t f) { return f != 0; });
}

} // namespace

GamePlaySceneNutsMaking::GamePlaySceneNutsMaking()
    : MeatMachineKitchen({"sounds/8th-meat-machine/on-button.mp3", "sounds/8th-meat-machine/meat-machine-sound.mp3",
                          "sounds/8th-meat-machine/piece-in-machine.mp3"}),
      shakerHomes{{{194, 143}, {131, 128}, {264, 125}}},
      panPositions{{{519, 187}, {466, 194}, {504, 198}, {432, 193}}},
      servingPositions{{{129, 114}, {190, 132}, {236, 116}, {178, 99}}} {}

std::unique_ptr<GamePlaySceneNutsMaking> GamePlaySceneNutsMaking::create() {
    return createSceneLayer<GamePlaySceneNutsMaking>();
}

std::unique_ptr<Scene> GamePlaySceneNutsMaking::createScene() {
    return createSceneWith<GamePlaySceneNutsMaking>("GamePlaySceneNutsMaking");
}

// --- creation -------------------------------------------------------------------

bool GamePlaySceneNutsMaking::init() {
    isExitDialogShown = 0;
    isDropBusy = 0;
    log("log nutsMakeing1");
    buildFrame({{80, 490}, {860, 490}, 5});
    log("log nutsMakeing1");

    createBackground();
    createMachine();
    log("log nutsMakeing1");
    createMeatPieces();
    log("log nutsMakeing1");
    createStage9();
    createStage10();
    createParticles();
    buildSteps();

    finishFrame();
    log("log nutsMakeing1 End");
    return true;
}

void GamePlaySceneNutsMaking::createStage9() {
    seasoningPlate = addPicture(this, "seasoningPlate", "NutsMaking/Mixing/plate.png", 5, {1300, 106});
    // Never shown itself: it only carries the spice rain.
    pourPoint = addPicture(this, "pourPoint", "NutsMaking/Mixing/bottle.png", 13, kPourPlace);
    pourPoint->runAction(FadeOut::create(0));
    plateMeat = addPicture(seasoningPlate, "plateMeat", "NutsMaking/Mixing/q2.png", 1, {102, 61});
    plateMeat->runAction(FadeOut::create(0));
    log("log nutsMakeing1");
    for (int i = 0; i < 3; ++i) {
        spiceShakers[i] = addPicture(this, indexed("spiceShakers", i), "NutsMaking/Mixing/b-" + std::to_string(i + 1) + ".png",
                                     i, {-300, shakerHomes[i].y});
        isShakerFree[i] = isShakerHeld[i] = isShakerDone[i] = 0;
    }
    log("log nutsMakeing1");
}

void GamePlaySceneNutsMaking::createStage10() {
    stove = addPicture(this, "stove", "NutsMaking/Baking/heater.png", 10, {479, 88});
    fryPlate = addPicture(this, "fryPlate", "NutsMaking/Baking/plate.png", 10, {185, 98});
    stoveFlame = addPicture(stove, "stoveFlame", "NutsMaking/Baking/hf1.png", 1, {178, 113});
    stoveFlame->setVisible(false);
    pot = addPicture(this, "pot", "NutsMaking/Baking/pot.png", 11, {473, 164});
    // Over the oil and the nuggets in the pot.
    potRim = addPicture(this, "potRim", "NutsMaking/Baking/potUper.png", 19, {473, 164});
    oilBottle = addPicture(this, "oilBottle", "NutsMaking/Baking/oil-bottlw.png", 12, {1500, 175});
    potOil = addPicture(this, "potOil", "NutsMaking/Baking/p_o1.png", 12, {474, 192});
    potOil->setScale(0);
    oilStream = addPicture(this, "oilStream", "NutsMaking/Baking/oil.png", 13, {492, 321});
    oilStream->setAnchorPoint({1, 1});
    oilStream->setScale(0);
    for (Sprite* s : {fryPlate, pot, potRim, stove}) s->setVisible(false);
    log("log nutsMakeing1");
    log("log nutsMakeing1 Crashed Start");
    for (int i = 0; i < 4; ++i) {
        log("log nutsMakeing1 Crashed Start 1");
        rawNuggets[i] = addPicture(this, indexed("rawNuggets", i), "NutsMaking/Baking/item1.png", 12 + i, servingPositions[i]);
        rawNuggets[i]->setVisible(false);
        log("log nutsMakeing1 Crashed Start 2");
        log("log nutsMakeing1 Crashed Start 3");
        log("log nutsMakeing1 Crashed Start 4");
        friedNuggets[i] = addPicture(this, indexed("friedNuggets", i), "NutsMaking/Baking/item2.png", 12 + i, panPositions[i]);
        friedNuggets[i]->runAction(FadeOut::create(0));
        log("log nutsMakeing1 Crashed Start 5");
        isNuggetInPan[i] = isRawNuggetHeld[i] = isRawNuggetFree[i] = isFriedNuggetFree[i] = isFriedNuggetHeld[i] = 0;
        log("log nutsMakeing1 Crashed Start 6");
    }
    log("log nutsMakeing1 Crashed end");
    log("log nutsMakeing1");
}

void GamePlaySceneNutsMaking::createParticles() {
    particleColour = {255, 255, 255, 0.5f};

    // Rain's own emission rate stays: only its look is changed.
    auto rain = ParticleSystem::createRain(1000);
    rain->setStartSize(15);
    rain->setPosVar({2, 0});
    rain->setStartColor(particleColour);
    rain->setEndColor(particleColour);
    rain->setAngle(270);
    rain->setAngleVar(20);
    rain->setLife(0.6f);
    rain->stopSystem();
    rain->setPosition(25, 5);
    // Drawn although the pour point is transparent: opacity is not passed on.
    spicePour = pourPoint->addChild(std::move(rain), 1, "spicePour");

    auto smoke = ParticleSystem::createSmoke(10);
    smoke->setStartColor(particleColour);
    smoke->setEndColor(particleColour);
    smoke->setEmissionRate(10);
    smoke->setPosition(470, 183);
    smoke->setLife(2);
    smoke->stopSystem();
    fryingSmoke = addChild(std::move(smoke), 30, "fryingSmoke");
}

// --- the step table ---------------------------------------------------------------

void GamePlaySceneNutsMaking::buildSteps() {
    std::vector<StepRow> rows = machineRows();
    // Stage 9: the bowl is touched on its front, and its back runs the emptying.
    rows.push_back(TapStep{.step = "S1", .enabledBy = &isBowlEnabled, .target = bowlFront, .touchSound = kSelection,
                           .stops = bowlFront, .also = [this] { meatBowl->stopAllActions(); },
                           .runsOn = meatBowl, .runs = [this] { return bowlSequence(); }});
    for (int c = 0; c < 3; ++c) {
        rows.push_back(DragStep{.step = "S2", .free = &isShakerFree[c], .held = &isShakerHeld[c],
                                .target = spiceShakers[c], .pickUp = [this] { pickUpShaker(); },
                                .onMove = [this, c](Vec2) { spiceShakers[c]->setLocalZOrder(10); },
                                .dropWhen = [](Vec2 at) { return at.x > 500 && at.y > 100; },
                                .drop = [this, c] { dropShaker(c); }, .dropPoint = {700, 300}});
    }
    // Stage 10: the taps, then the raw nuggets into the pot, then the fried ones onto the plate.
    rows.push_back(TapStep{.step = "F1", .enabledBy = &isOilEnabled, .target = oilBottle, .touchSound = kSelection,
                           .runs = [this] { return oilSequence(); }});
    rows.push_back(TapStep{.step = "F3", .enabledBy = &isStoveOnEnabled, .target = stove, .touchSound = kStoveKnob,
                           .also = [this] { hintHand->setPosition(kHandOffStove); },
                           .runs = [this] { return stoveOnSequence(); }});
    rows.push_back(TapStep{.step = "F4", .enabledBy = &isStoveOffEnabled, .target = stove, .touchSound = kStoveKnob,
                           .also = [this] {
                               playEffect(kSelection, false);
                               hintHand->setPosition(kHandOffStove);
                           },
                           .runs = [this] { return stoveOffSequence(); }});
    // The claim holds one nugget per touch, so `selectedNugget` is the row's own nugget.
    for (int i = 0; i < 4; ++i) {
        rows.push_back(DragStep{.step = "F2", .free = &isRawNuggetFree[i], .held = &isRawNuggetHeld[i],
                                .target = rawNuggets[i],
                                .pickUp = [this, i] { pickUpNugget(i, rawNuggets[i]); },
                                .dropLock = &isDropBusy,
                                .dropWhen = [](Vec2 at) { return at.x > 315; },
                                .drop = [this] { dropRawNugget(selectedNugget); }, .dropPoint = {480, 200}});
    }
    for (int i = 0; i < 4; ++i) {
        rows.push_back(DragStep{.step = "F5", .free = &isFriedNuggetFree[i], .held = &isFriedNuggetHeld[i],
                                .target = friedNuggets[i],
                                .pickUp = [this, i] { pickUpNugget(i, friedNuggets[i]); },
                                .dropLock = &isDropBusy,
                                .dropWhen = [this](Vec2) { return StepTable::boxesMeet(friedNuggets[selectedNugget], fryPlate); },
                                .drop = [this] { dropFriedNugget(selectedNugget); }, .dropPoint = {185, 98}});
    }
    steps.setRows(std::move(rows));
}

bool GamePlaySceneNutsMaking::onTouchBegan(Touch* touch) {
    const Vec2 p = designPoint(touch);
    sparkleAt(p);
    if (isExitDialogShown) return false;
    return steps.touchBegan(*touch, p);
}

void GamePlaySceneNutsMaking::onTouchMoved(Touch* touch) { steps.touchMoved(*touch, designPoint(touch)); }

void GamePlaySceneNutsMaking::onTouchEnded(Touch* touch) { steps.touchEnded(*touch); }

void GamePlaySceneNutsMaking::onEnterTransitionDidFinish() {
    MeatMachineKitchen::onEnterTransitionDidFinish();
    playEffect(kStage8Start, false);
    runAction(Sequence::create(DelayTime::create(0.5f), CallFunc::create([this] {
        log("log nutsMakeing did finsih");
        enableSwitchOn();
        log("log nutsMakeing did finsih");
    })));
}

// --- stage 8 closing, then stage 9 opening ----------------------------------------

void GamePlaySceneNutsMaking::onBrightened() {
    meatBowl->setPosition(441, 131);
    bowlFront->setPosition(441, 131);
}

void GamePlaySceneNutsMaking::appendStageOpening(std::vector<Own<FiniteTimeAction>>& closing) {
    closing.push_back(DelayTime::create(0.5f));
    closing.push_back(CallFunc::create([this] { openStage9(); }));
    closing.push_back(DelayTime::create(0.6f));
    closing.push_back(CallFunc::create([this] { bringInShakers(); }));
    closing.push_back(DelayTime::create(1.0f));
    closing.push_back(CallFunc::create([this] { enableBowl(); }));
}

void GamePlaySceneNutsMaking::openStage9() {
    playEffect(kStage9Start, false);
    meatBowl->setVisible(true);
    bowlFront->setVisible(true);
    seasoningPlate->runAction(EaseElasticInOut::create(MoveTo::create(0.9f, {687, 106})));
}

void GamePlaySceneNutsMaking::bringInShakers() {
    for (int i = 0; i < 3; ++i)
        spiceShakers[i]->runAction(Sequence::create(DelayTime::create(0.35f), exponentialMoveTo(0.4f, shakerHomes[i])));
}

void GamePlaySceneNutsMaking::enableBowl() {
    isBowlEnabled = 1;
    scaleUpDown1(meatBowl, 0.3f, 1.1f, 1.0f);
    scaleUpDown1(bowlFront, 0.3f, 1.1f, 1.0f);
}

// --- stage 9: seasoning -------------------------------------------------------------

std::unique_ptr<Action> GamePlaySceneNutsMaking::bowlSequence() {
    return Sequence::create(
        DelayTime::create(0.2f), CallFunc::create([this] {
            meatBowl->setVisible(false);
            bowlFront->setVisible(false);
            plateMeat->runAction(FadeIn::create(0.1f));
        }),
        DelayTime::create(0.2f), CallFunc::create([this] { completionEffect(); }),
        DelayTime::create(0.1f), CallFunc::create([this] {
            pulse(spiceShakers[currentShaker]);
            isShakerFree[currentShaker] = 1;
        }));
}

void GamePlaySceneNutsMaking::pickUpShaker() {
    playEffect(kSelection, false);
    hintHand->setVisible(true);
    hintHand->setPosition(694, 263);
}

void GamePlaySceneNutsMaking::dropShaker(int c) {
    hintHand->setPosition(-300, 377);
    playEffect(kSpiceNames[c], false);
    isShakerFree[c] = isShakerHeld[c] = 0;
    spiceShakers[c]->stopAllActions();
    isShakerDone[c] = 1;
    spiceShakers[c]->runAction(pouringSequence(c));
}

std::unique_ptr<Action> GamePlaySceneNutsMaking::pouringSequence(int c) {
    return Sequence::create(
        exponentialMoveTo(0.4f, kPourPlace),
        RotateTo::create(0.3f, 180),
        CallFunc::create([this] {
            playEffect(kPouringLoop, true);
            spicePour->resetSystem();
        }),
        DelayTime::create(3.2f),
        CallFunc::create([this] {
            spicePour->stopSystem();
            stopAllEffect();
        }),
        RotateTo::create(0.3f, 0),
        exponentialMoveTo(0.6f, shakerHomes[c]),
        DelayTime::create(0.1f), CallFunc::create([this] { completionEffect(); }),
        DelayTime::create(0.2f), CallFunc::create([this] { afterPouring(); }));
}

void GamePlaySceneNutsMaking::afterPouring() {
    if (all(isShakerDone)) {
        closeStage9();
        return;
    }
    ++currentShaker;
    pulse(spiceShakers[currentShaker]);
    isShakerFree[currentShaker] = 1;
}

void GamePlaySceneNutsMaking::closeStage9() {
    completionEffect();
    background->runAction(TintTo::create(0.8f, 0, 0, 0));
    for (Sprite* s : spiceShakers) s->runAction(FadeOut::create(0.4f));
    seasoningPlate->runAction(Sequence::create(
        DelayTime::create(0.4f), CallFunc::create([this] { seasoningPlate->setVisible(false); }),
        DelayTime::create(0.5f), CallFunc::create([this] { background->runAction(TintTo::create(0.8f, 255, 255, 255)); }),
        DelayTime::create(0.6f), CallFunc::create([this] { openStage10(); }),
        DelayTime::create(0.2f), CallFunc::create([this] { enableOil(); })));
}

// --- stage 10: frying ----------------------------------------------------------------

void GamePlaySceneNutsMaking::openStage10() {
    playEffect(kStage10Start, false);
    for (Sprite* s : {fryPlate, pot, potRim, stove}) s->setVisible(true);
    oilBottle->runAction(exponentialMoveTo(0.3f, kOilBottleSpot));
    for (Sprite* s : rawNuggets) s->setVisible(true);
}

void GamePlaySceneNutsMaking::enableOil() {
    isOilEnabled = 1;
    scaleUpDown1(oilBottle, 0.3f, 1.1f, 1.0f);
    completionEffect();
}

std::unique_ptr<Action> GamePlaySceneNutsMaking::oilSequence() {
    return Sequence::create(
        exponentialMoveTo(0.5f, {580, 302}),
        RotateTo::create(0.4f, -90),
        CallFunc::create([this] {
            oilLoopId = playEffect(kOilLoop, true);
            oilStream->runAction(ScaleTo::create(0.9f, 1.0f));
            potOil->runAction(ScaleTo::create(3.0f, 1.0f));
        }),
        DelayTime::create(3.3f),
        CallFunc::create([this] {
            stopEffect(oilLoopId);
            oilLoopId = 0;
            oilStream->setVisible(false);
        }),
        RotateTo::create(0.4f, 0),
        exponentialMoveTo(0.5f, kOilBottleSpot),
        DelayTime::create(0.7f),
        CallFunc::create([this] {
            completionEffect();
            for (int i = 0; i < 4; ++i) {
                pulse(rawNuggets[i]);
                isRawNuggetFree[i] = 1;
            }
        }));
}

void GamePlaySceneNutsMaking::pickUpNugget(int i, Sprite* nugget) {
    playEffect(kSelectNugget, false);
    selectedNugget = i;
    // Over the plate and the pot's rim while it is carried; its pulse goes on.
    nugget->setLocalZOrder(20);
}

void GamePlaySceneNutsMaking::dropRawNugget(int s) {
    playEffect(kNuggetLands, false);
    isDropBusy = 1;
    isNuggetInPan[s] = 1;
    isRawNuggetFree[s] = 0;
    Sprite* nugget = rawNuggets[s];
    nugget->setLocalZOrder(15);
    isRawNuggetHeld[s] = 0;
    nugget->stopAllActions();
    nugget->setPosition(488, 247);
    nugget->runAction(Sequence::create(
        exponentialMoveTo(0.3f, panPositions[s]),
        CallFunc::create([this] {
            if (!all(isNuggetInPan)) {
                completionEffect();
                isDropBusy = 0;
                return;
            }
            // The fourth: no completion, and the lock stays until the stove is off.
            runAction(Sequence::create(DelayTime::create(0.2f), CallFunc::create([this] {
                hintHand->setPosition(546, 143);
                hintHand->setVisible(true);
                isStoveOnEnabled = 1;
            })));
        })));
}

std::unique_ptr<Action> GamePlaySceneNutsMaking::stoveOnSequence() {
    return Sequence::create(
        DelayTime::create(0.1f), CallFunc::create([this] {
            stoveFlame->setVisible(true);
            fryLoopId = playEffect(kFryLoop, true);
            playAnimation(stoveFlame, 4, "NutsMaking/Baking/hf", 0.3f, -1, false);
        }),
        DelayTime::create(0.9f), CallFunc::create([this] {
            fryingSmoke->resetSystem();
            playAnimation(potOil, 3, "NutsMaking/Baking/p_o", 0.2f, -1, false);
        }),
        DelayTime::create(0.5f), CallFunc::create([this] {
            // A second endless animation on the same oil: both run.
            playAnimation(potOil, 3, "NutsMaking/Baking/p_o", 0.2f, -1, false);
            for (int i = 0; i < 4; ++i) {
                rawNuggets[i]->runAction(FadeOut::create(3.0f));
                friedNuggets[i]->runAction(FadeIn::create(2.7f));
            }
        }),
        DelayTime::create(3.2f), CallFunc::create([this] {
            stopEffect(fryLoopId);
            fryLoopId = 0;
            completionEffect();
            isStoveOffEnabled = 1;
            hintHand->setPosition(434, 121);
        }));
}

std::unique_ptr<Action> GamePlaySceneNutsMaking::stoveOffSequence() {
    return Sequence::create(
        DelayTime::create(0.1f), CallFunc::create([this] {
            stoveFlame->setVisible(false);
            stoveFlame->stopAllActions();
            potOil->stopAllActions();
        }),
        DelayTime::create(0.2f), CallFunc::create([this] {
            completionEffect();
            selectedNugget = 0;
            isDropBusy = 0;
            fryingSmoke->stopSystem();
            for (int i = 0; i < 4; ++i) {
                scaleUpDown1(friedNuggets[i], 0.3f, 1.1f, 1.0f);
                isFriedNuggetFree[i] = 1;
            }
        }));
}

void GamePlaySceneNutsMaking::dropFriedNugget(int s) {
    playEffect(kNuggetLands, false);
    isDropBusy = 1;
    isNuggetOnPlate[s] = 1;
    isFriedNuggetFree[s] = 0;
    Sprite* nugget = friedNuggets[s];
    nugget->setLocalZOrder(15);
    isFriedNuggetHeld[s] = 0;
    nugget->stopAllActions();
    // Where the raw nugget lay.
    nugget->setPosition(servingPositions[s]);
    nugget->runAction(Sequence::create(DelayTime::create(0.1f), CallFunc::create([this] {
        if (!all(isNuggetOnPlate)) {
            isDropBusy = 0;
            completionEffect();
            return;
        }
        // The lock stays: nothing is left to drag.
        completionEffect();
        shakeNode(nextItem, 10, 0, 0.3f);
    })));
}
