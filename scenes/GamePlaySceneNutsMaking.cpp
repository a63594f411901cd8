/*
 * Links three cooking stages in one scene: a machine stage and a frying stage, each kept in its
 * own helper object, with the seasoning stage written out here between them. All sprites and step
 * rows are made up front in init, and flags decide which rows react. The machine's closing list is
 * extended by appendStageOpening, which brings in the plate and shakers and frees the bowl.
 * Emptying the bowl frees the first shaker, each pouring frees the next, and closeStage9 darkens
 * the background and hands over to frying. The machine's bowl and hint hand are reused while
 * seasoning.
 */
#include "scenes/GamePlaySceneNutsMaking.h"

#include <string>

#include "engine/actions/actions.h"
#include "engine/core/log.h"
#include "engine/nodes/particle_system.h"
#include "engine/nodes/sprite.h"
#include "frame/SceneFactory.h"
#include "scenes/KitchenKit.h"

// The log lines this file writes ("log nutsMakeing1 Crashed Start 1", "log nutsMakeing did finsih"...) are the game's own and stay letter
// for letter, spelling included: they only look like leftover debugging.

using namespace mz;
using namespace kitchen;

namespace {

constexpr const char* kSelection = "sounds/selection.mp3";
constexpr const char* kStage8Start = "sounds/8th-meat-machine/speaking/start.mp3";
constexpr const char* kStage9Start = "sounds/9th-scene-salt/speaking/start.mp3";
constexpr const char* kPouringLoop = "sounds/9th-scene-salt/salt-pouring.mp3";
// The spoken name of each spice, by shaker.
constexpr const char* kSpiceNames[3] = {"sounds/9th-scene-salt/speaking/red-chili.mp3",
                                        "sounds/9th-scene-salt/speaking/balck-paper.mp3",
                                        "sounds/9th-scene-salt/speaking/salt.mp3"};

// Serves both as the place of the invisible node that carries the rain and as the target of the
// shakers, so the spice falls from the shaker. Change it here and both move together.
constexpr Vec2 kPourPlace{694, 275};

// Stage 10, with the log lines its creation writes between the nuggets.
FryingDescription nuggetFrying() {
    using Made = FryingDescription::Made;
    return {
        .steps = {"F1", "F2", "F3", "F4", "F5"},
        .rawName = "rawNuggets",
        .friedName = "friedNuggets",
        .rawPicture = "NutsMaking/Baking/item1.png",
        .friedPicture = "NutsMaking/Baking/item2.png",
        .sounds = {.start = "sounds/10th-nuggets-fry/speaking/start.mp3",
                   .oilLoop = "sounds/10th-nuggets-fry/put-in-oil-pan1.mp3",
                   .pickUp = "sounds/10th-nuggets-fry/select-nuggets.mp3",
                   .intoPot = "sounds/10th-nuggets-fry/put-in-oil-pan.mp3",
                   .onPlate = "sounds/10th-nuggets-fry/put-in-oil-pan.mp3",
                   .stoveSwitch = "sounds/10th-nuggets-fry/on-off-button-fry.mp3",
                   .stoveOff = kSelection,
                   .fryLoop = "sounds/10th-nuggets-fry/fry.mp3"},
        .friedPulse = kitchen::Pulse::Elastic,
        .inPotScale = 0,
        .settleSeconds = 0.3f,
        .oilEndStopsAllEffects = false,
        .fryLoop = FryingDescription::FryLoop::FlameToFried,
        .smokeAt = {470, 183},
        .smokeZ = 30,
        .onCreation =
            [](Made what, int i) {
                switch (what) {
                case Made::BeforeItem:
                    // The two opening lines are written for the first item alone. Item 0 logs
                    // three lines at this point and item 1 just the last of them.
                    if (i == 0) {
                        log("log nutsMakeing1");
                        log("log nutsMakeing1 Crashed Start");
                    }
                    log("log nutsMakeing1 Crashed Start 1");
                    break;
                case Made::Raw:
                    log("log nutsMakeing1 Crashed Start 2");
                    log("log nutsMakeing1 Crashed Start 3");
                    log("log nutsMakeing1 Crashed Start 4");
                    break;
                case Made::Fried: log("log nutsMakeing1 Crashed Start 5"); break;
                case Made::Flags: log("log nutsMakeing1 Crashed Start 6"); break;
                }
            },
    };
}

} // namespace

