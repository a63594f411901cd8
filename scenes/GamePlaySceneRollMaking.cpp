#include "scenes/GamePlaySceneRollMaking.h"

#include <string>

#include "engine/actions/actions.h"
#include "engine/core/log.h"
#include "engine/nodes/sprite.h"
#include "frame/SceneFactory.h"

using namespace mz;

namespace {

constexpr const char* kSelection = "sounds/selection.mp3";
constexpr const char* kStage11Start = "sounds/11th-meat-machine/speaking/start.mp3";
// The folder's name is spelt so.
constexpr const char* kStage12Start = "sounds/12th-scene-cutting -tomatoo/speaking/start.mp3";
constexpr const char* kSelectTomato = "sounds/12th-scene-cutting -tomatoo/select-vegetables.mp3";
constexpr const char* kKnifeLoop = "sounds/12th-scene-cutting -tomatoo/knife-sound.mp3";

constexpr Vec2 kCuttingPlace{448, 122};
constexpr Vec2 kKnifeRest{234, 120};
constexpr Vec2 kKnifeAtTomato{438, 156};

Sprite* addPicture(Node* parent, std::string name, const std::string& picture, int z, Vec2 position) {
    auto sprite = Sprite::create(picture);
    sprite->setPosition(position);
    return parent->addChild(std::move(sprite), z, std::move(name));
}

Own<ActionInterval> elasticMoveTo(float seconds, Vec2 to) { return EaseElasticInOut::create(MoveTo::create(seconds, to)); }
Own<ActionInterval> sawBy(float dx) { return EaseBackInOut::create(MoveBy::create(0.5f, {dx, 0})); }

} // namespace

GamePlaySceneRollMaking::GamePlaySceneRollMaking()
    : MeatMachineKitchen({"sounds/11th-meat-machine/on-button.mp3", "sounds/11th-meat-machine/meat-machine-sound.mp3",
                          "sounds/11th-meat-machine/piece-in-machine.mp3"}),
      piecePositions{{{440, 118}, {451, 99}, {466, 80}, {525, 122}, {541, 106}, {541, 84}}} {}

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
    createBackground();
    createMachine();
    log("roll meat1");
    createMeatPieces();
    log("roll meat2");
    log("roll meat3");
    createStage12();
    // The numbering skips 13.
    for (const char* line : {"roll meat10", "roll meat11", "roll meat12", "roll meat14", "roll meat15"}) log("%s", line);
    buildSteps();
    finishFrame();
    log("roll meat15");
    return true;
}

void GamePlaySceneRollMaking::createStage12() {
    // All three from the one picture, whose name says potato.
    const Vec2 spots[3] = {{743, 113}, {797, 130}, {721, 142}};
    for (int t = 0; t < 3; ++t) {
        tomatoes[t] = addPicture(this, "tomatoes[" + std::to_string(t) + "]", "RollMaking/Cutting/potato1.png", t + 1, spots[t]);
        tomatoes[t]->setVisible(false);
        log("roll meat%d", 4 + t);
    }
    knifeStand = addPicture(this, "knifeStand", "RollMaking/Cutting/stand.png", 14, {265, 109});
    knifeStand->setVisible(false);
    log("roll meat7");
    knife = addPicture(this, "knife", "RollMaking/Cutting/knife.png", 15, kKnifeRest);
    knife->setVisible(false);
    log("roll meat8");
    for (int i = 0; i < 6; ++i) {
        tomatoPieces[i] = addPicture(this, "tomatoPieces[" + std::to_string(i) + "]",
                                     "RollMaking/Cutting/p-" + std::to_string(i + 1) + ".png", i, piecePositions[i]);
        tomatoPieces[i]->runAction(FadeOut::create(0));
    }
    for (int t = 0; t < 3; ++t) isTomatoEnabled[t] = isKnifeLiftEnabled[t] = isKnifeCutEnabled[t] = 0;
    log("roll meat9");
}

// --- the step table ---------------------------------------------------------------

void GamePlaySceneRollMaking::buildSteps() {
    std::vector<StepRow> rows = machineRows();
    // One row per tomato, so no touch reads a tomato past the third: while
    // the last piece minces `currentMeat` is 3 and names none of them.
    for (int t = 0; t < 3; ++t)
        rows.push_back(TapStep{.step = "C1", .enabledBy = &isTomatoEnabled[t], .target = tomatoes[t],
                               .touchSound = kSelectTomato, .resetsScale = true,
                               .runs = [this, t] { return tomatoSequence(t); }});
    for (int t = 0; t < 3; ++t)
        rows.push_back(TapStep{.step = "C2", .enabledBy = &isKnifeLiftEnabled[t], .target = knife,
                               .touchSound = kSelection, .resetsScale = true,
                               .runs = [this, t] { return knifeLiftSequence(t); }});
    // The cut runs on the layer: it stops the knife's own actions midway.
    for (int t = 0; t < 3; ++t)
        rows.push_back(TapStep{.step = "C3", .enabledBy = &isKnifeCutEnabled[t], .target = knife,
                               .touchSound = kSelection, .resetsScale = true, .runsOn = this,
                               .runs = [this, t] { return cutSequence(t); }});
    steps.setRows(std::move(rows));
}

