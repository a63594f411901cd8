// The splash and the announcement played in-process on the real assets: the
// splash's promotion reset, jingle and one move on, requests still pending
// when it leaves; the announcement's board, its spoken bubbles in order,
// touches that must do nothing, and leaving in the middle of it.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ads/Promotion.h"
#include "engine/core/log.h"
#include "engine/formats/ui_document.h"
#include "engine/headless/recording_audio.h"
#include "engine/render/texture.h"
#include "engine/nodes/particle_system.h"
#include "engine/nodes/sprite.h"
#include "engine/services/services.h"
#include "engine/services/settings_store.h"
#include "frame/GameConfig.h"
#include "frame/SceneChain.h"
#include "frame/SettingsKeys.h"
#include "game_fixture.h"
#include "scenes/GamePlaySceneAnnoucement.h"
#include "scenes/Splash.h"
#include "support/drain.h"
#include "support/loopback_http_server.h"

namespace {

using mz::test::kFrame;

std::vector<std::string> made;
std::unique_ptr<mz::Scene> stub(const char* name) {
    made.push_back(name);
    auto s = mz::Scene::create();
    s->setName(name);
    return s;
}
std::unique_ptr<mz::Scene> stubMainMenu() { return stub("MainMenu"); }
std::unique_ptr<mz::Scene> stubPizza() { return stub("GamePlayScenePizzaMaking"); }

class OpeningTest : public game_test::GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        made.clear();
        overrideSceneFactory("MainMenu", &stubMainMenu);
        overrideSceneFactory("GamePlayScenePizzaMaking", &stubPizza);
        writeLaunchValues(LaunchWriter::Policy);
        director().setSceneObserver([this](mz::Scene* s, const char* phase) {
            sceneEvents.push_back(s->getName() + " " + phase);
        });
    }
    void TearDown() override {
        overrideSceneFactory("MainMenu", nullptr);
        overrideSceneFactory("GamePlayScenePizzaMaking", nullptr);
        GameFixture::TearDown();
    }
    template <class T>
    T* layer(const char* name) {
        auto* s = director().getRunningScene();
        return s ? dynamic_cast<T*>(s->getChildByName(name)) : nullptr;
    }
    double now() const { return mz::Director::instance().getTotalTime(); }
    // Effects started from `since` on, as (seconds after it, path).
    std::vector<std::pair<double, std::string>> effectsSince(double since) const {
        std::vector<std::pair<double, std::string>> out;
        for (const auto& c : audio->calls())
            if (c.time + 1e-6 >= since && c.event.kind == mz::AudioEvent::Kind::Effect)
                out.emplace_back(c.time - since, c.event.path);
        return out;
    }
    int count(const std::string& event) const {
        int n = 0;
        for (const auto& e : sceneEvents) n += e == event;
        return n;
    }
    std::vector<std::string> sceneEvents;
};

// ---- splash -------------------------------------------------------------------

TEST_F(OpeningTest, SplashResetsThePromotionPlaysItsLogoAndJingleAndMovesOnOnce) {
    // What an earlier run left behind.
    mz::settings().setString(keys::rulesMetaResponce, "ad=on|policy=on");
    mz::settings().setString(keys::adImagePath, "/somewhere/adImage.png");
    mz::settings().setBool(keys::downloadAdImageComplete, true);
    mz::settings().setBool(keys::laodingImages, false);
    mz::LogCapture logs;

    const double entered = now();
    director().replaceScene(Splash::createScene(), 0);
    Splash* splash = layer<Splash>("Splash");
    ASSERT_NE(splash, nullptr);
    EXPECT_EQ(readString(keys::adImagePath), "NULL");
    EXPECT_FALSE(readBool(keys::downloadAdImageComplete));
    frames(1);  // the failed requests (no server) come back
    EXPECT_EQ(readString(keys::rulesMetaResponce), "NULL");

    // The logo's timeline plays from the entrance; the jingle a second later.
    frames(2);
    EXPECT_TRUE(splash->getLogoTimeline()->isPlaying());
    runFor(1.2f);
    const auto heard = effectsSince(entered);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].second, "allPubSounds/quillomatic.mp3");
    EXPECT_NEAR(heard[0].first, 1.0, 2 * kFrame + 1e-6);
    auto* candy = dynamic_cast<mz::ParticleSystem*>(splash->getChildByName("candyParticles"));
    ASSERT_NE(candy, nullptr);
    EXPECT_TRUE(candy->isActive());

    // A call before the 5 s mark starts the move; the one at 5 s does nothing more.
    splash->loadNextScene();
    splash->loadNextScene();
    runFor(6.0f);
    EXPECT_EQ(made, std::vector<std::string>{"MainMenu"});
    int lines = 0;
    for (const auto& l : logs.lines()) lines += l == "load next scene crash";
    EXPECT_EQ(lines, 1);
}

