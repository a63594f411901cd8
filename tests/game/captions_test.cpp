// Captions: the words file, the overlay's life with its lines (the runner's
// trace), the band in a capture, the C key and the remembered choice, effects
// switched off, and a missing font.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <tuple>
#include <set>
#include <string>
#include <vector>

#include "engine/sdl/sdl_image_decoder.h"
#include "engine/sdl/sdl_text.h"
#include "game_fixture.h"
#include "engine/core/log.h"
#include "frame/KeyFocus.h"
#include "frame/SceneChain.h"
#include "ads/loadAd.h"
#include "platform/caption_layout.h"
#include "platform/caption_overlay.h"
#include "platform/game_setup.h"
#include "platform/headless_runner.h"
#include "support/test_support.h"

namespace {

const std::string kInstruction = "Let's cut the vegetables! Tap the onion.";

TEST(CaptionsFile, ParsesPathTabWordsAndSkipsTheRest) {
    const auto map = CaptionOverlay::parse("# comment\n"
                                           "sounds/a.mp3\tHello there!\n"
                                           "sounds/b c.mp3\tTwo words\r\n"
                                           "no tab on this line\n"
                                           "\tno path\n"
                                           "sounds/empty.mp3\t\n"
                                           "\n");
    ASSERT_EQ(map.size(), 2u);
    EXPECT_EQ(map.at("sounds/a.mp3"), "Hello there!");
    EXPECT_EQ(map.at("sounds/b c.mp3"), "Two words");
}

TEST(CaptionsFile, AThirdFieldMarksAnInstructionAndIsNoPartOfTheWords) {
    const std::string text = "sounds/start.mp3\tTap the onion.\tinstruction\r\n"
                             "sounds/onion.mp3\tOnion!\n"
                             "sounds/odd.mp3\tWell done\tpraise\n"
                             "sounds/bare.mp3\t\tinstruction\n";
    const auto words = CaptionOverlay::parse(text);
    EXPECT_EQ(words.at("sounds/start.mp3"), "Tap the onion.");
    EXPECT_EQ(words.at("sounds/odd.mp3"), "Well done");
    EXPECT_FALSE(words.contains("sounds/bare.mp3"));
    EXPECT_EQ(CaptionOverlay::instructions(text), std::set<std::string>{"sounds/start.mp3"});
}

TEST(CaptionsFile, ALongCaptionIsCutToWhatTheBandCanHold) {
    const std::string sentence = "Now we cut the onion. ";
    std::string many;
    while (many.size() < 200000) many += sentence;
    const std::string word(20000, 'w');
    std::string accents = "a"; // then two bytes a letter, none a space: the bound falls inside one
    while (accents.size() < 400) accents += "\xc3\xa9";
    mz::LogCapture log;
    const auto map = CaptionOverlay::parse("sounds/long.mp3\t" + many + "\nsounds/word.mp3\t" + word +
                                           "\nsounds/accents.mp3\t" + accents + "\nsounds/short.mp3\tHello!\n" +
                                           "sounds/bytes.mp3\tH" + std::string(300, '\x93') + "\n");
    ASSERT_EQ(map.size(), 5u);
    const std::string& cut = map.at("sounds/long.mp3");
    EXPECT_LE(cut.size(), CaptionOverlay::kMaxCaptionBytes);
    EXPECT_GT(cut.size(), CaptionOverlay::kMaxCaptionBytes / 2);
    EXPECT_EQ(many.compare(0, cut.size() + 1, cut + " "), 0) << "cut at a space";
    EXPECT_EQ(map.at("sounds/word.mp3"), word.substr(0, CaptionOverlay::kMaxCaptionBytes));
    EXPECT_EQ(map.at("sounds/accents.mp3"), accents.substr(0, CaptionOverlay::kMaxCaptionBytes - 1)) << "whole letters";
    EXPECT_EQ(map.at("sounds/short.mp3"), "Hello!");
    // Found by the fuzzer: no letter starts past the first, so no cut there
    // leaves anything; the bytes are cut as they are.
    EXPECT_EQ(map.at("sounds/bytes.mp3").size(), CaptionOverlay::kMaxCaptionBytes);
    ASSERT_EQ(log.lines().size(), 4u);
    EXPECT_EQ(log.lines()[1], "captions: the caption of sounds/word.mp3 holds 20000 bytes; showing its first 160");
}

// A whole run of the runner with captions on or off; its trace's lines.
class CaptionRunTest : public ::testing::Test {
protected:
    std::vector<std::string> run(const std::string& script, bool captions, int expectCode = 0) {
        GameOptions o;
        o.headless = true;
        o.assetsDir = MZ_SOURCE_DIR "/assets";
        o.dataDir = (dir.path() / "data").string();
        o.script = (dir.path() / "script.txt").string();
        o.trace = (dir.path() / "trace.jsonl").string();
        o.startScene = "GamePlayScenePizzaMaking";
        o.captions = captions;
        std::ofstream(o.script, std::ios::binary) << script;
        EXPECT_EQ(runHeadless(o), expectCode);
        std::vector<std::string> lines;
        std::ifstream in(o.trace);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    static std::vector<std::string> of(const std::vector<std::string>& lines, const std::string& fragment) {
        std::vector<std::string> out;
        for (const auto& l : lines)
            if (l.find(fragment) != std::string::npos) out.push_back(l);
        return out;
    }
    mz::test::TempDir dir;
};

// Counts pixels of rows y0 .. y1 (from the top): the words are near white,
// the band around them dark; the kitchen's loading screen is neither; and
// how many pixels differ from `other` there.
struct BandPixels {
    int white = 0, dark = 0, changed = 0;
};
std::optional<mz::DecodedImage> decode(const std::string& png) {
    mz::SdlImageDecoder decoder;
    std::string error;
    auto img = decoder.decodeFile(png, error);
    EXPECT_TRUE(img) << error;
    return img;
}
BandPixels bandPixels(const mz::DecodedImage& img, int y0, int y1, const mz::DecodedImage* other = nullptr) {
    BandPixels b;
    for (int y = y0; y < y1; ++y)
        for (int x = 120; x < img.width - 120; ++x) {
            const size_t at = (static_cast<size_t>(y) * static_cast<size_t>(img.width) + static_cast<size_t>(x)) * 4;
            const uint8_t* p = &img.rgba[at];
            if (p[0] > 235 && p[1] > 235 && p[2] > 235) ++b.white;
            if (p[0] < 110 && p[1] < 110 && p[2] < 110) ++b.dark;
            if (other && std::memcmp(p, &other->rgba[at], 4) != 0) ++b.changed;
        }
    return b;
}

// On the loading screen the bar is at the bottom: the band goes to the top
// and leaves the bar as it is.
TEST_F(CaptionRunTest, TheBandShowsLegibleWordsOnlyWithCaptionsOnAndLeavesTheBarClear) {
    const std::string script = "until scene GamePlayScenePizzaMaking 5\nwait 1\ncapture shot.png\nquit\n";
    // Off first: once on, the data directory remembers it.
    run(script, false);
    const auto off = decode((dir.path() / "data/shot.png").string());
    run(script, true);
    const auto on = decode((dir.path() / "data/shot.png").string());
    ASSERT_TRUE(on && off);
    // The top band, about 18 .. 82 px below the top of 640.
    const BandPixels top = bandPixels(*on, 25, 75), bare = bandPixels(*off, 25, 75);
    // White letters on a dark band: thousands of each; without captions, neither.
    EXPECT_GT(top.white, 3000);
    EXPECT_GT(top.dark, 10000);
    EXPECT_LT(bare.white, 1000);  // the sparkles of the loading screen
    EXPECT_LT(bare.dark, 200);
    // The bar's rows (about 80 .. 130 px above the bottom) are untouched.
    EXPECT_EQ(bandPixels(*on, on->height - 135, on->height - 75, &*off).changed, 0);
}

TEST_F(CaptionRunTest, OffByDefaultAndRememberedOnceChosen) {
    const std::string script = "until scene GamePlayScenePizzaMaking 5\nwait 1\nquit\n";
    EXPECT_TRUE(of(run(script, false), "\"caption\"").empty());
    // --captions stores the choice; the next run without it still shows them.
    EXPECT_EQ(of(run(script, true), "\"key\":\"marzipanvilleCaptions\",\"value\":true").size(), 1u);
    const auto remembered = of(run(script, false), "\"type\":\"caption\"");
    ASSERT_EQ(remembered.size(), 1u);
    EXPECT_NE(remembered[0].find(kInstruction), std::string::npos);
}

TEST_F(CaptionRunTest, WithEffectsOffTheWordsStillShowForTheLinesLength) {
    const auto lines = run("set bool effectState false\nuntil scene GamePlayScenePizzaMaking 5\nwait 5\nquit\n", true);
    EXPECT_TRUE(of(lines, "\"type\":\"effect\"").empty()) << "a sound played with effects off";
    const auto captions = of(lines, "\"type\":\"caption\"");
    ASSERT_EQ(captions.size(), 2u);
    EXPECT_NE(captions[0].find("\"t\":0.600"), std::string::npos) << captions[0];
    EXPECT_NE(captions[0].find("\"shown\":true"), std::string::npos);
    // The instruction is 3.6 s long, as when it is heard.
    EXPECT_NE(captions[1].find("\"t\":4.200"), std::string::npos) << captions[1];
    EXPECT_NE(captions[1].find("\"shown\":false"), std::string::npos);
}

TEST_F(CaptionRunTest, AMissingFontIsOneLogLineAndNoCaptions) {
    setenv("MARZIPANVILLE_FONT", "/nonexistent/font.ttf", 1);
    const auto lines = run("until scene GamePlayScenePizzaMaking 5\nwait 2\ncapture shot.png\nquit\n", true);
    unsetenv("MARZIPANVILLE_FONT");
    EXPECT_TRUE(of(lines, "\"type\":\"caption\"").empty());
    const auto said = of(lines, "captions:");
    ASSERT_EQ(said.size(), 1u);
    EXPECT_NE(said[0].find("no font file at /nonexistent/font.ttf"), std::string::npos) << said[0];
    EXPECT_TRUE(of(lines, "text: cannot draw").empty());
    EXPECT_FALSE(of(lines, "\"type\":\"capture\",\"file\"").empty());
}

// The overlay on its own, over the game's services.
class CaptionOverlayTest : public game_test::GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        auto text = std::make_shared<mz::SdlTextRasterizer>();
        std::string error;
        ASSERT_TRUE(text->open("", error)) << error;
        mz::services().text = text;
        std::string why;
        ASSERT_TRUE(overlay.load(why)) << why;
        overlay.setObserver([this](const std::string& t, bool shown) { seen.push_back((shown ? "+" : "-") + t); });
    }
    CaptionOverlay overlay;
    std::vector<std::string> seen;
};

