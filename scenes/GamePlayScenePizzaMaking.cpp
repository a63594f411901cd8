/*
 * Runs a three-stage pizza kitchen on one screen: cutting vegetables, spreading paste and
 * toppings, then baking. The sprites are made at creation and later stages wait off screen,
 * hidden, transparent or at scale 0. Control passes along a chain of flags: a tap on an enabled
 * row of the step table starts a sequence, and near its end that sequence sets the flag of the
 * next row and pulses its target or shows the hint hand. The sequences that end stages 3 and 4
 * also clear the old objects away and bring in the next stage. The create methods must run before
 * buildSteps, whose rows copy the sprite pointers.
 */
#include "scenes/GamePlayScenePizzaMaking.h"

#include <string>

#include "engine/actions/actions.h"
#include "engine/director/director.h"
#include "engine/nodes/particle_system.h"
#include "engine/services/services.h"
#include "engine/nodes/sprite.h"
#include "engine/render/texture_cache.h"
#include "frame/SceneFactory.h"
#include "scenes/KitchenKit.h"

using namespace mz;
using namespace kitchen;

namespace {

constexpr const char* kSelection = "sounds/selection.mp3";
constexpr const char* kSelectVegetable = "sounds/3rd-scene-cutting/select-vegetables.mp3";
constexpr const char* kSelectIngredients = "sounds/4rth-scene-pizza/select-toping-ingrediants.mp3";
constexpr const char* kKnifeLoop = "sounds/3rd-scene-cutting/knife-sound.mp3";
constexpr const char* kPourLoop = "sounds/4rth-scene-pizza/dough-pour.mp3";
constexpr const char* kDoorOpen = "sounds/5th-scene-pizza-microoven/Microwave door open.mp3";
constexpr const char* kDoorClose = "sounds/5th-scene-pizza-microoven/Microwave door close.mp3";
constexpr const char* kOvenHum = "sounds/5th-scene-pizza-microoven/Microwave Sounds.mp3";
constexpr const char* kStage3Start = "sounds/3rd-scene-cutting/speaking/start.mp3";
// Stages 4 and 5 share their spoken start.
constexpr const char* kPizzaStart = "sounds/4rth-scene-pizza/speaking/start.mp3";

// The knife starts here and returns here after each cut, so each knife move begins from the same
// place.
constexpr Vec2 kKnifeRest{341, 114};
constexpr Vec2 kKnifeOverBoard{521, 166};
// The three board copies share this one spot, so each must have faded away before the next one is
// shown.
constexpr Vec2 kBoard{574, 119};
// Exit point for both stage 4 bowls. Its height equals that of the raised paste bowl, which
// therefore leaves in a level line.
constexpr Vec2 kOffRight{1500, 316};
// The serving plate and the smoke share this spot; moving one means moving the other.
constexpr Vec2 kServingSpot{254, 116};

} // namespace

std::unique_ptr<GamePlayScenePizzaMaking> GamePlayScenePizzaMaking::create() {
    return createSceneLayer<GamePlayScenePizzaMaking>();
}

std::unique_ptr<Scene> GamePlayScenePizzaMaking::createScene() {
    return createSceneWith<GamePlayScenePizzaMaking>("GamePlayScenePizzaMaking");
}

// --- creation -------------------------------------------------------------------

bool GamePlayScenePizzaMaking::init() {
    buildFrame({{80, 490}, {860, 490}, 5});

    const Background bg = addBackground(*this, "PizzaMaking/bg.png", "PizzaMaking/eye.png", {483, 322});
    // Kept as a member because darken and brighten tint this sprite between stages.
    background = bg.background;
    eyeSprite = bg.eye;

    createStage3();
    createStage4();
    createStage5();
    // Must follow the three create calls: the rows take target, stops and runsOn as pointer
    // values, so a sprite made later would leave a stale pointer in its row.
    buildSteps();

    finishFrame();
    return true;
}

