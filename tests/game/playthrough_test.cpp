// The whole game as a player plays it: one replay from the start-up scene
// to the saved photo and back into the classroom, through the real runner.
// Checked here rather than by a list of expected events, because what
// matters is the shape of the whole run: the scenes in the chain's order,
// every spoken instruction in order, the photo saved once and on disk, and
// no loop still sounding once its scene has been left.
#include <gtest/gtest.h>
#include <jansson.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/headless_runner.h"
#include "support/loopback_http_server.h"
#include "support/test_support.h"
#include "trace_json.h"

namespace {

std::string text(const json_t* event, const char* key) {
    const json_t* v = json_object_get(event, key);
    return json_is_string(v) ? json_string_value(v) : "";
}

std::vector<Json> readTrace(const std::string& path) {
    std::vector<Json> events;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        json_error_t error;
        Json event(json_loads(line.c_str(), 0, &error));
        EXPECT_TRUE(event) << "not JSON: " << line;
        if (event) events.push_back(std::move(event));
    }
    return events;
}

const std::vector<std::string> kSceneOrder = {
    "Policy", "Splash", "MainMenu", "GamePlaySceneAnnoucement", "GamePlayScenePizzaMaking",
    "GamePlaySceneSaladMaking", "GamePlaySceneNutsMaking", "GamePlaySceneRollMaking", "GamePlaySceneRollMaking1",
    "GamePlaySceneDressing", "GamePlaySceneSnapShot", "MainMenu", "GamePlaySceneAnnoucement",
};

// One run serves every check.
std::string readAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

GameOptions playthroughOptions(const std::filesystem::path& dir) {
    GameOptions options;
    options.headless = true;
    options.assetsDir = MZ_SOURCE_DIR "/assets";
    options.dataDir = (dir / "data").string();
    options.script = MZ_SOURCE_DIR "/tests/replays/playthrough.txt";
    options.trace = (dir / "trace.jsonl").string();
    options.seed = 1;
    return options;
}

class PlaythroughTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir = new mz::test::TempDir;
        GameOptions options;
        options.headless = true;
        options.assetsDir = MZ_SOURCE_DIR "/assets";
        options.dataDir = (dir->path() / "data").string();
        options.script = MZ_SOURCE_DIR "/tests/replays/playthrough.txt";
        options.trace = (dir->path() / "trace.jsonl").string();
        options.seed = 1;
        code = runHeadless(options);
        events = readTrace(options.trace);
    }
    static void TearDownTestSuite() {
        events.clear();
        delete dir;
        dir = nullptr;
    }
    static inline mz::test::TempDir* dir = nullptr;
    static inline int code = -1;
    static inline std::vector<Json> events;
};

TEST_F(PlaythroughTest, TheChainFromLaunchToThePhotoAndBackIntoTheClassroom) {
    ASSERT_EQ(code, 0);
    std::vector<std::string> created;
    for (const auto& e : events)
        if (text(e.get(), "type") == "scene" && text(e.get(), "phase") == "created") created.push_back(text(e.get(), "name"));
    EXPECT_EQ(created, kSceneOrder);
}

TEST_F(PlaythroughTest, ThePhotoIsSavedOnceAndLiesInTheDataDirectory) {
    ASSERT_EQ(code, 0);
    int saves = 0;
    for (const auto& e : events)
        if (text(e.get(), "type") == "host-out" &&
            text(e.get(), "text").find("\"calling_method_name\":\"savePhoto\"") != std::string::npos)
            ++saves;
    EXPECT_EQ(saves, 1);
    // Sent once the review screen has been captured again.
    double savedAt = -1, capturedAt = -1;
    for (const auto& e : events) {
        const std::string type = text(e.get(), "type");
        const double t = json_number_value(json_object_get(e.get(), "t"));
        if (type == "capture" && json_is_true(json_object_get(e.get(), "ok"))) capturedAt = t;
        if (type == "host-out" && text(e.get(), "text").find("savePhoto") != std::string::npos) savedAt = t;
    }
    EXPECT_GE(savedAt, capturedAt);
    const auto photo = dir->path() / "data" / "GalleryImageName.png";
    ASSERT_TRUE(std::filesystem::exists(photo));
    std::ifstream in(photo, std::ios::binary);
    char magic[8] = {};
    in.read(magic, 8);
    EXPECT_EQ(std::string(magic, 8), std::string("\x89PNG\r\n\x1a\n", 8));
}

