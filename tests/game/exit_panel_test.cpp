// The exit layer's promotional panel: pending while the exit file is asked
// for, then the promoted pair's links following the pair shown, rate-us, and
// a picture that does not decode falling back to the plain panel.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include "ads/Promotion.h"
#include "ads/exitMenu.h"
#include "bridge/NDKHelper.h"
#include "engine/services/files.h"
#include "engine/headless/recording_audio.h"
#include "engine/services/open_url.h"
#include "engine/sdl/sdl_image_decoder.h"
#include "engine/services/services.h"
#include "engine/services/settings_store.h"
#include "engine/render/texture_cache.h"
#include "engine/formats/ui_document.h"
#include "frame/GameConfig.h"
#include "frame/SceneFactory.h"
#include "frame/SceneFrame.h"
#include "frame/SettingsKeys.h"
#include "game_fixture.h"
#include "support/loopback_http_server.h"

namespace {

// The ids are read as two pairs, alpha with bravo and charlie with delta. The same text is served
// by the loopback server and stored in the settings, so the panel gets the same ids from either
// source.
const char* kExitText =
    "promo <ids>com.example.alpha,com.example.bravo,com.example.charlie,com.example.delta</ids>"
    " <img>http://127.0.0.1/exit.png</img>";

// The smallest scene frame that can carry an exit layer: init builds and finishes the frame, and
// start() then finds the layer among its children by the name "exitMenu".
class PanelScene : public SceneFrame {
public:
    static std::unique_ptr<PanelScene> create() { return createSceneLayer<PanelScene>(); }
    bool init() {
        buildFrame({{80, 490}, {860, 490}, 5});
        finishFrame();
        return true;
    }
};

// Settings and the picture must be in place before start() creates the scene, so a test that wants
// the plain panel clears downloadExitImageComplete first.
class ExitPanelTest : public game_test::GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        writeLaunchValues(LaunchWriter::Policy);
        writeLaunchValues(LaunchWriter::Splash);
        // The delayed answer keeps the panel pending long enough for a test to see that state and
        // press Back in it.
        server.route("/quillomatic_extra/universal/back_exit.xml", mz::test::HttpRoute(200, kExitText).withDelay(0.3));
        gameConfig().promoServer = server.url("");
        // The route above begins with its own slash, so the base address is kept without a
        // trailing one.
        if (!gameConfig().promoServer.empty() && gameConfig().promoServer.back() == '/')
            gameConfig().promoServer.pop_back();
        // Fixed, not varying from run to run: the pair test relies on both pairs coming up within
        // eight showings.
        gameConfig().seed = 7;
        // As after a whole promotion run: the exit file stored, its picture downloaded.
        mz::settings().setBool(keys::downloadExitImageComplete, true);
        mz::settings().setBool(keys::laodingImages, true);
        mz::settings().setBool(keys::downloadAdImageComplete, true);
        mz::settings().setString(keys::rulesExitMetaResponce, kExitText);
    }
    // Either way the path is stored and the settings still say the download is complete, so an
    // invalid picture can only be noticed when it is decoded.
    void writeExitPicture(bool valid) {
        const std::string path = data.str() + "/exitImage.png";
        if (valid) {
            std::filesystem::copy_file(MZ_SOURCE_DIR "/tests/promo-site/exit.png", path,
                                       std::filesystem::copy_options::overwrite_existing);
        } else {
            std::ofstream(path) << "not a picture";
        }
        mz::settings().setString(keys::exitImagePath, path);
    }
    // The scene owns the layer and the director owns the scene, so the returned pointer and
    // `frame` are borrowed and last only as long as that scene. A fade above zero leaves the
    // director in a transition with the previous scene. The result is null when the layer has no
    // exitMenu child.
    exitMenu* start(float fade = 0, PanelScene** frame = nullptr) {
        auto panelScene = mz::Scene::create();
        panelScene->setName("PanelTest");
        auto layer = PanelScene::create();
        PanelScene* raw = panelScene->addChild(std::move(layer));
        director().replaceScene(std::move(panelScene), fade);
        if (frame) *frame = raw;
        return dynamic_cast<exitMenu*>(raw->getChildByName("exitMenu"));
    }
    // The server's delay passes in real time while the game advances by frames, so each round does
    // both. 300 rounds of 10 ms allow at least 3 s against the 0.3 s delay.
    void waitForPanel(exitMenu* exit) {
        for (int i = 0; i < 300 && exit->isPending(); ++i) {
            frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_FALSE(exit->isPending());
    }
    // Press and release go out in the same frame. The key toggles the panel: it opens a hidden one
    // and closes a shown one.
    void back() {
        director().queueInput(mz::KeyEvent{mz::KeyCode::Back, true});
        director().queueInput(mz::KeyEvent{mz::KeyCode::Back, false});
        frames(1);
    }
    // A bounding box is in the parent's coordinates, hence the conversion through the parent and
    // not the node itself. A missing node fails the test and yields the origin, without
    // dereferencing null.
    mz::Vec2 centreOf(exitMenu* exit, const char* path) {
        mz::Node* n = mz::UiDocument::findChild(exit->getPanelRoot(), path);
        EXPECT_NE(n, nullptr) << path;
        return n ? n->getParent()->convertToWorldSpace(n->getBoundingBox().center()) : mz::Vec2{};
    }
    mz::test::LoopbackHttpServer server;
};

