// The desktop host, by default a phone with no ad to show: no banner height,
// no band, no card. With ads on it answers the game's ad messages as a
// phone's ad layer would: a banner height for the banner request (on the
// next frame, on the engine thread), a band at the top while the banner
// shows, and an interstitial card that takes the touches until its close
// button is hit, or closes by itself after five seconds. Either way a saved
// photo is copied into the Pictures folder, never over another.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <regex>

#include "engine/core/log.h"
#include "engine/sdl/sdl_text.h"
#include "frame/SceneFactory.h"
#include "frame/SceneFrame.h"
#include "game_fixture.h"
#include "platform/desktop_host.h"

namespace {

class DesktopHostTest : public game_test::GameFixture {
protected:
    explicit DesktopHostTest(bool ads = true) : host(ads) {}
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
    DesktopHost host;
    std::vector<std::string> incoming;
};

class DesktopHostWithoutAdsTest : public DesktopHostTest {
protected:
    DesktopHostWithoutAdsTest() : DesktopHostTest(false) {}
};

TEST_F(DesktopHostWithoutAdsTest, NoBannerHeightNoBandNoCardAndTheInterstitialClosesAtOnce) {
    SendMessageWithParams("loadAdMobBanner", mz::Value::dictionary({{"bundleid", mz::Value("loadADMob")}}));
    SendMessageWithParams("showAd");
    SendMessageWithParams("loadAdMobInterstitial", mz::Value::dictionary({{"bundleid", mz::Value("loadADMob")}}));
    EXPECT_TRUE(incoming.empty()) << "answered on the engine thread, not inside the call";
    frames(1);
    ASSERT_EQ(incoming.size(), 1u);
    EXPECT_NE(incoming[0].find("\"onCloseReturn\""), std::string::npos) << incoming[0];
    frames(10);
    EXPECT_EQ(incoming.size(), 1u);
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

// --- the saved photo ---------------------------------------------------------------

namespace {

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (old_) setenv(name_, old_->c_str(), 1);
        else unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> filesIn(const std::string& dir) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dir, ec)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class SavePhotoTest : public DesktopHostTest {
protected:
    void SetUp() override {
        DesktopHostTest::SetUp();
        std::filesystem::create_directories(tools.str());
        photo = "\x89PNG the photo";
        std::ofstream(data.str() + "/GalleryImageName.png", std::ios::binary) << photo;
    }
    // A stand-in for the desktop's tool, answering with `answer`.
    void fakeXdgUserDir(const std::string& answer) {
        const std::string path = tools.str() + "/xdg-user-dir";
        std::ofstream(path) << "#!/bin/sh\n[ \"$1\" = PICTURES ] || exit 1\necho '" << answer << "'\n";
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    }
    mz::test::TempDir tools, home, pictures;
    std::string photo;
};

const std::regex kPhotoName(R"(Marzipanville \d{4}-\d\d-\d\d \d\d-\d\d-\d\d( \(\d+\))?\.png)");

TEST_F(SavePhotoTest, GoesWhereTheDesktopSaysPicturesAreAndNeverOverwrites) {
    fakeXdgUserDir(pictures.str());
    ScopedEnv path("PATH", tools.str());
    ScopedEnv homeVar("HOME", home.str());
    EXPECT_EQ(DesktopHost::picturesDir(), pictures.str());

    mz::LogCapture logged;
    // Three saves within one second: three photos, none replaced.
    for (int i = 0; i < 3; ++i) SendMessageWithParams("savePhoto");
    const auto names = filesIn(pictures.str());
    ASSERT_EQ(names.size(), 3u) << "no temporary file is left behind either";
    for (const auto& n : names) {
        EXPECT_TRUE(std::regex_match(n, kPhotoName)) << n;
        EXPECT_EQ(readAll(pictures.str() + "/" + n), photo);
    }
    EXPECT_TRUE(logged.contains("desktop host: photo saved to " + pictures.str() + "/Marzipanville "));
    EXPECT_TRUE(filesIn(home.str()).empty());
}

TEST_F(SavePhotoTest, FallsBackToPicturesInHomeWithoutTheTool) {
    ScopedEnv path("PATH", tools.str());  // no xdg-user-dir there
    ScopedEnv homeVar("HOME", home.str());
    EXPECT_EQ(DesktopHost::picturesDir(), home.str() + "/Pictures");
    SendMessageWithParams("savePhoto");
    const auto names = filesIn(home.str() + "/Pictures");
    ASSERT_EQ(names.size(), 1u);
    EXPECT_TRUE(std::regex_match(names[0], kPhotoName)) << names[0];

    // A tool that answers nothing useful counts as none; the home folder
    // itself is its answer when no pictures folder is set.
    for (const std::string& answer : {std::string("not/absolute"), home.str(), home.str() + "/"}) {
        fakeXdgUserDir(answer);
        EXPECT_EQ(DesktopHost::picturesDir(), home.str() + "/Pictures") << answer;
    }
}

TEST_F(SavePhotoTest, KeepsAnEarlierPhotoOfTheSameSecond) {
    const std::time_t when = 1'800'000'000;
    const auto first = DesktopHost::keepPhoto(data.str() + "/GalleryImageName.png", pictures.str(), when);
    ASSERT_TRUE(first);
    std::ofstream(data.str() + "/GalleryImageName.png", std::ios::binary) << "second";
    const auto second = DesktopHost::keepPhoto(data.str() + "/GalleryImageName.png", pictures.str(), when);
    ASSERT_TRUE(second);
    EXPECT_NE(*first, *second);
    EXPECT_TRUE(second->ends_with(" (2).png")) << *second;
    EXPECT_EQ(readAll(*first), photo);
    EXPECT_EQ(readAll(*second), "second");

    mz::LogCapture logged;
    EXPECT_FALSE(DesktopHost::keepPhoto(data.str() + "/none.png", pictures.str(), when));
    EXPECT_TRUE(logged.contains("desktop host: no photo to save"));
    EXPECT_EQ(filesIn(pictures.str()).size(), 2u);
}

// --- the host's notices --------------------------------------------------------------

// The notices over the game: drawn with the host's overlay, gone after three
// seconds or at a touch; one on the card is the card's alone.
class HostNoticeTest : public SavePhotoTest {
protected:
    void SetUp() override {
        SavePhotoTest::SetUp();
        auto text = std::make_shared<mz::SdlTextRasterizer>();
        std::string error;
        ASSERT_TRUE(text->open("", error)) << error;
        mz::services().text = text;
        host.notice().setObserver([this](const std::string& t) { said.push_back(t); });
        game = director().eventDispatcher().addEventListenerWithFixedPriority(listener(), 1);
    }
    std::unique_ptr<mz::EventListenerTouchOneByOne> listener() {
        auto l = mz::EventListenerTouchOneByOne::create();
        l->onTouchBegan = [this](mz::Touch*) {
            ++gameTouches;
            return true;
        };
        return l;
    }
    // Whether the frame's draw list holds the card's pink rim.
    bool cardDrawn() {
        for (const auto& v : director().drawList().vertices())
            if (v.color == (mz::Color4B{255, 90, 140, 255})) return true;
        return false;
    }
    void tap(mz::Vec2 design) {
        director().queueInput(mz::TouchEvent{mz::TouchPhase::Began, 3, design});
        director().queueInput(mz::TouchEvent{mz::TouchPhase::Ended, 3, design});
        frames(1);
    }
    std::vector<std::string> said;
    mz::EventListener* game = nullptr;
    int gameTouches = 0;
};

TEST_F(HostNoticeTest, ASavedPhotoSaysWhereItWentForThreeSeconds) {
    fakeXdgUserDir(pictures.str() + "/Pictures");
    ScopedEnv path("PATH", tools.str());
    SendMessageWithParams("savePhoto");
    const auto names = filesIn(pictures.str() + "/Pictures");
    ASSERT_EQ(names.size(), 1u);
    ASSERT_EQ(said, (std::vector<std::string>{"Photo saved to Pictures: " + names[0]}));
    frames(1);
    EXPECT_TRUE(cardDrawn());
    EXPECT_EQ(host.notice().text(), said[0]);
    frames(static_cast<int>(HostNotice::kSeconds * 30) + 1);
    EXPECT_EQ(host.notice().text(), "");
    EXPECT_FALSE(cardDrawn());
}

TEST_F(HostNoticeTest, AFailedSaveSaysWhy) {
    // A file where the folder should be.
    std::ofstream(pictures.str() + "/taken") << "not a folder";
    fakeXdgUserDir(pictures.str() + "/taken");
    ScopedEnv path("PATH", tools.str());
    SendMessageWithParams("savePhoto");
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0], "The photo was not saved: cannot write to " + pictures.str() + "/taken (Not a directory)");
    std::filesystem::remove(data.str() + "/GalleryImageName.png");
    SendMessageWithParams("savePhoto");
    EXPECT_EQ(said.back(), "The photo was not saved: the camera took no photo");
}