// Each vegetable exists twice, once on the table and once on the board. Nothing travels between
// the two places: vegetableSequence fades one out and the other in.
void GamePlayScenePizzaMaking::createStage3() {
    capsicumHolder = addPicture(this, "capsicumHolder", "PizzaMaking/Cutting/m-1.png", 0, {162, 148});
    secondCapsicum = addPicture(this, "secondCapsicum", "PizzaMaking/Cutting/item3.png", 1, {181, 117});
    onion = addPicture(this, "onion", "PizzaMaking/Cutting/onion.png", 0, {762, 170});
    firstCapsicum = addPicture(this, "firstCapsicum", "PizzaMaking/Cutting/item2.png", 0, {787, 110});
    boardOnion = addPicture(this, "boardOnion", "PizzaMaking/Cutting/item1.png", 5, kBoard);
    boardFirstCapsicum = addPicture(this, "boardFirstCapsicum", "PizzaMaking/Cutting/item2.png", 5, kBoard);
    boardSecondCapsicum = addPicture(this, "boardSecondCapsicum", "PizzaMaking/Cutting/item3.png", 5, kBoard);
    // Hidden through opacity, not visibility, because vegetableSequence brings them back with a
    // FadeIn, which would not show an invisible sprite.
    for (Sprite* copy : {boardOnion, boardFirstCapsicum, boardSecondCapsicum}) copy->runAction(FadeOut::create(0));

    // The slices sit at order 3, under the board copies at order 5, so the whole vegetable covers
    // them until it fades.
    const Vec2 slicePositions[4] = {{523, 88}, {613, 98}, {603, 119}, {526, 114}};
    for (int i = 0; i < 4; ++i) {
        // Picture files count from 1 while the array counts from 0, so index 0 loads o-1.png and
        // index 3 loads o-4.png.
        const std::string picture = "PizzaMaking/Cutting/o-" + std::to_string(i + 1) + ".png";
        onionSlices[i] = addPicture(this, indexed("onionSlices", i), picture.c_str(), 3, slicePositions[i]);
        onionSlices[i]->setOpacity(0);
    }
    const Vec2 piecePositions[2] = {{585, 102}, {596, 116}};
    for (int i = 0; i < 2; ++i) {
        capsicumPieces[i] = addPicture(this, indexed("capsicumPieces", i),
                                       "PizzaMaking/Cutting/capsicum-red-pieces.png", 3, piecePositions[i]);
        capsicumPieces[i]->setOpacity(0);
    }
    knifeStand = addPicture(this, "knifeStand", "PizzaMaking/Cutting/stand.png", 6, {377, 102});
    knife = addPicture(this, "knife", "PizzaMaking/Cutting/knife.png", 6, kKnifeRest);

    // The row order is the index that buildSteps passes to vegetableSequence, and cuts uses the
    // same order. The rows copy sprite pointers, so they must be filled after the sprites are
    // made. A null sound means the vegetable is shown without a spoken word.
    vegetables = {{
        {onion, boardOnion, "sounds/3rd-scene-cutting/speaking/onion.mp3"},
        {firstCapsicum, boardFirstCapsicum, nullptr},
        {secondCapsicum, boardSecondCapsicum, "sounds/3rd-scene-cutting/speaking/capsicum.mp3"},
    }};
    // The fades deliberately outlast the cut. For the onion the knife stops after 3.0 seconds, the
    // slices are complete one after another from 3.2 to 3.5, and the whole onion is gone at 3.9.
    // The last two fields are both set or both null, since stopCutting tests only the first.
    cuts = {{
        // board copy, its fade-out, the pieces with their fade-ins, the cut time, the vegetable enabled after
        {boardOnion, 3.9f,
         {{onionSlices[0], 3.2f}, {onionSlices[1], 3.3f}, {onionSlices[2], 3.4f}, {onionSlices[3], 3.5f}},
         3.0f, firstCapsicum, &isFirstCapsicumEnabled},
        {boardFirstCapsicum, 3.9f, {{capsicumPieces[0], 3.6f}}, 3.5f, secondCapsicum, &isSecondCapsicumEnabled},
        // The last cut enables nothing itself: the layer's sequence goes on to stage 4.
        {boardSecondCapsicum, 4.0f, {{capsicumPieces[1], 3.5f}}, 3.0f, nullptr, nullptr},
    }};
}