// The callbacks given to the machine capture this, so the scene must stay at its address for as
// long as the machine may call them; it cannot be copied or moved after construction.
GamePlaySceneNutsMaking::GamePlaySceneNutsMaking()
    : machine({.sounds = {"sounds/8th-meat-machine/on-button.mp3", "sounds/8th-meat-machine/meat-machine-sound.mp3",
                          "sounds/8th-meat-machine/piece-in-machine.mp3"},
               .onCreation = [](MeatMachineDescription::Made) { log("log nutsMakeing1"); },
               // The bowl comes back where stage 9 empties it.
               .brightened =
                   [this] {
                       // The bowl consists of two sprites, a back and a front. They are given the
                       // same point so that they still look like one bowl.
                       machine.meatBowl->setPosition(441, 131);
                       machine.bowlFront->setPosition(441, 131);
                   },
               .stageOpening = [this](std::vector<Own<FiniteTimeAction>>& closing) { appendStageOpening(closing); }}),
      frying(nuggetFrying()),
      shakerHomes{{{194, 143}, {131, 128}, {264, 125}}} {}

std::unique_ptr<GamePlaySceneNutsMaking> GamePlaySceneNutsMaking::create() {
    return createSceneLayer<GamePlaySceneNutsMaking>();
}

std::unique_ptr<Scene> GamePlaySceneNutsMaking::createScene() {
    return createSceneWith<GamePlaySceneNutsMaking>("GamePlaySceneNutsMaking");
}

// --- creation -------------------------------------------------------------------

bool GamePlaySceneNutsMaking::init() {
    isExitDialogShown = 0;
    log("log nutsMakeing1");
    buildFrame({{80, 490}, {860, 490}, 5});
    log("log nutsMakeing1");

    const Background bg = addBackground(*this, "NutsMaking/bg.png", "NutsMaking/eye.png", {476, 323});
    background = bg.background;
    eyeSprite = bg.eye;
    // The order matters from here on. frying.create is handed the hand that belongs to the
    // machine, createParticles hangs the rain on the pour point from createStage9, and buildSteps
    // stores pointers to sprites from all of them.
    machine.create(*this, background);
    createStage9();
    frying.create(*this, machine.hintHand);
    log("log nutsMakeing1 Crashed end");
    log("log nutsMakeing1");
    createParticles();
    buildSteps();

    finishFrame();
    log("log nutsMakeing1 End");
    return true;
}

void GamePlaySceneNutsMaking::createStage9() {
    // Waits far out at x 1300 until openStage9 slides it in to x 687 at the same height.
    seasoningPlate = addPicture(this, "seasoningPlate", "NutsMaking/Mixing/plate.png", 5, {1300, 106});
    // Never shown itself: it only carries the spice rain.
    pourPoint = addPicture(this, "pourPoint", "NutsMaking/Mixing/bottle.png", 13, kPourPlace);
    // Made transparent and not invisible, because setVisible(false) would hide its child, the
    // rain, as well.
    pourPoint->runAction(FadeOut::create(0));
    // A child of the plate, so its position is relative to the plate and it travels along. It
    // stays transparent until the bowl is emptied.
    plateMeat = addPicture(seasoningPlate, "plateMeat", "NutsMaking/Mixing/q2.png", 1, {102, 61});
    plateMeat->runAction(FadeOut::create(0));
    log("log nutsMakeing1");
    for (int i = 0; i < 3; ++i) {
        // Each shaker starts at x -300 on the height of its home, so it comes in along a level
        // line: shaker 1 goes from {-300, 128} to {131, 128}.
        spiceShakers[i] = addPicture(this, indexed("spiceShakers", i), "NutsMaking/Mixing/b-" + std::to_string(i + 1) + ".png",
                                     i, {-300, shakerHomes[i].y});
        isShakerFree[i] = isShakerHeld[i] = isShakerDone[i] = 0;
    }
    log("log nutsMakeing1");
}

void GamePlaySceneNutsMaking::createParticles() {
    // Half transparent white. It is used below for both the start and the end colour, so the drops
    // do not shift from one colour to another.
    particleColour = {255, 255, 255, 0.5f};

    // Rain's own emission rate stays: only its look is changed.
    auto rain = ParticleSystem::createRain(1000);
    rain->setStartSize(15);
    rain->setPosVar({2, 0});
    rain->setStartColor(particleColour);
    rain->setEndColor(particleColour);
    // 270 degrees points straight down, and the variance of 20 spreads the drops between 250 and
    // 290.
    rain->setAngle(270);
    rain->setAngleVar(20);
    rain->setLife(0.6f);
    // Keeps the spice from raining as soon as the scene opens; pouringSequence starts it with
    // resetSystem.
    rain->stopSystem();
    // Measured in the pour point's own coordinates, since the rain becomes its child.
    rain->setPosition(25, 5);
    // Drawn although the pour point is transparent: opacity is not passed on.
    spicePour = pourPoint->addChild(std::move(rain), 1, "spicePour");
}