TEST_F(OpeningTest, SplashMovesToTheMainMenuSixSecondsAfterItWasMade) {
    director().replaceScene(Splash::createScene(), 0);
    runFor(5.9f);
    EXPECT_TRUE(made.empty());
    runFor(0.2f);
    EXPECT_EQ(made, std::vector<std::string>{"MainMenu"});
}

TEST_F(OpeningTest, PromotionRequestsStillPendingAtFiveSecondsAreDroppedAndAskedAgainLater) {
    mz::test::LoopbackHttpServer server;
    const char* rules = "/quillomatic_extra/universal/start_universal_landscape.txt";
    const char* exit = "/quillomatic_extra/universal/back_exit.xml";
    server.route(rules, mz::test::HttpRoute(200, "ad=on|policy=on|useCase=3|load=4|show=2").withDelay(1.0));
    server.route(exit, mz::test::HttpRoute(200, "<ids>a,b,c,d</ids><img>http://127.0.0.1:9/x.png</img>").withDelay(1.0));
    gameConfig().promoServer = server.url("");

    director().replaceScene(Splash::createScene(), 0);
    // The server has the request in hand (one connection at a time) ...
    ASSERT_TRUE(mz::test::waitUntil([&] { return server.requestCount(rules) + server.requestCount(exit) >= 1; }));
    runFor(5.1f);  // ... and the game reaches 5 s far quicker than its answer
    // Long enough for both answers to have come back, had they been kept.
    mz::test::drainFor(director().taskQueue(), 2.0);
    frames(2);
    EXPECT_EQ(readString(keys::rulesMetaResponce), "NULL");
    EXPECT_EQ(readString(keys::rulesExitMetaResponce), "NULL");
    EXPECT_EQ(readInt(keys::useCase), 2);
    EXPECT_TRUE(readBool(keys::laodingImages));

    // The next caller starts afresh, on a new client.
    Promotion::instance().callForLinks();
    ASSERT_TRUE(mz::test::drainUntil(director().taskQueue(),
                                     [] { return readString(keys::rulesMetaResponce) != "NULL"; }));
    EXPECT_GE(server.requestCount(rules), 1);
    EXPECT_EQ(readInt(keys::useCase), 3);
}

// ---- announcement ----------------------------------------------------------------

constexpr const char* kDearGirls = "sounds/2nd-scene/speaking-popups/Dear Girls.mp3";
constexpr const char* kWhoOne = "sounds/2nd-scene/speaking-popups/Who One Will Be.mp3";
constexpr const char* kGood = "sounds/2nd-scene/speaking-popups/Good.mp3";
constexpr const char* kClap = "sounds/2nd-scene/clap-sound.mp3";
constexpr const char* kCompletion = "sounds/completion.mp3";

class AnnouncementTest : public OpeningTest {
protected:
    void SetUp() override {
        OpeningTest::SetUp();
        director().replaceScene(GamePlaySceneAnnoucement::createScene(), 0);
        room = layer<GamePlaySceneAnnoucement>("GamePlaySceneAnnoucement");
        ASSERT_NE(room, nullptr);
        audio->clearCalls();
        frames(1);
    }
    mz::Node* node(const char* name) {
        mz::Node* n = room->findDescendant(name);
        EXPECT_NE(n, nullptr) << name;
        return n;
    }
    mz::Vec2 centreOf(mz::Node* n) { return n->getParent()->convertToWorldSpace(n->getBoundingBox().center()); }
    GamePlaySceneAnnoucement* room = nullptr;
};