// The two bowls and the plate wait at x -500, beyond the left edge, until lastCutSequence slides
// them in.
void GamePlayScenePizzaMaking::createStage4() {
    toppingBowl = addPicture(this, "toppingBowl", "PizzaMaking/Mixing/garnish-bowl.png", 5, {-500, 136});
    toppingBowl->setRotation(0);
    pizzaPlate = addPicture(this, "pizzaPlate", "PizzaMaking/Mixing/p_plate.png", 4, {-500, 102});
    ingredientBowl = addPicture(this, "ingredientBowl", "PizzaMaking/Mixing/bowl.png", 5, {-500, 128});
    pasteBowl = addPicture(this, "pasteBowl", "PizzaMaking/Mixing/paste-bowl-1.png", 7, {602, 128});
    pasteBowl->setVisible(false);
    pasteStream = addPicture(this, "pasteStream", "PizzaMaking/Mixing/bowl-to-shelf-ani-1.png", 7, {491, 300});
    // Anchored at its top right corner, the stream grows down and to the left, away from the bowl,
    // when it is scaled from 0 to 1.
    pasteStream->setAnchorPoint({1, 1});
    pasteStream->setScale(0);
    // A child of the plate, with a position relative to it, so the paste and the toppings slide in
    // with the plate.
    platePaste = addPicture(pizzaPlate, "platePaste", "PizzaMaking/Mixing/p_past.png", 1, {143, 42});
    platePaste->setScale(0);
    plateToppings = addPicture(pizzaPlate, "plateToppings", "PizzaMaking/Mixing/p_garnish.png", 2, {143, 42});
    plateToppings->runAction(FadeOut::create(0));
    toppingStream = addPicture(this, "toppingStream", "PizzaMaking/Mixing/f-2.png", 7, {354, 216});
    // Anchored at its top left corner, the opposite of the paste stream, because this bowl pours
    // from the left of the plate.
    toppingStream->setAnchorPoint({0, 1});
    toppingStream->setScale(0);
}

// There are two plates, one inside the oven and one outside, each with a raw and a baked pizza.
// Moving the pizza is done by hiding one plate and showing the other, so the two must carry the
// same pizza at each swap.
void GamePlayScenePizzaMaking::createStage5() {
    oven = addPicture(this, "oven", "PizzaMaking/Baking/oven.png", 8, {622, 188});
    // Hiding the oven hides its door, switch and inner plate too, as they are its children.
    oven->setVisible(false);
    ovenPlate = addPicture(oven, "ovenPlate", "PizzaMaking/Baking/plate.png", 1, {174, 71});
    ovenPlate->setVisible(false);
    ovenDoor = addPicture(oven, "ovenDoor", "PizzaMaking/Baking/door.png", 1, {27, 99});
    // Hinged on its left edge: a horizontal scale narrows it towards the hinge.
    ovenDoor->setAnchorPoint({0, 0.5f});
    ovenRawPizza = addPicture(ovenPlate, "ovenRawPizza", "PizzaMaking/Baking/unbaked-pizza.png", 1, {128, 37});
    // Lies above the raw pizza, so fading it in covers the raw one during baking.
    ovenBakedPizza = addPicture(ovenPlate, "ovenBakedPizza", "PizzaMaking/Baking/baked-pizza.png", 2, {128, 37});
    ovenBakedPizza->runAction(FadeOut::create(0));
    ovenSwitch = addPicture(oven, "ovenSwitch", "PizzaMaking/Baking/off.png", 1, {393, 33});
    servingPlate = addPicture(this, "servingPlate", "PizzaMaking/Baking/plate.png", 9, {-500, 116});
    servingRawPizza = addPicture(servingPlate, "servingRawPizza", "PizzaMaking/Baking/unbaked-pizza.png", 1, {128, 37});

    hintHand = addPicture(this, "hintHand", "pointing-hand.png", 17, {631, 364});
    // The shaking is started once here; later steps only move, show or hide the hand.
    shakeNode(hintHand, 0, 10, 0.5f);
    hintHand->setVisible(false);

    servingBakedPizza = addPicture(servingPlate, "servingBakedPizza", "PizzaMaking/Baking/baked-pizza.png", 2, {128, 37});
    servingBakedPizza->setOpacity(0);

    smokeColour = {255, 255, 255, 0.5f};
    ovenSmoke = addChild(makeSmoke(smokeColour, kServingSpot), 15, "ovenSmoke");
}

// --- the step table ---------------------------------------------------------------

