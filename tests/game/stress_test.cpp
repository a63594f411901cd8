// Random touches, drags and back presses across every scene the chain
// reaches, through the real runner: nothing may crash, hang or leak, whatever
// order the player taps in. The seed is printed so a failure replays.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <vector>

#include "frame/SceneChain.h"
#include "platform/headless_runner.h"
#include "scenes/GameScenes.h"
#include "support/test_support.h"

namespace {

struct Spot {
    float x, y;
};

// Where a kitchen's draggable items rest (design units): half the random
// drags start there, so items are picked up, carried and dropped too.
const std::map<std::string, std::vector<Spot>>& itemSpots() {
    static const std::vector<Spot> meat = {{215, 105}, {290, 87}, {258, 124}};
    static const std::map<std::string, std::vector<Spot>> spots = {
        {"GamePlaySceneNutsMaking",
         {meat[0], meat[1], meat[2], {194, 143}, {131, 128}, {264, 125}, {129, 114}, {190, 132}, {236, 116}, {178, 99},
          {519, 187}, {466, 194}, {504, 198}, {432, 193}}},
        {"GamePlaySceneRollMaking", meat},
        // The four dishes on the finale's table.
        {"GamePlaySceneDressing", {{191, 131}, {363, 165}, {520, 116}, {737, 126}}},
    };
    return spots;
}

std::string randomScript(uint32_t seed, int steps, const std::vector<Spot>& spots) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> x(0, 960), y(0, 640);
    std::ostringstream s;
    s << "wait 0.7\n";
    for (int i = 0; i < steps; ++i) {
        switch (rng() % 10) {
            case 0: s << "key back\n"; break;
            case 1:
                if (!spots.empty() && rng() % 2) {
                    const Spot& from = spots[rng() % spots.size()];
                    s << "drag " << from.x << ' ' << from.y;
                } else {
                    s << "drag " << x(rng) << ' ' << y(rng);
                }
                s << " -> " << x(rng) << ' ' << y(rng) << " in 0.3\n";
                break;
            case 2: s << "wait " << (rng() % 30) / 10.0 << "\n"; break;
            default: s << "tap " << x(rng) << ' ' << y(rng) << "\nwait 0.1\n"; break;
        }
    }
    s << "quit\n";
    return s.str();
}

TEST(StressTest, RandomTouchesInEveryBuiltScene) {
    std::vector<std::string> scenes;
    for (const auto& link : gameSceneChain()) {
        if (!link.create || std::string(link.name) == "Policy") continue;
        scenes.push_back(link.name);
        for (uint32_t seed : {1u, 2u, 3u}) {
            SCOPED_TRACE(std::string(link.name) + " seed " + std::to_string(seed));
            mz::test::TempDir dir;
            const std::string script = dir.str() + "/stress.txt";
            const auto spots = itemSpots().find(link.name);
            std::ofstream(script) << randomScript(seed, 250, spots == itemSpots().end() ? std::vector<Spot>{} : spots->second);
            GameOptions options;
            options.headless = true;
            options.assetsDir = MZ_SOURCE_DIR "/assets";
            options.dataDir = dir.str() + "/data";
            options.script = script;
            options.trace = dir.str() + "/trace.jsonl";
            options.startScene = link.name;
            options.seed = seed;
            // 0: the script ran out, or the exit panel's "yes" was hit.
            EXPECT_EQ(runHeadless(options), 0);
        }
    }
    // The chain's built scenes, the finale and the photo review among them.
    for (const char* built : {"GamePlayScenePizzaMaking", "GamePlaySceneDressing", "GamePlaySceneSnapShot"})
        EXPECT_NE(std::find(scenes.begin(), scenes.end(), built), scenes.end()) << built;
}

// The salad kitchen's drag: its replay up to the stirring, then random drags
// from the spoon and elsewhere, fingers lifted anywhere, taps and back
// presses in between.
TEST(StressTest, RandomDragsWhileStirringTheSalad) {
    std::ifstream replay(MZ_SOURCE_DIR "/tests/replays/salad.txt");
    std::ostringstream prelude;
    for (std::string line; std::getline(replay, line) && !line.starts_with("drag");) prelude << line << "\n";
    int clinks = 0, finished = 0;
    for (uint32_t seed : {1u, 2u, 3u, 4u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 rng(seed);
        std::uniform_real_distribution<float> x(0, 960), y(0, 640);
        std::ostringstream s;
        s << prelude.str();
        for (int i = 0; i < 60; ++i) {
            switch (rng() % 6) {
                // Below the buttons: the drag wants this kitchen to stay.
                case 0: s << "tap " << x(rng) << ' ' << y(rng) * 0.65f << "\n"; break;
                case 1: s << "drag " << x(rng) << ' ' << y(rng) * 0.65f << " -> " << x(rng) << ' ' << y(rng) << " in 0.2\n"; break;
                case 2: s << "key back\nwait 0.2\nkey back\n"; break;
                default:
                    s << "drag @spoon -> " << x(rng) << ' ' << y(rng) << " in " << (rng() % 10) / 10.0 << " steps "
                      << 1 + rng() % 80 << "\n";
                    break;
            }
        }
        s << "quit\n";
        mz::test::TempDir dir;
        const std::string script = dir.str() + "/stir.txt";
        std::ofstream(script) << s.str();
        GameOptions options;
        options.headless = true;
        options.assetsDir = MZ_SOURCE_DIR "/assets";
        options.dataDir = dir.str() + "/data";
        options.script = script;
        options.trace = dir.str() + "/trace.jsonl";
        options.startScene = "GamePlaySceneSaladMaking";
        options.seed = seed;
        EXPECT_EQ(runHeadless(options), 0);
        std::ifstream trace(options.trace);
        for (std::string line; std::getline(trace, line);) {
            clinks += line.find("spoon-stove.mp3") != std::string::npos;
            finished += line.find("7th-mayonnaise/speaking/end.mp3") != std::string::npos;
        }
    }
    // The drags did reach the stirring.
    EXPECT_GT(clinks, 0);
    std::printf("stirring: %d clinks, finished %d times\n", clinks, finished);
}

} // namespace
