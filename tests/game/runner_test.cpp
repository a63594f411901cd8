// The headless runner, driven in-process with small scripts: bad lines,
// what each command leaves in the trace, scripted input as the game gets
// it, node lookup, the trace's JSON, and the replay checker.
#include <gtest/gtest.h>
#include <jansson.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "engine/director/director.h"
#include "engine/services/downloader.h"
#include "engine/services/http_client.h"
#include "engine/nodes/input.h"
#include "engine/nodes/node.h"
#include "engine/director/screen_capture.h"
#include "engine/nodes/sprite.h"
#include "engine/core/task_queue.h"
#include "engine/render/texture.h"
#include "platform/desktop_host.h"
#include "platform/headless_runner.h"
#include "platform/replay_script.h"
#include "platform/scene_inspector.h"
#include "platform/trace_writer.h"
#include "support/drain.h"
#include "support/loopback_http_server.h"
#include "support/test_support.h"
#include "trace_json.h"
#include "trace_check.h"

namespace fs = std::filesystem;

namespace {


// One finished run: its exit status and its trace, line by line.
struct Played {
    // Stays -1 until the runner has returned, which sets it apart from the statuses 0 to 3 that
    // the tests expect.
    int code = -1;
    // Line and event with the same index belong together. The raw text is kept as well because the
    // replay test compares runs byte for byte, which parsed events would not show.
    std::vector<std::string> lines;
    std::vector<Json> events;

    // The pointers are borrowed from events, so they hold only as long as this Played keeps them.
    // Assigning a new run to the same variable leaves them dangling.
    std::vector<const json_t*> of(const std::string& type) const {
        std::vector<const json_t*> out;
        for (const auto& e : events)
            if (str(e.get(), "type") == type) out.push_back(e.get());
        return out;
    }
    // Returns the last write of the key, or null if there was none. The last one counts because a
    // script may set a key that the launch has already written.
    const json_t* setting(const std::string& key) const {
        const json_t* found = nullptr;
        for (const json_t* e : of("setting"))
            if (str(e, "key") == key) found = e;
        return found;
    }
    bool logged(const std::string& fragment) const {
        for (const json_t* e : of("log"))
            if (str(e, "text").find(fragment) != std::string::npos) return true;
        return false;
    }
};

// One temporary directory per test holds the script, the trace and the data directory. Several
// runs within a test therefore share the stored settings, unless the test removes data() in
// between.
class RunnerTest : public ::testing::Test {
protected:
    GameOptions options() const {
        GameOptions o;
        o.headless = true;
        o.assetsDir = MZ_SOURCE_DIR "/assets";
        o.dataDir = data();
        o.script = (dir.path() / "script.txt").string();
        o.trace = (dir.path() / "trace.jsonl").string();
        return o;
    }
    // Only the path: a test that wants a file in it before the run has to create the directory
    // first.
    std::string data() const { return (dir.path() / "data").string(); }

    Played run(const std::string& script, GameOptions o) {
        // The stream is a temporary that closes at the end of this statement, so the script is
        // completely on disk before the runner opens it. Binary mode keeps the line ends as given.
        std::ofstream(o.script, std::ios::binary) << script;
        Played r;
        r.code = runHeadless(o);
        std::ifstream in(o.trace);
        for (std::string line; std::getline(in, line);) {
            json_error_t error;
            Json event(json_loads(line.c_str(), 0, &error));
            EXPECT_TRUE(event) << "not JSON: " << line << " (" << error.text << ")";
            // A line that is not JSON has already failed the test. It is left out of both lists,
            // so they stay the same length.
            if (!event) continue;
            r.lines.push_back(line);
            r.events.push_back(std::move(event));
        }
        // Every run ends with its exit event, carrying the status returned.
        EXPECT_FALSE(r.events.empty());
        // Reading the last event of an empty list would be undefined, and the expectation above
        // does not stop the function.
        if (!r.events.empty()) {
            EXPECT_EQ(str(r.events.back().get(), "type"), "exit");
            EXPECT_EQ(num(r.events.back().get(), "code"), r.code);
        }
        return r;
    }
    Played run(const std::string& script) { return run(script, options()); }