void GamePlayScenePizzaMaking::buildSteps() {
    // The knife is the target of six rows, and only their flags tell moving from cutting and one
    // vegetable from the next. A row without runsOn runs its sequence on its target, which matters
    // wherever that target's actions are stopped. The sequences are built by lambdas at the tap,
    // so they read the state of that moment.
    steps.setRows({
        // Stage 3: each vegetable to the board, the knife over it, the cut.
        TapStep{.step = "C1", .enabledBy = &isOnionEnabled, .target = onion, .touchSound = kSelectVegetable,
                .resetsScale = true, .runs = [this] { return vegetableSequence(0); }},
        TapStep{.step = "C2", .enabledBy = &isKnifeMoveEnabled[0], .target = knife, .touchSound = kSelection,
                .resetsScale = true, .runs = [this] { return knifeMoveSequence(0); }},
        TapStep{.step = "C3", .enabledBy = &isKnifeCutEnabled[0], .target = knife, .touchSound = kSelection,
                .resetsScale = true, .runs = [this] { return cutSequence(0); }},
        TapStep{.step = "C4", .enabledBy = &isFirstCapsicumEnabled, .target = firstCapsicum,
                .touchSound = kSelectVegetable, .resetsScale = true, .runs = [this] { return vegetableSequence(1); }},
        TapStep{.step = "C5", .enabledBy = &isKnifeMoveEnabled[1], .target = knife, .touchSound = kSelection,
                .resetsScale = true, .runs = [this] { return knifeMoveSequence(1); }},
        TapStep{.step = "C6", .enabledBy = &isKnifeCutEnabled[1], .target = knife, .touchSound = kSelection,
                .resetsScale = true, .runs = [this] { return cutSequence(1); }},
        TapStep{.step = "C7", .enabledBy = &isSecondCapsicumEnabled, .target = secondCapsicum,
                .touchSound = kSelectVegetable, .resetsScale = true, .runs = [this] { return vegetableSequence(2); }},
        TapStep{.step = "C8", .enabledBy = &isKnifeMoveEnabled[2], .target = knife, .touchSound = kSelection,
                .resetsScale = true, .runs = [this] { return knifeMoveSequence(2); }},
        // The layer runs the last cut, so stopping the knife does not end it.
        TapStep{.step = "C9", .enabledBy = &isKnifeCutEnabled[2], .target = knife, .touchSound = kSelection,
                .resetsScale = true, .runsOn = this, .runs = [this] { return lastCutSequence(2); }},
        // Stage 4: the paste, then the toppings.
        TapStep{.step = "D1", .enabledBy = &isIngredientBowlEnabled, .target = ingredientBowl,
                .touchSound = kSelectIngredients, .runs = [this] { return ingredientBowlSequence(); }},
        TapStep{.step = "D2", .enabledBy = &isPasteBowlEnabled, .target = pasteBowl, .touchSound = kSelection,
                .runs = [this] { return pastePouringSequence(); }},
        TapStep{.step = "D3", .enabledBy = &isToppingBowlMoveEnabled, .target = toppingBowl, .touchSound = kSelection,
                .runs = [this] { return toppingBowlMoveSequence(); }},
        TapStep{.step = "D4", .enabledBy = &isToppingBowlPourEnabled, .target = toppingBowl, .touchSound = kSelection,
                .runs = [this] { return toppingPouringSequence(); }},
        // Stage 5: the oven's door is the one that moves, wherever the oven is touched.
        TapStep{.step = "B1", .enabledBy = &isOvenOpenEnabled, .target = oven, .touchSound = kSelection,
                .stops = ovenDoor, .also = hideHintAndPlay(kDoorOpen), .runsOn = ovenDoor,
                .runs = [this] { return ovenOpenSequence(); }},
        TapStep{.step = "B2", .enabledBy = &isServingPlateEnabled, .target = servingPlate, .touchSound = kSelection,
                .runs = [this] { return putInSequence(); }},
        TapStep{.step = "B3", .enabledBy = &isOvenCloseEnabled, .target = oven, .touchSound = kSelection,
                .stops = ovenDoor, .also = hideHintAndPlay(kDoorClose), .runsOn = ovenDoor,
                .runs = [this] { return closeAndBakeSequence(); }},
        TapStep{.step = "B4", .enabledBy = &isOvenReopenEnabled, .target = oven, .touchSound = kSelection,
                .stops = ovenDoor, .also = hideHintAndPlay(kDoorOpen), .runsOn = ovenDoor,
                .runs = [this] { return reopenSequence(); }},
        // Tests the whole oven, though the pulse is on the plate inside it.
        TapStep{.step = "B5", .enabledBy = &isPizzaTakeOutEnabled, .target = oven, .touchSound = kSelection,
                .stops = ovenPlate, .also = hideHintAndPlay(nullptr), .runsOn = ovenPlate,
                .runs = [this] { return takeOutSequence(); }},
    });
}

