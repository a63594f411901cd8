// The main menu and its more-games panel in-process on the real assets: the
// music and banner switches, both buttons, the policy window and the exit
// panel on the back key, the promotion rules and pictures driving what comes
// in, and the panel's faults mended (a pending or hidden exit panel answering
// touches, dead buttons, rule texts that do not fit).
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "ads/mainAd.h"
#include "engine/core/log.h"
#include "bridge/NDKHelper.h"
#include "engine/formats/ui_document.h"
#include "engine/headless/recording_audio.h"
#include "engine/nodes/menu.h"
#include "engine/nodes/sprite.h"
#include "engine/services/services.h"
#include "engine/services/settings_store.h"
#include "frame/GameConfig.h"
#include "frame/SceneChain.h"
#include "frame/SettingsKeys.h"
#include "game_fixture.h"
#include "scenes/MainMenu.h"
#include "support/loopback_http_server.h"

namespace {

using mz::test::kFrame;

// Relative to the server's base address: useServer() hands the game an address with an empty path,
// so the leading slash here completes it.
constexpr const char* kRulesPath = "/quillomatic_extra/universal/start_universal_landscape.txt";
constexpr const char* kExitPath = "/quillomatic_extra/universal/back_exit.xml";

// A global outlives the test that raised it, so SetUp() puts it back to 0.
int announcements = 0;
// Counts how often the scene after the menu is built. The number tells one transition from two,
// which the name of the running scene could not.
std::unique_ptr<mz::Scene> stubAnnouncement() {
    ++announcements;
    auto s = mz::Scene::create();
    s->setName("GamePlaySceneAnnoucement");
    return s;
}

// Puts a real menu on screen and drives it by touches, keys and host messages. What must be there
// when the menu is built (settings, rules, pictures, server routes) is prepared first, then
// start() is called, then frames are run so that slides and fetches can get on.
class MainMenuTest : public game_test::GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        announcements = 0;
        overrideSceneFactory("GamePlaySceneAnnoucement", &stubAnnouncement);
        writeLaunchValues(LaunchWriter::Policy);
        writeLaunchValues(LaunchWriter::Splash);
        gameConfig().privacyPolicyUrl = "https://example.test/privacy";
    }
    void TearDown() override {
        overrideSceneFactory("GamePlaySceneAnnoucement", nullptr);
        GameFixture::TearDown();
    }

    void useServer() { gameConfig().promoServer = server.url(""); }
    // As the downloader leaves a picture: the file in the data directory,
    // its path and its completion key.
    void havePicture(const char* file, const char* pathKey, const char* doneKey) {
        // The picture is copied into the test's own data directory, so the stored path names a
        // file that exists. The completion key is set last, after the file and its path are in
        // place.
        const std::string path = data.str() + "/" + file;
        std::filesystem::copy_file(std::string(MZ_SOURCE_DIR "/tests/promo-site/") + file, path,
                                   std::filesystem::copy_options::overwrite_existing);
        mz::settings().setString(pathKey, path);
        mz::settings().setBool(doneKey, true);
    }
    // Stored rules, answered by the server, as after the splash's fetch.
    void haveRules(const std::string& text) {
        // The same text is both stored and served, so a reader of either one ends up with the same
        // rules. Call this before start().
        useServer();
        mz::settings().setString(keys::rulesMetaResponce, text);
        server.route(kRulesPath, mz::test::HttpRoute(200, text));
    }

    void start() {
        // Taken before the scene is made, so messages the menu sends while it is being built count
        // as sent since the start.
        sentBefore = sent.size();
        director().replaceScene(MainMenu::createScene(), 0);
        auto* s = director().getRunningScene();
        // The cast yields null for a missing child as well as for one of another type, and the
        // assertion below catches both. A fatal assertion in a helper leaves just the helper; the
        // calling test runs on.
        menu = s ? dynamic_cast<MainMenu*>(s->getChildByName("MainMenu")) : nullptr;
        ASSERT_NE(menu, nullptr);
        panel = menu->getMoreGamesPanel();
        ASSERT_NE(panel, nullptr);
    }
    void waitForRules() {
        // The answer comes over a socket in real time, while game time moves by frames, so every
        // round does both: one frame, then 5 ms of sleep. The limit of 500 rounds gives at least
        // 2.5 seconds. How much game time has passed on return varies from run to run.
        for (int i = 0; i < 500 && !panel->rulesAnswered(); ++i) {
            frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ASSERT_TRUE(panel->rulesAnswered());
    }
    void back() {
        // Press and release are queued together and handled within one frame. A slide set off by
        // the key has barely begun on return, so tests run more time before looking at positions.
        director().queueInput(mz::KeyEvent{mz::KeyCode::Back, true});
        director().queueInput(mz::KeyEvent{mz::KeyCode::Back, false});
        frames(1);
    }
    mz::Node* panelPart(const char* path) {
        // The path is relative to "panelNode", with slashes between levels, as in "modal/cross". A
        // missing part is reported but does not stop the test, and null is returned.
        mz::Node* n = mz::UiDocument::findChild(panel->getChildByName("panelNode"), path);
        EXPECT_NE(n, nullptr) << path;
        return n;
    }
    mz::Node* exitPart(const char* path) {
        mz::Node* n = mz::UiDocument::findChild(panel->getChildByName("exitNode"), path);
        EXPECT_NE(n, nullptr) << path;
        return n;
    }
    // The bounding box is in the parent's coordinates, so it is the parent that converts its
    // centre to the world. The node must have a parent.
    static mz::Vec2 centreOf(mz::Node* n) { return n->getParent()->convertToWorldSpace(n->getBoundingBox().center()); }
    // Whether the node's centre lies on the screen.
    static bool onScreen(mz::Node* n) {
        // Judges position alone: a node that is invisible or fully transparent still counts as on
        // screen, and one half outside counts by its centre. The borders of the 960 by 640 area
        // belong to it.
        const mz::Vec2 c = centreOf(n);
        return c.x >= 0 && c.x <= 960 && c.y >= 0 && c.y <= 640;
    }
    int sentSinceStart(const std::string& name) const {
        int n = 0;
        // Matches the envelope as text, closing quote included, so "showAd" does not count a
        // longer name that begins the same way. The key and value must stand together without a
        // space.
        for (size_t i = sentBefore; i < sent.size(); ++i)
            n += sent[i].envelope.find("\"calling_method_name\":\"" + name + "\"") != std::string::npos;
        return n;
    }
    // Covers the whole recorded history, not just what followed start(). Music is a different kind
    // of event and is left out.
    std::vector<std::string> effects() const {
        std::vector<std::string> out;
        for (const auto& c : audio->calls())
            if (c.event.kind == mz::AudioEvent::Kind::Effect) out.push_back(c.event.path);
        return out;
    }

    // Lives as long as the fixture object, so it stays the same server when a test calls
    // TearDown() and SetUp() by hand.
    mz::test::LoopbackHttpServer server;
    // Borrowed from the running scene, like the panel below. Once the menu has faded out these
    // must not be used; start() sets them anew.
    MainMenu* menu = nullptr;
    mainAd* panel = nullptr;
    size_t sentBefore = 0;
};

