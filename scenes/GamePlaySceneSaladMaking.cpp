#include "scenes/GamePlaySceneSaladMaking.h"

#include <string>

#include "engine/actions/actions.h"
#include "engine/nodes/sprite.h"
#include "frame/SceneFactory.h"

using namespace mz;

namespace {

constexpr const char* kSelection = "sounds/selection.mp3";
constexpr const char* kSelectFruit = "sounds/6th-scene-fruits-cutting/select-fruits.mp3";
constexpr const char* kKnifeLoop = "sounds/6th-scene-fruits-cutting/knife-sound.mp3";
constexpr const char* kStage6Start = "sounds/6th-scene-fruits-cutting/speaking/start.mp3";
constexpr const char* kStage7Start = "sounds/7th-mayonnaise/speaking/start.mp3";
constexpr const char* kStage7End = "sounds/7th-mayonnaise/speaking/end.mp3";
constexpr const char* kPourLoop = "sounds/7th-mayonnaise/mayonninse.mp3";
constexpr const char* kSpoonClink = "sounds/7th-mayonnaise/spoon-stove.mp3";

constexpr Vec2 kOnTheBoard{445, 125};
constexpr Vec2 kKnifeOverBoard{496, 150};
// Where the knife rests after every cut; it was made a little off it.
constexpr Vec2 kKnifeRest{798, 134};
constexpr Vec2 kBottleShown{219, 183};
constexpr Vec2 kBottleOverBowl{600, 341};
constexpr Vec2 kSpoonRest{730, 137};
constexpr Vec2 kSpoonOverBowl{535, 274};

// The stirring band, design y, both ends excluded.
constexpr float kBandLow = 159;
constexpr float kBandHigh = 270;
// The mayonnaise is stirred in once its opacity is down to this.
constexpr uint8_t kStirredIn = 4;
// The spoon clinks on every this many counted moves.
constexpr int kClinkEvery = 20;

// The pieces each fruit leaves on the board: the first and how many.
struct PieceRange {
    int first;
    int count;
};
constexpr PieceRange kFruitPieces[GamePlaySceneSaladMaking::kFruits] = {{0, 4}, {4, 3}, {0, 0},
                                                                        {7, 1}, {8, 1}, {0, 0}};

struct FruitLook {
    const char* picture;
    int z;
    Vec2 at;
};
constexpr FruitLook kFruitLooks[GamePlaySceneSaladMaking::kFruits] = {
    {"ScaledMaking/Cutting/item1.png", 1, {317, 167}}, {"ScaledMaking/Cutting/item2.png", 2, {310, 90}},
    {"ScaledMaking/Cutting/item3.png", 2, {227, 92}},  {"ScaledMaking/Cutting/item4.png", 1, {219, 108}},
    {"ScaledMaking/Cutting/b-1.png", 3, {142, 88}},    {"ScaledMaking/Cutting/b-2.png", 3, {95, 101}},
};

Sprite* addPicture(Node* parent, std::string name, const std::string& picture, int z, Vec2 position) {
    auto sprite = Sprite::create(picture);
    sprite->setPosition(position);
    return parent->addChild(std::move(sprite), z, std::move(name));
}

std::string indexed(const char* name, int i) { return std::string(name) + "[" + std::to_string(i) + "]"; }

Own<ActionInterval> elasticMoveTo(float seconds, Vec2 to) { return EaseElasticInOut::create(MoveTo::create(seconds, to)); }
Own<ActionInterval> sawBy(float dx) { return EaseBackInOut::create(MoveBy::create(0.5f, {dx, 0})); }

} // namespace

std::unique_ptr<GamePlaySceneSaladMaking> GamePlaySceneSaladMaking::create() {
    return createSceneLayer<GamePlaySceneSaladMaking>();
}

std::unique_ptr<Scene> GamePlaySceneSaladMaking::createScene() {
    return createSceneWith<GamePlaySceneSaladMaking>("GamePlaySceneSaladMaking");
}

// --- creation -------------------------------------------------------------------