TEST_F(HostNoticeTest, StoreLinksSayWhereTheyOpenAndWebPagesStillOpen) {
    struct Case {
        std::string url;
        bool notice;
    } cases[] = {{"market://search?q=pub:Quillomatic", true},
                 {"market://details?id=com.example.game", true},
                 {"https://marzipanville.example/privacy", false},
                 {"HTTP://example.org/", false},
                 {"not an address", false}};
    for (const Case& c : cases) {
        said.clear();
        urls->clear();
        (void)mz::urlOpener().openURL(c.url);
        EXPECT_EQ(said, c.notice ? std::vector<std::string>{DesktopHost::kStoreNotice} : std::vector<std::string>{})
            << c.url;
        // The address goes on to the service either way.
        EXPECT_EQ(urls->urls(), (std::vector<std::string>{c.url}));
    }
    host.uninstall();
    EXPECT_EQ(&mz::urlOpener(), urls.get()) << "the service is put back";
    host.install();
}

TEST_F(HostNoticeTest, ATouchTakesTheNoticeAndOnlyOneOnTheCardStaysOffTheGame) {
    (void)mz::urlOpener().openURL("market://details?id=x");
    frames(1);
    const mz::Rect card = host.notice().card();
    ASSERT_GT(card.size.width, 100);
    // The card's middle, in design units (y up).
    tap({card.midX(), 640 - card.midY()});
    EXPECT_EQ(host.notice().text(), "");
    EXPECT_EQ(gameTouches, 0);
    // No notice: the same place is the game's.
    tap({card.midX(), 640 - card.midY()});
    EXPECT_EQ(gameTouches, 1);
    // A touch elsewhere takes the notice away and goes on to the game.
    (void)mz::urlOpener().openURL("market://details?id=x");
    frames(1);
    tap({40, 40});
    EXPECT_EQ(host.notice().text(), "");
    EXPECT_EQ(gameTouches, 2);
}

} // namespace
