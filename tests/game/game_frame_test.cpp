// Start-up, launch values, sounds, animation helpers, the loading screen and
// the banner scaling, each on the real game classes.
#include <gtest/gtest.h>

#include "engine/actions/actions.h"
#include "engine/core/log.h"
#include "engine/nodes/sprite.h"
#include "frame/AppDelegate.h"
#include "frame/SceneFactory.h"
#include "frame/SceneFrame.h"
#include "game_fixture.h"
#include "scenes/Policy.h"

namespace {

using game_test::GameFixture;

// A frame scene with nothing of its own, to watch the loading screen.
class BareScene : public SceneFrame {
public:
    static std::unique_ptr<BareScene> create() { return createSceneLayer<BareScene>(); }
    bool init() {
        buildFrame({{80, 490}, {860, 490}, 5});
        finishFrame();
        return true;
    }
    Animations& helpers() { return *this; }
};

class GameFrameTest : public GameFixture {
protected:
    // The returned pointer is not owned: the scene owns the layer and the director owns the scene,
    // so it is good only until the scene is replaced.
    BareScene* startBareScene() {
        auto s = mz::Scene::create();
        s->setName("Bare");
        BareScene* raw = s->addChild(BareScene::create());
        director().replaceScene(std::move(s), 0);
        return raw;
    }
};

TEST_F(GameFrameTest, LaunchWritesEveryLaunchValueInOrderOverAnEarlierRun) {
    // What an earlier run (sound switched off, odd numbers) left behind.
    mz::settings().setBool(keys::soundState, false);
    mz::settings().setInt(keys::useCase, 9);
    mz::settings().setBool(keys::scaleY, true);
    std::vector<std::string> order;
    // Attached after the leftovers are written, so order holds only what the launch itself writes.
    mz::settings().setWriteObserver([&](const std::string& k, const mz::SettingValue&) { order.push_back(k); });

    AppDelegate& app = marzipanvilleStart();
    ASSERT_TRUE(app.applicationDidFinishLaunching());
    mz::GLView* view = director().getOpenGLView();
    EXPECT_EQ(view->getViewName(), "thisGame");
    EXPECT_EQ(view->getDesignResolutionSize(), mz::Size(960, 640));
    EXPECT_NEAR(director().getAnimationInterval(), 1.0 / 30, 1e-9);
    // A second launch keeps the view it has.
    ASSERT_TRUE(app.applicationDidFinishLaunching());
    EXPECT_EQ(director().getOpenGLView(), view);

    std::vector<std::string> policyOrder;
    for (const auto& k : settingKeys())
        if (k.writer == LaunchWriter::Policy) policyOrder.push_back(k.key);
    // The scene object's construction opens the touch gate first; then the
    // launch values follow in their order.
    ASSERT_FALSE(order.empty());
    EXPECT_EQ(order.front(), "touchState");
    // Finds the first scaleY, so values written again later do not disturb the check.
    auto first = std::find(order.begin(), order.end(), "scaleY");
    // Keeps the range below inside order. If scaleY was never written, first is the end and the
    // distance is 0.
    ASSERT_GE(order.end() - first, static_cast<long>(policyOrder.size()));
    // Compares one unbroken run of writes, so an extra write in between fails as surely as a wrong
    // order.
    EXPECT_EQ(std::vector<std::string>(first, first + static_cast<long>(policyOrder.size())), policyOrder);
    EXPECT_EQ(policyOrder.front(), "scaleY");
    EXPECT_EQ(policyOrder.back(), "show");
    // The three leftovers are replaced: the sound goes from off to on, the use case from 9 to 2,
    // scaleY from true to false.
    EXPECT_TRUE(readBool(keys::soundState));
    EXPECT_EQ(readInt(keys::useCase), 2);
    EXPECT_FALSE(readBool(keys::scaleY));
    // SetUp had already added four paths, so two launches must not make the list grow.
    EXPECT_EQ(mz::files().searchPaths().size(), 4u);
}

TEST_F(GameFrameTest, FreshStoreReadsDefaultsAndTouchGateIsOpen) {
    // Before any scene object exists the gate reads its default: open.
    EXPECT_TRUE(store->values().empty());
    EXPECT_TRUE(readBool(keys::touchState));
    BareScene* s = startBareScene();
    EXPECT_TRUE(s->helpers().isSceneTouchEnable());
    s->helpers().disableSceneTouch();
    EXPECT_FALSE(s->helpers().isSceneTouchEnable());
}

TEST_F(GameFrameTest, MusicFollowsTheStoredSwitches) {
    mz::settings().setBool(keys::soundState, true);
    mz::settings().setBool(keys::effectState, false);
    Music quiet;
    // An id of 0 means that no effect was started.
    EXPECT_EQ(quiet.playEffect("sounds/selection.mp3", false), 0u);
    mz::settings().setBool(keys::effectState, true);
    Music loud;
    EXPECT_NE(loud.playEffect("sounds/selection.mp3", false), 0u);

    loud.showSoundBtn();  // no button yet: nothing
    mz::settings().setBool(keys::touchState, false);
    auto layer = mz::Layer::create();
    loud.addSoundButton(100, 100, layer.get());
    loud.toggleSound();  // gate closed: nothing changes, not even the picture
    EXPECT_TRUE(loud.isSoundOn());
    EXPECT_NE(loud.getSoundItem()->getNormalImage()->getTexture()->sourcePath().find("soundOn.png"), std::string::npos);
    mz::settings().setBool(keys::touchState, true);
    loud.playbackGroundMusic("sounds/bg.mp3");
    loud.toggleSound();
    EXPECT_FALSE(loud.isSoundOn());
    EXPECT_FALSE(readBool(keys::soundState));
    // Switching off mutes the music rather than stopping it, which is why it can still be playing
    // at the end of this test.
    EXPECT_EQ(mz::audio().backgroundMusicVolume(), 0.0f);
    EXPECT_NE(loud.getSoundItem()->getNormalImage()->getTexture()->sourcePath().find("soundOff.png"), std::string::npos);
    loud.stopbackGroundMusic();  // switched off: the music keeps running, silent
    EXPECT_TRUE(mz::audio().isBackgroundMusicPlaying());
}

TEST_F(GameFrameTest, PlayAnimationFrameLists) {
    BareScene* s = startBareScene();
    struct Case {
        int count;
        bool reversed;
        std::vector<std::string> frames;
    };
    // Forward shows pictures 1 to count - 1, reversed shows count - 1 down to 0. So count 3 gives
    // 1, 2 or 2, 1, 0, and count 1 played forward shows nothing.
    const Case cases[] = {
        {3, false, {"p-1.png", "p-2.png"}},
        {3, true, {"p-2.png", "p-1.png", "p-0.png"}},
        {1, false, {}},
    };
    for (const auto& c : cases) {
        // Starts on p-9, which is in none of the lists, so the first picture of the animation
        // always counts as a change.
        auto sprite = mz::Sprite::create("ScaledMaking/Cutting/p-9.png");
        mz::Sprite* node = s->addChild(std::move(sprite));
        s->helpers().playAnimation(node, c.count, "ScaledMaking/Cutting/p-", 0.2f, 1, c.reversed);
        std::vector<std::string> seen;
        std::string last = node->getTexture()->sourcePath();
        for (int f = 0; f < 30; ++f) {
            frames(1);
            // Only changes are noted, so a picture held over several frames is listed once.
            const std::string now = node->getTexture()->sourcePath();
            // Keeps the part after the last slash. Without a slash, rfind gives npos, adding 1
            // wraps it to 0, and the whole name stays, as the placeholder check below needs.
            if (now != last) seen.push_back(now.substr(now.rfind('/') + 1));
            last = now;
        }
        // A missing picture shows the placeholder, named as such.
        for (auto& name : seen)
            if (name == "<placeholder>") name = "p-0.png";
        EXPECT_EQ(seen, c.frames) << "count " << c.count << (c.reversed ? " reversed" : "");
    }
}

TEST_F(GameFrameTest, PulseIgnoresItsNumbers) {
    BareScene* s = startBareScene();
    mz::Node* a = s->addChild(mz::Node::create());
    mz::Node* b = s->addChild(mz::Node::create());
    // Two nodes get very different numbers and must still have equal scales in every one of 60
    // frames. Exact comparison works because both should go through the same arithmetic.
    s->helpers().scaleUpDown1(a, 5, 5, 5);
    s->helpers().scaleUpDown1(b, 0, 0, 0);
    for (int f = 0; f < 60; ++f) {
        frames(1);
        ASSERT_EQ(a->getScaleX(), b->getScaleX());
        ASSERT_EQ(a->getScaleY(), b->getScaleY());
    }
}

TEST_F(GameFrameTest, LoadingScreenUseCases) {
    struct Case {
        const char* name;
        int useCase, load, show;
        // Both times are in seconds from the start of the scene.
        double interstitialAt;
        double removedAt;
    };
    // In the rows read as use case 1 or 2, the interstitial comes at show + 1 s and the loading
    // screen goes at load + 1.2 s: show 10 gives 11.0, load 2 gives 3.2. Use case 3 has short
    // times of its own, although its load and show are the launch values.
    const Case cases[] = {
        {"launch values", 2, 5, 1, 2.0, 6.2},
        {"use case 1", 1, 5, 1, 2.0, 6.2},
        {"show 10", 2, 5, 10, 11.0, 6.2},
        {"load 2", 2, 2, 1, 2.0, 3.2},
        {"use case 3", 3, 5, 1, 0.2, 0.4},
        // An older store's unknown use case is read as the launch value.
        {"use case 0", 0, 5, 1, 2.0, 6.2},
        {"use case 7", 7, 5, 1, 2.0, 6.2},
        {"use case -1", -1, 5, 1, 2.0, 6.2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row gets fresh services and an empty store by running the fixture's steps by hand.
        // The test framework's own TearDown then ends the last row.
        TearDown();
        SetUp();
        writeLaunchValues(LaunchWriter::Policy);
        // The row's values must come after the launch values, which would otherwise overwrite
        // them.
        mz::settings().setInt(keys::useCase, c.useCase);
        mz::settings().setInt(keys::load, c.load);
        mz::settings().setInt(keys::show, c.show);
        // Must exist before the scene is made, to catch a warning logged during its construction.
        mz::LogCapture log;
        BareScene* s = startBareScene();
        // Checks both directions: the rows with 0, 7 and -1 must warn, and the rows with 1, 2 and
        // 3 must not.
        EXPECT_EQ(log.contains("is not 1, 2 or 3; read as 2"), c.useCase < 1 || c.useCase > 3);
        double removed = -1;
        const double start = director().getTotalTime();
        // Twelve seconds at 30 frames a second, enough for the latest event in the table at 11.0
        // s.
        for (int f = 0; f < 12 * 30; ++f) {
            frames(1);
            // Keeps only the first frame without a loading screen; the -1 marks that it has not
            // gone yet.
            if (!s->getLoadingScreen() && removed < 0) removed = director().getTotalTime() - start;
        }
        const double asked = sentAt("loadAdMobInterstitial");
        // The tolerance is a little more than one frame of 0.033 s. A message never sent gives -1
        // here and fails.
        EXPECT_NEAR(asked - start, c.interstitialAt, 0.05);
        EXPECT_NEAR(removed, c.removedAt, 0.05);
        EXPECT_TRUE(s->getNavMenu()->isEnabled());
        EXPECT_FALSE(readBool(keys::isOnLoading));
    }
}

TEST_F(GameFrameTest, BannerScaling) {
    struct Case {
        const char* name;
        bool allowed;
        const char* report;  // host's "bundleid"; null: no report
        float windowHeight;
        float expectedScale;
        bool requested;
    };
    // The scale is what the banner leaves of the window's height: 108 of 1080 leaves 0.9. A banner
    // of 1080 would leave 0 and make the scene vanish, so 1.0 is expected there.
    const Case cases[] = {
        {"squeezed to 0.9", true, "108", 1080, 0.9f, true},
        {"height 0", true, "0", 1080, 1.0f, true},
        {"banner as tall as the screen: left unscaled", true, "1080", 1080, 1.0f, true},
        {"banners not allowed yet", false, nullptr, 1080, 1.0f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        writeLaunchValues(LaunchWriter::Policy);
        director().getOpenGLView()->setFrameSize({1620, c.windowHeight});
        // Set after the launch values and before the scene, so that the row's choice is the one
        // the scene finds.
        mz::settings().setBool(keys::bannerAllowed, c.allowed);
        BareScene* first = startBareScene();
        frames(1);
        // Also proves the negative: with banners not allowed, no request may go out.
        EXPECT_EQ(sentAt("loadAdMobBanner") >= 0, c.requested);
        if (c.report) {
            // The host gives the height as a JSON string, not a number, hence the quotes around
            // it.
            hostSays("returnFromBanner", std::string("{\"bundleid\":\"") + c.report + "\"}");
            frames(1);
        }
        EXPECT_EQ(first->getScaleY(), 1.0f);  // scaled only from the next scene on
        BareScene* second = startBareScene();
        frames(1);
        EXPECT_NEAR(second->getScaleY(), c.expectedScale, 1e-5);
        EXPECT_GE(second->getScaleY(), 0.0f);
    }
}

} // namespace
