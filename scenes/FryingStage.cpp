/*
 * Plays a frying stage from pouring the oil to serving four fried items. create() builds the
 * sprites hidden, transparent, scaled to nothing or off screen; open() reveals the set and
 * enableOil() allows the first tap. After that each step unlocks the next: the oil frees the raw
 * items, the fourth item in the pot enables the stove, frying enables switching it off, and that
 * frees the fried items. `isDropBusy` locks the drags while a dropped item settles, and stays set
 * from the fourth raw drop until the stove is off. The rows point into this object, so it must
 * outlive them.
 */
#include "scenes/FryingStage.h"

#include "engine/actions/actions.h"
#include "engine/nodes/particle_system.h"
#include "engine/nodes/sprite.h"
#include "frame/SceneFrame.h"

using namespace mz;
using kitchen::addPicture;
using kitchen::exponentialMoveTo;
using kitchen::indexed;

namespace {

constexpr const char* kSelection = "sounds/selection.mp3";

// Where a raw item lies on the plate (and a fried one is served back), and
// where it settles in the pot.
constexpr Vec2 kServingPositions[4] = {{129, 114}, {190, 132}, {236, 116}, {178, 99}};
constexpr Vec2 kPanPositions[4] = {{519, 187}, {466, 194}, {504, 198}, {432, 193}};
constexpr Vec2 kOilBottleRest{724, 175};
constexpr Vec2 kOverThePot{580, 302};
// A raw item drops in here and slides to its place in the pot.
constexpr Vec2 kPotMouth{488, 247};
// A raw item drops into the pot once the finger passes this x (design units).
constexpr float kPotEdgeX = 315;
// Where a key carries an item: inside the pot, onto the plate's middle.
constexpr mz::Vec2 kIntoPot{473, 200};
constexpr mz::Vec2 kOntoPlate{185, 98};
// Once dropRaw() has shown the hand, it is put away by position alone: kHandAway's x of -330 lies
// left of the scene's origin.
constexpr Vec2 kHandAtSwitch{546, 143};
constexpr Vec2 kHandAtStove{434, 121};
constexpr Vec2 kHandAway{-330, 430};
// Over the plate and the pot's rim while carried; under the rim once dropped.
constexpr int kHeldZ = 20;
// The rim is at z 19, so 20 passes in front of it and 15 goes behind, still over the oil at 12.
constexpr int kSettledZ = 15;
// The smoke's colour, as the kitchens' particle colour (r, g, b, a).
constexpr Color4F kSmokeColour{255, 255, 255, 0.5f};

} // namespace

// --- creation -------------------------------------------------------------------

void FryingStage::create(SceneFrame& scene, Sprite* hintHand) {
    scene_ = &scene;
    hintHand_ = hintHand;
    stove = addPicture(&scene, "stove", "NutsMaking/Baking/heater.png", 10, {479, 88});
    fryPlate = addPicture(&scene, "fryPlate", "NutsMaking/Baking/plate.png", 10, {185, 98});
    // A child of the stove, so its place is counted within the stove and it is hidden along with
    // it.
    stoveFlame = addPicture(stove, "stoveFlame", "NutsMaking/Baking/hf1.png", 1, {178, 113});
    stoveFlame->setVisible(false);
    pot = addPicture(&scene, "pot", "NutsMaking/Baking/pot.png", 11, {473, 164});
    // Over the oil and the items in the pot.
    potRim = addPicture(&scene, "potRim", "NutsMaking/Baking/potUper.png", 19, {473, 164});
    oilBottle = addPicture(&scene, "oilBottle", "NutsMaking/Baking/oil-bottlw.png", 12, {1500, 175});
    potOil = addPicture(&scene, "potOil", "NutsMaking/Baking/p_o1.png", 12, {474, 192});
    potOil->setScale(0);
    oilStream = addPicture(&scene, "oilStream", "NutsMaking/Baking/oil.png", 13, {492, 321});
    // With its top right corner as anchor, the stream grows down and to the left from {492, 321}.
    oilStream->setAnchorPoint({1, 1});
    oilStream->setScale(0);
    for (Sprite* s : {fryPlate, pot, potRim, stove}) s->setVisible(false);
    auto made = [this](FryingDescription::Made what, int i) {
        if (d_.onCreation) d_.onCreation(what, i);
    };
    for (int i = 0; i < 4; ++i) {
        made(FryingDescription::Made::BeforeItem, i);
        rawItems[i] = addPicture(&scene, indexed(d_.rawName, i), d_.rawPicture, 12 + i, kServingPositions[i]);
        rawItems[i]->setVisible(false);
        made(FryingDescription::Made::Raw, i);
        // Made where raw item i will settle, and transparent, so the frying can fade one into the
        // other on the spot.
        friedItems[i] = addPicture(&scene, indexed(d_.friedName, i), d_.friedPicture, 12 + i, kPanPositions[i]);
        if (d_.inPotScale > 0) friedItems[i]->setScale(d_.inPotScale);
        friedItems[i]->setOpacity(0);
        made(FryingDescription::Made::Fried, i);
        isInPot[i] = isRawHeld[i] = isRawFree[i] = isFriedFree[i] = isFriedHeld[i] = 0;
        made(FryingDescription::Made::Flags, i);
    }
    fryingSmoke = scene.addChild(kitchen::makeSmoke(kSmokeColour, d_.smokeAt), d_.smokeZ, "fryingSmoke");
}