// ---- the main menu ---------------------------------------------------------------

TEST_F(MainMenuTest, StartsTheMusicAllowsBannersAndWelcomesThePlayer) {
    start();
    bool music = false;
    for (const auto& c : audio->calls())
        music |= c.event.kind == mz::AudioEvent::Kind::Music && c.event.path == "sounds/bg.mp3" && c.event.loop;
    EXPECT_TRUE(music);
    EXPECT_TRUE(readBool(keys::bannerAllowed));
    EXPECT_TRUE(readBool(keys::isOnMain));
    EXPECT_FALSE(readBool(keys::isAdShowing));
    EXPECT_EQ(sentSinceStart("hideAd"), 1);
    // One frame is run before the effects are read. The comparison is with the whole list, so the
    // welcome must be the sole effect so far, not merely one among others.
    frames(1);
    EXPECT_EQ(effects(), std::vector<std::string>{"sounds/1main-page/main-page.mp3"});
    // The title grows in, the rings turn.
    runFor(1.0f);
    EXPECT_NEAR(menu->findDescendant("titleSprite")->getScaleX(), 1.0, 1e-4);
    EXPECT_NE(menu->findDescendant("ring1")->getRotation(), 0);
}

// The title screen is shown whole although a banner height is known; the
// banner squeezes the menu only as play leaves it.
TEST_F(MainMenuTest, AKnownBannerSqueezesTheMenuOnlyOncePlayIsPressed) {
    // Both values are stored before start(), so the menu is built with the height already known
    // and an unchanged scale of 1 means something.
    mz::settings().setBool(keys::scaleY, true);
    mz::settings().setInt(keys::adData, 108);
    start();
    runFor(0.5f);
    EXPECT_EQ(menu->getScaleY(), 1.0f);
    tap(centreOf(menu->getPlayItem()));
    const auto* view = mz::Director::instance().getOpenGLView();
    const float screen = view->getScaleY() * view->getDesignResolutionSize().height;
    // The banner height is measured against the screen height in view pixels, not design units. On
    // a view 1080 high, for example, 108 would leave a scale of 1 - 0.1 = 0.9.
    EXPECT_FLOAT_EQ(menu->getScaleY(), 1.0f - 108.0f / screen);
}

