/*
 * Runs a one-tap scene in which touching the board starts a long timed announcement. Init builds
 * the pictures, with the bubble and both figures at scale zero, and registers a single tap step
 * guarded by isBoardEnabled. That flag stays 0 until half a second after the entry transition,
 * when the hint hand appears and the step opens. Touches pass the exit-dialog gate and then go to
 * the step table, which runs announcementSequence on the bubble. The sequence carries the rest by
 * itself and ends by shaking the next button.
 */
#include "scenes/GamePlaySceneAnnoucement.h"

#include "engine/actions/actions.h"
#include "engine/director/director.h"
#include "engine/nodes/sprite.h"
#include "engine/render/texture_cache.h"
#include "frame/SceneFactory.h"
#include "scenes/KitchenKit.h"

using namespace mz;
using kitchen::addPicture;


std::unique_ptr<GamePlaySceneAnnoucement> GamePlaySceneAnnoucement::create() {
    return createSceneLayer<GamePlaySceneAnnoucement>();
}

std::unique_ptr<Scene> GamePlaySceneAnnoucement::createScene() {
    return createSceneWith<GamePlaySceneAnnoucement>("GamePlaySceneAnnoucement");
}

bool GamePlaySceneAnnoucement::init() {
    // The board's step reads this flag through its address, so clearing it here keeps the board
    // closed while the scene is still sliding in.
    isBoardEnabled = 0;
    buildFrame({{100, 100}, {860, 100}, 25});

    background = addPicture(this, "background", "Annoucement/bg.png", 0, {0, 0});
    background->setAnchorPoint({0, 0});
    addPicture(this, "board", "Annoucement/board.png", 1, {347, 441})->setVisible(false);
    addPicture(this, "dice", "Annoucement/dise.png", 2, {455, 439})->setVisible(false);
    eyeBlink(addPicture(this, "blink", "Annoucement/blink.png", 0, {482, 509}), 0.07f);

    announcementBubble = addPicture(this, "announcementBubble", "Annoucement/pop1.png", 10, {206, 446});
    // Scale zero hides the bubble without setVisible, because announcementSequence opens and
    // closes it purely with ScaleTo.
    announcementBubble->setScale(0);
    leftFigure = addPicture(this, "leftFigure", "Annoucement/h1.png", 4, {209, 269});
    // With the anchor at the lower left corner, the figure grows up and to the right from {209,
    // 269}. The right figure uses its lower right corner and grows the other way.
    leftFigure->setAnchorPoint({0, 0});
    leftFigure->setScale(0);
    rightFigure = addPicture(this, "rightFigure", "Annoucement/h2.png", 4, {757, 323});
    rightFigure->setAnchorPoint({1, 0});
    rightFigure->setScale(0);
    // The seats have z 6 and the figures z 4, so the figures rise behind them.
    leftSeat = addPicture(this, "leftSeat", "Annoucement/seat1.png", 6, {112, 282});
    rightSeat = addPicture(this, "rightSeat", "Annoucement/seat2.png", 6, {852, 286});
    // Never drawn: its box is where the board is touched.
    boardTarget = addPicture(this, "boardTarget", "Annoucement/board.png", 15, {481, 512});
    boardTarget->setVisible(false);
    hintHand = addPicture(this, "hintHand", "Annoucement/pointing-hand.png", 10, {600, 506});
    shakeNode(hintHand, 10, 0, 0.7f);
    hintHand->setVisible(false);

    // The board is the scene's one step: its hand goes, the bubble speaks.
    steps.setRows({TapStep{.step = "board", .enabledBy = &isBoardEnabled, .target = boardTarget,
                           .also = [this] { hintHand->setVisible(false); }, .runsOn = announcementBubble,
                           .runs = [this] { return announcementSequence(); }}});
    finishFrame();
    return true;
}

void GamePlaySceneAnnoucement::onEnterTransitionDidFinish() {
    SceneFrame::onEnterTransitionDidFinish();
    playEffect("sounds/startK.mp3", false);
    runAction(Sequence::create(DelayTime::create(0.5f), CallFunc::create([this] {
                                   hintHand->setVisible(true);
                                   isBoardEnabled = 1;
                               })));
}

bool GamePlaySceneAnnoucement::onTouchBegan(Touch* touch) {
    const Vec2 p = designPoint(touch);
    // The gate comes before the sparkle, so an open exit dialog gets neither an effect nor a board
    // touch from this layer.
    if (isExitDialogShown) return false;
    sparkleAt(p);
    return steps.touchBegan(*touch, p);
}

std::unique_ptr<Action> GamePlaySceneAnnoucement::announcementSequence() {
    // The lambda keeps the bare pointer until its moment in the sequence comes, so pass string
    // literals and not the text of a temporary string.
    auto say = [this](const char* line) { return CallFunc::create([this, line] { playEffect(line, false); }); };
    auto bubble = [this](const char* picture) {
        return CallFunc::create([this, picture] {
            announcementBubble->setTexture(Director::instance().textureCache().addImage(picture));
        });
    };
    // The ScaleTo actions act on the node that runs the sequence, so it has to run on the bubble.
    // Steps 5 and 11 swap the picture right after the bubble has shrunk to zero, which hides the
    // change. The figures run their own actions, which the sequence does not wait for: the left
    // one needs 0.8 s and step 14 allows 1.0 s. All durations add up to 22 s before the next
    // button shakes.
    return Sequence::create(
        ScaleTo::create(0.5f, 1.0f),                                          // 1
        say("sounds/2nd-scene/speaking-popups/Dear Girls.mp3"),              // 2
        DelayTime::create(4.0f),                                              // 3
        ScaleTo::create(0.5f, 0),                                             // 4
        bubble("Annoucement/pop2.png"),                                       // 5
        DelayTime::create(1.0f),                                              // 6
        ScaleTo::create(0.5f, 1.0f),                                          // 7
        say("sounds/2nd-scene/speaking-popups/Who One Will Be.mp3"),         // 8
        DelayTime::create(4.0f),                                              // 9
        ScaleTo::create(0.5f, 0),                                             // 10
        bubble("Annoucement/pop3.png"),                                       // 11
        DelayTime::create(1.0f),                                              // 12
        CallFunc::create([this] { leftFigure->runAction(ScaleTo::create(0.8f, 1.0f)); }), // 13
        DelayTime::create(1.0f),                                              // 14
        CallFunc::create([this] {                                             // 15
            // Starts one second after the left figure, which is full size by then, and the clap
            // begins with it.
            rightFigure->runAction(ScaleTo::create(0.8f, 1.0f));
            playEffect("sounds/2nd-scene/clap-sound.mp3", false);
        }),
        DelayTime::create(2.0f),                                              // 16
        ScaleTo::create(0.5f, 1.0f),                                          // 17
        say("sounds/2nd-scene/speaking-popups/Good.mp3"),                    // 18
        DelayTime::create(4.0f),                                              // 19
        ScaleTo::create(0.5f, 0),                                             // 20
        DelayTime::create(2.0f),                                              // 21
        CallFunc::create([this] {                                             // 22
            completionEffect();
            shakeNodeEase(nextItem, 10, 0, 0.7f);
        }));
}