TEST_F(ExitPanelTest, PendingLayoutIgnoresKeysThenPromotedPairLinksFollowThePairShown) {
    writeExitPicture(true);
    exitMenu* exit = start();
    ASSERT_NE(exit, nullptr);
    EXPECT_TRUE(exit->isPending());
    back();  // no key listener yet
    EXPECT_FALSE(exit->isShown());
    waitForPanel(exit);
    EXPECT_EQ(exit->getPromoIds()[0], "com.example.alpha");
    EXPECT_EQ(exit->getPromoIds()[3], "com.example.delta");

    std::set<int> choices;
    for (int showing = 0; showing < 8; ++showing) {
        back();
        ASSERT_TRUE(exit->isShown());
        // Lets the panel finish sliding in, so that the centre worked out below is where the
        // button rests.
        runFor(1.0f);
        const int choice = exit->getPromoChoice();
        choices.insert(choice);
        auto* icon = dynamic_cast<mz::Sprite*>(mz::UiDocument::findChild(exit->getPanelRoot(), "text/exitAd_1"));
        ASSERT_NE(icon, nullptr);
        // The picture is a sheet of 200-pixel cells with one row per pair: choice 1 must show the
        // cell at x 200, y 200.
        EXPECT_EQ(icon->getTextureRect(), mz::Rect(200, 200.0f * static_cast<float>(choice), 200, 200));
        urls->clear();
        tap(centreOf(exit, "text/exitAd_1"));
        frames(1);
        ASSERT_EQ(urls->urls().size(), 1u);
        // This icon is the second of its pair, so its id has index 2 * choice + 1: choice 0 gives
        // index 1, bravo, and choice 1 gives index 3, delta.
        EXPECT_EQ(urls->urls()[0], std::string("market://details?id=") +
                                       (choice == 0 ? "com.example.bravo" : "com.example.delta"));
        EXPECT_FALSE(exit->isShown());
        runFor(1.0f);
    }
    EXPECT_EQ(choices.size(), 2u);  // both pairs came up
}

TEST_F(ExitPanelTest, RateUsOpensThisGamesPageAndCloses) {
    writeExitPicture(true);
    exitMenu* exit = start();
    waitForPanel(exit);
    back();
    runFor(1.0f);
    tap(centreOf(exit, "text/rateus"));
    ASSERT_EQ(urls->urls().size(), 1u);
    EXPECT_EQ(urls->urls()[0], "market://details?id=com.quillomatic.Marzipanville");
    EXPECT_FALSE(exit->isShown());
}

// The "rateus" button exists only in the promotional layout and "yes" must be in the plain one, so
// the two lookups tell which layout was built.
TEST_F(ExitPanelTest, ExitPictureThatDoesNotDecodeLeavesThePlainPanel) {
    writeExitPicture(false);
    exitMenu* exit = start();
    waitForPanel(exit);
    EXPECT_EQ(mz::UiDocument::findChild(exit->getPanelRoot(), "text/rateus"), nullptr);
    EXPECT_NE(mz::UiDocument::findChild(exit->getPanelRoot(), "text/yes"), nullptr);
}