TEST_F(MainMenuTest, MoreFunOpensTheStoreAndPlayStillWorksAfterwards) {
    start();
    runFor(1.0f);
    // Kept from before the press, to be compared half a second after it: a different angle then
    // shows that the button's turning went on.
    const float turned = menu->getPlayItem()->getRotation();
    tap(centreOf(menu->getMoreItem()));
    ASSERT_EQ(urls->urls().size(), 1u);
    EXPECT_EQ(urls->urls()[0], "market://search?q=pub:Quillomatic");
    EXPECT_EQ(effects().back(), "sounds/selection.mp3");
    runFor(0.5f);
    EXPECT_NE(menu->getPlayItem()->getRotation(), turned);  // still spinning
    EXPECT_EQ(announcements, 0);
    tap(centreOf(menu->getPlayItem()));
    EXPECT_EQ(announcements, 1);
    EXPECT_FALSE(readBool(keys::isOnMain));
}

TEST_F(MainMenuTest, PlayPressedTwiceQuicklyMakesOneAnnouncement) {
    start();
    runFor(0.5f);
    // The position is taken once, because the first press may squeeze the menu and move the
    // button. Both taps then land on the same spot.
    const mz::Vec2 play = centreOf(menu->getPlayItem());
    tap(play);
    tap(play);
    // Long enough for the fade to end, so a second transition that merely started late would be
    // counted too.
    runFor(1.0f);
    EXPECT_EQ(announcements, 1);
    EXPECT_EQ(sentSinceStart("loadAdMobBanner"), 1);
    EXPECT_EQ(sentSinceStart("showAd"), 1);
}

TEST_F(MainMenuTest, TheBannerAnswerForAMenuThatIsGoneIsDropped) {
    start();
    runFor(0.5f);
    tap(centreOf(menu->getPlayItem()));
    runFor(1.0f);  // the main menu is gone with its fade
    const NDKCallbackNode* entry = nullptr;
    // There is no break, so with several entries of this name the last one in the list is used.
    for (const auto& e : NDKHelper::selectorList)
        if (e.getName() == "returnFromBanner") entry = &e;
    ASSERT_NE(entry, nullptr);
    // The entry outlives its target in the list. The expired token is what tells that the menu
    // behind it is gone.
    EXPECT_TRUE(entry->getTargetToken().expired());
    // An answer without the height would call the selector on the dead menu.
    hostSays("returnFromBanner", "{\"other\":\"1\"}");
    hostSays("returnFromBanner");
    frames(2);
    // The height report still does its work.
    hostSays("returnFromBanner", "{\"bundleid\":\"100\"}");
    EXPECT_EQ(readInt(keys::adData), 100);
    EXPECT_TRUE(readBool(keys::scaleY));
}

