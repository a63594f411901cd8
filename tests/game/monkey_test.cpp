// A short monkey run over every built scene: random taps, drags, moves, back
// presses and named taps, "yes" left alone, and every few hundred events a
// scene change asked for that must come. The seed is in the failure.
#include <gtest/gtest.h>

#include "frame/SceneChain.h"
#include "monkey/monkey.h"
#include "scenes/GameScenes.h"

namespace {

TEST(MonkeyTest, TheGameKeepsNavigatingUnderRandomPlay) {
    size_t built = 0;
    for (const auto& link : gameSceneChain()) built += link.create && std::string(link.name) != "Policy";
    for (uint32_t seed : {1u, 2u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        MonkeyOptions options;
        options.events = 2500;
        options.seed = seed;
        options.assetsDir = MZ_SOURCE_DIR "/assets";
        options.navigateEvery = 250;
        const MonkeyResult r = runMonkey(options);
        EXPECT_TRUE(r.ok) << r.failure;
        EXPECT_EQ(r.events, options.events);
        EXPECT_GE(r.navigations, 3u);
        // Every built scene ran, the start-up scene too.
        EXPECT_GE(r.scenes.size(), built + 1);
        for (const auto& link : gameSceneChain())
            if (link.create) {
                EXPECT_TRUE(r.scenes.count(link.name)) << link.name;
            }
    }
}

} // namespace