std::function<void()> GamePlayScenePizzaMaking::hideHintAndPlay(const char* doorSound) {
    // The closure keeps the bare pointer, so doorSound must outlive the step table; the string
    // constants passed here do. Null gives a tap that hides the hand without a door sound.
    return [this, doorSound] {
        hintHand->setVisible(false);
        if (doorSound) playEffect(doorSound, false);
    };
}

void GamePlayScenePizzaMaking::onEnterTransitionDidFinish() {
    SceneFrame::onEnterTransitionDidFinish();
    playEffect(kStage3Start, false);
    // Sets the first flag of the chain, once the transition is over. Each later flag is set by the
    // sequence of the step before it, so without this one the kitchen would not respond.
    runAction(Sequence::create(DelayTime::create(0.5f), CallFunc::create([this] {
        pulse(*this, onion, Pulse::Elastic);
        isOnionEnabled = 1;
    })));
}

// --- shared pieces ----------------------------------------------------------------

Own<ActionInterval> GamePlayScenePizzaMaking::doorTo(float sx, float seconds) {
    // Only the width changes: the current vertical scale is passed back as its own target. With
    // the hinge on the left edge, 0.3 leaves the door at 30 percent of its width and 1.0 closes
    // it.
    return ScaleTo::create(seconds, sx, ovenDoor->getScaleY());
}

// Tints the background alone. The sprites in front keep their colours, so the clearAway methods
// that call this must fade or hide them.
void GamePlayScenePizzaMaking::darken() { background->runAction(TintTo::create(1.0f, 0, 0, 0)); }

void GamePlayScenePizzaMaking::brighten(const char* spokenLine) {
    // White is the neutral tint and restores the picture's own colours. Callers wait 1.2 seconds
    // after darken, longer than its 1.0 second tint, so the two tints do not compete.
    background->runAction(TintTo::create(0.5f, 255, 255, 255));
    playEffect(spokenLine, false);
}

// --- stage 3: vegetable cutting ---------------------------------------------------

std::unique_ptr<Action> GamePlayScenePizzaMaking::vegetableSequence(int i) {
    // Runs on the table vegetable, which stays in the scene fully transparent. The knife is
    // enabled 0.3 + 0.3 + 0.2 = 0.8 seconds after the tap, when the board copy's 0.2 second fade
    // is already over.
    return Sequence::create(
        FadeOut::create(0.3f),
        CallFunc::create([this, i] {
            vegetables[i].boardCopy->runAction(FadeIn::create(0.2f));
            if (vegetables[i].word) playEffect(vegetables[i].word, false);
        }),
        DelayTime::create(0.3f), CallFunc::create([this] { completionEffect(); }),
        DelayTime::create(0.2f), CallFunc::create([this, i] {
            // The index picks one of the three knife move rows, so the knife's next tap belongs to
            // this vegetable.
            isKnifeMoveEnabled[i] = 1;
            pulse(*this, knife, Pulse::Elastic);
        }));
}

std::unique_ptr<Action> GamePlayScenePizzaMaking::knifeMoveSequence(int i) {
    // Runs on the knife, so the first action moves the knife itself. Cutting is enabled only after
    // it has arrived, because the saw moves relative to where the knife is.
    return Sequence::create(
        backMoveTo(0.4f, kKnifeOverBoard),
        CallFunc::create([this] { completionEffect(); }),
        DelayTime::create(0.2f), CallFunc::create([this, i] {
            isKnifeCutEnabled[i] = 1;
            pulse(*this, knife, Pulse::Elastic);
        }));
}

std::unique_ptr<Action> GamePlayScenePizzaMaking::cutSequence(int i) {
    // Runs on the knife, and stopCutting ends the knife's actions. It must therefore stay the last
    // step: anything added after it would not run. lastCutSequence shows how to go on after a cut.
    return Sequence::create(
        DelayTime::create(0.1f), CallFunc::create([this, i] { startCutting(i); }),
        DelayTime::create(cuts[i].cutTime), CallFunc::create([this, i] { stopCutting(i); }));
}

void GamePlayScenePizzaMaking::startCutting(int i) {
    // A looping sound, which plays on until stopCutting silences it.
    playEffect(kKnifeLoop, true);
    // One stroke goes 25 units right and back in one second, so the knife does not drift. A 3.0
    // second cut makes three whole strokes; a 3.5 second cut ends 25 units to the right, which
    // does not matter because the way back to rest is an absolute move.
    knife->runAction(RepeatForever::create(Sequence::create(backMoveBy(0.5f, {25, 0}), backMoveBy(0.5f, {-25, 0}))));
    const Cut& cut = cuts[i];
    // The fades run on their own sprites, not on the knife, so they carry on after the knife's
    // actions are stopped.
    cut.boardCopy->runAction(FadeOut::create(cut.boardFadeOut));
    for (const auto& [piece, seconds] : cut.pieces) piece->runAction(FadeIn::create(seconds));
}