TEST_F(CaptionOverlayTest, TheCKeyTogglesAndIsRemembered) {
    overlay.start(false, "");
    EXPECT_FALSE(overlay.enabled());
    const unsigned id = audio->playEffect("sounds/3rd-scene-cutting/speaking/start.mp3");
    overlay.onAudio({mz::AudioEvent::effect("sounds/3rd-scene-cutting/speaking/start.mp3", false, id)});
    EXPECT_EQ(overlay.shownText(), "");
    EXPECT_TRUE(overlay.filter(mz::KeyEvent{mz::KeyCode::Other, true, 'c'}));
    EXPECT_TRUE(overlay.filter(mz::KeyEvent{mz::KeyCode::Other, false, 'c'}));
    EXPECT_TRUE(overlay.enabled());
    EXPECT_TRUE(store->getBool(CaptionOverlay::kSettingKey, false));
    // Turned on mid-line: the line's words show at once.
    EXPECT_EQ(overlay.shownText(), kInstruction);
    EXPECT_FALSE(overlay.filter(mz::KeyEvent{mz::KeyCode::Other, true, 'x'}));
    EXPECT_FALSE(overlay.filter(mz::KeyEvent{mz::KeyCode::Back, true}));
    overlay.filter(mz::KeyEvent{mz::KeyCode::Other, true, 'c'});
    EXPECT_FALSE(overlay.enabled());
    EXPECT_FALSE(store->getBool(CaptionOverlay::kSettingKey, true));
    EXPECT_EQ(seen, (std::vector<std::string>{"+" + kInstruction, "-" + kInstruction}));
}