// Every spoken line of the teacher, of the main menu and of the
// announcement's bubbles, heard once each in the order of the play.
const std::vector<std::string> kSpokenLines = {
    "sounds/1main-page/main-page.mp3",
    "sounds/2nd-scene/speaking-popups/Dear Girls.mp3",
    "sounds/2nd-scene/speaking-popups/Who One Will Be.mp3",
    "sounds/2nd-scene/speaking-popups/Good.mp3",
    "sounds/3rd-scene-cutting/speaking/start.mp3",
    "sounds/3rd-scene-cutting/speaking/onion.mp3",
    "sounds/3rd-scene-cutting/speaking/capsicum.mp3",
    "sounds/4rth-scene-pizza/speaking/start.mp3",
    "sounds/4rth-scene-pizza/speaking/start.mp3",
    "sounds/6th-scene-fruits-cutting/speaking/start.mp3",
    "sounds/7th-mayonnaise/speaking/start.mp3",
    "sounds/7th-mayonnaise/speaking/end.mp3",
    "sounds/8th-meat-machine/speaking/start.mp3",
    "sounds/9th-scene-salt/speaking/start.mp3",
    "sounds/9th-scene-salt/speaking/red-chili.mp3",
    "sounds/9th-scene-salt/speaking/balck-paper.mp3",
    "sounds/9th-scene-salt/speaking/salt.mp3",
    "sounds/10th-nuggets-fry/speaking/start.mp3",
    "sounds/11th-meat-machine/speaking/start.mp3",
    "sounds/12th-scene-cutting -tomatoo/speaking/start.mp3",
    "sounds/13th-mix-tomatoo/speaking/start.mp3",
    "sounds/14th-scene-filling/speaking/start.mp3",
    "sounds/14th-scene-filling/speaking/end.mp3",
    "sounds/15th-rolls-fry/speaking/start.mp3",
    "sounds/16th-scene-eat/speaking/start.mp3",
    "sounds/16th-scene-eat/speaking/item0.mp3",
    "sounds/16th-scene-eat/speaking/item1.mp3",
    "sounds/16th-scene-eat/speaking/item2.mp3",
    "sounds/16th-scene-eat/speaking/item3.mp3",
    "sounds/16th-scene-eat/speaking/Dizuz You Are Winner.mp3",
    "sounds/16th-scene-eat/speaking/end-sound-clap.mp3",
    "sounds/16th-scene-eat/speaking/Sorry Riviv.mp3",
    "sounds/16th-scene-eat/speaking/tissue.mp3",
    "sounds/1main-page/main-page.mp3",
};

bool isSpoken(const std::string& path) {
    return path.find("/speaking/") != std::string::npos || path.find("/speaking-popups/") != std::string::npos ||
           path == "sounds/1main-page/main-page.mp3";
}

TEST_F(PlaythroughTest, EverySpokenLineInTheOrderOfThePlay) {
    ASSERT_EQ(code, 0);
    std::vector<std::string> spoken;
    for (const auto& e : events)
        if (text(e.get(), "type") == "effect" && isSpoken(text(e.get(), "path"))) spoken.push_back(text(e.get(), "path"));
    EXPECT_EQ(spoken, kSpokenLines);
}

// A loop started in a scene is stopped by the time the next scene has
// come in: nothing of one kitchen plays on in the next.
TEST_F(PlaythroughTest, NoLoopOutlivesItsScene) {
    ASSERT_EQ(code, 0);
    std::map<long long, std::pair<std::string, int>> playing;  // id -> path, scene number it began in
    int sceneNumber = 0;
    for (const auto& e : events) {
        const std::string type = text(e.get(), "type");
        if (type == "scene" && text(e.get(), "phase") == "created") ++sceneNumber;
        if (type == "effect" && json_is_true(json_object_get(e.get(), "loop")))
            playing[json_integer_value(json_object_get(e.get(), "id"))] = {text(e.get(), "path"), sceneNumber};
        if (type == "stop-effect") playing.erase(json_integer_value(json_object_get(e.get(), "id")));
        if (type == "stop-effects") playing.clear();
        if (type != "scene" || text(e.get(), "phase") != "entered") continue;
        for (const auto& [id, loop] : playing) {
            EXPECT_EQ(loop.second, sceneNumber)
                << loop.first << " (effect " << id << ") still plays in " << text(e.get(), "name");
        }
    }
}

// The same play against the sample promotion site: the texts and pictures
// are fetched on the way, the exit panel the back key opens in the pizza
// kitchen shows the promoted apps, and the main menu met again shows the
// new apps' pictures fetched for it.
TEST(PlaythroughWithPromotionsTest, TheExitPanelAndTheMainMenuShowThePromotedApps) {
    mz::test::TempDir dir;
    mz::test::LoopbackHttpServer server;
    const std::filesystem::path source = std::filesystem::path(MZ_SOURCE_DIR) / "tests/promo-site";
    const std::filesystem::path site = dir.path() / "site";
    std::filesystem::copy(source, site, std::filesystem::copy_options::recursive);
    // The two texts name their pictures by absolute address.
    for (const char* name : {"quillomatic_extra/universal/back_exit.xml",
                             "quillomatic_extra/universal/start_universal_landscape.txt"}) {
        std::string body = readAll(source / name);
        for (size_t at; (at = body.find("{{BASE}}")) != std::string::npos;) body.replace(at, 8, server.url(""));
        std::ofstream(site / name, std::ios::binary) << body;
    }
    server.serveDirectory(site);
    GameOptions options = playthroughOptions(dir.path());
    options.promoServer = server.url("");
    ASSERT_EQ(runHeadless(options), 0);

    const std::vector<Json> events = readTrace(options.trace);
    std::vector<std::string> created;
    bool promotedPanel = false;
    std::string newApps;  // the main menu's new-apps picture when met again
    int downloads = 0;
    for (const auto& e : events) {
        const std::string type = text(e.get(), "type");
        if (type == "scene" && text(e.get(), "phase") == "created") created.push_back(text(e.get(), "name"));
        if (type == "download" && json_is_true(json_object_get(e.get(), "ok"))) ++downloads;
        if (type != "dump") continue;
        const json_t* nodes = json_object_get(e.get(), "nodes");
        for (size_t i = 0; i < json_array_size(nodes); ++i) {
            const json_t* n = json_array_get(nodes, i);
            if (text(n, "name") == "exitAd_0" && json_is_true(json_object_get(n, "visible"))) promotedPanel = true;
            if (text(n, "name") == "newImg") newApps = text(n, "texture");
        }
    }
    EXPECT_EQ(created, kSceneOrder);
    EXPECT_GE(downloads, 3);  // the exit, ad and thumbnail pictures
    EXPECT_TRUE(promotedPanel);
    EXPECT_NE(newApps.find(options.dataDir), std::string::npos) << newApps;  // fetched, not the built-in one
}

} // namespace
