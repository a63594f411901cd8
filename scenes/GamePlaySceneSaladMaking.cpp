/*
 * Runs fruit cutting and then mayonnaise mixing for a salad. The cutting stage works from a
 * description and reports its last cut through allCut, which starts the change to the bowl. There
 * the bottle and the spoon are single taps, each enabled by the sequence before it, and the spoon
 * then becomes a drag. Progress of the stirring is kept in the mayonnaise's own opacity, which
 * drops by one with each counted move over the bowl until finishStirring ends the scene.
 */
#include "scenes/GamePlaySceneSaladMaking.h"

#include <string>

#include "engine/actions/actions.h"
#include "engine/nodes/sprite.h"
#include "frame/SceneFactory.h"
#include "scenes/KitchenKit.h"

using namespace mz;
using namespace kitchen;

namespace {

constexpr const char* kSelection = "sounds/selection.mp3";
constexpr const char* kStage6Start = "sounds/6th-scene-fruits-cutting/speaking/start.mp3";
constexpr const char* kStage7Start = "sounds/7th-mayonnaise/speaking/start.mp3";
constexpr const char* kStage7End = "sounds/7th-mayonnaise/speaking/end.mp3";
constexpr const char* kPourLoop = "sounds/7th-mayonnaise/mayonninse.mp3";
constexpr const char* kSpoonClink = "sounds/7th-mayonnaise/spoon-stove.mp3";

// Reached twice: when the bottle slides in and when it goes back after pouring.
constexpr Vec2 kBottleShown{219, 183};
constexpr Vec2 kBottleOverBowl{600, 341};
constexpr Vec2 kSpoonRest{730, 137};
// Just above the stirring band, whose top is 270: the spoon stays here until a drag enters the
// band.
constexpr Vec2 kSpoonOverBowl{535, 274};

// The stirring band, design y, both ends excluded.
constexpr float kBandLow = 159;
constexpr float kBandHigh = 270;
// The mayonnaise is stirred in once its opacity is down to this.
constexpr uint8_t kStirredIn = 4;
// The spoon clinks on every this many counted moves.
constexpr int kClinkEvery = 20;

// Stage 6: the knife rests a little off the place it is made at from the
// first cut on.
CuttingDescription fruitCutting(std::function<void()> allCut) {
    // Each piecesOf pair is a first index into piecePositions and a count: {4, 3} gives the second
    // fruit pieces 4, 5 and 6. The counts 4, 3, 1 and 1 add up to the nine places, so the two
    // lists must change together. hiddenAtCreation is not set because this stage is on screen from
    // the start.
    return {
        .steps = {"F1", "F2", "F3"},
        .itemName = "fruits",
        .items = {{"ScaledMaking/Cutting/item1.png", 1, {317, 167}}, {"ScaledMaking/Cutting/item2.png", 2, {310, 90}},
                  {"ScaledMaking/Cutting/item3.png", 2, {227, 92}},  {"ScaledMaking/Cutting/item4.png", 1, {219, 108}},
                  {"ScaledMaking/Cutting/b-1.png", 3, {142, 88}},    {"ScaledMaking/Cutting/b-2.png", 3, {95, 101}}},
        .knifeStand = {"ScaledMaking/Cutting/k-nife-stand.png", 15, {764, 119}},
        .knife = {"ScaledMaking/Cutting/knife.png", 14, {794, 135}},
        .pieceName = "fruitPieces",
        .piecePicture = "ScaledMaking/Cutting/p-",
        .piecePositions = {{443, 110}, {454, 92}, {425, 91}, {482, 91}, {462, 95}, {415, 94}, {487, 93}, {458, 107},
                           {420, 98}},
        // Fruits 2 and 5 leave none.
        .piecesOf = {{0, 4}, {4, 3}, {0, 0}, {7, 1}, {8, 1}, {0, 0}},
        .onTheBoard = {445, 125},
        .knifeAtItem = {496, 150},
        .knifeRest = {798, 134},
        .firstSaw = -25,
        .selectItem = "sounds/6th-scene-fruits-cutting/select-fruits.mp3",
        .knifeLoop = "sounds/6th-scene-fruits-cutting/knife-sound.mp3",
        .allCut = std::move(allCut),
    };
}

} // namespace

// The call-back builds the sequence only when the last cut is reported, long after init has made
// the sprites it uses.
GamePlaySceneSaladMaking::GamePlaySceneSaladMaking()
    : cutting(fruitCutting([this] { runAction(stageChangeSequence()); })) {}

std::unique_ptr<GamePlaySceneSaladMaking> GamePlaySceneSaladMaking::create() {
    return createSceneLayer<GamePlaySceneSaladMaking>();
}

std::unique_ptr<Scene> GamePlaySceneSaladMaking::createScene() {
    return createSceneWith<GamePlaySceneSaladMaking>("GamePlaySceneSaladMaking");
}

// --- creation -------------------------------------------------------------------

