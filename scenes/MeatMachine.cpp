/*
 * Runs the mincing stage: switch the machine on, drag three pieces of meat into it one at a time,
 * switch it off. create() makes the nodes, rows() describes the touches, and enableSwitchOn()
 * opens the first step. From there each step's sequence sets the flag of the next one, so the
 * flags alone decide what the player can touch. currentMeat names the piece whose turn it is, and
 * the hint hand is moved along with every step, or far off to the left when there is nothing to
 * point at.
 */
#include "scenes/MeatMachine.h"

#include "engine/actions/actions.h"
#include "engine/nodes/sprite.h"
#include "frame/SceneFrame.h"
#include "scenes/KitchenKit.h"

using namespace mz;
using namespace kitchen;

namespace {

constexpr const char* kSelection = "sounds/selection.mp3";

constexpr Vec2 kMeatPositions[4] = {{181, 125}, {215, 105}, {290, 87}, {258, 124}};
constexpr Vec2 kBowlSpot{601, 116};
constexpr Vec2 kHandBySwitch{746, 240};
constexpr Vec2 kHandAtMeat{225, 237};
constexpr Vec2 kHandOverOpening{749, 387};

} // namespace

// --- creation -------------------------------------------------------------------

void MeatMachine::create(SceneFrame& scene, Sprite* background) {
    // Both are kept as plain pointers and used by the sequences up to the closing, so they must
    // outlive the stage.
    scene_ = &scene;
    background_ = background;
    meatBowl = addPicture(&scene, "meatBowl", "NutsMaking/Choping/bowl.png", 2, kBowlSpot);
    const Vec2 mincedSpots[3] = {{72, 70}, {120, 65}, {94, 83}};
    const char* mincedPictures[3] = {"NutsMaking/Choping/bMeat1.png", "NutsMaking/Choping/bMeat1.png",
                                     "NutsMaking/Choping/bMeat2.png"};
    for (int k = 0; k < 3; ++k) {
        mincedMeat[k] = addPicture(meatBowl, indexed("mincedMeat", k), mincedPictures[k], 1, mincedSpots[k]);
        // A fade of no length makes the mince transparent at the start; mincingSequence() fades it
        // in later.
        mincedMeat[k]->runAction(FadeOut::create(0));
    }
    // The layers matter: machine 1, bowl 2, output 3, bowl front 4. The mince comes out before the
    // machine and drops between the bowl and its front.
    bowlFront = addPicture(&scene, "bowlFront", "NutsMaking/Choping/out.png", 4, kBowlSpot);
    meatMachine = addPicture(&scene, "meatMachine", "NutsMaking/Choping/mechine.png", 1, {729, 199});
    machineOutput = addPicture(&scene, "machineOutput", "NutsMaking/Choping/q-1.png", 3, {702, 255});
    // Anchored at its top right corner, so scaling up makes the mince grow down and to the left
    // from a fixed point.
    machineOutput->setAnchorPoint({1, 1});
    machineOutput->setScale(0);
    machineSwitch = addPicture(meatMachine, "machineSwitch", "NutsMaking/Choping/off.png", 1, {94, 56});
    hintHand = addPicture(&scene, "hintHand", "pointing-hand.png", 25, kHandBySwitch);
    hintHand->setVisible(false);
    scene.shakeNode(hintHand, 0, 10, 0.3f);
    // Called between the two groups, so nodes the owner adds here come after the machine and
    // before the pieces. An empty hook is skipped.
    if (d_.onCreation) d_.onCreation(MeatMachineDescription::Made::Machine);

    for (int i = 0; i < 4; ++i) {
        meatPieces[i] = addPicture(&scene, indexed("meatPieces", i),
                                   "NutsMaking/Choping/meat" + std::to_string(i) + ".png", i, kMeatPositions[i]);
        isMeatFree[i] = isMeatHeld[i] = isMeatMinced[i] = 0;
    }
    if (d_.onCreation) d_.onCreation(MeatMachineDescription::Made::Pieces);
}

// --- the rows ---------------------------------------------------------------------