    mz::test::TempDir dir;
};

TEST_F(RunnerTest, BadLinesStopWithStatusTwoNamingTheLine) {
    struct Case {
        const char* script;
        int line;
        // Only a fragment of the message, which is why some of the texts below end in the middle
        // of a quotation.
        const char* says;
        bool played;  // found while running rather than while parsing
    };
    const Case cases[] = {
        {"wait 1\njump 3\n", 2, "unknown command 'jump'", false},
        {"wait soon\n", 1, "bad number 'soon'", false},
        {"wait -1\n", 1, "wait must not be negative", false},
        {"wait 1e300\n", 1, "wait of more than a day", false},
        {"# note\n\ntap\n", 3, "missing point", false},
        {"tap 5\n", 1, "point wants X Y", false},
        {"set float x 1\n", 1, "unknown setting type 'float'", false},
        {"set int x 1.5\n", 1, "bad int '1.5'", false},
        {"set bool x yes\n", 1, "bad bool 'yes'", false},
        {"drag 1 2 -> 3\n", 1, "end point wants X Y", false},
        {"drag 1 2 3 4\n", 1, "drag wants '->'", false},
        {"drag 1 2 -> 3 4 in 1 in 2\n", 1, "unexpected 'in'", false},
        {"host showAd {\"a\":\n", 1, "bad JSON", false},
        {"host showAd {} extra\n", 1, "unexpected 'extra'", false},
        {"until Policy\n", 1, "until wants 'scene", false},
        {"key home\n", 1, "unknown key 'home'", false},
        {"move 1 2\n", 1, "move with no touch down", false},
        {"down 1 2\ntap 3 4\n", 2, "tap while the touch from line 1 is down", false},
        {"dump now\n", 1, "unexpected 'now'", false},
        {"set string s \"open\n", 1, "unterminated string", false},
        {"wait 0.1\ntap @nowhere\n", 2, "no node @nowhere", true},
        {"drag 1 1 -> @Policy/nowhere\n", 1, "no node @Policy/nowhere", true},
        {"capture ../outside.png\n", 1, "'../outside.png' is no file name inside", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        Played r = run(c.script);
        EXPECT_EQ(r.code, 2);
        EXPECT_TRUE(r.logged("script line " + std::to_string(c.line) + ": " + c.says)) << r.lines.front();
        // A malformed script plays nothing at all.
        EXPECT_EQ(r.of("scene").empty(), !c.played);
    }
}

TEST_F(RunnerTest, UnreadableScriptIsStatusTwo) {
    GameOptions o = options();
    Played r = run("", o);
    EXPECT_EQ(r.code, 0);  // an empty script plays nothing and ends well
    o.script = (dir.path() / "missing.txt").string();
    // The runner is called directly because run() would first write the script file, and this one
    // has to be missing.
    EXPECT_EQ(runHeadless(o), 2);
}

TEST_F(RunnerTest, CommandsLeaveTheirEvents) {
    struct Case {
        const char* name;
        const char* script;
        int code;
        // Gets the data directory as an argument because these lambdas capture nothing, and the
        // capture case needs the path to find its pictures.
        std::function<void(const Played&, const std::string& data)> check;
        // Only the capture case sets its own size, to compare it with the size stored in the PNG.
        int width = 960, height = 640;
    };
    const Case cases[] = {
        {"set writes typed values", "set bool flag true\nset int n -7\nset string s \"a \\\"b\\\" #c\" # note\nset string w plain\n", 0,
         [](const Played& r, const std::string&) {
             // All four must be there before their values are read. A failed ASSERT leaves only
             // this lambda, and the loop below goes on with the next case.
             ASSERT_TRUE(r.setting("flag") && r.setting("n") && r.setting("s") && r.setting("w"));
             EXPECT_TRUE(json_is_true(json_object_get(r.setting("flag"), "value")));
             EXPECT_EQ(json_integer_value(json_object_get(r.setting("n"), "value")), -7);
             // Inside quotes an escaped quote and a # are part of the value; the # after the
             // closing quote starts a comment.
             EXPECT_EQ(str(r.setting("s"), "value"), "a \"b\" #c");
             EXPECT_EQ(str(r.setting("w"), "value"), "plain");
         }},
        {"host delivers an envelope", "host returnFromBanner {\"bundleid\": \"50\"}  # banner\nhost ping\n", 0,
         [](const Played& r, const std::string&) {
             auto in = r.of("host-in");
             ASSERT_EQ(in.size(), 2u);
             // The braces in the script become the params object as they are. The ping below has
             // none, and its envelope then lacks that key altogether instead of carrying an empty
             // object.
             EXPECT_EQ(str(in[0], "text"),
                       "{\"calling_method_name\":\"returnFromBanner\",\"calling_method_params\":{\"bundleid\":\"50\"}}");
             EXPECT_EQ(str(in[1], "text"), "{\"calling_method_name\":\"ping\"}");
         }},
        {"host-raw delivers the rest of the line", "host-raw {oops # all of it\n", 0,
         [](const Played& r, const std::string&) {
             auto in = r.of("host-in");
             ASSERT_EQ(in.size(), 1u);
             // Neither the broken JSON nor the # is touched, so a script can send the game a
             // message that the plain host command would refuse.
             EXPECT_EQ(str(in[0], "text"), "{oops # all of it");
         }},
        {"wait advances whole frames", "wait 1\ndump\nwait 0.01\ndump\nwait 0\ndump\n", 0,
         [](const Played& r, const std::string&) {
             auto dumps = r.of("dump");
             ASSERT_EQ(dumps.size(), 3u);
             // A wait runs whole frames until at least the time asked has passed. The 0.01 s below
             // cost a full frame of about 0.033 s, which gives 1.033, and a wait of 0 runs none,
             // so the third dump has the same time.
             EXPECT_EQ(num(dumps[0], "t"), 1.0);
             EXPECT_EQ(num(dumps[1], "t"), 1.033);  // at least the time asked: one frame
             EXPECT_EQ(num(dumps[2], "t"), 1.033);
         }},
        {"capture writes the next frame", "capture shot.png\ncapture shots/deeper.png\ncapture /proc/forbidden.png\n", 0,
         [](const Played& r, const std::string& data) {
             auto shots = r.of("capture");
             ASSERT_EQ(shots.size(), 3u);
             const std::string file = (fs::path(data) / "shot.png").string();
             EXPECT_EQ(str(shots[0], "file"), file);
             EXPECT_TRUE(json_is_true(json_object_get(shots[0], "ok")));
             EXPECT_EQ(num(shots[0], "t"), 0.033);  // one frame was drawn for it
             // The PNG is of the runner's window size.
             std::ifstream png(file, std::ios::binary);
             // The first 24 bytes are enough: 8 of signature, 4 of length and 4 of type for the
             // first chunk, then the width at byte 16 and the height at byte 20, both with the
             // highest byte first.
             unsigned char head[24] = {};
             png.read(reinterpret_cast<char*>(head), sizeof head);
             EXPECT_EQ(std::memcmp(head, "\x89PNG\r\n\x1a\n", 8), 0);
             auto be32 = [&](int at) { return head[at] << 24 | head[at + 1] << 16 | head[at + 2] << 8 | head[at + 3]; };
             EXPECT_EQ(be32(16), 320);
             EXPECT_EQ(be32(20), 200);
             // Directories are made as needed; a place no one may write is a failed capture.
             EXPECT_TRUE(fs::is_regular_file(fs::path(data) / "shots/deeper.png"));
             EXPECT_TRUE(json_is_true(json_object_get(shots[1], "ok")));
             // An absolute path is used as written. The failure is reported in the event alone;
             // the script plays on and the run still ends with 0.
             EXPECT_EQ(str(shots[2], "file"), "/proc/forbidden.png");
             EXPECT_TRUE(json_is_false(json_object_get(shots[2], "ok")));
         },
         320, 200},
        {"dump lists the named nodes", "dump\n", 0,
         [](const Played& r, const std::string&) {
             auto dumps = r.of("dump");
             ASSERT_EQ(dumps.size(), 1u);
             const json_t* nodes = json_object_get(dumps[0], "nodes");
             ASSERT_GE(json_array_size(nodes), 2u);
             // The scene comes first as the top of the tree. Its parent must be present and null:
             // json_is_null is false for a key that is missing.
             const json_t* scene = json_array_get(nodes, 0);
             EXPECT_EQ(str(scene, "name"), "Policy");
             EXPECT_EQ(str(scene, "class"), "Scene");
             EXPECT_TRUE(json_is_null(json_object_get(scene, "parent")));
             EXPECT_TRUE(json_is_null(json_object_get(scene, "texture")));
             const json_t* layer = json_array_get(nodes, 1);
             EXPECT_EQ(str(layer, "class"), "Policy");
             // This is the scene's name, not the layer's own class, although the two read the same
             // here.
             EXPECT_EQ(str(layer, "parent"), "Policy");
             for (const char* key : {"visible", "opacity", "x", "y", "scale_x", "scale_y", "rotation", "z"})
                 EXPECT_TRUE(json_object_get(layer, key)) << key;
             EXPECT_EQ(num(layer, "opacity"), 255);
         }},
        {"until passes at the start-up scene", "until scene Policy\nset bool after true\n", 0,
         [](const Played& r, const std::string&) {
             EXPECT_TRUE(r.setting("after"));
             auto scenes = r.of("scene");
             // The scene's creation and its entry are separate events, in that order.
             ASSERT_GE(scenes.size(), 2u);
             EXPECT_EQ(str(scenes[0], "name"), "Policy");
             EXPECT_EQ(str(scenes[0], "phase"), "created");
             EXPECT_EQ(str(scenes[1], "phase"), "entered");
         }},
        {"until fails after its limit", "wait 0.1\nuntil scene Nowhere 0.5\nset bool after true\n", 1,
         [](const Played& r, const std::string&) {
             EXPECT_TRUE(r.logged("script line 2: scene Nowhere not reached within 0.5 s"));
             // The limit counts from the until line itself: 0.1 s of waiting and 0.5 s of limit
             // end the run at 0.6.
             EXPECT_EQ(num(r.events.back().get(), "t"), 0.6);
             EXPECT_FALSE(r.setting("after"));
         }},
        {"quit stops at once", "quit\nset bool after true\n", 0,
         [](const Played& r, const std::string&) {
             EXPECT_FALSE(r.setting("after"));
             // No frame is drawn for a script that starts with quit, so the exit still carries
             // time 0.
             EXPECT_EQ(num(r.events.back().get(), "t"), 0.0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameOptions o = options();
        // The size goes into fresh options for each case, so the capture case's small window does
        // not carry over to the next.
        o.width = c.width;
        o.height = c.height;
        Played r = run(c.script, o);
        EXPECT_EQ(r.code, c.code);
        c.check(r, data());
    }
}

// Policy writes its launch values before the first frame, in table order.
TEST_F(RunnerTest, PolicyLaunchSettingsComeInOrder) {
    Played r = run("wait 0.05\n");
    std::vector<std::string> keys;
    for (const json_t* e : r.of("setting")) {
        // The run lasts 0.05 s, so a setting written in a later frame would show up here with a
        // later time.
        EXPECT_EQ(num(e, "t"), 0.0);
        keys.push_back(str(e, "key"));
    }
    const std::vector<std::string> first = {"scaleY", "adData", "totalCoins", "currentLevel", "soundState"};
    // Looks for the five keys as one unbroken run. Other settings may come before or after them,
    // but none in between.
    auto at = std::search(keys.begin(), keys.end(), first.begin(), first.end());
    ASSERT_NE(at, keys.end());
    EXPECT_TRUE(json_is_false(json_object_get(r.setting("scaleY"), "value")));
    EXPECT_EQ(json_integer_value(json_object_get(r.setting("totalCoins"), "value")), 20);
    EXPECT_TRUE(json_is_true(json_object_get(r.setting("soundState"), "value")));
}

TEST_F(RunnerTest, WhatOpeningTheStoreSaysIsInTheTrace) {
    fs::create_directories(data());
    // Opening and closing the stream leaves a file of zero bytes in the store's place before the
    // runner opens it.
    std::ofstream(fs::path(data()) / "settings.sqlite").close();  // empty: damaged
    Played r = run("wait 0.05\n");
    EXPECT_EQ(r.code, 0);
    EXPECT_TRUE(r.logged("was damaged (the file is empty); moved it aside"));
    // The damaged store is renamed and not deleted, and the game goes on to start normally.
    EXPECT_TRUE(fs::exists(fs::path(data()) / "settings.sqlite.damaged-1"));
}

// What the game receives: the director's input filter sees every event of
// the frame it is dispatched in. The runner plays on the director it finds.
TEST_F(RunnerTest, ScriptedInputReachesTheGameFrameByFrame) {
    struct Seen {
        uint64_t frame;
        mz::InputEvent event;
    };
    std::vector<Seen> seen;
    // The filter notes the frame count at the moment of dispatch, since what matters is in which
    // frame an event arrives and not just the order.
    mz::Director::instance().setInputFilter([&seen](const mz::InputEvent& e) {
        seen.push_back({mz::Director::instance().getFrameCount(), e});
        return false;
    });
    // Each of these commands except down starts on the frame after the one before it ended. A tap
    // begins and ends within one frame, so the first two taken together use frames 0 and 1.
    Played r = run("tap 100 200\n"
                "tap @Policy\n"
                "drag 0 0 -> 30 60 in 0.1 steps 3\n"
                "down 10 10\nmove 20 20\nup\n"
                "drag 5 5 -> 9 9 in 0\n"
                "key back\n");
    EXPECT_EQ(r.code, 0);
    using P = mz::TouchPhase;
    struct Want {
        uint64_t frame;
        P phase;
        float x, y;
    };
    // The three steps of the first drag cover a third of the way each, (10, 20) at a time, one per
    // frame over 0.1 s. The last move and the lift share frame 5. With "in 0" the whole drag falls
    // into frame 9, yet the move is still sent between touch and lift.
    const Want touches[] = {
        {0, P::Began, 100, 200}, {0, P::Ended, 100, 200},
        {1, P::Began, 480, 320}, {1, P::Ended, 480, 320},  // centre of the Policy layer
        {2, P::Began, 0, 0},     {3, P::Moved, 10, 20},    {4, P::Moved, 20, 40},
        {5, P::Moved, 30, 60},   {5, P::Ended, 30, 60},
        {6, P::Began, 10, 10},   {7, P::Moved, 20, 20},    {8, P::Ended, 20, 20},
        {9, P::Began, 5, 5},     {9, P::Moved, 9, 9},      {9, P::Ended, 9, 9},
    };
    // The two beyond the table are the press and the release of the back key.
    ASSERT_EQ(seen.size(), std::size(touches) + 2);
    for (size_t i = 0; i < std::size(touches); ++i) {
        SCOPED_TRACE(i);
        const auto* t = std::get_if<mz::TouchEvent>(&seen[i].event);
        ASSERT_TRUE(t);
        EXPECT_EQ(seen[i].frame, touches[i].frame);
        EXPECT_EQ(t->phase, touches[i].phase);
        EXPECT_FLOAT_EQ(t->location.x, touches[i].x);
        EXPECT_FLOAT_EQ(t->location.y, touches[i].y);
    }
    for (size_t i = std::size(touches); i < seen.size(); ++i) {
        const auto* k = std::get_if<mz::KeyEvent>(&seen[i].event);
        ASSERT_TRUE(k);
        EXPECT_EQ(k->key, mz::KeyCode::Back);
        // True for the first of the two events: the press comes before the release, and both are
        // in frame 10.
        EXPECT_EQ(k->pressed, i == std::size(touches));
        EXPECT_EQ(seen[i].frame, 10u);
    }
}

// The game's own photo (the snapshot scene) is grabbed from the runner's frames.
TEST_F(RunnerTest, GameCaptureDrawsThroughTheRunner) {
    bool saved = false;
    std::string where;
    mz::Director::instance().setInputFilter([&](const mz::InputEvent& e) {
        // Reacts to the press alone, because the key's release passes through the filter too and
        // would ask for a second photo.
        if (std::holds_alternative<mz::KeyEvent>(e) && std::get<mz::KeyEvent>(e).pressed)
            mz::captureScreen([&](bool ok, const std::string& path) {
                saved = ok;
                where = path;
            }, "photo.png");
        return false;
    });
    // The photo is taken from a drawn frame, so the script has to wait a little for the callback
    // to run before it ends.
    Played r = run("key back\nwait 0.1\n");
    EXPECT_EQ(r.code, 0);
    EXPECT_TRUE(saved);
    // The callback gets the full path: the plain name it was given is placed in the data
    // directory.
    EXPECT_EQ(where, (fs::path(data()) / "photo.png").string());
    EXPECT_TRUE(fs::is_regular_file(where));
}

// Each row that fires is in the trace by its step name and scene: a tap, a
// drag's pick-up and its drop, each before what the row plays.
TEST_F(RunnerTest, FiredStepsAreInTheTrace) {
    GameOptions o = options();
    o.startScene = "GamePlaySceneNutsMaking";
    // Of the four touches only two fire anything. The first tap comes too early and the last one
    // hits an empty spot, and neither may leave a step in the trace.
    Played r = run("until scene GamePlaySceneNutsMaking 5\n"
                   "tap @meatMachine\n"  // before the switch is enabled: nothing fires
                   "wait 0.6\n"
                   "tap @meatMachine\n"
                   "wait 0.6\n"
                   "drag @meatPieces[1] -> 700 300 in 0.5\n"
                   "tap 20 600\n",
                   o);
    ASSERT_EQ(r.code, 0);
    const auto steps = r.of("step");
    // One drag makes two entries, since picking the piece up and dropping it are reported apart.
    const std::vector<std::pair<std::string, std::string>> want = {{"K1", "tap"}, {"K2", "pick-up"}, {"K2", "drop"}};
    ASSERT_EQ(steps.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(str(steps[i], "name"), want[i].first);
        EXPECT_EQ(str(steps[i], "how"), want[i].second);
        EXPECT_EQ(str(steps[i], "scene"), "GamePlaySceneNutsMaking");
    }
    // The switch's click follows its step in the same frame.
    for (size_t i = 0; i + 1 < r.events.size(); ++i) {
        // Comparing pointers finds the step's place among all events, because of() hands out the
        // same objects that events holds.
        if (r.events[i].get() != steps[0]) continue;
        const json_t* next = r.events[i + 1].get();
        EXPECT_EQ(str(next, "type"), "effect");
        EXPECT_EQ(str(next, "path"), "sounds/8th-meat-machine/on-button.mp3");
        EXPECT_EQ(num(next, "t"), num(steps[0], "t"));
    }
}

TEST_F(RunnerTest, GameEndingItselfStopsWithItsCode) {
    mz::Director::instance().setInputFilter([](const mz::InputEvent& e) {
        // The game ends itself with 3 during the key event. The runner has to return that code in
        // place of its own 0 and drop the rest of the script.
        if (std::holds_alternative<mz::KeyEvent>(e)) mz::Director::instance().end(3);
        return false;
    });
    Played r = run("key back\nset bool after true\n");
    EXPECT_EQ(r.code, 3);
    EXPECT_FALSE(r.setting("after"));
}

// Against the window's host with no ad, every frame scene's loading screen
// ends on the host's close, about 2 s after the scene is made (the
// interstitial is asked for at show + 1 s); with ads the card stays its 5 s
// and the bar ends the screen first.
TEST_F(RunnerTest, DesktopHostEndsEachLoadingScreenAtItsInterstitial) {
    const char* scenes[] = {"GamePlaySceneAnnoucement", "GamePlayScenePizzaMaking", "GamePlaySceneSaladMaking",
                            "GamePlaySceneNutsMaking",  "GamePlaySceneRollMaking",  "GamePlaySceneRollMaking1",
                            "GamePlaySceneDressing"};
    for (bool ads : {false, true}) {
        for (const char* scene : scenes) {
            SCOPED_TRACE(std::string(scene) + (ads ? " with ads" : ""));
            // Each run starts from an empty store, so nothing saved by the scene before it can
            // change this one.
            fs::remove_all(data());
            GameOptions o = options();
            o.startScene = scene;
            o.desktopHost = true;
            o.ads = ads;
            // The 7 s have to reach past the slower end, 6.0 s with ads, and also past the card's
            // own close, or the count of closes below would come out short.
            Played r = run(std::string("until scene ") + scene + " 5\nwait 7\n", o);
            ASSERT_EQ(r.code, 0);
            double created = -1;
            for (const json_t* e : r.of("scene"))
                if (str(e, "name") == scene && str(e, "phase") == "created") created = num(e, "t");
            ASSERT_GE(created, 0);
            double ended = -1;
            // Keeps the first time loading is switched off after the scene was made. A write from
            // before that gives a negative difference, which the next write still replaces.
            for (const json_t* e : r.of("setting"))
                if (str(e, "key") == "isOnLoading" && json_is_false(json_object_get(e, "value")) && ended < 0)
                    ended = num(e, "t") - created;
            EXPECT_NEAR(ended, ads ? 6.0 : 2.0, 0.1);
            int closes = 0;
            for (const json_t* e : r.of("host-in")) closes += str(e, "text").find("onCloseReturn") != std::string::npos;
            // With ads the card closes by itself at 7 s, after the bar.
            EXPECT_EQ(closes, 1);
        }
    }
}

// Play by keys against the window's host as against the scripted one:
// Enter on the main menu uses play, and the announcement follows.
TEST_F(RunnerTest, KeysPlayAgainstEitherHost) {
    for (bool desktop : {false, true}) {
        SCOPED_TRACE(desktop ? "desktop host" : "scripted host");
        // The second host must not find the store left by the first, or the two runs would start
        // differently.
        fs::remove_all(data());
        GameOptions o = options();
        o.desktopHost = desktop;
        Played r = run("until scene MainMenu 10\nwait 1\nkey enter\nuntil scene GamePlaySceneAnnoucement 5\n", o);
        EXPECT_EQ(r.code, 0);
        // Exactly one: the single Enter may not use a second item, either on the menu or in the
        // scene that follows.
        ASSERT_EQ(r.of("activate").size(), 1u);
        EXPECT_EQ(str(r.of("activate")[0], "scene"), "MainMenu");
    }
}

// Against the window's host, what it says on screen is in the trace: the
// photo saved (into the data directory, never the user's folders) and the
// store page that does not open here. The default host shows nothing.
TEST_F(RunnerTest, DesktopHostNoticesAreTracedOnlyAgainstThatHost) {
    // The replay file of the finale is read from the source tree and played here as it stands.
    std::ifstream in(fs::path(MZ_SOURCE_DIR) / "tests/replays/finale_camera.txt");
    const std::string finale{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const std::string menu = "until scene MainMenu 10\nwait 1\ntap @moreItem\nwait 0.5\n";
    // Copies the texts out of the events, so they stay valid when r is assigned the second run
    // below.
    auto notices = [](const Played& r) {
        std::vector<std::string> out;
        for (const json_t* e : r.of("notice")) out.push_back(str(e, "text"));
        return out;
    };
    for (bool desktop : {false, true}) {
        SCOPED_TRACE(desktop ? "desktop host" : "scripted host");
        fs::remove_all(data());
        GameOptions o = options();
        o.desktopHost = desktop;
        o.startScene = "GamePlaySceneDressing";
        Played r = run(finale, o);
        ASSERT_EQ(r.code, 0);
        const auto saved = notices(r);
        // A folder inside the data directory, which removing data() clears away before each run.
        const fs::path pictures = fs::path(data()) / "Pictures";
        if (!desktop) {
            EXPECT_TRUE(saved.empty());
            EXPECT_FALSE(fs::exists(pictures));
        } else {
            ASSERT_EQ(saved.size(), 1u);
            ASSERT_TRUE(saved[0].starts_with("Photo saved to Pictures: Marzipanville ")) << saved[0];
            // The file's name is whatever follows the fixed start of the notice, so the message
            // and the file on disk are checked against each other.
            EXPECT_TRUE(fs::is_regular_file(pictures / saved[0].substr(std::string("Photo saved to Pictures: ").size())));
        }
        fs::remove_all(data());
        // With no start scene set the game starts in its usual way, which the wait for the main
        // menu relies on.
        o.startScene.clear();
        r = run(menu, o);
        ASSERT_EQ(r.code, 0);
        // The request for the store page is traced with both hosts. They differ only in whether
        // something is said about it on screen.
        ASSERT_EQ(r.of("url").size(), 1u);
        EXPECT_EQ(notices(r), desktop ? std::vector<std::string>{DesktopHost::kStoreNotice} : std::vector<std::string>{});
    }
}

// The sample promotion site on the test's own loopback server, and the
// replay that shows its promoted apps on the exit panel.
class PromotionReplayTest : public RunnerTest {
protected:
    // The site is copied because two of its texts are rewritten with the address of this server,
    // known only once it runs. The originals in the source tree stay as they are.
    void SetUp() override {
        const fs::path source = fs::path(MZ_SOURCE_DIR) / "tests/promo-site";
        const fs::path site = dir.path() / "site";
        fs::copy(source, site, fs::copy_options::recursive);
        // The two texts name their pictures by absolute address.
        for (const char* text : {"quillomatic_extra/universal/back_exit.xml",
                                 "quillomatic_extra/universal/start_universal_landscape.txt"}) {
            std::string body = readAll(source / text);
            // The marker is 8 characters long. The search starts again from the front after each
            // replacement, and it ends because the address put in does not contain the marker.
            for (size_t at; (at = body.find("{{BASE}}")) != std::string::npos;) body.replace(at, 8, server.url(""));
            std::ofstream(site / text, std::ios::binary) << body;
        }
        server.serveDirectory(site);
        // A slow network: the exit text and a picture take many frames' time.
        server.route("/quillomatic_extra/universal/back_exit.xml",
                     mz::test::HttpRoute(200, readAll(site / "quillomatic_extra/universal/back_exit.xml")).withDelay(0.15));
        // Both answers are given the same content as the files just copied, only later, so the
        // delay is the one difference from the plain directory.
        server.route("/ad.png", mz::test::HttpRoute(200, readAll(site / "ad.png")).withDelay(0.25));
        script = readAll(fs::path(MZ_SOURCE_DIR) / "tests/replays/promotion.txt");
        // A replay file that is missing reads as empty, and an empty script ends with status 0.
        // Without this check the tests would fail later and for a less obvious reason.
        ASSERT_FALSE(script.empty());
    }
    static std::string readAll(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // One run from an empty data directory (the same one each time, so the
    // traces name the same files).
    Played play(uint32_t seed) {
        fs::remove_all(data());
        GameOptions o = options();
        o.startScene = "GamePlayScenePizzaMaking";
        // The same server for each run of a test, so its address is the same in the traces being
        // compared.
        o.promoServer = server.url("");
        o.seed = seed;
        Played r = run(script, o);
        EXPECT_EQ(r.code, 0) << (r.lines.empty() ? "" : r.lines.back());
        return r;
    }
    // The pages in the order they were opened, which is how the seed's choice of promoted pairs
    // becomes visible.
    static std::vector<std::string> storePages(const Played& r) {
        std::vector<std::string> out;
        for (const json_t* e : r.of("url")) out.push_back(str(e, "url"));
        return out;
    }

    // As a member of the derived class it is destroyed before dir in the base, so the server is
    // gone before the directory whose files it serves.
    mz::test::LoopbackHttpServer server;
    std::string script;
};

// Played through with reminders on, the promotion replay is never reminded.
TEST_F(PromotionReplayTest, HearsNoReminderWhenPlayedThrough) {
    // Set up by hand and not through play(), which leaves reminders as options() gives them.
    GameOptions o = options();
    o.startScene = "GamePlayScenePizzaMaking";
    o.promoServer = server.url("");
    o.seed = 1;
    o.reminders = true;
    Played r = run(script, o);
    EXPECT_EQ(r.code, 0);
    EXPECT_TRUE(r.of("reminder").empty());
    // An empty list of reminders would also come from a replay that stopped early, so the store
    // page has to be there as well.
    ASSERT_FALSE(r.of("url").empty()) << "the replay ran to its store page";
}

// Completions land on the frame after their request started, however long
// the network took, so the trace is the same to the byte.
TEST_F(PromotionReplayTest, TwoRunsGiveByteIdenticalTraces) {
    Played first = play(1);
    Played second = play(1);
    // The whole promotion ran: both texts, three pictures, the panel's own
    // request and a store page per tap.
    std::vector<std::string> network;
    for (const auto& e : first.events) {
        const std::string type = str(e.get(), "type");
        // Requests give their status and downloads give "ok" or "failed", all in one list, so the
        // order between the two kinds is checked too.
        if (type == "http") network.push_back(std::to_string(static_cast<long>(num(e.get(), "status"))));
        if (type == "download") network.push_back(json_is_true(json_object_get(e.get(), "ok")) ? "ok" : "failed");
    }
    EXPECT_EQ(network, (std::vector<std::string>{"200", "200", "ok", "ok", "ok", "200"}));
    EXPECT_EQ(storePages(first).size(), 6u);
    // Compares the raw lines with all their times, so a completion that lands one frame later in
    // the second run is enough to fail.
    EXPECT_EQ(first.lines, second.lines);
}

// The exit panels' choice of promoted pair follows the run's seed, not the
// seed of the first run in the process.
TEST_F(PromotionReplayTest, EachRunDrawsTheExitPanelsPairsFromItsOwnSeed) {
    // Seed 3 goes first on purpose. If the first run's seed stayed in force, the run with seed 2
    // would open the same pages, and repeating both at the end shows that neither depends on what
    // ran before.
    const auto three = storePages(play(3));
    const auto two = storePages(play(2));
    // Guards the comparisons below against lists that are short or empty.
    ASSERT_EQ(two.size(), 6u);
    EXPECT_NE(two, three);
    EXPECT_EQ(storePages(play(2)), two);
    EXPECT_EQ(storePages(play(3)), three);
}

// The game makes its own network clients, so the runner traces them through
// the process-wide observers; each sees every instance, after its own one.
TEST(TraceHooks, NetworkCompletionsReachTheProcessWideObservers) {
    mz::TaskQueue queue;
    std::vector<std::string> seen;
    // The observers hold references to locals of this test while they themselves belong to the
    // whole process, so they must be cleared before the test returns.
    mz::HttpClient::setGlobalCompletionObserver(
        [&](const std::string& url, long status) { seen.push_back("http " + url + " " + std::to_string(status)); });
    mz::Downloader::setGlobalCompletionObserver([&](const std::string& url, const std::string& file, bool ok) {
        seen.push_back("download " + url + " " + file + (ok ? " ok" : " failed"));
    });
    {
        mz::HttpClient http(queue);
        http.setCompletionObserver([&](const std::string&, long) { seen.push_back("own http"); });
        // Neither this address nor the "nope:" one below can be fetched, so both end in failure,
        // reported as status 0 and as not ok. A failed request has to reach the observers like any
        // other.
        http.send({"ftp://promo/list", "tag", 1.0, {}});
        mz::Downloader downloads(queue);
        downloads.createDownloadFileTask("nope:pic", "/nonexistent/pic.png", "id");
        // Three entries are due: the client's own observer, the global one for the same request,
        // and the global one for the download.
        ASSERT_TRUE(mz::test::drainUntil(queue, [&] { return seen.size() == 3; }));
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"own http", "http ftp://promo/list 0",
                                              "download nope:pic /nonexistent/pic.png failed"}));
    // Null takes the observers out again. The requests that follow must leave the list empty
    // although they complete as before.
    mz::HttpClient::setGlobalCompletionObserver(nullptr);
    mz::Downloader::setGlobalCompletionObserver(nullptr);
    seen.clear();
    mz::HttpClient http(queue);
    http.send({"ftp://promo/list", "tag", 1.0, {}});
    bool done = false;
    // Only this request has a callback, which gives the loop below something to wait for now that
    // no observer reports.
    http.send({"ftp://promo/again", "tag", 1.0, [&](const mz::HttpResponse&) { done = true; }});
    ASSERT_TRUE(mz::test::drainUntil(queue, [&] { return done; }));
    EXPECT_TRUE(seen.empty());
}

TEST(SceneInspector, FindsNodesFromTheTopOfTheDrawing) {
    auto root = mz::Node::create();
    // The parent owns the new node and the pointer returned is just for looking, so root has to
    // outlive the checks.
    auto add = [](mz::Node* parent, const char* name, int z) {
        auto n = mz::Node::create();
        n->setContentSize({20, 10});
        return parent->addChild(std::move(n), z, name);
    };
    mz::Node* below = add(root.get(), "btn", 0);
    mz::Node* panel = add(root.get(), "panel", 5);
    mz::Node* inPanel = add(panel, "btn", 0);
    mz::Node* hidden = add(root.get(), "hidden", 10);
    // Its z of 10 puts this branch above the panel at 5, so a search by z alone would find the
    // button inside it. Being hidden, it gives way to a node that is shown.
    hidden->setVisible(false);
    mz::Node* inHidden = add(hidden, "btn", 0);
    mz::Node* onlyHidden = add(hidden, "secret", 0);
    // Global z-order outranks local z: this one draws first, under everything.
    mz::Node* sunk = add(root.get(), "flat", 100);
    sunk->setGlobalZOrder(-1);
    mz::Node* flat = add(root.get(), "flat", -3);
    mz::Node* deep = add(add(add(root.get(), "a", 0), "b", 0), "c", 0);

    struct Case {
        std::vector<std::string> path;
        mz::Node* want;
    };
    // A path names ancestors from the outside in and may skip levels: "a", "c" finds the node
    // below "b". The order still counts, so "b", "a", "c" finds nothing.
    const Case cases[] = {
        {{"btn"}, inPanel},        // drawn last of those shown
        {{"panel", "btn"}, inPanel},
        {{"hidden", "btn"}, inHidden},
        {{"secret"}, onlyHidden},  // hidden, but the only one
        {{"flat"}, flat},
        {{"a", "c"}, deep},
        {{"a", "b", "c"}, deep},
        {{"b", "a", "c"}, nullptr},
        {{"nowhere"}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.back());
        EXPECT_EQ(findScriptNode(root.get(), c.path), c.want);
    }
    (void)below;

    // The centre of the box in world space: scale and anchor move the box
    // around its anchor point, the parent moves it as a whole.
    panel->setPosition(10, 10);
    inPanel->setAnchorPoint({0.5f, 0.5f});
    inPanel->setPosition(100, 50);
    inPanel->setScale(2);
    // The box is anchored at its middle, so doubling its size does not move the centre: 10 + 100 =
    // 110 and 10 + 50 = 60. Anchored at its corner, the scaled 40 by 20 box would have its centre
    // at (130, 70).
    EXPECT_EQ(worldCentre(*inPanel), mz::Vec2(110, 60));
}

TEST(SceneInspector, DumpNamesTheNearestNamedParentAndRelativeTextures) {
    auto root = mz::Node::create();
    root->setName("root");
    // The wrapper has no name, so it is left out of the dump, and the sprite below it names root
    // as its parent.
    mz::Node* wrapper = root->addChild(mz::Node::create());  // unnamed
    // Four bytes of 255 are the one pixel of a 1 by 1 texture. Only the path given with it matters
    // here.
    auto pixels = std::vector<uint8_t>(4, 255);
    auto sprite = mz::Sprite::createWithTexture(std::make_shared<mz::Texture>(1, 1, pixels, "/game/assets/misc/knife.png"));
    sprite->setPosition(3, 4);
    sprite->setRotation(90);
    sprite->setOpacity(128);
    sprite->setVisible(false);
    wrapper->addChild(std::move(sprite), 2, "knife");

    // The second argument is cut from the front of texture paths, which leaves "misc/knife.png"
    // and makes dumps independent of where the assets lie.
    auto nodes = dumpNamedNodes(*root, "/game/assets/");
    ASSERT_EQ(nodes.size(), 2u);
    EXPECT_FALSE(nodes[0].hasParent);
    const DumpNode& k = nodes[1];
    EXPECT_EQ(k.name, "knife");
    EXPECT_EQ(k.className, "Sprite");
    EXPECT_EQ(k.parent, "root");
    EXPECT_TRUE(k.isSprite);
    EXPECT_EQ(k.texture, "misc/knife.png");
    // Hidden nodes are listed like the others and marked as such.
    EXPECT_FALSE(k.visible);
    EXPECT_EQ(k.opacity, 128);
    EXPECT_EQ(k.z, 2);
    EXPECT_EQ(k.x, 3);
    EXPECT_EQ(k.rotation, 90);
}

TEST(TraceJson, StringsAreAlwaysValidJson) {
    struct Case {
        std::string in, out;
    };
    // Each byte that is not part of valid UTF-8 becomes one replacement mark: the overlong pair
    // gives two, the three-byte surrogate three. The strings with a fixed length need it either
    // for the zero byte inside, where a plain literal would end, or to state the count of control
    // characters.
    const Case cases[] = {
        {"plain", "\"plain\""},
        {"q\"b\\", "\"q\\\"b\\\\\""},
        {std::string("\n\t\r\x01\x7f", 5), "\"\\n\\t\\r\\u0001\\u007f\""},
        {std::string("nul\0in", 6), "\"nul\\u0000in\""},
        {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8d\x95", "\"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8d\x95\""},
        {"\xff", "\"\\ufffd\""},
        {"\xc0\xaf", "\"\\ufffd\\ufffd\""},          // overlong
        {"\xed\xa0\x80", "\"\\ufffd\\ufffd\\ufffd\""},  // surrogate
        {"\xe2\x82", "\"\\ufffd\\ufffd\""},          // cut short
        {"a\xe2\x80\xa8z", "\"a\\u2028z\""},
    };
    for (const Case& c : cases) {
        std::string out;
        appendJsonString(out, c.in);
        EXPECT_EQ(out, c.out);
        json_error_t error;
        // The first flag lets the parser accept a lone string where it would want an object or
        // array, the second a zero character inside it.
        Json parsed(json_loads(out.c_str(), JSON_DECODE_ANY | JSON_ALLOW_NUL, &error));
        EXPECT_TRUE(parsed) << out;
    }
    struct Number {
        float in;
        const char* out;
    };
    // The value is written in the short form of a float: 0.1f gives 0.1 and not the long digits it
    // has as a double. JSON has no way to write NaN or infinity, so both become null.
    const Number numbers[] = {{0.1f, "0.1"}, {480, "480"}, {-2.5f, "-2.5"}, {NAN, "null"}, {INFINITY, "null"}};
    for (const Number& n : numbers) {
        std::string out;
        appendJsonNumber(out, n.in);
        EXPECT_EQ(out, n.out);
    }
}

TEST(TraceCheck, MatchesExpectationsInOrder) {
    // A complete trace in small: times do not go back, and the last line is an exit event, which
    // the checker insists on.
    const std::vector<std::string> trace = {
        R"({"t":0.000,"type":"setting","key":"a","value":true})",
        R"({"t":0.000,"type":"setting","key":"b","value":1})",
        R"({"t":0.100,"type":"dump","nodes":[{"name":"x","z":0},{"name":"y","z":1},{"name":"z","z":2}]})",
        R"({"t":0.500,"type":"exit","code":0})",
    };
    using R = TraceCheck::Result;
    struct Case {
        std::vector<std::string> expect;
        R result;
    };
    // An expectation lists only the fields it cares about, and nested arrays work the same way: x
    // and z match x, y, z, but not in reverse. The integer 1 equals 1.0. Without a tolerance 0.12
    // is too far from 0.1; with 0.03 it is near enough. A difference equal to the tolerance
    // passes, as 0.5 does for 0.4+-0.1.
    const Case cases[] = {
        {{R"({"type":"setting","key":"a"})", R"({"key":"b","value":1.0})"}, R::Met},
        {{R"({"key":"b"})", R"({"key":"a"})"}, R::NotMet},  // out of order
        {{R"({"key":"a"})", R"({"key":"a"})"}, R::NotMet},  // each event meets one expectation
        {{R"({"key":"a","value":1})"}, R::NotMet},          // true is not 1
        {{R"({"key":"c"})"}, R::NotMet},
        {{"# comment", "", R"({"type":"dump","nodes":[{"name":"x"},{"name":"z","z":2}]})"}, R::Met},
        {{R"({"type":"dump","nodes":[{"name":"z"},{"name":"x"}]})"}, R::NotMet},
        {{R"({"type":"dump"} @t=0.1)"}, R::Met},
        {{R"({"type":"dump"} @t=0.12)"}, R::NotMet},
        {{R"({"type":"dump"} @t=0.12±0.03)", R"({"type":"exit"} @t=0.4+-0.1)"}, R::Met},
        {{R"({"type":"exit","code":0} @t=0.4+-0.05)"}, R::NotMet},
        {{R"({"type":"dump"} @t=soon)"}, R::Malformed},
        {{R"({"type":)"}, R::Malformed},
        {{R"(["type"])"}, R::Malformed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expect.back());
        TraceCheck check = checkTrace(trace, c.expect);
        // The report is printed on failure and tells which expectation was at fault, since the
        // result alone does not.
        EXPECT_EQ(check.result, c.result) << check.report;
    }
    // A trace cut short (a crash) or not JSON never passes.
    auto cut = std::vector<std::string>(trace.begin(), trace.end() - 1);
    EXPECT_EQ(checkTrace(cut, {}).result, R::Malformed);
    auto garbled = trace;
    // The C++ escape puts a raw control character into the string, which JSON allows only in
    // escaped form.
    garbled[1] = "{\"t\":0,\"type\":\"log\",\"text\":\"\x01\"}";
    EXPECT_EQ(checkTrace(garbled, {}).result, R::Malformed);
}

} // namespace
