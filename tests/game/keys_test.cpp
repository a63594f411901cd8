// Play without a pointer, through the real runner: the whole game with Enter
// alone (tests/replays/keys.txt), moving the focus with Tab and the arrows,
// the exit panel, keys that must do nothing, the ring that touch play never
// sees and the photos never hold, holding the key to stir, and the switch
// scanning with its remembered setting.
#include <gtest/gtest.h>
#include <jansson.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/director/director.h"
#include "engine/nodes/input.h"
#include "engine/sdl/sdl_image_decoder.h"
#include "platform/game_setup.h"
#include "platform/headless_runner.h"
#include "platform/key_play.h"
#include "support/test_support.h"
#include "trace_json.h"

namespace fs = std::filesystem;

namespace {


struct Played {
    int code = -1;
    std::vector<Json> events;
    std::vector<const json_t*> of(const std::string& type) const {
        std::vector<const json_t*> out;
        for (const auto& e : events)
            if (str(e.get(), "type") == type) out.push_back(e.get());
        return out;
    }
    // The focused nodes, in the order the focus went.
    std::vector<std::string> focus() const {
        std::vector<std::string> out;
        for (const json_t* e : of("focus")) out.push_back(str(e, "node"));
        return out;
    }
    std::vector<std::string> activated() const {
        std::vector<std::string> out;
        for (const json_t* e : of("activate")) out.push_back(str(e, "node"));
        return out;
    }
    int heard(const std::string& path) const {
        int n = 0;
        for (const json_t* e : of("effect")) n += str(e, "path") == path;
        return n;
    }
};

Played play(const GameOptions& o) {
    Played r;
    r.code = runHeadless(o);
    std::ifstream in(o.trace);
    for (std::string line; std::getline(in, line);) {
        json_error_t error;
        Json event(json_loads(line.c_str(), 0, &error));
        EXPECT_TRUE(event) << "not JSON: " << line;
        if (event) r.events.push_back(std::move(event));
    }
    return r;
}

GameOptions optionsIn(const fs::path& dir, const std::string& scriptFile) {
    GameOptions o;
    o.headless = true;
    o.assetsDir = MZ_SOURCE_DIR "/assets";
    o.dataDir = (dir / "data").string();
    o.script = scriptFile;
    o.trace = (dir / "trace.jsonl").string();
    o.seed = 1;
    return o;
}

// The ring's own yellow, exactly; the game's pictures never use it.
// In window pixels, top left; the whole picture by default.
struct PixelBox {
    int x0 = 0, y0 = 0, x1 = 1 << 20, y1 = 1 << 20;
};
int ringPixels(const fs::path& png, PixelBox in = {}) {
    mz::SdlImageDecoder decoder;
    std::string error;
    auto img = decoder.decodeFile(png.string(), error);
    EXPECT_TRUE(img) << png << ": " << error;
    if (!img) return -1;
    int n = 0;
    for (int y = std::max(0, in.y0); y < std::min(img->height, in.y1); ++y)
        for (int x = std::max(0, in.x0); x < std::min(img->width, in.x1); ++x) {
            const uint8_t* p = &img->rgba[(static_cast<size_t>(y) * static_cast<size_t>(img->width) + static_cast<size_t>(x)) * 4];
            n += p[0] == 255 && p[1] == 210 && p[2] == 0;
        }
    return n;
}

// --- the whole game with Enter ---------------------------------------------------

class KeysPlaythroughTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir = new mz::test::TempDir;
        played = new Played(play(optionsIn(dir->path(), MZ_SOURCE_DIR "/tests/replays/keys.txt")));
    }
    static void TearDownTestSuite() {
        delete played;
        delete dir;
        played = nullptr;
        dir = nullptr;
    }
    static inline mz::test::TempDir* dir = nullptr;
    static inline Played* played = nullptr;
};