// --- the step table ---------------------------------------------------------------

void GamePlaySceneNutsMaking::buildSteps() {
    // The rows are lined up in stage order: the machine's, then the bowl and the shakers, then the
    // frying ones.
    std::vector<StepRow> rows = machine.rows();
    // Stage 9: the bowl is touched on its front, and its back runs the emptying.
    rows.push_back(TapStep{.step = "S1", .enabledBy = &isBowlEnabled, .target = machine.bowlFront, .touchSound = kSelection,
                           .stops = machine.bowlFront, .also = [this] { machine.meatBowl->stopAllActions(); },
                           .runsOn = machine.meatBowl, .runs = [this] { return bowlSequence(); }});
    // The three rows share the step name S2 and differ by c, which picks the flags and the sprite.
    // The homes end at x 264, so a shaker has to be carried more than 236 units to the right to
    // pass x 500. All homes already lie above y 100, so that limit matters just when the finger
    // dips low.
    for (int c = 0; c < 3; ++c) {
        rows.push_back(DragStep{.step = "S2", .free = &isShakerFree[c], .held = &isShakerHeld[c],
                                .target = spiceShakers[c], .pickUp = [this] { pickUpShaker(); },
                                .onMove = [this, c](Vec2) { spiceShakers[c]->setLocalZOrder(10); },
                                .dropWhen = [](Vec2 at) { return at.x > 500 && at.y > 100; },
                                .drop = [this, c] { dropShaker(c); }});
    }
    std::vector<StepRow> fryingRows = frying.rows();
    rows.insert(rows.end(), fryingRows.begin(), fryingRows.end());
    steps.setRows(std::move(rows));
}

void GamePlaySceneNutsMaking::onEnterTransitionDidFinish() {
    SceneFrame::onEnterTransitionDidFinish();
    playEffect(kStage8Start, false);
    // The machine's switch is enabled half a second after the start line begins, not during the
    // transition.
    runAction(Sequence::create(DelayTime::create(0.5f), CallFunc::create([this] {
        log("log nutsMakeing did finsih");
        machine.enableSwitchOn();
        log("log nutsMakeing did finsih");
    })));
}

// --- stage 8 closing, then stage 9 opening ----------------------------------------

void GamePlaySceneNutsMaking::appendStageOpening(std::vector<Own<FiniteTimeAction>>& closing) {
    // Added behind the machine's own closing actions and timed from their end: the plate starts at
    // 0.5 s, the shakers are called at 1.1 s and the bowl is freed at 2.1 s. The plate needs 0.9 s
    // and the shakers 0.75 s including their delay, so all of them are in place before the bowl
    // can be tapped.
    closing.push_back(DelayTime::create(0.5f));
    closing.push_back(CallFunc::create([this] { openStage9(); }));
    closing.push_back(DelayTime::create(0.6f));
    closing.push_back(CallFunc::create([this] { bringInShakers(); }));
    closing.push_back(DelayTime::create(1.0f));
    closing.push_back(CallFunc::create([this] { enableBowl(); }));
}

void GamePlaySceneNutsMaking::openStage9() {
    playEffect(kStage9Start, false);
    // The bowl belongs to the machine stage and is shown again here, both halves together, to be
    // emptied on the plate.
    machine.meatBowl->setVisible(true);
    machine.bowlFront->setVisible(true);
    seasoningPlate->runAction(EaseElasticInOut::create(MoveTo::create(0.9f, {687, 106})));
}

void GamePlaySceneNutsMaking::bringInShakers() {
    for (int i = 0; i < 3; ++i)
        spiceShakers[i]->runAction(Sequence::create(DelayTime::create(0.35f), exponentialMoveTo(0.4f, shakerHomes[i])));
}

void GamePlaySceneNutsMaking::enableBowl() {
    isBowlEnabled = 1;
    // Back and front get the same pulse in the same moment, so the halves do not drift apart. The
    // bowl's step row stops both again.
    pulse(*this, machine.meatBowl, Pulse::Elastic);
    pulse(*this, machine.bowlFront, Pulse::Elastic);
}