bool GamePlaySceneRollMaking::onTouchBegan(Touch* touch) {
    const Vec2 p = designPoint(touch);
    sparkleAt(p);
    if (isExitDialogShown) return false;
    return steps.touchBegan(*touch, p);
}

void GamePlaySceneRollMaking::onTouchMoved(Touch* touch) { steps.touchMoved(*touch, designPoint(touch)); }

void GamePlaySceneRollMaking::onTouchEnded(Touch* touch) { steps.touchEnded(*touch); }

void GamePlaySceneRollMaking::onEnterTransitionDidFinish() {
    MeatMachineKitchen::onEnterTransitionDidFinish();
    playEffect(kStage11Start, false);
    runAction(Sequence::create(DelayTime::create(0.5f), CallFunc::create([this] { enableSwitchOn(); })));
}

// --- stage 11 closing, then stage 12 ------------------------------------------------

void GamePlaySceneRollMaking::appendStageOpening(std::vector<Own<FiniteTimeAction>>& closing) {
    closing.push_back(DelayTime::create(0.5f));
    closing.push_back(CallFunc::create([this] { openStage12(); }));
    closing.push_back(DelayTime::create(0.5f));
    closing.push_back(CallFunc::create([this] { enableFirstTomato(); }));
}

void GamePlaySceneRollMaking::openStage12() {
    playEffect(kStage12Start, false);
    for (Sprite* t : tomatoes) t->setVisible(true);
    knifeStand->setVisible(true);
    knife->setVisible(true);
    // From here on they count tomatoes.
    isMeatMinced[0] = isMeatMinced[1] = isMeatMinced[2] = 0;
    currentMeat = 0;
}

void GamePlaySceneRollMaking::enableFirstTomato() {
    scaleUpDown1(tomatoes[currentMeat], 0.3f, 1.1f, 1.0f);
    isTomatoEnabled[currentMeat] = 1;
}

std::unique_ptr<Action> GamePlaySceneRollMaking::tomatoSequence(int t) {
    return Sequence::create(
        DelayTime::create(0.1f), CallFunc::create([this, t] {
            tomatoes[t]->setLocalZOrder(13);
            tomatoes[t]->setPosition(kCuttingPlace);
        }),
        DelayTime::create(0.2f), CallFunc::create([this] { completionEffect(); }),
        DelayTime::create(0.1f), CallFunc::create([this, t] {
            scaleUpDown1(knife, 0.3f, 1.1f, 1.0f);
            isKnifeLiftEnabled[t] = 1;
        }));
}

std::unique_ptr<Action> GamePlaySceneRollMaking::knifeLiftSequence(int t) {
    return Sequence::create(
        elasticMoveTo(0.4f, kKnifeAtTomato),
        CallFunc::create([this] { completionEffect(); }),
        DelayTime::create(0.2f), CallFunc::create([this, t] {
            scaleUpDown1(knife, 0.3f, 1.1f, 1.0f);
            isKnifeCutEnabled[t] = 1;
        }));
}

std::unique_ptr<Action> GamePlaySceneRollMaking::cutSequence(int t) {
    return Sequence::create(
        DelayTime::create(0.1f), CallFunc::create([this] {
            playEffect(kKnifeLoop, true);
            knife->runAction(RepeatForever::create(Sequence::create(sawBy(25), sawBy(-25))));
        }),
        DelayTime::create(1.0f), CallFunc::create([this, t] {
            tomatoPieces[2 * t]->runAction(FadeIn::create(1.0f));
            tomatoPieces[2 * t + 1]->runAction(FadeIn::create(1.0f));
            tomatoes[t]->runAction(FadeOut::create(1.5f));
            isMeatMinced[t] = 1;
        }),
        DelayTime::create(1.2f), CallFunc::create([this] {
            stopAllEffect();
            // Ends the saw wherever the knife is.
            knife->stopAllActions();
            knife->runAction(elasticMoveTo(0.4f, kKnifeRest));
        }),
        DelayTime::create(0.5f), CallFunc::create([this] { completionEffect(); }),
        DelayTime::create(0.2f), CallFunc::create([this] { afterCut(); }));
}

void GamePlaySceneRollMaking::afterCut() {
    if (isMeatMinced[0] && isMeatMinced[1] && isMeatMinced[2]) {
        runAction(Sequence::create(DelayTime::create(1.0f), CallFunc::create([this] {
            completionEffect();
            shakeNode(nextItem, 10, 0, 0.3f);
        })));
        return;
    }
    ++currentMeat;
    scaleUpDown(tomatoes[currentMeat], 0.3f, 1.1f, 1.0f);
    isTomatoEnabled[currentMeat] = 1;
}