std::vector<StepRow> MeatMachine::rows() {
    // The rows take the node pointers as they are now, so create() must have run before this.
    std::vector<StepRow> rows;
    // The whole machine is the switch's target, not only the switch.
    rows.push_back(TapStep{.step = "K1", .enabledBy = &isSwitchOnEnabled, .target = meatMachine,
                           .touchSound = d_.sounds.onButton, .stops = machineSwitch,
                           .also = [this] { hintHand->setPosition(-300, 237); },
                           .runsOn = meatMachine, .runs = [this] { return switchOnSequence(); }});
    // Piece 0 only waits on the board: pieces 1 to 3 go in, in that order.
    for (int p = 1; p <= 3; ++p) {
        // Only x decides: the pieces start at x 215, 290 and 258, so a point at (520, 90) drops
        // the piece and one at (480, 387) does not.
        rows.push_back(DragStep{.step = "K2", .free = &isMeatFree[p], .held = &isMeatHeld[p], .target = meatPieces[p],
                                .pickUp = [this, p] { pickUpMeat(p); },
                                .dropWhen = [](Vec2 at) { return at.x > 500; },
                                .drop = [this, p] { dropMeat(p); }, .dropPoint = kHandOverOpening});
    }
    // Shares its target with K1, so only the two enabling flags keep switching on and switching
    // off apart.
    rows.push_back(TapStep{.step = "K3", .enabledBy = &isSwitchOffEnabled, .target = meatMachine,
                           .touchSound = d_.sounds.onButton, .stops = machineSwitch,
                           .also = [this] { switchOff(); },
                           .runsOn = meatMachine, .runs = [this] { return closingSequence(); }});
    return rows;
}

void MeatMachine::enableSwitchOn() {
    hintHand->setVisible(true);
    pulse(*scene_, machineSwitch, Pulse::Bounce);
    isSwitchOnEnabled = 1;
}

// --- K1: switch on ------------------------------------------------------------------

std::unique_ptr<Action> MeatMachine::switchOnSequence() {
    return Sequence::create(
        DelayTime::create(0.1f), CallFunc::create([this] {
            scene_->shakeNode(meatMachine, 5, 0, 0.2f);
            // The id is kept so that switchOff() can end this endless sound.
            machineLoopId_ = scene_->playEffect(d_.sounds.machineLoop, true);
            showPicture(machineSwitch, "NutsMaking/Choping/on.png");
        }),
        DelayTime::create(0.2f), CallFunc::create([this] { scene_->completionEffect(); }),
        DelayTime::create(0.1f), CallFunc::create([this] {
            hintHand->setPosition(kHandAtMeat);
            pulse(*scene_, meatPieces[currentMeat], Pulse::Bounce);
            // Reached 0.4 s into the sequence (0.1 + 0.2 + 0.1); until then no piece can be
            // dragged.
            isMeatFree[currentMeat] = 1;
        }));
}

// --- K2: one piece of meat ------------------------------------------------------------

void MeatMachine::pickUpMeat(int p) {
    scene_->playEffect(kSelection, false);
    hintHand->setPosition(kHandOverOpening);
    // Over the bowl front, under the hand; its pulse goes on while it is held.
    meatPieces[p]->setLocalZOrder(7);
}

void MeatMachine::dropMeat(int p) {
    // Cleared first, so the piece cannot be grabbed again on its way into the machine.
    isMeatFree[p] = isMeatHeld[p] = 0;
    // Ends the pulse. It has to stand before the new sequence is started on the same node, or it
    // would stop that as well.
    meatPieces[p]->stopAllActions();
    // Set at the drop, well before the mincing is over. That is early enough to be simple and does
    // no harm, as only afterMincing() reads it and the next piece is not free before then.
    isMeatMinced[p] = 1;
    hintHand->setPosition(-300, 320);
    scene_->playEffect(d_.sounds.pieceInMachine, false);
    meatPieces[p]->runAction(mincingSequence(p));
}

