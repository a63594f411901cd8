// Every scene of the chain that is built: its creation, warm (the pictures
// decoded once before) and cold (none decoded), as a Google Benchmark each; then each scene's own
// replay played through the runner, with the work of its busiest frame
// (update and draw list, no rasterising) beside the median frame.
//
//   scenes_bench [benchmark options]
#include <benchmark/benchmark.h>

#include "bench_game.h"
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/frame_stats.h"
#include "engine/director/director.h"
#include "engine/headless/recording_audio.h"
#include "engine/sdl/sdl_image_decoder.h"
#include "engine/services/files.h"
#include "engine/services/open_url.h"
#include "engine/services/services.h"
#include "engine/services/settings_store.h"
#include "engine/render/texture_cache.h"
#include "bridge/NDKHelper.h"
#include "frame/GameConfig.h"
#include "frame/GameReset.h"
#include "frame/SceneChain.h"
#include "frame/SettingsKeys.h"
#include "platform/headless_runner.h"
#include "scenes/GameScenes.h"

namespace {

// The process id in the name keeps two benches running at once out of each other's files. The path
// is fixed on the first call, but the folder is made on every call, so callers may write into it
// straight away.
std::filesystem::path workDir() {
    static const auto dir = std::filesystem::temp_directory_path() / ("mz-scenes-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    return dir;
}

// Nothing clears the pixel cache between passes, so the timed loop finds what the untimed creation
// before it left there. That first creation must stay outside the loop, or a cold pass would be
// averaged in.
void BM_SceneCreation(benchmark::State& state, std::string name) {
    bench::GameServices services("scenes-bench-creation");
    bench::GameServices::freshDirector();
    benchmark::DoNotOptimize(createScene(name));  // decodes its pictures once
    for (auto _ : state) benchmark::DoNotOptimize(createScene(name));
}

// The first visit: none of the scene's pictures decoded yet.
void BM_SceneCreationCold(benchmark::State& state, std::string name) {
    bench::GameServices services("scenes-bench-cold");
    bench::GameServices::freshDirector();
    for (auto _ : state) {
        state.PauseTiming();
        // Each pass fills the cache again, so it has to be emptied before every creation, not once
        // up front. The timer is paused so that the clearing isn't counted.
        mz::Director::instance().textureCache().pixelCache().clear();
        state.ResumeTiming();
        benchmark::DoNotOptimize(createScene(name));
    }
}

// The runner writes into `stats` through a pointer while the replay plays, so the object must
// outlive that run.
struct Busiest {
    std::string scene;
    mz::FrameStats stats;
};

// Plays one replay to its end with a fixed seed. Each replay gets a data folder of its own, so no
// settings carry over from the one before, while the trace path is shared. A failed run is only
// reported on stderr: the caller still gets whatever stats were gathered.
Busiest playReplay(const std::string& scene, const std::string& replay) {
    Busiest b{scene, {}};
    GameOptions options;
    options.headless = true;
    options.assetsDir = MZ_SOURCE_DIR "/assets";
    options.dataDir = (workDir() / ("data-" + replay)).string();
    options.script = MZ_SOURCE_DIR "/tests/replays/" + replay + ".txt";
    options.trace = (workDir() / "trace.jsonl").string();
    options.startScene = scene;
    options.seed = 1;
    options.frameStats = &b.stats;
    if (runHeadless(options) != 0) std::fprintf(stderr, "scenes_bench: %s ended badly\n", replay.c_str());
    return b;
}

} // namespace

int main(int argc, char** argv) {
    // Cases are registered at run time because their names come from the chain, and this must
    // happen before the run below. Links with no `create` are passed over.
    for (const SceneLink& link : gameSceneChain())
        if (link.create)
            benchmark::RegisterBenchmark(("BM_SceneCreation/" + std::string(link.name)).c_str(), BM_SceneCreation,
                                         std::string(link.name))
                ->Unit(benchmark::kMillisecond);
    for (const SceneLink& link : gameSceneChain())
        if (link.create)
            benchmark::RegisterBenchmark(("BM_SceneCreationCold/" + std::string(link.name)).c_str(),
                                         BM_SceneCreationCold, std::string(link.name))
                ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    // A benchmark filter narrows only the creation cases; the replays below are played regardless.
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    // Each scene's own replay, where one exists beside its name.
    const std::pair<const char*, const char*> replays[] = {
        {"Policy", "opening"},
        {"GamePlayScenePizzaMaking", "pizza"},
        {"GamePlaySceneSaladMaking", "salad"},
        {"GamePlaySceneNutsMaking", "nuggets"},
        {"GamePlaySceneRollMaking", "roll-preparation"},
        {"GamePlaySceneRollMaking1", "roll-assembly"},
        {"GamePlaySceneDressing", "finale"},
    };
    std::printf("\n%-28s %-18s %8s %10s %10s %10s\n", "scene", "replay", "frames", "p50 us", "p99 us", "max us");
    for (const auto& [scene, replay] : replays) {
        if (!std::filesystem::exists(std::string(MZ_SOURCE_DIR "/tests/replays/") + replay + ".txt")) continue;
        // Policy is started with an empty scene name, leaving the runner to its default start; the
        // table still prints "Policy".
        const std::string start = std::string(scene) == "Policy" ? "" : scene;
        Busiest b = playReplay(start, replay);
        // The stats are in milliseconds and the columns in microseconds, so 0.25 ms prints as
        // 250.0.
        std::printf("%-28s %-18s %8zu %10.1f %10.1f %10.1f\n", scene, replay, b.stats.frames(),
                    b.stats.workPercentileMs(0.5) * 1000, b.stats.workPercentileMs(0.99) * 1000,
                    b.stats.workMaxMs() * 1000);
    }
    // With an error code passed in, a failed clean-up neither throws nor changes the exit status.
    std::error_code ignored;
    std::filesystem::remove_all(workDir(), ignored);
    return 0;
}