// ---- the more-games panel: policy window and exit panel ------------------------

TEST_F(MainMenuTest, FirstStartWithoutNetworkPolicyInBackClosesBackOpensExitNoCloses) {
    start();
    mz::Node* modal = panelPart("modal");
    // Checked before any further time passes: the window begins outside the screen, so finding it
    // inside half a second later shows that it came in.
    EXPECT_FALSE(onScreen(modal));
    runFor(0.5f);
    EXPECT_TRUE(onScreen(modal));
    EXPECT_TRUE(panel->isPolicyWindowShown());
    EXPECT_FALSE(panelPart("privacyBtn")->isVisible());

    back();
    runFor(0.6f);
    EXPECT_FALSE(onScreen(modal));
    EXPECT_TRUE(panelPart("privacyBtn")->isVisible());
    EXPECT_TRUE(menu->getMenu()->isEnabled());

    back();
    runFor(0.5f);
    mz::Node* text = exitPart("text");
    EXPECT_TRUE(onScreen(text));
    EXPECT_TRUE(panel->isExitPanelShown());
    // The menu is disabled while the exit panel is up and enabled again after "no", so touches on
    // the panel do not reach the buttons beneath.
    EXPECT_FALSE(menu->getMenu()->isEnabled());
    EXPECT_FALSE(onScreen(modal));

    tap(centreOf(exitPart("text/no")));
    runFor(0.6f);
    EXPECT_FALSE(onScreen(text));
    EXPECT_FALSE(panel->isExitPanelShown());
    EXPECT_TRUE(menu->getMenu()->isEnabled());
    EXPECT_FALSE(director().hasEnded());
}

// The back key with the policy window already away: the window stays where
// it is, frame by frame, while the exit panel comes in (or nothing moves).
TEST_F(MainMenuTest, BackWithThePolicyWindowAwayLeavesItWhereItIs) {
    auto staysAway = [&](const char* what) {
        SCOPED_TRACE(what);
        mz::Node* modal = panelPart("modal");
        // The exact place is kept and compared on 20 successive frames. A window that moved in and
        // went back would pass a check of the end position alone.
        const mz::Vec2 away = centreOf(modal);
        ASSERT_FALSE(onScreen(modal));
        back();
        for (int f = 0; f < 20; ++f) {
            EXPECT_EQ(centreOf(modal), away) << "frame " << f;
            frames(1);
        }
    };
    // Closed by its cross, then the exit panel opened.
    start();
    runFor(0.6f);
    tap(centreOf(panelPart("modal/cross")));
    runFor(0.6f);
    staysAway("closed by touch");
    EXPECT_TRUE(panel->isExitPanelShown());

    // Rules that keep the privacy button hidden and bring no window in.
    TearDown();
    // A second start within one test needs the fixture set up afresh. gtest's own TearDown() then
    // closes this second round, so the calls stay in pairs.
    SetUp();
    // No ad picture is put in place here. With much the same rules and a picture,
    // BackWithThePolicyWindowOpenLeavesTheButtonsWorking does see the window come in.
    haveRules("ad=off|policy=on|useCase=2|load=5|show=1|newApps=a,b,c,d|thumb=|adApp=x|adImage=");
    start();
    waitForRules();
    runFor(0.6f);
    ASSERT_FALSE(panelPart("privacyBtn")->isVisible());
    staysAway("never came in");
}