void GamePlayScenePizzaMaking::stopCutting(int i) {
    // Stops every playing effect, not just the knife loop, so sounds meant to be heard after the
    // cut have to start after this call.
    stopAllEffect();
    // Ends the saw and, for the first two cuts, the very sequence running
    // this call-back; the board fades go on.
    knife->stopAllActions();
    // Must come after stopAllActions, which would otherwise cancel this move as well.
    knife->runAction(backMoveTo(0.4f, kKnifeRest));
    const Cut& cut = cuts[i];
    // The last cut has no next vegetable. Returning here also keeps the null nextFlag from being
    // dereferenced; lastCutSequence gives the completion effect itself.
    if (!cut.nextVegetable) return;
    pulse(*this, cut.nextVegetable, Pulse::Elastic);
    *cut.nextFlag = 1;
    completionEffect();
}

std::unique_ptr<Action> GamePlayScenePizzaMaking::lastCutSequence(int i) {
    // Runs on the layer and carries the game from the last cut into stage 4. The cut ends at 3.1
    // seconds and clearing starts at 4.4, after the last board fade has finished at 4.1, so no
    // fade-in works against a fade-out. The bowls and plate start at 6.2, 6.6 and 7.0 and have all
    // arrived by 7.5, just before the ingredient bowl is enabled at 7.6.
    return Sequence::create(
        DelayTime::create(0.1f), CallFunc::create([this, i] { startCutting(i); }),
        DelayTime::create(cuts[i].cutTime), CallFunc::create([this, i] { stopCutting(i); }),
        DelayTime::create(0.5f), CallFunc::create([this] { completionEffect(); }),
        DelayTime::create(0.8f), CallFunc::create([this] { clearAwayCutting(); }),
        DelayTime::create(1.2f), CallFunc::create([this] { brighten(kPizzaStart); }),
        // Stage 4 opening, O1 to O4.
        DelayTime::create(0.6f), CallFunc::create([this] { ingredientBowl->runAction(backMoveTo(0.5f, {723, 128})); }),
        DelayTime::create(0.4f), CallFunc::create([this] { pizzaPlate->runAction(backMoveTo(0.5f, {453, 102})); }),
        DelayTime::create(0.4f), CallFunc::create([this] { toppingBowl->runAction(backMoveTo(0.5f, {198, 136})); }),
        DelayTime::create(0.6f), CallFunc::create([this] {
            pulse(*this, ingredientBowl, Pulse::Elastic);
            isIngredientBowlEnabled = 1;
        }));
}

void GamePlayScenePizzaMaking::clearAwayCutting() {
    darken();
    // The table vegetables and board copies are not listed, as their own fades have already made
    // them transparent.
    for (Sprite* s : {knifeStand, knife, capsicumHolder}) s->runAction(FadeOut::create(0.3f));
    for (Sprite* s : onionSlices) s->runAction(FadeOut::create(0.3f));
    for (Sprite* s : capsicumPieces) s->setVisible(false);
}

// --- stage 4: dough and toppings --------------------------------------------------

std::unique_ptr<Action> GamePlayScenePizzaMaking::ingredientBowlSequence() {
    // Swaps one bowl for another: the ingredient bowl fades where it stands, and the paste bowl
    // appears at (602, 128) and rises straight up to (602, 316), ready to pour.
    return Sequence::create(
        FadeOut::create(0.2f),
        CallFunc::create([this] { pasteBowl->setVisible(true); }),
        CallFunc::create([this] { pasteBowl->runAction(backMoveTo(0.4f, {602, 316})); }),
        DelayTime::create(0.3f), CallFunc::create([this] {
            completionEffect();
            isPasteBowlEnabled = 1;
            pulse(*this, pasteBowl, Pulse::Elastic);
        }));
}