// --- the rows ---------------------------------------------------------------------

std::vector<StepRow> FryingStage::rows() {
    // The stove has two tap rows, told apart by their flags. The order here is that of dispatch,
    // not of play, so steps[1] comes after steps[3].
    std::vector<StepRow> rows;
    rows.push_back(TapStep{.step = d_.steps[0], .enabledBy = &isOilEnabled, .target = oilBottle, .touchSound = kSelection,
                           .runs = [this] { return oilSequence(); }});
    rows.push_back(TapStep{.step = d_.steps[2], .enabledBy = &isStoveOnEnabled, .target = stove,
                           .touchSound = d_.sounds.stoveSwitch, .also = [this] { hintHand_->setPosition(kHandAway); },
                           .runs = [this] { return stoveOnSequence(); }});
    rows.push_back(TapStep{.step = d_.steps[3], .enabledBy = &isStoveOffEnabled, .target = stove,
                           .touchSound = d_.sounds.stoveSwitch, .also = [this] { switchOff(); },
                           .runs = [this] { return stoveOffSequence(); }});
    // The raw items first, then the fried ones; a touch's claim holds one item.
    for (int i = 0; i < 4; ++i)
        rows.push_back(DragStep{.step = d_.steps[1], .free = &isRawFree[i], .held = &isRawHeld[i], .target = rawItems[i],
                                .pickUp = [this, i] { pickUpRaw(i); }, .dropLock = &isDropBusy,
                                .dropWhen = [](Vec2 at) { return at.x > kPotEdgeX; },
                                .drop = [this, i] { dropRaw(i); }, .dropPoint = kIntoPot});
    for (int i = 0; i < 4; ++i) {
        // Touching the plate's box is enough to drop: the position passed in is ignored.
        DragStep row{.step = d_.steps[4], .free = &isFriedFree[i], .held = &isFriedHeld[i], .target = friedItems[i],
                     .pickUp = [this, i] { pickUpFried(i); }, .dropLock = &isDropBusy,
                     .dropWhen = [this, i](Vec2) { return StepTable::boxesMeet(friedItems[i], fryPlate); },
                     .drop = [this, i] { dropFried(i); }, .dropPoint = kOntoPlate};
        // Set again on every move, so that another change of scale lasts no longer than the next
        // move.
        if (d_.inPotScale > 0) row.onMove = [this, i](Vec2) { friedItems[i]->setScale(d_.inPotScale); };
        rows.push_back(std::move(row));
    }
    return rows;
}

// --- opening and oil ------------------------------------------------------------------

void FryingStage::open() {
    // The fried items stay transparent, and the bottle takes no tap until enableOil() is called as
    // well.
    scene_->playEffect(d_.sounds.start, false);
    for (Sprite* s : {fryPlate, pot, potRim, stove}) s->setVisible(true);
    oilBottle->runAction(exponentialMoveTo(0.3f, kOilBottleRest));
    for (Sprite* s : rawItems) s->setVisible(true);
}