TEST_F(ExitPanelTest, TheHiddenPanelsButtonsDoNotAnswer) {
    mz::settings().setBool(keys::downloadExitImageComplete, false);  // the plain panel, at once
    exitMenu* exit = start();
    runFor(0.5f);
    // Before the first showing, and while the panel slides out after "no".
    for (int i = 0; i < 3; ++i) tap(centreOf(exit, "text/yes"));
    back();
    runFor(1.0f);
    tap(centreOf(exit, "text/no"));
    ASSERT_FALSE(exit->isShown());
    // The centre is worked out anew for each tap, so the taps follow the button while the panel
    // moves.
    for (int i = 0; i < 10; ++i) tap(centreOf(exit, "text/yes"));
    EXPECT_FALSE(director().hasEnded());
    // Shown again, "yes" still ends the game.
    runFor(1.0f);
    back();
    runFor(1.0f);
    tap(centreOf(exit, "text/yes"));
    EXPECT_TRUE(director().hasEnded());
}

// Both scenes are alive during the fade and each has its own exit layer. The checks come within
// the one-second fade, while the outgoing pointer is still good.
TEST_F(ExitPanelTest, DuringAFadeTheBackKeyOpensOnlyTheIncomingScenesPanel) {
    mz::settings().setBool(keys::downloadExitImageComplete, false);  // the plain panel, at once
    exitMenu* outgoing = start();
    frames(2);
    exitMenu* incoming = start(1.0f);
    frames(3);
    ASSERT_TRUE(director().isInTransition());
    back();
    EXPECT_TRUE(incoming->isShown());
    EXPECT_FALSE(outgoing->isShown());
}

// The loading screen and the panel both disable the navigation menu. Closing the panel may enable
// it again only if no loading screen is still up, otherwise the menu would answer underneath it.
TEST_F(ExitPanelTest, ClosingThePanelLeavesTheLoadingScreensMenuDisabled) {
    mz::settings().setBool(keys::downloadExitImageComplete, false);
    PanelScene* frame = nullptr;
    exitMenu* exit = start(0, &frame);
    runFor(0.5f);
    ASSERT_NE(frame->getLoadingScreen(), nullptr);  // up for about 6 s with the launch rules
    ASSERT_FALSE(frame->getNavMenu()->isEnabled());
    back();
    ASSERT_TRUE(exit->isShown());
    back();
    EXPECT_FALSE(exit->isShown());
    EXPECT_FALSE(frame->getNavMenu()->isEnabled());
    runFor(7.0f);
    EXPECT_EQ(frame->getLoadingScreen(), nullptr);
    EXPECT_TRUE(frame->getNavMenu()->isEnabled());
    // Without a loading screen the panel gives the menu back as before.
    back();
    EXPECT_FALSE(frame->getNavMenu()->isEnabled());
    back();
    EXPECT_TRUE(frame->getNavMenu()->isEnabled());
}

// A store written by a build that took any number from the server.
TEST_F(ExitPanelTest, StoredLoadingSecondsBeyondAMinuteCannotFreezeTheLoadingScreen) {
    mz::settings().setBool(keys::downloadExitImageComplete, false);
    mz::settings().setInt(keys::load, 2147483647);
    mz::settings().setInt(keys::show, 2147483647);
    PanelScene* frame = nullptr;
    start(0, &frame);
    // The two checks bracket the one-minute limit: still up after 59 s, gone by 62 s, and the menu
    // is handed back as after a normal load.
    runFor(59.0f);
    EXPECT_NE(frame->getLoadingScreen(), nullptr);
    runFor(3.0f);
    EXPECT_EQ(frame->getLoadingScreen(), nullptr);
    EXPECT_TRUE(frame->getNavMenu()->isEnabled());
}

TEST_F(ExitPanelTest, StoreIdsFromTheNetworkMustBePlainPackageNames) {
    for (const char* bad : {"", "a b", "com.x;rm -rf", "../../x", "x?y=1", "http://evil"}) EXPECT_FALSE(isPlainPackageName(bad)) << bad;
    for (const char* good : {"com.example.alpha", "A_b.9"}) EXPECT_TRUE(isPlainPackageName(good)) << good;
}

} // namespace