bool GamePlaySceneSaladMaking::init() {
    // Places inside the bowl, in its own space; they must be set before createStage7 reads them.
    itemPositions = {{{193, 119}, {60, 124}, {199, 125}, {95, 124}, {46, 121}, {40, 121}, {88, 114}, {152, 128},
                      {128, 135}, {190, 124}, {85, 125}, {53, 115}, {204, 129}, {160, 128}}};
    moveCount = 0;

    buildFrame({{80, 490}, {560, 490}, 5});

    const Background bg = addBackground(*this, "PizzaMaking/bg.png", "PizzaMaking/eye.png", {483, 322});
    background = bg.background;
    eyeSprite = bg.eye;
    cutting.create(*this);
    createStage7();
    // Comes after createStage7 because the rows copy the bottle and spoon pointers.
    buildSteps();

    finishFrame();
    return true;
}

void GamePlaySceneSaladMaking::createStage7() {
    // The bowl is two pictures at one place, the back at z 15 and the front at z 18. Spoon, stream
    // and bottle at z 16 lie between them, so the spoon looks dipped into the bowl.
    saladBowl = addPicture(this, "saladBowl", "ScaledMaking/Mixing/bowl1.png", 15, {460, 134});
    saladBowl->setVisible(false);
    saladBowlFront = addPicture(this, "saladBowlFront", "ScaledMaking/Mixing/bowl2.png", 18, {460, 134});
    saladBowlFront->setVisible(false);
    // Its z of 16 ranks it among the bowl's children only, where it covers the salad items.
    bowlMayo = addPicture(saladBowl, "bowlMayo", "ScaledMaking/Mixing/paste.png", 16, {124, 130});
    bowlMayo->setScale(0);
    // Full opacity is the starting count of the stirring; see stir.
    bowlMayo->setOpacity(255);
    mayoStream = addPicture(this, "mayoStream", "ScaledMaking/Mixing/bowl-to-shelf-ani-2.png", 16, {481, 364});
    // Scaling works from the anchor, so the stream grows out of this one corner while the corner
    // stays in place.
    mayoStream->setAnchorPoint({1, 1});
    mayoStream->setScale(0);
    // Off screen to the left at the height of kBottleShown, so it slides in level.
    mayoBottle = addPicture(this, "mayoBottle", "ScaledMaking/Mixing/mayon niese.png", 16, {-500, 183});
    mayoBottle->setRotation(0);
    spoonStand = addPicture(this, "spoonStand", "ScaledMaking/Mixing/stand.png", 14, {730, 118});
    spoonStand->setVisible(false);
    spoon = addPicture(this, "spoon", "ScaledMaking/Mixing/spoon.png", 16, kSpoonRest);
    spoon->setVisible(false);
    for (int i = 0; i < kBowlItems; ++i) {
        // Picture names count from 1, node names and z from 0. The items are not hidden one by
        // one: they are the bowl's children and appear with it.
        const std::string picture = "ScaledMaking/Mixing/item" + std::to_string(i + 1) + ".png";
        bowlItems[i] = addPicture(saladBowl, indexed("bowlItems", i), picture, i, itemPositions[i]);
    }
}

// --- the step table ---------------------------------------------------------------

void GamePlaySceneSaladMaking::buildSteps() {
    std::vector<StepRow> rows = cutting.rows();
    rows.push_back(TapStep{.step = "M1", .enabledBy = &isMayoEnabled, .target = mayoBottle, .touchSound = kSelection,
                           .resetsScale = true, .runs = [this] { return pouringSequence(); }});
    // M2 and the drag row M3 share the spoon as target. The touch that fires M2 can't also grab
    // the spoon, as isStirEnabled is set only when the spoon has reached the bowl.
    rows.push_back(TapStep{.step = "M2", .enabledBy = &isSpoonEnabled, .target = spoon, .touchSound = kSelection,
                           .resetsScale = true, .runs = [this] { return spoonInSequence(); }});
    // Not cleared by the grab: every new touch on the spoon grabs it again.
    rows.push_back(DragStep{.step = "M3", .free = &isStirEnabled, .held = &isStirring, .target = spoon,
                            .pickUp = [this] { grabSpoon(); }, .follows = false,
                            .onMove = [this](Vec2 p) { stir(p); }, .strokeBand = {400, 180, 160, 70}});
    steps.setRows(std::move(rows));
}

void GamePlaySceneSaladMaking::onEnterTransitionDidFinish() {
    SceneFrame::onEnterTransitionDidFinish();
    playEffect(kStage6Start, false);
    runAction(Sequence::create(DelayTime::create(0.5f), CallFunc::create([this] {
        // The first fruit pulses like every step target; the later ones bounce.
        cutting.enableFirst();
    })));
}

// --- stage 6, after the sixth cut ---------------------------------------------------