void FryingStage::enableOil() {
    isOilEnabled = 1;
    kitchen::pulse(*scene_, oilBottle, kitchen::Pulse::Elastic);
    scene_->completionEffect();
}

// Pouring starts at 0.9 s, once the bottle has moved and tilted, and ends at 4.2 s, 0.3 s after
// the oil has reached full size. The bottle turns upright and goes back, and at 5.8 s the raw
// items are freed.
std::unique_ptr<Action> FryingStage::oilSequence() {
    return Sequence::create(
        exponentialMoveTo(0.5f, kOverThePot), RotateTo::create(0.4f, -90),
        CallFunc::create([this] {
            oilLoop_ = scene_->playEffect(d_.sounds.oilLoop, true);
            oilStream->runAction(ScaleTo::create(0.9f, 1.0f));
            potOil->runAction(ScaleTo::create(3.0f, 1.0f));
        }),
        DelayTime::create(3.3f), CallFunc::create([this] {
            // Stopping every effect also cuts any other effect still playing; by id only the
            // pouring ends.
            if (d_.oilEndStopsAllEffects) scene_->stopAllEffect();
            else scene_->stopEffect(oilLoop_);
            oilLoop_ = 0;
            oilStream->setVisible(false);
        }),
        RotateTo::create(0.4f, 0), exponentialMoveTo(0.5f, kOilBottleRest), DelayTime::create(0.7f),
        CallFunc::create([this] {
            scene_->completionEffect();
            for (int i = 0; i < 4; ++i) {
                kitchen::pulse(*scene_, rawItems[i], kitchen::Pulse::Bounce);
                isRawFree[i] = 1;
            }
        }));
}

// --- raw items into the pot -------------------------------------------------------------

void FryingStage::pickUpRaw(int i) {
    scene_->playEffect(d_.sounds.pickUp, false);
    selected = i;
    // Its pulse goes on while it is carried.
    rawItems[i]->setLocalZOrder(kHeldZ);
}

void FryingStage::dropRaw(int i) {
    // Set before anything else and released by the settling callback, except after the fourth
    // item.
    isDropBusy = 1;
    isInPot[i] = 1;
    isRawFree[i] = isRawHeld[i] = 0;
    Sprite* item = rawItems[i];
    item->setLocalZOrder(kSettledZ);
    // Ends the pulse, and must come before the new sequence starts, which it would stop as well.
    item->stopAllActions();
    item->setPosition(kPotMouth);
    scene_->playEffect(d_.sounds.intoPot, false);
    Own<FiniteTimeAction> slide = exponentialMoveTo(0.3f, kPanPositions[i]);
    if (d_.inPotScale > 0) slide = Spawn::create(std::move(slide), ScaleTo::create(0.3f, d_.inPotScale));
    std::vector<Own<FiniteTimeAction>> settling;
    settling.push_back(std::move(slide));
    // The slide takes 0.3 s of the settling time: 0.5 s leaves a wait of 0.2 s, and 0.3 s or less
    // adds none.
    if (d_.settleSeconds > 0.3f) settling.push_back(DelayTime::create(d_.settleSeconds - 0.3f));
    settling.push_back(CallFunc::create([this] {
        if (!kitchen::allSet(isInPot)) {
            scene_->completionEffect();
            isDropBusy = 0;
            return;
        }
        // The fourth: no completion, and the lock stays until the stove is off.
        scene_->runAction(Sequence::create(DelayTime::create(0.2f), CallFunc::create([this] {
            hintHand_->setPosition(kHandAtSwitch);
            hintHand_->setVisible(true);
            isStoveOnEnabled = 1;
        })));
    }));
    item->runAction(Sequence::create(std::move(settling)));
}

// --- the stove ----------------------------------------------------------------------------