bool GamePlaySceneSaladMaking::init() {
    piecePositions = {{{443, 110}, {454, 92}, {425, 91}, {482, 91}, {462, 95}, {415, 94}, {487, 93}, {458, 107},
                       {420, 98}}};
    itemPositions = {{{193, 119}, {60, 124}, {199, 125}, {95, 124}, {46, 121}, {40, 121}, {88, 114}, {152, 128},
                      {128, 135}, {190, 124}, {85, 125}, {53, 115}, {204, 129}, {160, 128}}};
    currentFruit = 0;
    moveCount = 0;

    buildFrame({{80, 490}, {560, 490}, 5});

    auto bg = Sprite::create("PizzaMaking/bg.png");
    bg->setAnchorPoint({0, 0});
    bg->setPosition(0, 0);
    background = addChild(std::move(bg), 0, "background");
    eyeSprite = addPicture(this, "eyeSprite", "PizzaMaking/eye.png", 0, {483, 322});
    eyeBlink(eyeSprite, 0.07f);

    createStage6();
    createStage7();
    buildSteps();

    finishFrame();
    return true;
}

void GamePlaySceneSaladMaking::createStage6() {
    for (int i = 0; i < kFruits; ++i)
        fruits[i] = addPicture(this, indexed("fruits", i), kFruitLooks[i].picture, kFruitLooks[i].z, kFruitLooks[i].at);
    knifeStand = addPicture(this, "knifeStand", "ScaledMaking/Cutting/k-nife-stand.png", 15, {764, 119});
    knife = addPicture(this, "knife", "ScaledMaking/Cutting/knife.png", 14, {794, 135});
    for (int i = 0; i < kPieces; ++i) {
        const std::string picture = "ScaledMaking/Cutting/p-" + std::to_string(i + 1) + ".png";
        fruitPieces[i] = addPicture(this, indexed("fruitPieces", i), picture, i, piecePositions[i]);
        fruitPieces[i]->runAction(FadeOut::create(0));
    }
}

void GamePlaySceneSaladMaking::createStage7() {
    saladBowl = addPicture(this, "saladBowl", "ScaledMaking/Mixing/bowl1.png", 15, {460, 134});
    saladBowl->setVisible(false);
    saladBowlFront = addPicture(this, "saladBowlFront", "ScaledMaking/Mixing/bowl2.png", 18, {460, 134});
    saladBowlFront->setVisible(false);
    bowlMayo = addPicture(saladBowl, "bowlMayo", "ScaledMaking/Mixing/paste.png", 16, {124, 130});
    bowlMayo->setScale(0);
    bowlMayo->setOpacity(255);
    mayoStream = addPicture(this, "mayoStream", "ScaledMaking/Mixing/bowl-to-shelf-ani-2.png", 16, {481, 364});
    mayoStream->setAnchorPoint({1, 1});
    mayoStream->setScale(0);
    mayoBottle = addPicture(this, "mayoBottle", "ScaledMaking/Mixing/mayon niese.png", 16, {-500, 183});
    mayoBottle->setRotation(0);
    spoonStand = addPicture(this, "spoonStand", "ScaledMaking/Mixing/stand.png", 14, {730, 118});
    spoonStand->setVisible(false);
    spoon = addPicture(this, "spoon", "ScaledMaking/Mixing/spoon.png", 16, kSpoonRest);
    spoon->setVisible(false);
    for (int i = 0; i < kBowlItems; ++i) {
        const std::string picture = "ScaledMaking/Mixing/item" + std::to_string(i + 1) + ".png";
        bowlItems[i] = addPicture(saladBowl, indexed("bowlItems", i), picture, i, itemPositions[i]);
    }
}

// --- the step table ---------------------------------------------------------------

void GamePlaySceneSaladMaking::buildSteps() {
    std::vector<StepRow> rows;
    // F1 to F3, once per fruit: only the current fruit's flags are ever set,
    // so these rows test exactly the current fruit's three branches in order.
    for (int i = 0; i < kFruits; ++i) {
        rows.push_back(TapStep{.step = "F1", .enabledBy = &isFruitEnabled[i], .target = fruits[i],
                               .touchSound = kSelectFruit, .resetsScale = true,
                               .runs = [this, i] { return fruitSequence(i); }});
        rows.push_back(TapStep{.step = "F2", .enabledBy = &isKnifeMoveEnabled[i], .target = knife,
                               .touchSound = kSelection, .resetsScale = true,
                               .runs = [this, i] { return knifeMoveSequence(i); }});
        // The layer runs the cut, so stopping the knife's saw does not end it.
        rows.push_back(TapStep{.step = "F3", .enabledBy = &isKnifeCutEnabled[i], .target = knife,
                               .touchSound = kSelection, .resetsScale = true, .runsOn = this,
                               .runs = [this, i] { return cutSequence(i); }});
    }
    rows.push_back(TapStep{.step = "M1", .enabledBy = &isMayoEnabled, .target = mayoBottle, .touchSound = kSelection,
                           .resetsScale = true, .runs = [this] { return pouringSequence(); }});
    rows.push_back(TapStep{.step = "M2", .enabledBy = &isSpoonEnabled, .target = spoon, .touchSound = kSelection,
                           .resetsScale = true, .runs = [this] { return spoonInSequence(); }});
    // Not cleared by the grab: every new touch on the spoon grabs it again.
    rows.push_back(DragStep{.step = "M3", .free = &isStirEnabled, .held = &isStirring, .target = spoon,
                            .pickUp = [this] { grabSpoon(); }, .follows = false,
                            .onMove = [this](Vec2 p) { stir(p); }, .strokeBand = {400, 180, 160, 70}});
    steps.setRows(std::move(rows));
}