TEST_F(CaptionOverlayTest, StoppingItsLineOrAllEffectsTakesTheCaption) {
    overlay.start(true, "");
    const std::string word = "sounds/3rd-scene-cutting/speaking/onion.mp3";
    unsigned a = audio->playEffect(word);
    overlay.onAudio(mz::AudioEvent::effect(word, false, a));
    const unsigned click = audio->playEffect("sounds/selection.mp3");
    overlay.onAudio(mz::AudioEvent::effect("sounds/selection.mp3", false, click));
    overlay.onAudio(mz::AudioEvent::stopEffect(click));  // another sound's stop: no matter
    EXPECT_EQ(overlay.shownText(), "Onion!");
    overlay.onAudio(mz::AudioEvent::stopEffect(a));
    EXPECT_EQ(overlay.shownText(), "");
    a = audio->playEffect(word);
    overlay.onAudio(mz::AudioEvent::effect(word, false, a));
    overlay.onAudio(mz::AudioEvent::stopEffects());
    EXPECT_EQ(overlay.shownText(), "");
    // A line whose file is missing is never heard, so never shown.
    overlay.onAudio(mz::AudioEvent::effect(word, false, 99, 1, 0, 1, true));
    EXPECT_EQ(overlay.shownText(), "");
}

TEST_F(CaptionOverlayTest, TheNextLineReplacesTheCaptionAndTheEarlierLinesStopLeavesIt) {
    overlay.start(true, "");
    const std::string first = "sounds/3rd-scene-cutting/speaking/onion.mp3";
    const std::string second = "sounds/3rd-scene-cutting/speaking/capsicum.mp3";
    const unsigned a = audio->playEffect(first);
    overlay.onAudio(mz::AudioEvent::effect(first, false, a));
    ASSERT_EQ(overlay.shownText(), "Onion!");
    const unsigned b = audio->playEffect(second);
    overlay.onAudio(mz::AudioEvent::effect(second, false, b));
    EXPECT_EQ(overlay.shownText(), "Capsicum!");
    overlay.onAudio(mz::AudioEvent::stopEffect(a));  // the replaced line's end
    EXPECT_EQ(overlay.shownText(), "Capsicum!");
    overlay.onAudio(mz::AudioEvent::stopEffect(b));
    EXPECT_EQ(overlay.shownText(), "");
}