std::unique_ptr<Action> FryingStage::stoveOnSequence() {
    // The frying loop either starts with the flame at 0.1 s and ends in this sequence at 4.7 s, or
    // starts with the smoke at 1.0 s and plays until switchOff().
    const bool withFlame = d_.fryLoop == FryingDescription::FryLoop::FlameToFried;
    return Sequence::create(
        DelayTime::create(0.1f), CallFunc::create([this, withFlame] {
            stoveFlame->setVisible(true);
            if (withFlame) fryLoop_ = scene_->playEffect(d_.sounds.fryLoop, true);
            scene_->playAnimation(stoveFlame, 4, "NutsMaking/Baking/hf", 0.3f, -1, false);
        }),
        DelayTime::create(0.9f), CallFunc::create([this, withFlame] {
            fryingSmoke->resetSystem();
            if (!withFlame) fryLoop_ = scene_->playEffect(d_.sounds.fryLoop, true);
            scene_->playAnimation(potOil, 3, "NutsMaking/Baking/p_o", 0.2f, -1, false);
        }),
        DelayTime::create(0.5f), CallFunc::create([this] {
            // A second endless animation on the same oil: both run.
            scene_->playAnimation(potOil, 3, "NutsMaking/Baking/p_o", 0.2f, -1, false);
            for (int i = 0; i < 4; ++i) {
                // The fried item is opaque after 2.7 s, while the raw one still has 0.3 s to go,
                // so the pot does not look empty between them. Both fades end before the 3.2 s
                // wait does.
                rawItems[i]->runAction(FadeOut::create(3.0f));
                friedItems[i]->runAction(FadeIn::create(2.7f));
            }
        }),
        DelayTime::create(3.2f), CallFunc::create([this, withFlame] {
            if (withFlame) stopFryLoop();
            scene_->completionEffect();
            isStoveOffEnabled = 1;
            hintHand_->setPosition(kHandAtStove);
        }));
}

void FryingStage::stopFryLoop() {
    // Only the frying loop: a click just played is heard out.
    scene_->stopEffect(fryLoop_);
    // 0 tells switchOff() that no loop is left to stop.
    fryLoop_ = 0;
}

// Runs as the tap row's `also`, beside stoveOffSequence(). With FlameToFried the loop has ended
// already, so only the other mode stops it here.
void FryingStage::switchOff() {
    if (d_.sounds.stoveOff) scene_->playEffect(d_.sounds.stoveOff, false);
    hintHand_->setPosition(kHandAway);
    if (d_.fryLoop == FryingDescription::FryLoop::SmokeToSwitchOff && fryLoop_) stopFryLoop();
}

std::unique_ptr<Action> FryingStage::stoveOffSequence() {
    return Sequence::create(
        DelayTime::create(0.1f), CallFunc::create([this] {
            stoveFlame->setVisible(false);
            stoveFlame->stopAllActions();
            // Ends both of the oil's endless animations at once, so neither needs to be
            // remembered.
            potOil->stopAllActions();
        }),
        DelayTime::create(0.2f), CallFunc::create([this] {
            scene_->completionEffect();
            selected = 0;
            // Opens the lock left by the fourth raw drop; while it is set no fried item could be
            // dropped.
            isDropBusy = 0;
            fryingSmoke->stopSystem();
            for (int i = 0; i < 4; ++i) {
                kitchen::pulse(*scene_, friedItems[i], d_.friedPulse);
                isFriedFree[i] = 1;
            }
        }));
}

// --- fried items onto the plate -----------------------------------------------------------

void FryingStage::pickUpFried(int i) {
    scene_->playEffect(d_.sounds.pickUp, false);
    selected = i;
    if (d_.inPotScale > 0) friedItems[i]->stopAllActions();
    friedItems[i]->setLocalZOrder(kHeldZ);
}

void FryingStage::dropFried(int i) {
    if (d_.sounds.onPlate) scene_->playEffect(d_.sounds.onPlate, false);
    isDropBusy = 1;
    Sprite* item = friedItems[i];
    if (d_.inPotScale > 0) item->setScale(1.0f);
    isOnPlate[i] = 1;
    isFriedFree[i] = isFriedHeld[i] = 0;
    item->setLocalZOrder(kSettledZ);
    item->stopAllActions();
    // Each item returns to its raw twin's place on the plate, wherever it was let go.
    item->setPosition(kServingPositions[i]);
    item->runAction(Sequence::create(DelayTime::create(0.1f), CallFunc::create([this] {
        if (!kitchen::allSet(isOnPlate)) isDropBusy = 0;
        // With the last one the lock stays: nothing is left to drag.
        scene_->completionEffect();
        if (kitchen::allSet(isOnPlate)) scene_->shakeNode(scene_->getNextItem(), 10, 0, 0.3f);
    })));
}