TEST_F(KeysPlaythroughTest, EveryScenePlaysInTheChainsOrderToTheSavedPhoto) {
    ASSERT_EQ(played->code, 0);
    std::vector<std::string> entered;
    for (const json_t* e : played->of("scene"))
        if (str(e, "phase") == "entered") entered.push_back(str(e, "name"));
    const std::vector<std::string> order = {
        "Policy", "Splash", "MainMenu", "GamePlaySceneAnnoucement", "GamePlayScenePizzaMaking",
        "GamePlaySceneSaladMaking", "GamePlaySceneNutsMaking", "GamePlaySceneRollMaking", "GamePlaySceneRollMaking1",
        "GamePlaySceneDressing", "GamePlaySceneSnapShot",
    };
    EXPECT_EQ(entered, order);
    int saves = 0;
    for (const json_t* e : played->of("host-out")) saves += str(e, "text").find("\"savePhoto\"") != std::string::npos;
    EXPECT_EQ(saves, 1);
    EXPECT_TRUE(fs::is_regular_file(dir->path() / "data" / "GalleryImageName.png"));
}

// A key acts only on what is usable: each activation is the focused node,
// and the game answers it in the same frame: the step table fires a row (a
// tap, or a drag's pick-up) of that scene, or a button plays its selection
// sound.
TEST_F(KeysPlaythroughTest, NoKeyActsOnAnythingThatIsNotUsable) {
    ASSERT_EQ(played->code, 0);
    std::string focused;
    size_t activations = 0;
    for (const auto& event : played->events) {
        const json_t* e = event.get();
        if (str(e, "type") == "focus") focused = str(e, "node");
        if (str(e, "type") != "activate") continue;
        ++activations;
        EXPECT_EQ(str(e, "node"), focused) << "at " << num(e, "t");
        const std::string how = str(e, "how");
        bool answered = false;
        if (how == "button") {
            for (const json_t* heard : played->of("effect"))
                answered |= num(heard, "t") == num(e, "t") && str(heard, "path") == "sounds/selection.mp3";
        } else {
            for (const json_t* step : played->of("step"))
                answered |= num(step, "t") == num(e, "t") && str(step, "scene") == str(e, "scene") &&
                            str(step, "how") == (how == "tap" ? "tap" : "pick-up");
        }
        EXPECT_TRUE(answered) << how << " on " << str(e, "node") << " at " << num(e, "t") << " did nothing";
    }
    // Enter was pressed 290 times; the presses while a sequence ran did nothing.
    EXPECT_GT(activations, 100u);
    EXPECT_LT(activations, 290u);
}

TEST_F(KeysPlaythroughTest, TheRingIsSeenButNeverInThePhoto) {
    ASSERT_EQ(played->code, 0);
    EXPECT_GT(ringPixels(dir->path() / "data" / "shots" / "finale-ring.png"), 200);
    EXPECT_EQ(ringPixels(dir->path() / "data" / "GalleryImageName.png"), 0);
}

// --- small scripts ---------------------------------------------------------------

class KeysTest : public ::testing::Test {
protected:
    Played run(const std::string& script, const std::string& scene, std::optional<double> scan = std::nullopt) {
        const fs::path file = dir.path() / "script.txt";
        std::ofstream(file, std::ios::binary) << script;
        GameOptions o = optionsIn(dir.path(), file.string());
        o.startScene = scene;
        o.switchScan = scan;
        return play(o);
    }
    mz::test::TempDir dir;
};

constexpr const char* kPizza = "GamePlayScenePizzaMaking";

TEST_F(KeysTest, TabAndTheArrowsGoRoundInTheScenesOrder) {
    // At 6 s the onion is the one step open and the loading screen has given
    // back and next their touches; they come after it.
    Played r = run("until scene GamePlayScenePizzaMaking 5\nwait 6\n"
                   "key tab\n"                      // shows the ring on the onion
                   "key tab\nkey right\nkey down\n"   // back, next, round to the onion
                   "key shift-tab\nkey left\nkey up\nquit\n",
                   kPizza);
    ASSERT_EQ(r.code, 0);
    EXPECT_EQ(r.focus(), (std::vector<std::string>{"onion", "backItem", "nextItem", "onion", "nextItem", "backItem",
                                                   "onion"}));
    EXPECT_TRUE(r.activated().empty());
    for (const json_t* e : r.of("focus")) EXPECT_EQ(str(e, "scene"), kPizza);
}

TEST_F(KeysTest, EnterDoesNothingWhileTheStepsSequenceRuns) {
    // The onion jumps to the board for about 0.8 s before the knife opens.
    Played r = run("until scene GamePlayScenePizzaMaking 5\nwait 1\n"
                   "key enter\nwait 0.2\nkey enter\nkey space\nwait 0.2\nkey enter\nquit\n",
                   kPizza);
    ASSERT_EQ(r.code, 0);
    EXPECT_EQ(r.activated(), std::vector<std::string>{"onion"});
    EXPECT_EQ(r.heard("sounds/selection.mp3"), 0) << "nothing else was touched";
}