bool GamePlaySceneSaladMaking::onTouchBegan(Touch* touch) {
    const Vec2 p = designPoint(touch);
    sparkleAt(p);
    if (isExitDialogShown) return false;
    return steps.touchBegan(*touch, p);
}

void GamePlaySceneSaladMaking::onTouchMoved(Touch* touch) { steps.touchMoved(*touch, designPoint(touch)); }

void GamePlaySceneSaladMaking::onTouchEnded(Touch* touch) { steps.touchEnded(*touch); }

void GamePlaySceneSaladMaking::onEnterTransitionDidFinish() {
    SceneFrame::onEnterTransitionDidFinish();
    playEffect(kStage6Start, false);
    runAction(Sequence::create(DelayTime::create(0.5f), CallFunc::create([this] {
        // The first fruit pulses like every step target; the later ones bounce.
        pulse(fruits[currentFruit]);
        isFruitEnabled[currentFruit] = 1;
    })));
}

void GamePlaySceneSaladMaking::pulse(Node* node) { scaleUpDown1(node, 0.3f, 1.1f, 1.0f); }

// --- stage 6: fruit cutting ------------------------------------------------------

std::unique_ptr<Action> GamePlaySceneSaladMaking::fruitSequence(int i) {
    return Sequence::create(
        DelayTime::create(0.1f), CallFunc::create([this, i] {
            // It jumps onto the board, over the pieces and under the knife.
            fruits[i]->setLocalZOrder(13);
            fruits[i]->setPosition(kOnTheBoard);
        }),
        DelayTime::create(0.2f), CallFunc::create([this] { completionEffect(); }),
        DelayTime::create(0.1f), CallFunc::create([this, i] {
            pulse(knife);
            isKnifeMoveEnabled[i] = 1;
        }));
}

std::unique_ptr<Action> GamePlaySceneSaladMaking::knifeMoveSequence(int i) {
    return Sequence::create(
        elasticMoveTo(0.4f, kKnifeOverBoard),
        CallFunc::create([this] { completionEffect(); }),
        DelayTime::create(0.2f), CallFunc::create([this, i] {
            pulse(knife);
            isKnifeCutEnabled[i] = 1;
        }));
}

std::unique_ptr<Action> GamePlaySceneSaladMaking::cutSequence(int i) {
    return Sequence::create(
        DelayTime::create(0.1f), CallFunc::create([this] { startCutting(); }),
        DelayTime::create(1.0f), CallFunc::create([this, i] { showPieces(i); }),
        DelayTime::create(1.2f), CallFunc::create([this] { knifeBackToRest(); }),
        DelayTime::create(0.5f), CallFunc::create([this] { completionEffect(); }),
        DelayTime::create(0.2f), CallFunc::create([this] { nextFruitOrStageChange(); }));
}

void GamePlaySceneSaladMaking::startCutting() {
    playEffect(kKnifeLoop, true);
    knife->runAction(RepeatForever::create(Sequence::create(sawBy(-25), sawBy(25))));
}

void GamePlaySceneSaladMaking::showPieces(int i) {
    const PieceRange range = kFruitPieces[i];
    for (int k = range.first; k < range.first + range.count; ++k) fruitPieces[k]->runAction(FadeIn::create(1.0f));
    fruits[i]->runAction(FadeOut::create(1.5f));
    isFruitCut[i] = 1;
}

void GamePlaySceneSaladMaking::knifeBackToRest() {
    stopAllEffect();
    knife->stopAllActions();
    knife->runAction(elasticMoveTo(0.4f, kKnifeRest));
}