std::unique_ptr<Action> MeatMachine::mincingSequence(int p) {
    // afterMincing() comes at 3.5 s (0.3 + 3.2). The mince's fade-in runs from 0.3 to 4.3 s, so
    // its last 0.8 s overlap the next piece's turn; it has a node of its own, so nothing cuts it
    // short.
    return Sequence::create(
        MoveTo::create(0.3f, {753, 355}),
        CallFunc::create([this, p] {
            Sprite* piece = meatPieces[p];
            piece->setLocalZOrder(0);  // behind the machine
            piece->runAction(MoveTo::create(1.8f, {742, 238}));
            // The earlier piece's output animation still runs unseen at scale
            // 0; it is stopped so that one animation at a time drives the picture.
            machineOutput->stopAllActions();
            machineOutput->runAction(ScaleTo::create(0.8f, 1.0f));
            scene_->playAnimation(machineOutput, 3, "NutsMaking/Choping/q-", 0.2f, -1, false);
            piece->runAction(FadeOut::create(2.7f));
            // Piece 1 reveals mince 0 and piece 3 reveals mince 2; piece 0 has none, so p must be
            // 1 to 3.
            mincedMeat[p - 1]->runAction(FadeIn::create(4.0f));
        }),
        DelayTime::create(3.2f), CallFunc::create([this] { afterMincing(); }));
}

// Runs once per piece. After pieces 1 and 2 it frees the next one; after piece 3 all three flags
// are set and the switch is opened instead.
void MeatMachine::afterMincing() {
    // Its animation keeps running unseen.
    machineOutput->setScale(0);
    if (isMeatMinced[1] && isMeatMinced[2] && isMeatMinced[3]) {
        scene_->completionEffect();
        scene_->runAction(Sequence::create(DelayTime::create(0.2f), CallFunc::create([this] {
            isSwitchOffEnabled = 1;
            hintHand->setPosition(kHandBySwitch);
            pulse(*scene_, machineSwitch, Pulse::Bounce);
        })));
        // Keeps currentMeat from stepping past the last piece, index 3.
        return;
    }
    ++currentMeat;
    pulse(*scene_, meatPieces[currentMeat], Pulse::Bounce);
    isMeatFree[currentMeat] = 1;
    hintHand->setPosition(kHandAtMeat);
}

// --- K3: switch off and the stage closing ------------------------------------------------

void MeatMachine::switchOff() {
    // Only the machine's own loop: the switch's click just played is heard out.
    scene_->stopEffect(machineLoopId_);
    machineLoopId_ = 0;
    hintHand->setPosition(-300, 237);
    // Ends the shaking, and anything else on this node. The closing sequence runs on the same
    // node, so it may only be started after this.
    meatMachine->stopAllActions();
    showPicture(machineSwitch, "NutsMaking/Choping/off.png");
}

// Plays on meatMachine, which has to stay in the scene, though faded out, until the last step is
// done. The screen starts to darken at 1.0 s, is black at 1.8 s and brightens from 2.0 s, so the
// swap is hidden behind the dark background.
std::unique_ptr<Action> MeatMachine::closingSequence() {
    std::vector<Own<FiniteTimeAction>> closing;
    closing.push_back(DelayTime::create(0.2f));
    closing.push_back(CallFunc::create([this] { scene_->completionEffect(); }));
    closing.push_back(DelayTime::create(0.8f));
    closing.push_back(CallFunc::create([this] {
        background_->runAction(TintTo::create(0.8f, 0, 0, 0));
        meatMachine->runAction(FadeOut::create(0.4f));
        // Piece 0 is the only one still lying on the board; the others faded out inside the
        // machine.
        meatPieces[0]->runAction(FadeOut::create(0.4f));
        meatBowl->setVisible(false);
        bowlFront->setVisible(false);
        machineSwitch->setVisible(false);
    }));
    closing.push_back(DelayTime::create(1.0f));
    closing.push_back(CallFunc::create([this] {
        background_->runAction(TintTo::create(0.8f, 255, 255, 255));
        // Called as the brightening starts, not when it is finished 0.8 s later.
        if (d_.brightened) d_.brightened();
    }));
    // Called while the list is being built, before anything plays. Steps added to the list here
    // run after the brightening has begun.
    if (d_.stageOpening) d_.stageOpening(closing);
    return Sequence::create(std::move(closing));
}