std::unique_ptr<Action> GamePlayScenePizzaMaking::pastePouringSequence() {
    // The pour lasts from 0.1 to 3.1 seconds, with a new bowl picture halfway. The paste on the
    // plate grows for 3.2 seconds, so it settles just after the stream has gone.
    return Sequence::create(
        DelayTime::create(0.1f), CallFunc::create([this] {
            playEffect(kPourLoop, true);
            showPicture(pasteBowl, "PizzaMaking/Mixing/paste-bowl-2.png");
            pasteStream->runAction(ScaleTo::create(0.5f, 1));
            platePaste->runAction(ScaleTo::create(3.2f, 1));
        }),
        DelayTime::create(1.5f), CallFunc::create([this] {
            showPicture(pasteBowl, "PizzaMaking/Mixing/paste-bowl-3.png");
            // Drops the stream by 15 units, from 300 to 285, together with the second pouring
            // picture.
            pasteStream->setPosition(491, 285);
        }),
        DelayTime::create(1.5f), CallFunc::create([this] {
            pasteStream->setVisible(false);
            stopAllEffect();
            showPicture(pasteBowl, "PizzaMaking/Mixing/paste-bowl-1.png");
            // The following 0.5 second wait covers this 0.4 second exit, so the topping bowl is
            // offered only when the paste bowl has left.
            pasteBowl->runAction(backMoveTo(0.4f, kOffRight));
        }),
        DelayTime::create(0.5f), CallFunc::create([this] {
            completionEffect();
            pulse(*this, toppingBowl, Pulse::Elastic);
            isToppingBowlMoveEnabled = 1;
        }));
}

std::unique_ptr<Action> GamePlayScenePizzaMaking::toppingBowlMoveSequence() {
    // The same bowl is tapped twice, first to move it beside the plate and then to pour. The
    // second flag is set only after the move, so pouring starts from (304, 224), where the
    // stream's fixed position fits.
    return Sequence::create(
        backMoveTo(0.4f, {304, 224}),
        CallFunc::create([this] { completionEffect(); }),
        DelayTime::create(0.2f), CallFunc::create([this] {
            isToppingBowlPourEnabled = 1;
            pulse(*this, toppingBowl, Pulse::Elastic);
        }));
}

std::unique_ptr<Action> GamePlayScenePizzaMaking::toppingPouringSequence() {
    // Runs on the topping bowl and goes on to open stage 5 long after the bowl has left the
    // screen. Stopping the bowl's actions or removing it early would cut the chain, and the oven
    // would not appear. From the tap, the bowl leaves at 4.0 seconds, clearing starts at 5.4, the
    // oven shows at 6.9 and its door is enabled at 7.8.
    return Sequence::create(
        RotateBy::create(0.4f, 60),
        CallFunc::create([this] {
            playEffect(kPourLoop, true);
            toppingStream->runAction(ScaleTo::create(0.4f, 1));
            // Takes 3.0 seconds, so the toppings are complete 0.1 second before the stream is
            // hidden.
            plateToppings->runAction(FadeIn::create(3.0f));
        }),
        DelayTime::create(3.1f), CallFunc::create([this] {
            stopAllEffect();
            toppingStream->setVisible(false);
            // Undoes the 60 degree tilt. It takes 0.4 seconds and the next step waits 0.5, so the
            // bowl is upright before it slides away.
            toppingBowl->runAction(RotateBy::create(0.4f, -60));
        }),
        DelayTime::create(0.5f), CallFunc::create([this] { toppingBowl->runAction(backMoveTo(0.4f, kOffRight)); }),
        DelayTime::create(0.5f), CallFunc::create([this] { completionEffect(); }),
        DelayTime::create(0.9f), CallFunc::create([this] { clearAwayToppings(); }),
        DelayTime::create(1.2f), CallFunc::create([this] { brighten(kPizzaStart); }),
        // Stage 5 opening, O1 to O3.
        DelayTime::create(0.3f), CallFunc::create([this] { oven->setVisible(true); }),
        DelayTime::create(0.4f), CallFunc::create([this] { servingPlate->runAction(backMoveTo(0.4f, kServingSpot)); }),
        DelayTime::create(0.5f), CallFunc::create([this] {
            completionEffect();
            isOvenOpenEnabled = 1;
            // Stage 5 uses the hand, still at its creation position, to point at the oven; the
            // door rows hide it again when tapped.
            hintHand->setVisible(true);
        }));
}

void GamePlayScenePizzaMaking::clearAwayToppings() {
    darken();
    // The paste and toppings get fades of their own, so clearing does not depend on the plate
    // passing its opacity to its children.
    for (Sprite* s : {pizzaPlate, plateToppings, platePaste}) s->runAction(FadeOut::create(0.5f));
}