TEST_F(AnnouncementTest, BoardTouchedEarlyOnlySparklesThenTheAnnouncementPlaysThroughOnce) {
    mz::Node* board = node("boardTarget");
    mz::Node* bubble = node("announcementBubble");
    mz::Node* hand = node("hintHand");
    EXPECT_FALSE(board->isVisible());

    // Before the start call-back: the sparkle moves, nothing else.
    tap(centreOf(board));
    EXPECT_NEAR(room->getTouchSparkle()->getPosition().x, centreOf(board).x, 0.5);
    EXPECT_FALSE(hand->isVisible());
    runFor(0.6f);
    EXPECT_TRUE(hand->isVisible());
    EXPECT_EQ(bubble->getScaleX(), 0);

    // The invisible board is still what the touch is tested against.
    const double touched = now();
    tap(centreOf(board));
    EXPECT_FALSE(hand->isVisible());
    runFor(0.6f);
    EXPECT_NEAR(bubble->getScaleX(), 1.0, 1e-4);
    // A second touch during the announcement changes nothing.
    tap(centreOf(board));
    runFor(16.0f);
    EXPECT_TRUE(dynamic_cast<mz::Sprite*>(bubble)->getTexture()->sourcePath().ends_with("Annoucement/pop3.png"));
    EXPECT_NEAR(node("leftFigure")->getScaleX(), 1.0, 1e-4);
    EXPECT_NEAR(node("rightFigure")->getScaleX(), 1.0, 1e-4);
    const float nextX = room->getNextItem()->getPosition().x;
    runFor(6.0f);
    tap(centreOf(board));
    runFor(0.35f);

    const std::vector<std::pair<double, std::string>> want = {
        {0.5, kDearGirls}, {6.5, kWhoOne}, {13.0, kClap}, {15.5, kGood}, {22.0, kCompletion}};
    const auto got = effectsSince(touched);
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(got[i].second, want[i].second);
        EXPECT_NEAR(got[i].first, want[i].first, 2 * kFrame + 1e-6) << want[i].second;
    }
    // Done: the next button shakes.
    EXPECT_NE(room->getNextItem()->getPosition().x, nextX);
}

TEST_F(AnnouncementTest, NextDuringTheAnnouncementLeavesAtOnceAndSilencesItsLines) {
    runFor(0.6f);
    tap(centreOf(node("boardTarget")));
    // Just before the second bubble's line: it would start during the fade out.
    runFor(6.4f);
    tap(centreOf(room->getNextItem()));
    runFor(1.0f);
    EXPECT_EQ(made, std::vector<std::string>{"GamePlayScenePizzaMaking"});
    // The line the leaving scene started during its fade is stopped, by its
    // id, as the scene goes.
    double lastStart = -1, lastStop = -1;
    unsigned line = 0;
    for (const auto& c : audio->calls()) {
        if (c.event.kind == mz::AudioEvent::Kind::Effect && c.event.path != "sounds/selection.mp3") {
            lastStart = c.time;
            line = c.event.id;
        }
        if (c.event.kind == mz::AudioEvent::Kind::StopEffect && c.event.id == line) lastStop = c.time;
    }
    EXPECT_GT(lastStart, 7.0) << "started after the press, in the fade";
    EXPECT_GE(lastStop, lastStart);
    EXPECT_FALSE(mz::audio().isEffectPlaying(line));
}

TEST_F(AnnouncementTest, BackLeadsToTheMainMenu) {
    runFor(6.5f);  // the loading screen holds the buttons until it is gone
    tap(centreOf(room->getBackItem()));
    tap(centreOf(room->getBackItem()));
    runFor(1.0f);
    EXPECT_EQ(made, std::vector<std::string>{"MainMenu"});
}

} // namespace
