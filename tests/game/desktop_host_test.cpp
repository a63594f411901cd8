// The desktop host, by default a phone with no ad to show: no banner height,
// no band, no card. With ads on it answers the game's ad messages as a
// phone's ad layer would: a banner height for the banner request (on the
// next frame, on the engine thread), a band at the top while the banner
// shows, and an interstitial card that takes the touches until its close
// button is hit, or closes by itself after five seconds.
#include <gtest/gtest.h>

#include "frame/SceneFactory.h"
#include "frame/SceneFrame.h"
#include "game_fixture.h"
#include "platform/desktop_host.h"

namespace {

class DesktopHostTest : public game_test::GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        director().getOpenGLView()->setFrameSize({960, 640});
        host.install();
        NDKHelper::setTraceObserver([this](bool outgoing, const std::string& text) {
            if (!outgoing) incoming.push_back(text);
        });
    }
    void TearDown() override {
        NDKHelper::setTraceObserver(nullptr);
        host.uninstall();
        GameFixture::TearDown();
    }
    DesktopHost host{true};
    std::vector<std::string> incoming;
};

class DesktopHostWithoutAdsTest : public DesktopHostTest {
protected:
    void SetUp() override {
        DesktopHostTest::SetUp();
        host.uninstall();
        host = DesktopHost{};
        host.install();
    }
};

TEST_F(DesktopHostWithoutAdsTest, NoBannerHeightNoBandNoCard) {
    SendMessageWithParams("loadAdMobBanner", mz::Value::dictionary({{"bundleid", mz::Value("loadADMob")}}));
    SendMessageWithParams("showAd");
    SendMessageWithParams("loadAdMobInterstitial", mz::Value::dictionary({{"bundleid", mz::Value("loadADMob")}}));
    frames(10);
    EXPECT_TRUE(incoming.empty());
    EXPECT_FALSE(host.bannerShown());
    EXPECT_FALSE(host.interstitialShown());
    for (const auto& v : director().drawList().vertices()) {
        EXPECT_NE(v.color, (mz::Color4B{40, 90, 200, 255})) << "banner band drawn";
        EXPECT_NE(v.color, (mz::Color4B{200, 40, 40, 255})) << "card's close button drawn";
    }
}

TEST_F(DesktopHostTest, BannerRequestIsAnsweredNextFrameAndTheBandShows) {
    SendMessageWithParams("loadAdMobBanner", mz::Value::dictionary({{"bundleid", mz::Value("loadADMob")}}));
    EXPECT_TRUE(incoming.empty());
    frames(1);
    ASSERT_EQ(incoming.size(), 1u);
    EXPECT_NE(incoming[0].find("\"returnFromBanner\""), std::string::npos);
    EXPECT_NE(incoming[0].find("\"bundleid\":\"" + std::to_string(DesktopHost::bannerHeightFor(640)) + "\""),
              std::string::npos);

    // The band: the window's full width along its top edge, the banner's height.
    auto bandBottom = [&]() -> float {
        float bottom = -1;
        for (const auto& v : director().drawList().vertices())
            if (v.color == mz::Color4B{40, 90, 200, 255}) bottom = std::max(bottom, v.y);
        return bottom;
    };
    frames(1);
    EXPECT_LT(bandBottom(), 0.0f);
    SendMessageWithParams("showAd");
    frames(1);
    EXPECT_TRUE(host.bannerShown());
    EXPECT_FLOAT_EQ(bandBottom(), static_cast<float>(DesktopHost::bannerHeightFor(640)));
    SendMessageWithParams("hideAd");
    EXPECT_FALSE(host.bannerShown());
}

TEST_F(DesktopHostTest, InterstitialCardTakesTouchesUntilClosed) {
    int sceneTouches = 0;
    auto l = mz::EventListenerTouchOneByOne::create();
    l->onTouchBegan = [&](mz::Touch*) { ++sceneTouches; return false; };
    director().eventDispatcher().addEventListenerWithSceneGraphPriority(std::move(l), scene);

    SendMessageWithParams("loadAdMobInterstitial", mz::Value::dictionary({{"bundleid", mz::Value("loadADMob")}}));
    ASSERT_TRUE(host.interstitialShown());
    tap({480, 320});  // on the card: the game does not see it
    EXPECT_EQ(sceneTouches, 0);
    EXPECT_TRUE(host.interstitialShown());
    // The close button sits at the card's top right.
    const float side = 640 * 0.09f;
    tap({960 * 0.85f - side / 2, 640 - (640 * 0.12f + side / 2)});
    EXPECT_FALSE(host.interstitialShown());
    frames(1);
    ASSERT_FALSE(incoming.empty());
    EXPECT_NE(incoming.back().find("\"onCloseReturn\""), std::string::npos);
    tap({480, 320});
    EXPECT_EQ(sceneTouches, 1);
}

TEST_F(DesktopHostTest, CardClosesByItselfAfterFiveSeconds) {
    SendMessageWithParams("loadAdMobInterstitial");
    ASSERT_TRUE(host.interstitialShown());
    frames(static_cast<int>(DesktopHost::kInterstitialSeconds * 30) - 2);
    EXPECT_TRUE(host.interstitialShown());
    EXPECT_TRUE(incoming.empty());
    frames(3);
    EXPECT_FALSE(host.interstitialShown());
    frames(1);
    ASSERT_EQ(incoming.size(), 1u);
    EXPECT_NE(incoming[0].find("\"onCloseReturn\""), std::string::npos);
    // A card that went by itself answers once, not again later.
    frames(30 * 6);
    EXPECT_EQ(incoming.size(), 1u);
}

TEST_F(DesktopHostTest, BackKeyClosesTheCardToo) {
    SendMessageWithParams("loadAdMobInterstitial");
    director().queueInput(mz::KeyEvent{mz::KeyCode::Back, true});
    director().queueInput(mz::KeyEvent{mz::KeyCode::Back, false});
    frames(2);
    EXPECT_FALSE(host.interstitialShown());
    ASSERT_FALSE(incoming.empty());
    EXPECT_NE(incoming.back().find("\"onCloseReturn\""), std::string::npos);
}

} // namespace