std::unique_ptr<Action> GamePlaySceneSaladMaking::stageChangeSequence() {
    // Counted from the last cut: darkening at 1.0 s, brightening at 1.8 s, bowl and spoon at 2.15
    // s, the bottle's slide at 2.55 s and its tap allowed at 2.95 s, when the slide is over.
    return Sequence::create(
        DelayTime::create(1.0f), CallFunc::create([this] { clearAwayCutting(); }),
        DelayTime::create(0.8f), CallFunc::create([this] { background->runAction(TintTo::create(0.5f, 255, 255, 255)); }),
        // Stage 7 opening, O1 to O3.
        DelayTime::create(0.35f), CallFunc::create([this] { openStage7(); }),
        DelayTime::create(0.4f), CallFunc::create([this] { mayoBottle->runAction(elasticMoveTo(0.4f, kBottleShown)); }),
        DelayTime::create(0.4f), CallFunc::create([this] {
            completionEffect();
            pulse(*this, mayoBottle, Pulse::Elastic);
            isMayoEnabled = 1;
        }));
}

void GamePlaySceneSaladMaking::clearAwayCutting() {
    background->runAction(TintTo::create(0.7f, 0, 0, 0));
    // These fades take 0.5 s and the background's 0.7 s, so the cutting things are gone before the
    // screen is fully black.
    cutting.knifeStand->runAction(FadeOut::create(0.5f));
    cutting.knife->runAction(FadeOut::create(0.5f));
    for (Sprite* piece : cutting.pieces) piece->runAction(FadeOut::create(0.5f));
}

// --- stage 7: mayonnaise ------------------------------------------------------------

void GamePlaySceneSaladMaking::openStage7() {
    playEffect(kStage7Start, false);
    // The stream and the mayonnaise need no showing here: they are held back by their scale of 0.
    for (Sprite* s : {saladBowl, saladBowlFront, spoonStand, spoon}) s->setVisible(true);
}

std::unique_ptr<Action> GamePlaySceneSaladMaking::pouringSequence() {
    // Runs on the bottle, so the leading move and tilt are the bottle's own. The spoon is enabled
    // 5.3 s after the touch.
    return Sequence::create(
        elasticMoveTo(0.5f, kBottleOverBowl),
        RotateTo::create(0.4f, -45),
        CallFunc::create([this] {
            mayoStream->runAction(ScaleTo::create(0.6f, 1));
            // Full size is reached after 2 s, one second before the pouring stops.
            bowlMayo->runAction(ScaleTo::create(2.0f, 0.8f));
            playEffect(kPourLoop, true);
        }),
        DelayTime::create(3.0f), CallFunc::create([this] {
            mayoStream->setVisible(false);
            // Uprighting takes 0.5 s and the next step waits 0.6 s, so the bottle is straight
            // before it moves off.
            mayoBottle->runAction(RotateTo::create(0.5f, 0));
            stopAllEffect();
        }),
        DelayTime::create(0.6f), CallFunc::create([this] { mayoBottle->runAction(elasticMoveTo(0.5f, kBottleShown)); }),
        DelayTime::create(0.6f), CallFunc::create([this] { completionEffect(); }),
        DelayTime::create(0.2f), CallFunc::create([this] {
            pulse(*this, spoon, Pulse::Elastic);
            isSpoonEnabled = 1;
        }));
}

std::unique_ptr<Action> GamePlaySceneSaladMaking::spoonInSequence() {
    return Sequence::create(
        elasticMoveTo(0.5f, kSpoonOverBowl),
        CallFunc::create([this] {
            // Set on arrival, so a drag can't pull against the move to the bowl.
            isStirEnabled = 1;
            pulse(*this, spoon, Pulse::Elastic);
        }));
}

void GamePlaySceneSaladMaking::grabSpoon() {
    playEffect(kSelection, false);
    // Ends the pulse. It may stop at any size, which is why the scale is set back by hand.
    spoon->stopAllActions();
    spoon->setScale(1.0f);
}

void GamePlaySceneSaladMaking::stir(Vec2 p) {
    // Outside the band the spoon stays where it was last placed.
    if (!(p.y > kBandLow && p.y < kBandHigh)) return;
    // Counts each move inside the band, whether or not the spoon meets the bowl.
    ++moveCount;
    // Placed before the box test, so the test is made with the new position.
    StepTable::placeAt(spoon, p);
    if (!StepTable::boxesMeet(spoon, saladBowl)) return;
    // From 255 down to 4 takes 251 moves over the bowl; the next one finishes. Progress depends on
    // the number of moves, not on their length or speed.
    if (bowlMayo->getOpacity() > kStirredIn) {
        // Both must hold: a multiple of 20 that falls on a move beside the bowl gives no clink.
        if (moveCount % kClinkEvery == 0) playEffect(kSpoonClink, false);
        bowlMayo->setOpacity(static_cast<uint8_t>(bowlMayo->getOpacity() - 1));
        return;
    }
    finishStirring();
}

void GamePlaySceneSaladMaking::finishStirring() {
    // Takes away the last faint rest that kStirredIn leaves.
    bowlMayo->setOpacity(0);
    completionEffect();
    isStirEnabled = 0;
    // Clearing isStirEnabled alone would only refuse new grabs. The finger is still down here, and
    // with the held flag left set its next move would finish the stirring again and pull the spoon
    // away from its way back.
    isStirring = 0;
    spoon->runAction(elasticMoveTo(0.5f, kSpoonRest));
    shakeNode(nextItem, 10, 0, 0.5f);
    playEffect(kStage7End, false);
}