TEST_F(MainMenuTest, ExitPanelYesEndsTheGameAndBackClosesIt) {
    start();
    runFor(0.5f);
    back();          // the policy window
    runFor(0.6f);
    back();          // the exit panel in
    runFor(0.5f);
    back();          // and out again
    runFor(0.6f);
    EXPECT_FALSE(panel->isExitPanelShown());
    EXPECT_TRUE(menu->getMenu()->isEnabled());
    // The stale "isOnMain" copy shows the player nothing wrong: no squeeze, no banner.
    EXPECT_EQ(menu->getScaleY(), 1.0f);
    EXPECT_EQ(sentSinceStart("showAd"), 0);
    back();
    runFor(0.5f);
    tap(centreOf(exitPart("text/yes")));
    EXPECT_TRUE(director().hasEnded());
}

TEST_F(MainMenuTest, ATouchThatClosesThePolicyWindowAlsoPressesPlayBeneathIt) {
    start();
    runFor(0.6f);
    // Where the window's OK button lies over the play button.
    mz::Node* ok = panelPart("modal/btnOk");
    mz::Node* play = menu->getPlayItem();
    // Sixty units left of the button's centre. The two assertions below prove that this one point
    // lies in both boxes, without which the tap would show nothing about overlapping buttons.
    const mz::Vec2 p{centreOf(ok).x - 60, centreOf(ok).y};
    ASSERT_TRUE(ok->getBoundingBox().containsPoint(ok->getParent()->convertToNodeSpace(p)));
    ASSERT_TRUE(play->getBoundingBox().containsPoint(play->getParent()->convertToNodeSpace(p)));
    tap(p);
    EXPECT_FALSE(panel->isPolicyWindowShown());
    EXPECT_EQ(announcements, 1);
}

TEST_F(MainMenuTest, TheHiddenExitPanelsButtonsDoNotAnswer) {
    start();
    runFor(0.5f);
    back();
    runFor(0.6f);
    back();
    runFor(0.5f);
    tap(centreOf(exitPart("text/no")));
    // While the panel slides out, touches follow its "yes": the game stays.
    for (int i = 0; i < 10; ++i) tap(centreOf(exitPart("text/yes")));
    EXPECT_FALSE(director().hasEnded());
}

TEST_F(MainMenuTest, TouchesWhileThePromotedExitPanelIsFetchedDoNothing) {
    useServer();
    // The delay keeps the answer outstanding while the taps and back presses are made. The picture
    // is already there, so the text is the missing piece.
    server.route(kExitPath, mz::test::HttpRoute(200, "<ids>a.b,c.d,e.f,g.h</ids><img>x</img>").withDelay(1.5));
    havePicture("exit.png", keys::exitImagePath, keys::downloadExitImageComplete);
    start();
    runFor(0.5f);
    EXPECT_FALSE(panel->hasExitPanel());
    for (mz::Vec2 p : {mz::Vec2{480, 320}, mz::Vec2{620, 240}, mz::Vec2{10, 10}}) tap(p);
    back();
    back();
    EXPECT_FALSE(director().hasEnded());
}