// What the step asks for is kept in sight where no button pays for it: the
// rolls' filling (bowl, tray and plate along the bottom, back and next at the
// top) gets its two-line band between them; alone, the objects send it to
// the top; and where only a button's place would clear them, they stay
// covered.
TEST(CaptionLayout, TheBandLeavesWhatTheStepAsksForInSightUnlessAButtonPays) {
    const mz::Size design{960, 640}, band{870, 104};
    const std::vector<mz::Rect> buttons{{35, 445, 90, 90}, {515, 445, 90, 90}};
    const std::vector<mz::Rect> items{{105, 50, 185, 130}, {295, 40, 330, 120}, {645, 50, 200, 110}};
    struct Case {
        const char* what;
        std::vector<mz::Rect> obstacles, wanted;
        float y;
    } cases[] = {
        {"the filling", buttons, items, 445 - 18 - 104},
        {"objects alone", {}, items, 640 - 18 - 104},
        {"nothing asked", buttons, {}, 18},
        {"everything asked", buttons, {{0, 0, 960, 640}}, 18},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FLOAT_EQ(captionBandY(band, design, c.obstacles, 18, c.wanted), c.y);
    }
}

// The loading screen hides the kitchen's buttons: the teacher's two lines go
// to the top, not over the screen's logo in the middle.
TEST_F(CaptionOverlayTest, OnTheLoadingScreenOnlyItsBarIsInTheWay) {
    overlay.start(true, "");
    director().replaceScene(findScene("GamePlaySceneRollMaking1")->create(), 0);
    frames(45);
    const auto* layer = dynamic_cast<const loadAd*>(director().getRunningScene()->getChildren().front().get());
    ASSERT_TRUE(layer && layer->getLoadingScreen());
    const std::string line = "sounds/13th-mix-tomatoo/speaking/start.mp3";
    const unsigned id = audio->playEffect(line);
    overlay.onAudio(mz::AudioEvent::effect(line, false, id));
    mz::DrawList list;
    overlay.draw(list, *director().getOpenGLView());
    const mz::Rect band = overlay.shownBand();
    ASSERT_GT(band.size.height, 80);  // two lines
    EXPECT_NEAR(band.maxY(), director().getOpenGLView()->getDesignResolutionSize().height - CaptionOverlay::kBottom, 1);
}

