// Random touches, drags and back presses across every scene the chain
// reaches, through the real runner: nothing may crash, hang or leak, whatever
// order the player taps in. The seed is printed so a failure replays.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <sstream>

#include "frame/SceneChain.h"
#include "platform/headless_runner.h"
#include "scenes/GameScenes.h"
#include "support/test_support.h"

namespace {

std::string randomScript(uint32_t seed, int steps) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> x(0, 960), y(0, 640);
    std::ostringstream s;
    s << "wait 0.7\n";
    for (int i = 0; i < steps; ++i) {
        switch (rng() % 10) {
            case 0: s << "key back\n"; break;
            case 1: s << "drag " << x(rng) << ' ' << y(rng) << " -> " << x(rng) << ' ' << y(rng) << " in 0.3\n"; break;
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
            std::ofstream(script) << randomScript(seed, 250);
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

} // namespace