// --- stage 9: seasoning -------------------------------------------------------------

std::unique_ptr<Action> GamePlaySceneNutsMaking::bowlSequence() {
    return Sequence::create(
        DelayTime::create(0.2f), CallFunc::create([this] {
            // The bowl vanishes in the same moment as the meat fades in on the plate, which makes
            // it look emptied.
            machine.meatBowl->setVisible(false);
            machine.bowlFront->setVisible(false);
            plateMeat->runAction(FadeIn::create(0.1f));
        }),
        DelayTime::create(0.2f), CallFunc::create([this] { completionEffect(); }),
        DelayTime::create(0.1f), CallFunc::create([this] {
            pulse(*this, spiceShakers[currentShaker], Pulse::Bounce);
            // Comes 0.5 s after the start of the sequence. One shaker is free at a time, which
            // fixes the order of the spices.
            isShakerFree[currentShaker] = 1;
        }));
}

void GamePlaySceneNutsMaking::pickUpShaker() {
    playEffect(kSelection, false);
    machine.hintHand->setVisible(true);
    // Points 12 units below the pour place, to show where the shaker should be carried.
    machine.hintHand->setPosition(694, 263);
}

void GamePlaySceneNutsMaking::dropShaker(int c) {
    // The hand is moved out to x -300 and not hidden; pickUpShaker makes it visible and places it
    // again for the next shaker.
    machine.hintHand->setPosition(-300, 377);
    playEffect(kSpiceNames[c], false);
    // Clearing both flags takes the shaker away from the finger, so the drag cannot disturb the
    // moves that follow.
    isShakerFree[c] = isShakerHeld[c] = 0;
    // Ends the bounce that marked the shaker. It has to come before runAction, or it would stop
    // the pouring as well.
    spiceShakers[c]->stopAllActions();
    // Set at the drop, well before the pouring ends. afterPouring reads it about five seconds
    // later, when it decides whether the stage is over.
    isShakerDone[c] = 1;
    spiceShakers[c]->runAction(pouringSequence(c));
}

std::unique_ptr<Action> GamePlaySceneNutsMaking::pouringSequence(int c) {
    // Runs on the shaker. It moves for 0.4 s and turns upside down in 0.3 s, so the rain starts at
    // 0.7 s and lasts 3.2 s. It is upright again and back home at 4.8 s, and afterPouring is
    // called at 5.1 s.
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
            // The pouring sound was started as a loop and would go on without this. The call ends
            // all other effects too, so it stands before completionEffect.
            stopAllEffect();
        }),
        RotateTo::create(0.3f, 0),
        exponentialMoveTo(0.6f, shakerHomes[c]),
        DelayTime::create(0.1f), CallFunc::create([this] { completionEffect(); }),
        DelayTime::create(0.2f), CallFunc::create([this] { afterPouring(); }));
}

void GamePlaySceneNutsMaking::afterPouring() {
    // Tested before the index is raised: after the third shaker, counting on would reach past the
    // end of the array.
    if (kitchen::allSet(isShakerDone)) {
        closeStage9();
        return;
    }
    ++currentShaker;
    pulse(*this, spiceShakers[currentShaker], Pulse::Bounce);
    isShakerFree[currentShaker] = 1;
}

void GamePlaySceneNutsMaking::closeStage9() {
    completionEffect();
    // Takes 0.8 s to reach black. The tint back to white starts at 0.9 s, so the two never work on
    // the background together.
    background->runAction(TintTo::create(0.8f, 0, 0, 0));
    for (Sprite* s : spiceShakers) s->runAction(FadeOut::create(0.4f));
    // The plate carries the timeline even after it is hidden at 0.4 s, because actions go on
    // running on an invisible node. Frying opens at 1.5 s, while the background is still
    // brightening, and the oil is enabled at 1.7 s, just as the tint is finished.
    seasoningPlate->runAction(Sequence::create(
        DelayTime::create(0.4f), CallFunc::create([this] { seasoningPlate->setVisible(false); }),
        DelayTime::create(0.5f), CallFunc::create([this] { background->runAction(TintTo::create(0.8f, 255, 255, 255)); }),
        DelayTime::create(0.6f), CallFunc::create([this] { frying.open(); }),
        DelayTime::create(0.2f), CallFunc::create([this] { frying.enableOil(); })));
}