// In the tomato mixing, once the loading screen is gone, the teacher's two
// lines ask for the plate on the counter: the band stays clear of it (and of
// the buttons above).
TEST_F(CaptionOverlayTest, TheBandLeavesTheObjectAskedForInSight) {
    overlay.start(true, "");
    director().replaceScene(findScene("GamePlaySceneRollMaking1")->create(), 0);
    const mz::Size design = director().getOpenGLView()->getDesignResolutionSize();
    std::vector<mz::Rect> asked;
    for (int i = 0; i < 30 * 30 && asked.empty(); ++i) {
        frames(1);
        mz::Scene* running = director().getRunningScene();
        const auto* layer = dynamic_cast<const loadAd*>(running->getChildren().front().get());
        if (!layer || layer->getLoadingScreen()) continue;
        for (const FocusTarget& t : focusTargets(running).targets)
            if (t.kind != FocusTarget::Kind::Button) asked.push_back(designBox(*t.node));
    }
    ASSERT_FALSE(asked.empty());
    const std::string line = "sounds/13th-mix-tomatoo/speaking/start.mp3";
    const unsigned id = audio->playEffect(line);
    overlay.onAudio(mz::AudioEvent::effect(line, false, id));
    mz::DrawList list;
    overlay.draw(list, *director().getOpenGLView());
    const mz::Rect band = overlay.shownBand();
    ASSERT_GT(band.size.width, 300);
    for (const mz::Rect& o : asked) EXPECT_FALSE(band.intersectsRect(o)) << "band at " << band.minY() << ".." << band.maxY();
    for (const mz::Rect& o : captionObstacles(*director().getRunningScene(), design)) EXPECT_FALSE(band.intersectsRect(o));
}

// Every scene of the chain, while its loading screen shows and once its
// buttons are there, in a small, the design's and a fullscreen-sized
// picture: the band with the longest line covers no button and no bar.
TEST_F(CaptionOverlayTest, TheBandCoversNoButtonOrBarInAnySceneAtAnySize) {
    overlay.start(true, "");
    std::ifstream in(std::string(MZ_SOURCE_DIR) + "/assets/captions.txt");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string longest, path;
    for (const auto& [file, words] : CaptionOverlay::parse(text))
        if (words.size() > longest.size()) std::tie(path, longest) = std::tie(file, words);
    ASSERT_FALSE(longest.empty());
    const mz::Size design = director().getOpenGLView()->getDesignResolutionSize();
    for (const SceneLink& link : sceneChain()) {
        if (!link.create) continue;
        director().replaceScene(link.create(), 0);
        for (double wait : {0.5, 7.0}) {
            frames(static_cast<int>(wait * 30));
            const unsigned id = audio->playEffect(path);
            overlay.onAudio(mz::AudioEvent::effect(path, false, id));
            ASSERT_EQ(overlay.shownText(), longest);
            const auto obstacles = captionObstacles(*director().getRunningScene(), design);
            for (mz::Size frame : {mz::Size{480, 320}, mz::Size{960, 640}, mz::Size{1800, 1200}}) {
                SCOPED_TRACE(std::string(link.name) + " after " + std::to_string(wait) + " s at " +
                             std::to_string(static_cast<int>(frame.width)) + " px");
                director().getOpenGLView()->setFrameSize(frame);
                mz::DrawList list;
                overlay.draw(list, *director().getOpenGLView());
                const mz::Rect band = overlay.shownBand();
                ASSERT_GT(band.size.width, 300);
                EXPECT_GE(band.minY(), 0);
                EXPECT_LE(band.maxY(), design.height);
                for (const mz::Rect& o : obstacles)
                    EXPECT_FALSE(band.intersectsRect(o)) << "band " << band.minX() << "," << band.minY() << " " << band.size.width
                                                         << "x" << band.size.height << " covers " << o.minX() << ","
                                                         << o.minY() << " " << o.size.width << "x" << o.size.height;
            }
            director().getOpenGLView()->setFrameSize({960, 640});
            overlay.onAudio(mz::AudioEvent::stopEffect(id));
        }
    }
}

} // namespace
