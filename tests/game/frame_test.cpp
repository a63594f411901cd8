// The shared scene frame and the exit layer on a small scene built on it:
// navigation, the loading screen's hand-over, the back key's panel.
#include <gtest/gtest.h>

#include "ads/Promotion.h"
#include "ads/exitMenu.h"
#include "bridge/NDKHelper.h"
#include "engine/services/files.h"
#include "engine/render/texture_cache.h"
#include "engine/formats/ui_document.h"
#include "engine/headless/recording_audio.h"
#include "engine/services/open_url.h"
#include "engine/sdl/sdl_image_decoder.h"
#include "engine/services/services.h"
#include "engine/services/settings_store.h"
#include "frame/GameConfig.h"
#include "engine/actions/actions.h"
#include "frame/SceneChain.h"
#include "frame/SceneFactory.h"
#include "frame/SceneFrame.h"
#include "frame/SettingsKeys.h"
#include "game_fixture.h"

namespace {

// Counts the scenes made by either overridden factory. SetUp zeroes it and then makes the first
// kitchen, so each test starts at 1.
int scenesMade = 0;

// Stands in for the first kitchen until it is built.
class TestKitchen : public SceneFrame {
public:
    static std::unique_ptr<TestKitchen> create() { return createSceneLayer<TestKitchen>(); }
    static std::unique_ptr<mz::Scene> createScene() {
        ++scenesMade;
        return createSceneWith<TestKitchen>("GamePlayScenePizzaMaking");
    }
    bool init() {
        buildFrame({{80, 490}, {860, 490}, 5});
        finishFrame();
        return true;
    }
    // The touch is mapped to design coordinates before the sparkle is placed, so a tap at (300,
    // 300) leaves the sparkle exactly there.
    bool onTouchBegan(mz::Touch* t) override {
        mz::Vec2 p = designPoint(t);
        sparkleAt(p);
        ++touches;
        return false;
    }
    int touches = 0;
};

// Where the kitchen's next button leads, counted like the kitchen.
std::unique_ptr<mz::Scene> nextKitchen() {
    // This scene holds no TestKitchen, so kitchen() returns null once it is the running scene.
    // That is how the tests see that the kitchen has been left.
    ++scenesMade;
    auto s = mz::Scene::create();
    s->setName("GamePlaySceneSaladMaking");
    return s;
}

class FrameTest : public game_test::GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        // Written before the first scene is made, because the loading screen takes its timing from
        // these settings.
        writeLaunchValues(LaunchWriter::Policy);
        writeLaunchValues(LaunchWriter::Splash);
        overrideSceneFactory("GamePlayScenePizzaMaking", &TestKitchen::createScene);
        overrideSceneFactory("GamePlaySceneSaladMaking", &nextKitchen);
        scenesMade = 0;
        director().replaceScene(TestKitchen::createScene(), 0);
        frames(1);
    }
    void TearDown() override {
        overrideSceneFactory("GamePlayScenePizzaMaking", nullptr);
        overrideSceneFactory("GamePlaySceneSaladMaking", nullptr);
        GameFixture::TearDown();
    }
    TestKitchen* kitchen() {
        // Null when no scene runs, or when the running scene has no TestKitchen under that name.
        // Check it after any navigation.
        auto* s = director().getRunningScene();
        return s ? dynamic_cast<TestKitchen*>(s->getChildByName("GamePlayScenePizzaMaking")) : nullptr;
    }
    // Call it only while a test kitchen runs, since the result of kitchen() is used unchecked. A
    // missing or different child gives null.
    exitMenu* exitLayer() { return dynamic_cast<exitMenu*>(kitchen()->getChildByName("exitMenu")); }
    void key() {
        // Press and release are queued together and handled in one frame, so one call is one whole
        // stroke of the back key.
        director().queueInput(mz::KeyEvent{mz::KeyCode::Back, true});
        director().queueInput(mz::KeyEvent{mz::KeyCode::Back, false});
        frames(1);
    }
    bool sentMessage(const std::string& name) const { return sentAt(name) >= 0; }
};

TEST_F(FrameTest, DoublePressOfNextStartsOneTransition) {
    TestKitchen* k = kitchen();
    ASSERT_NE(k, nullptr);
    runFor(6.5f);  // the loading screen has ended; the buttons are enabled again
    ASSERT_EQ(k->getLoadingScreen(), nullptr);
    // The item's position is relative to its menu, while tap needs a point on the screen, so the
    // parent converts it.
    mz::Vec2 next = k->getNextItem()->getParent()->convertToWorldSpace(k->getNextItem()->getPosition());
    const int before = scenesMade;
    // The first tap must disable the button before the second lands on the same spot: the count
    // goes from 1 to 2, not to 3.
    for (int i = 0; i < 2; ++i) tap(next);
    EXPECT_EQ(scenesMade, before + 1);
    EXPECT_FALSE(k->getNextItem()->isEnabled());
    EXPECT_TRUE(director().isInTransition());
    runFor(1.0f);
    // The old scene may be gone by now, so k is compared only as an address and never
    // dereferenced.
    EXPECT_NE(kitchen(), k);
}