void GamePlaySceneSaladMaking::nextFruitOrStageChange() {
    bool allCut = true;
    for (uint8_t cut : isFruitCut) allCut = allCut && cut;
    if (allCut) {
        runAction(stageChangeSequence());
        return;
    }
    ++currentFruit;
    scaleUpDown(fruits[currentFruit], 0.3f, 1.1f, 1.0f);
    isFruitEnabled[currentFruit] = 1;
}

std::unique_ptr<Action> GamePlaySceneSaladMaking::stageChangeSequence() {
    return Sequence::create(
        DelayTime::create(1.0f), CallFunc::create([this] { clearAwayCutting(); }),
        DelayTime::create(0.8f), CallFunc::create([this] { background->runAction(TintTo::create(0.5f, 255, 255, 255)); }),
        // Stage 7 opening, O1 to O3.
        DelayTime::create(0.35f), CallFunc::create([this] { openStage7(); }),
        DelayTime::create(0.4f), CallFunc::create([this] { mayoBottle->runAction(elasticMoveTo(0.4f, kBottleShown)); }),
        DelayTime::create(0.4f), CallFunc::create([this] {
            completionEffect();
            pulse(mayoBottle);
            isMayoEnabled = 1;
        }));
}

void GamePlaySceneSaladMaking::clearAwayCutting() {
    background->runAction(TintTo::create(0.7f, 0, 0, 0));
    knifeStand->runAction(FadeOut::create(0.5f));
    knife->runAction(FadeOut::create(0.5f));
    for (Sprite* piece : fruitPieces) piece->runAction(FadeOut::create(0.5f));
}

// --- stage 7: mayonnaise ------------------------------------------------------------

void GamePlaySceneSaladMaking::openStage7() {
    playEffect(kStage7Start, false);
    for (Sprite* s : {saladBowl, saladBowlFront, spoonStand, spoon}) s->setVisible(true);
}

std::unique_ptr<Action> GamePlaySceneSaladMaking::pouringSequence() {
    return Sequence::create(
        elasticMoveTo(0.5f, kBottleOverBowl),
        RotateTo::create(0.4f, -45),
        CallFunc::create([this] {
            mayoStream->runAction(ScaleTo::create(0.6f, 1));
            bowlMayo->runAction(ScaleTo::create(2.0f, 0.8f));
            playEffect(kPourLoop, true);
        }),
        DelayTime::create(3.0f), CallFunc::create([this] {
            mayoStream->setVisible(false);
            mayoBottle->runAction(RotateTo::create(0.5f, 0));
            stopAllEffect();
        }),
        DelayTime::create(0.6f), CallFunc::create([this] { mayoBottle->runAction(elasticMoveTo(0.5f, kBottleShown)); }),
        DelayTime::create(0.6f), CallFunc::create([this] { completionEffect(); }),
        DelayTime::create(0.2f), CallFunc::create([this] {
            pulse(spoon);
            isSpoonEnabled = 1;
        }));
}

std::unique_ptr<Action> GamePlaySceneSaladMaking::spoonInSequence() {
    return Sequence::create(
        elasticMoveTo(0.5f, kSpoonOverBowl),
        CallFunc::create([this] {
            isStirEnabled = 1;
            pulse(spoon);
        }));
}

void GamePlaySceneSaladMaking::grabSpoon() {
    playEffect(kSelection, false);
    spoon->stopAllActions();
    spoon->setScale(1.0f);
}

void GamePlaySceneSaladMaking::stir(Vec2 p) {
    // Outside the band the spoon stays where it was last placed.
    if (!(p.y > kBandLow && p.y < kBandHigh)) return;
    ++moveCount;
    StepTable::placeAt(spoon, p);
    if (!StepTable::boxesMeet(spoon, saladBowl)) return;
    if (bowlMayo->getOpacity() > kStirredIn) {
        if (moveCount % kClinkEvery == 0) playEffect(kSpoonClink, false);
        bowlMayo->setOpacity(static_cast<uint8_t>(bowlMayo->getOpacity() - 1));
        return;
    }
    finishStirring();
}

void GamePlaySceneSaladMaking::finishStirring() {
    bowlMayo->setOpacity(0);
    completionEffect();
    isStirEnabled = 0;
    isStirring = 0;
    spoon->runAction(elasticMoveTo(0.5f, kSpoonRest));
    shakeNode(nextItem, 10, 0, 0.5f);
    playEffect(kStage7End, false);
}