TEST_F(MainMenuTest, PromotedExitPanelShowsARowOfAppsAndItsButtonsFollowTheRowShown) {
    // Four ids make two rows of two. The tested picture is the second of its row, so it stands for
    // index 1 (bravo) in the upper row and index 3 (delta) in the lower.
    const char* exitText = "<ids>com.example.alpha,com.example.bravo,com.example.charlie,com.example.delta</ids>"
                           "<img>http://127.0.0.1/exit.png</img>";
    useServer();
    server.route(kExitPath, mz::test::HttpRoute(200, exitText));
    mz::settings().setString(keys::rulesExitMetaResponce, exitText);
    havePicture("exit.png", keys::exitImagePath, keys::downloadExitImageComplete);
    start();
    for (int i = 0; i < 500 && !panel->hasExitPanel(); ++i) {
        frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(panel->hasExitPanel());
    EXPECT_EQ(panel->getExitAppIds()[3], "com.example.delta");
    runFor(0.5f);
    back();  // closes the policy window of the default start
    runFor(0.6f);
    std::set<std::string> opened;
    // The row can differ from one showing to the next, so the panel is opened eight times. The set
    // drops repeats, and a size of 2 at the end means both rows were seen.
    for (int showing = 0; showing < 8; ++showing) {
        back();
        runFor(0.5f);
        ASSERT_TRUE(panel->isExitPanelShown());
        auto* second = dynamic_cast<mz::Sprite*>(exitPart("text/exitAd_1"));
        ASSERT_NE(second, nullptr);
        // Read before the tap, since the tap closes the panel. A texture rectangle starting at y
        // 200 is the lower row.
        const bool lowerRow = second->getTextureRect().origin.y == 200;
        urls->clear();
        tap(centreOf(second));
        ASSERT_EQ(urls->urls().size(), 1u);
        EXPECT_EQ(urls->urls()[0],
                  std::string("market://details?id=") + (lowerRow ? "com.example.delta" : "com.example.bravo"));
        opened.insert(urls->urls()[0]);
        // The flag drops at once with the tap, while the slide out still needs the time run below
        // before the menu is enabled again.
        EXPECT_FALSE(panel->isExitPanelShown());
        runFor(0.6f);
        EXPECT_TRUE(menu->getMenu()->isEnabled());
    }
    EXPECT_EQ(opened.size(), 2u);  // both rows came up
    back();
    runFor(0.5f);
    urls->clear();
    tap(centreOf(exitPart("text/rateus")));
    ASSERT_EQ(urls->urls().size(), 1u);
    EXPECT_EQ(urls->urls()[0], "market://details?id=com.quillomatic.Marzipanville");
}

TEST_F(MainMenuTest, BackWithThePolicyWindowOpenLeavesTheButtonsWorking) {
    // The rules want the policy window and not the ad; the ad picture is there.
    haveRules("ad=off|policy=on|useCase=2|load=5|show=1|newApps=a,b,c,d|thumb=|adApp=com.example.app|adImage=");
    havePicture("ad.png", keys::adImagePath, keys::downloadAdImageComplete);
    start();
    waitForRules();
    runFor(0.6f);
    ASSERT_TRUE(panel->isPolicyWindowShown());
    back();
    runFor(0.6f);
    EXPECT_FALSE(panel->isPolicyWindowShown());
    EXPECT_FALSE(panel->isExitPanelShown());
    EXPECT_TRUE(menu->getMenu()->isEnabled());
    // A real touch on top of the enabled flag: it shows that nothing left over from the window
    // swallows the press.
    tap(centreOf(menu->getPlayItem()));
    EXPECT_EQ(announcements, 1);
}

// ---- the more-games panel: rules and pictures -----------------------------------

TEST_F(MainMenuTest, RulesWithAdAndPolicyOnAndAnAdPictureBringInNeither) {
    haveRules("ad=on|policy=on|useCase=3|load=4|show=2|newApps=a.a,b.b,c.c,d.d|thumb=|adApp=com.example.app|adImage=");
    havePicture("ad.png", keys::adImagePath, keys::downloadAdImageComplete);
    start();
    waitForRules();
    // Longer than the 0.8 seconds after which the ad is in place in the test below, so its absence
    // here is not just lateness.
    runFor(1.0f);
    EXPECT_FALSE(onScreen(panelPart("ad")));
    EXPECT_FALSE(onScreen(panelPart("modal")));
    EXPECT_FALSE(panel->isPolicyWindowShown());
    EXPECT_EQ(readInt(keys::useCase), 3);
    EXPECT_EQ(readInt(keys::load), 4);
    EXPECT_EQ(readInt(keys::show), 2);
    EXPECT_EQ(panel->getAdAppId(), "com.example.app");
}

TEST_F(MainMenuTest, AdComesInAndItsCrossClosesItOrItsPictureOpensTheApp) {
    // Here the policy is off. With the ad on and its picture present, that is the combination that
    // brings the ad in.
    haveRules("ad=on|policy=off|useCase=2|load=5|show=1|newApps=a,b,c,d|thumb=|adApp=com.example.app|adImage=");
    havePicture("ad.png", keys::adImagePath, keys::downloadAdImageComplete);
    start();
    waitForRules();
    runFor(0.8f);
    mz::Node* ad = panelPart("ad");
    ASSERT_TRUE(onScreen(ad));
    EXPECT_GT(ad->getOpacity(), 250);
    // One touch on the picture does two things: it sends the ad away and opens the store page of
    // the adApp named in the rules.
    tap(centreOf(ad));
    runFor(0.6f);
    EXPECT_FALSE(onScreen(ad));
    ASSERT_EQ(urls->urls().size(), 1u);
    EXPECT_EQ(urls->urls()[0], "market://details?id=com.example.app");
}

struct RulesCase {
    // Becomes part of the test's name, so it has to be unique and made of letters, digits and
    // underscores, as gtest demands.
    const char* name;
    const char* text;
    int useCase, load, show;  // stored afterwards
    // Empty strings when the text has no such field. With six ids the first three and the last
    // remain: a,b,c,d,e,f gives a, b, c, f.
    std::array<std::string, 4> newAppIds;
    const char* logged = nullptr;  // a fragment of a log line expected
};

class MainMenuRulesTest : public MainMenuTest, public ::testing::WithParamInterface<RulesCase> {};

TEST_P(MainMenuRulesTest, RuleTextsThatDoNotFitKeepTheStoredValues) {
    const RulesCase& c = GetParam();
    // Known values go in first, so a field that was refused can be told from one that was taken:
    // refused fields still read 2, 5 and 1 afterwards.
    mz::settings().setInt(keys::useCase, 2);
    mz::settings().setInt(keys::load, 5);
    mz::settings().setInt(keys::show, 1);
    haveRules(c.text);
    // Must exist before start(), or lines written while the menu is being built would be missed.
    mz::LogCapture log;
    start();
    waitForRules();
    runFor(0.5f);
    EXPECT_EQ(readInt(keys::useCase), c.useCase);
    EXPECT_EQ(readInt(keys::load), c.load);
    EXPECT_EQ(readInt(keys::show), c.show);
    EXPECT_EQ(panel->getNewAppIds(), c.newAppIds);
    // The downloader's own line: one rule for both readers.
    if (c.logged) EXPECT_TRUE(log.contains(c.logged)) << testing::PrintToString(log.lines());
}

// Fields count by position, not by key: in "fields_past_nine" c=3, d=4 and e=5 become useCase,
// load and show, while the tenth and eleventh fields change nothing. Every number is judged by
// itself, so "seconds_past_a_minute" takes useCase 3 but keeps load 5 and show 1. Zero is a valid
// time but not a valid use case, whose range is 1 to 3.
INSTANTIATE_TEST_SUITE_P(
    Texts, MainMenuRulesTest,
    ::testing::Values(
        RulesCase{"two_fields", "ad=on|policy=off", 2, 5, 1, {}},
        RulesCase{"not_numbers", "ad=on|policy=on|useCase=0x1|load=|show=seven|newApps=a,b,c,d", 2, 5, 1,
                  {"a", "b", "c", "d"}},
        RulesCase{"six_app_ids", "ad=on|policy=on|useCase=1|load=3|show=0|newApps=a,b,c,d,e,f", 1, 3, 0,
                  {"a", "b", "c", "f"}},
        RulesCase{"fields_past_nine", "a=on|b=on|c=3|d=4|e=5|f=w,x,y,z|g=|h=|i=|j=9|k=0", 3, 4, 5,
                  {"w", "x", "y", "z"}},
        RulesCase{"seconds_past_a_minute", "ad=on|policy=on|useCase=3|load=999|show=61|newApps=a,b,c,d", 3, 5, 1,
                  {"a", "b", "c", "d"}, "rule \"load=999\" is outside 0 to 60; \"load\" keeps its value"},
        RulesCase{"use_case_zero", "ad=on|policy=on|useCase=0|load=3|show=2|newApps=a,b,c,d", 2, 3, 2,
                  {"a", "b", "c", "d"}, "rule \"useCase=0\" is outside 1 to 3; \"useCase\" keeps its value"},
        RulesCase{"use_case_seven", "ad=on|policy=on|useCase=7|load=3|show=2|newApps=a,b,c,d", 2, 3, 2,
                  {"a", "b", "c", "d"}, "\"useCase\" keeps its value"},
        RulesCase{"use_case_below_one", "ad=on|policy=on|useCase=-1|load=3|show=2|newApps=a,b,c,d", 2, 3, 2,
                  {"a", "b", "c", "d"}, "\"useCase\" keeps its value"}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(MainMenuTest, ThumbnailsCycleAndATouchOpensTheAppOfTheFrame) {
    haveRules("ad=on|policy=on|useCase=2|load=5|show=1|newApps=app.zero,app.one,app.two,app.three|thumb=x|adApp=|adImage=");
    havePicture("thumbs.png", keys::newImagePath, keys::downloadThumbImageComplete);
    start();
    waitForRules();
    auto* thumb = dynamic_cast<mz::Sprite*>(panelPart("newImg"));
    ASSERT_NE(thumb, nullptr);
    EXPECT_TRUE(thumb->isVisible());
    // The first cell shown is not the one of frame 0.
    EXPECT_EQ(thumb->getTextureRect(), mz::Rect(0, 150, 150, 150));
    // In the order of the ticks. The frame number has already moved on when a cell is shown: after
    // tick 0 the picture is the first cell here and getThumbFrame() is 1, after tick 3 it is 0
    // again.
    const mz::Rect cells[] = {{150, 0, 150, 150}, {0, 150, 150, 150}, {150, 150, 150, 150}, {0, 0, 150, 150}};
    // Ticks are 0.7 seconds apart. Starting half a step off keeps the checks away from the moment
    // of change, where a single frame more or less would decide the result.
    runFor(0.35f);  // halfway between two ticks
    for (int i = 0; i < 4; ++i) {
        runFor(0.7f);
        EXPECT_EQ(thumb->getTextureRect(), cells[i]) << "tick " << i;
        EXPECT_EQ(panel->getThumbFrame(), (i + 1) % 4);
    }
    // The fifth tick takes the frame number from 0 to 1, and the touch opens the id at that index
    // in newApps, app.one.
    runFor(0.7f);  // frame 1
    tap(centreOf(thumb));
    ASSERT_EQ(urls->urls().size(), 1u);
    EXPECT_EQ(urls->urls()[0], "market://details?id=app.one");
}

TEST_F(MainMenuTest, PrivacyButtonOpensThePolicyWindowAndItsLinkTheConfiguredPage) {
    haveRules("ad=on|policy=off|useCase=2|load=5|show=1|newApps=a,b,c,d|thumb=|adApp=|adImage=");
    start();
    waitForRules();
    // With the policy off no window comes in by itself, and the privacy button needs some time
    // after the rules before it shows.
    runFor(1.1f);
    mz::Node* privacy = panelPart("privacyBtn");
    ASSERT_TRUE(privacy->isVisible());
    tap(centreOf(privacy));
    runFor(0.6f);
    EXPECT_TRUE(onScreen(panelPart("modal")));
    EXPECT_FALSE(privacy->isVisible());
    // The link opens the address that SetUp() put into the configuration and closes the window as
    // well, after which the privacy button is back.
    tap(centreOf(panelPart("modal/link")));
    ASSERT_EQ(urls->urls().size(), 1u);
    EXPECT_EQ(urls->urls()[0], "https://example.test/privacy");
    runFor(0.6f);
    EXPECT_FALSE(onScreen(panelPart("modal")));
    EXPECT_TRUE(privacy->isVisible());
}

} // namespace