TEST_F(FrameTest, LoadingScreenEndsAfterTheBarAndBringsTheButtonsBack) {
    TestKitchen* k = kitchen();
    EXPECT_NE(k->getLoadingScreen(), nullptr);
    EXPECT_FALSE(k->getNavMenu()->isEnabled());
    EXPECT_TRUE(readBool(keys::isOnLoading));
    // Just past the 6.2 s at which the loading screen goes with the launch values. The
    // interstitial is asked for at about 2 s, so that message is out by then too.
    runFor(6.3f);
    EXPECT_EQ(k->getLoadingScreen(), nullptr);
    EXPECT_TRUE(k->getNavMenu()->isEnabled());
    EXPECT_FALSE(readBool(keys::isOnLoading));
    EXPECT_TRUE(sentMessage("loadAdMobInterstitial"));
}

TEST_F(FrameTest, BlackStripLiesAboveTheScreenAndTouchesSparkle) {
    TestKitchen* k = kitchen();
    auto* strip = k->getChildByName("blackStrip");
    ASSERT_NE(strip, nullptr);
    // The design height is 640 with y pointing up, so a lower edge at 640 or more keeps the strip
    // wholly off the visible area.
    EXPECT_GE(strip->getBoundingBox().minY(), 640.0f);
    tap({300, 300});
    EXPECT_EQ(k->touches, 1);
    EXPECT_EQ(k->getTouchSparkle()->getPosition(), mz::Vec2(300, 300));
    EXPECT_TRUE(k->getTouchSparkle()->isActive());
}

TEST_F(FrameTest, BackBackSlidesThePlainPanelInAndOut) {
    runFor(6.5f);
    exitMenu* exit = exitLayer();
    ASSERT_NE(exit, nullptr);
    EXPECT_FALSE(exit->isPending());  // no promotion: the plain panel at once
    key();
    EXPECT_TRUE(exit->isShown());
    EXPECT_FALSE(kitchen()->getNavMenu()->isEnabled());
    EXPECT_FALSE(readBool(keys::touchState));
    // Lets the slide-in finish before the second press closes the panel.
    runFor(1.0f);
    key();
    EXPECT_FALSE(exit->isShown());
    EXPECT_TRUE(kitchen()->getNavMenu()->isEnabled());
    // The menu is usable in the same frame as the key, but the touch gate is checked only after
    // the slide-out has had time to end.
    runFor(0.6f);
    EXPECT_TRUE(readBool(keys::touchState));
}

TEST_F(FrameTest, NoClosesAndYesEndsTheGame) {
    runFor(6.5f);
    exitMenu* exit = exitLayer();
    key();
    runFor(1.0f);  // slid in
    // A bounding box is in the parent's coordinates, so the parent, not the node itself, converts
    // its centre to a screen point.
    auto centre = [](mz::Node* n) {
        return n->getParent()->convertToWorldSpace(n->getBoundingBox().center());
    };
    mz::Node* panel = exit->getPanelRoot();
    mz::Node* no = mz::UiDocument::findChild(panel, "text/no");
    mz::Node* yes = mz::UiDocument::findChild(panel, "text/yes");
    // Both must exist before centre() runs, as it dereferences the node.
    ASSERT_TRUE(no && yes);
    tap(centre(no));
    EXPECT_FALSE(exit->isShown());
    key();
    runFor(1.0f);
    tap(centre(yes));
    EXPECT_TRUE(director().hasEnded());
    EXPECT_EQ(director().exitCode(), 0);
}

} // namespace

namespace {

// A loop that a stage object's sequence starts while the scene fades out
// stops with the scene, whichever frame scene it is.
TEST_F(FrameTest, LoopStartedDuringTheFadeOutStopsWithTheScene) {
    TestKitchen* k = kitchen();
    runFor(6.5f);
    mz::Vec2 next = k->getNextItem()->getParent()->convertToWorldSpace(k->getNextItem()->getPosition());
    // The button stops only the layer's actions; this child's go on.
    auto* pot = k->addChild(mz::Node::create(), 1, "pot");
    // The delay puts the start of the loop after the tap but inside the fade. The raw k is usable
    // in the callback because the action belongs to a child of k.
    pot->runAction(mz::Sequence::create(mz::DelayTime::create(0.1f), mz::CallFunc::create([k] {
        k->playEffect("sounds/4rth-scene-pizza/dough-pour.mp3", true);
    })));
    tap(next);
    runFor(1.0f);
    ASSERT_NE(kitchen(), k);
    double loopAt = -1, stoppedAt = -1;
    unsigned loopId = 0;
    // The calls are in the order they were made, so the loop's id is known before the stop that
    // has to match it.
    for (const auto& c : audio->calls()) {
        if (c.event.kind == mz::AudioEvent::Kind::Effect && c.event.loop) {
            loopAt = c.time;
            loopId = c.event.id;
        }
        // By its id: the button's click, a one-shot, plays out.
        if (c.event.kind == mz::AudioEvent::Kind::StopEffect && c.event.id == loopId) stoppedAt = c.time;
        // A blanket stop after the loop began would silence the loop as well, but would also cut
        // the button's click, so it counts as a failure.
        EXPECT_NE(c.event.kind == mz::AudioEvent::Kind::StopEffects && loopAt >= 0, true) << "all sounds cut at " << c.time;
    }
    ASSERT_GE(loopAt, 0);
    // If the loop was never stopped, stoppedAt is still -1 and this fails too.
    EXPECT_GT(stoppedAt, loopAt);
    EXPECT_FALSE(mz::audio().isEffectPlaying(loopId));
}

} // namespace