// --- stage 5: the oven --------------------------------------------------------------

std::unique_ptr<Action> GamePlayScenePizzaMaking::ovenOpenSequence() {
    // Runs on the door, as its row sets runsOn, so doorTo narrows the door and not the whole oven.
    return Sequence::create(
        doorTo(0.3f, 0.8f),
        CallFunc::create([this] { completionEffect(); }),
        DelayTime::create(0.2f), CallFunc::create([this] {
            pulse(*this, servingPlate, Pulse::Elastic);
            isServingPlateEnabled = 1;
        }));
}

std::unique_ptr<Action> GamePlayScenePizzaMaking::putInSequence() {
    // Runs on the serving plate, which its first step hides. The remaining steps rely on a hidden
    // node still running its actions, so the plate must not be removed here.
    return Sequence::create(
        CallFunc::create([this] {
            servingPlate->setVisible(false);
            ovenPlate->setVisible(true);
        }),
        DelayTime::create(0.1f), CallFunc::create([this] { completionEffect(); }),
        DelayTime::create(0.2f), CallFunc::create([this] {
            hintHand->setPosition(608, 352);
            hintHand->setVisible(true);
            isOvenCloseEnabled = 1;
        }));
}

std::unique_ptr<Action> GamePlayScenePizzaMaking::closeAndBakeSequence() {
    // The door is fully closed before the switch, hum and baking start at 1.0 second. The hum is a
    // loop and ends at 4.5 seconds, together with the raw pizza's fade.
    return Sequence::create(
        doorTo(1.0f, 0.8f),
        CallFunc::create([this] { completionEffect(); }),
        DelayTime::create(0.2f), CallFunc::create([this] {
            showPicture(ovenSwitch, "PizzaMaking/Baking/on.png");
            ovenRawPizza->runAction(FadeOut::create(3.5f));
            // The baked pizza is complete at 2.9 seconds, before the raw one below has gone at
            // 3.5, so the plate never looks empty. Halfway, at 1.45 seconds, the baked one is at
            // 50 percent and the raw one still near 59.
            ovenBakedPizza->runAction(FadeIn::create(2.9f));
            playEffect(kOvenHum, true);
        }),
        DelayTime::create(3.5f), CallFunc::create([this] {
            stopAllEffect();
            completionEffect();
            hintHand->setPosition(614, 352);
            hintHand->setVisible(true);
            isOvenReopenEnabled = 1;
        }));
}

std::unique_ptr<Action> GamePlayScenePizzaMaking::reopenSequence() {
    // Opens a little wider than the first time, to 0.2 instead of 0.3 of the door's width.
    return Sequence::create(
        doorTo(0.2f, 0.8f),
        CallFunc::create([this] { completionEffect(); }),
        DelayTime::create(0.2f), CallFunc::create([this] {
            // The plate that comes out of the oven, still hidden, now carries the baked pizza.
            servingRawPizza->runAction(FadeOut::create(0.1f));
            // Prepared while the outer plate is hidden, so the change from raw to baked is not
            // seen. It has to be done before takeOutSequence shows that plate.
            servingBakedPizza->runAction(FadeIn::create(0.1f));
            pulse(*this, ovenPlate, Pulse::Elastic);
            isPizzaTakeOutEnabled = 1;
        }));
}

std::unique_ptr<Action> GamePlayScenePizzaMaking::takeOutSequence() {
    // The reverse of putInSequence: the inner plate is hidden and the outer one shown in the same
    // step, so there is never a moment with two pizzas. It runs on the inner plate and goes on
    // after hiding it.
    return Sequence::create(
        DelayTime::create(0.1f), CallFunc::create([this] {
            ovenPlate->setVisible(false);
            servingPlate->setPosition(kServingSpot);
            servingPlate->setVisible(true);
            // Restarts the emitter from the beginning, so the smoke rises as the hot pizza appears
            // at the same spot.
            ovenSmoke->resetSystem();
            playEffect(kDoorClose, false);
            // Given to the door itself, since this sequence belongs to the plate. The 0.3 second
            // wait that follows matches the closing time.
            ovenDoor->runAction(doorTo(1.0f, 0.3f));
        }),
        DelayTime::create(0.3f), CallFunc::create([this] {
            completionEffect();
            // The chain ends here: no further flag is set, and the shaking draws the player to
            // nextItem instead.
            shakeNodeEase(nextItem, 10, 0, 0.6f);
        }));
}