TEST_F(KeysTest, TheExitPanelStartsOnNoAndGivesTheFocusBack) {
    Played r = run("until scene GamePlayScenePizzaMaking 5\nwait 1\n"
                   "key tab\nkey back\nwait 0.6\n"
                   "key right\nkey left\n"          // yes, and back to no: enter there
                   "key enter\nwait 1\nquit\n",
                   kPizza);
    ASSERT_EQ(r.code, 0) << "yes was never pressed";
    EXPECT_EQ(r.focus(), (std::vector<std::string>{"onion", "no", "yes", "no", "onion"}));
    EXPECT_EQ(r.activated(), std::vector<std::string>{"no"});
}

TEST_F(KeysTest, TheRingShowsFromTheFirstKeyAndHidesAtTheFirstTouch) {
    // Past the loading screen, which the ring passes under.
    Played r = run("until scene GamePlayScenePizzaMaking 5\nwait 6\n"
                   "capture before.png\nkey tab\ncapture keyed.png\ntap 10 10\ncapture touched.png\n"
                   "key tab\ncapture again.png\nquit\n",
                   kPizza);
    ASSERT_EQ(r.code, 0);
    const fs::path data = dir.path() / "data";
    EXPECT_EQ(ringPixels(data / "before.png"), 0);
    EXPECT_GT(ringPixels(data / "keyed.png"), 200);
    EXPECT_EQ(ringPixels(data / "touched.png"), 0);
    EXPECT_GT(ringPixels(data / "again.png"), 200);
    // The tab after the touch shows the ring where it was, without moving it.
    EXPECT_EQ(r.focus(), std::vector<std::string>{"onion"});
}

// On a first start the policy window lies over the main menu, play half
// under it: the focus starts on play and its ring passes under the window.
TEST_F(KeysTest, TheRingStartsOnPlayAndPassesUnderThePolicyWindow) {
    Played r = run("until scene MainMenu 10\nwait 1\nkey tab\nwait 0.3\ncapture menu.png\nquit\n", "");
    ASSERT_EQ(r.code, 0);
    EXPECT_EQ(r.focus(), std::vector<std::string>{"playItem"});
    const fs::path shot = dir.path() / "data" / "menu.png";
    EXPECT_GT(ringPixels(shot), 200);
    // The policy window's inside, at 960 x 640 (its picture spans about
    // 205..755 by 145..490 pixels there).
    EXPECT_EQ(ringPixels(shot, {215, 155, 745, 480}), 0);
}

TEST_F(KeysTest, WithNoKeyPressedNothingOfOursIsInTheTrace) {
    Played r = run("until scene GamePlayScenePizzaMaking 5\nwait 1\ntap @onion\nwait 1\nkey back\nwait 1\nquit\n", kPizza);
    ASSERT_EQ(r.code, 0);
    EXPECT_TRUE(r.of("focus").empty());
    EXPECT_TRUE(r.of("activate").empty());
    for (const json_t* e : r.of("setting")) EXPECT_NE(str(e, "key"), KeyPlay::kSettingKey);
}

// Holding the key stirs on stroke after stroke: a test filter before the
// runner's swallows the key's release, as a held key never sends it.
TEST_F(KeysTest, HoldingTheKeyKeepsStirringPressingMakesOneStroke) {
    constexpr const char* kSalad = "GamePlaySceneSaladMaking";
    constexpr const char* kEnd = "sounds/7th-mayonnaise/speaking/end.mp3";
    std::string toTheSpoon = "until scene GamePlaySceneSaladMaking 5\n";
    // The six fruits, the mayonnaise and the spoon in: 40 presses (see keys.txt).
    for (int i = 0; i < 42; ++i) toTheSpoon += "wait 1\nkey enter\n";
    Played pressed = run(toTheSpoon + "wait 10\nquit\n", kSalad);
    ASSERT_EQ(pressed.code, 0);
    ASSERT_FALSE(pressed.activated().empty());
    EXPECT_EQ(pressed.activated().back(), "spoon");
    EXPECT_EQ(pressed.heard(kEnd), 0) << "a press is one stroke, far from done";

    bool holding = false;
    mz::Director::instance().setInputFilter([&holding](const mz::InputEvent& e) {
        const auto* k = std::get_if<mz::KeyEvent>(&e);
        return holding && k && k->key == mz::KeyCode::Enter && !k->pressed;
    });
    // Held from the last press on.
    std::string held = toTheSpoon;
    held.erase(held.rfind("key enter"));
    holding = true;
    Played h = run(held + "key enter\nwait 10\nquit\n", kSalad);
    mz::Director::instance().setInputFilter(nullptr);
    ASSERT_EQ(h.code, 0);
    EXPECT_EQ(h.heard(kEnd), 1) << "held, the stirring goes on to its end";
}

// --- one switch ---------------------------------------------------------------

TEST_F(KeysTest, ScanningStepsOnByItselfAndAnyKeyOrClickActs) {
    // The onion opens at 0.5 s after the fade: the focus is on it.
    Played r = run("until scene GamePlayScenePizzaMaking 5\nwait 0.6\n"
                   "tap 10 10\n"                    // the onion, by a click far from it
                   "wait 11\nquit\n",
                   kPizza, 1.5);
    ASSERT_EQ(r.code, 0);
    EXPECT_EQ(r.activated(), std::vector<std::string>{"onion"});
    // Then the knife opens; once the loading screen has let back and next
    // take touches, the scan goes round the knife, back and next.
    const std::vector<std::string> want = {"onion", "knife", "backItem", "nextItem", "knife", "backItem"};
    const auto f = r.focus();
    ASSERT_GE(f.size(), want.size());
    EXPECT_EQ(std::vector<std::string>(f.begin(), f.begin() + static_cast<long>(want.size())), want);
    // Each step of the scan waits its 1.5 s.
    const auto moves = r.of("focus");
    EXPECT_NEAR(num(moves[3], "t") - num(moves[2], "t"), 1.5, 0.034);
    EXPECT_EQ(r.heard("sounds/selection.mp3"), 0) << "the click itself touched nothing";
}

TEST_F(KeysTest, TheScanHoldsWhileAStepsSequenceRuns) {
    // Each step taken by a click once the scan is on it; the capsicum's cut
    // runs 7.9 to 11.4 s, after the loading screen has let back and next in.
    Played r = run("until scene GamePlayScenePizzaMaking 5\nwait 0.6\ntap 10 10\nwait 0.8\ntap 10 10\n"
                   "wait 0.8\ntap 10 10\nwait 3.2\ntap 10 10\nwait 0.9\ntap 10 10\nwait 0.8\ntap 10 10\n"
                   "wait 5\nquit\n",
                   kPizza, 1.0);
    ASSERT_EQ(r.code, 0);
    ASSERT_EQ(r.activated(), (std::vector<std::string>{"onion", "knife", "knife", "firstCapsicum", "knife", "knife"}));
    std::vector<std::string> duringTheCut;
    for (const json_t* e : r.of("focus"))
        if (num(e, "t") > 7.9 && num(e, "t") < 11.4) duringTheCut.push_back(str(e, "node"));
    EXPECT_TRUE(duringTheCut.empty()) << "the scan moved on to " << duringTheCut.front();
    // Once the next step opens, the focus is on it and the scan goes on.
    const auto f = r.focus();
    ASSERT_GE(f.size(), 6u);
    EXPECT_EQ(f[4], "secondCapsicum");
    EXPECT_EQ(f[5], "backItem");
}

TEST_F(KeysTest, TheScanIsRememberedUntilSwitchedOff) {
    const std::string script = "until scene GamePlayScenePizzaMaking 5\nwait 4\nquit\n";
    Played on = run(script, kPizza, 2.0);
    ASSERT_EQ(on.code, 0);
    bool stored = false;
    for (const json_t* e : on.of("setting"))
        stored |= str(e, "key") == KeyPlay::kSettingKey && num(e, "value") == 2000;
    EXPECT_TRUE(stored);
    EXPECT_FALSE(run(script, kPizza).focus().empty()) << "remembered";
    EXPECT_TRUE(run(script, kPizza, 0.0).focus().empty()) << "switched off";
    EXPECT_TRUE(run(script, kPizza).focus().empty()) << "and that is remembered too";
}

} // namespace
