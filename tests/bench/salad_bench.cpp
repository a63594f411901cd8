// The salad kitchen's costs on the real assets, headless: building the scene
// (every picture decoded again, since creation purges the texture cache),
// and one stirring frame carrying a given number of the grabbing touch's
// moves, from one to the 252 that stir the mayonnaise in: the engine hands
// every move on, so a burst of moves in one frame is the kitchen's worst
// input.
#include <benchmark/benchmark.h>

#include "bench_game.h"

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "ads/Promotion.h"
#include "bridge/NDKHelper.h"
#include "engine/director/director.h"
#include "engine/services/files.h"
#include "engine/headless/recording_audio.h"
#include "engine/services/open_url.h"
#include "engine/core/random_seed.h"
#include "engine/nodes/scene.h"
#include "engine/sdl/sdl_image_decoder.h"
#include "engine/services/services.h"
#include "engine/services/settings_store.h"
#include "engine/render/texture_cache.h"
#include "frame/GameConfig.h"
#include "frame/GameReset.h"
#include "frame/SettingsKeys.h"
#include "scenes/GamePlaySceneSaladMaking.h"

namespace {

using bench::frames;
using bench::kFrame;
using bench::tapOn;
using Services = bench::GameServices;

// From the entrance to the spoon over the bowl, ready to be grabbed; each
// step tapped once its target is enabled.
mz::Director& readyToStir() {
    auto& d = Services::freshDirector();
    d.runWithScene(GamePlaySceneSaladMaking::createScene());
    frames(d, 18);
    for (int i = 0; i < GamePlaySceneSaladMaking::kFruits; ++i) {
        const std::string fruit = "fruits[" + std::to_string(i) + "]";
        tapOn(d, fruit.c_str());
        frames(d, 15);
        tapOn(d, "knife");
        frames(d, 21);
        tapOn(d, "knife");
        frames(d, i + 1 < GamePlaySceneSaladMaking::kFruits ? 93 : 186);
    }
    tapOn(d, "mayoBottle");
    frames(d, 162);
    tapOn(d, "spoon");
    frames(d, 18);
    return d;
}

void BM_SaladSceneCreation(benchmark::State& state) {
    Services services("salad-bench");
    auto& d = Services::freshDirector();
    (void)d;
    for (auto _ : state) {
        auto scene = GamePlaySceneSaladMaking::createScene();
        benchmark::DoNotOptimize(scene.get());
    }
}

// One frame holding `range(0)` moves of the grabbing touch over the bowl.
void BM_SaladStirringFrame(benchmark::State& state) {
    Services services("salad-bench");
    const int moves = static_cast<int>(state.range(0));
    for (auto _ : state) {
        auto& d = readyToStir();
        d.queueInput(mz::TouchEvent{mz::TouchPhase::Began, 1, {535, 230}});
        frames(d, 1);
        for (int k = 0; k < moves; ++k)
            d.queueInput(mz::TouchEvent{mz::TouchPhase::Moved, 1, {450.0f + static_cast<float>(k % 50), 200}});
        const auto start = std::chrono::steady_clock::now();
        frames(d, 1);
        const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(spent.count());
        state.counters["mayo"] = d.getRunningScene()->findDescendant("bowlMayo")->getOpacity();
    }
}

} // namespace

BENCHMARK(BM_SaladSceneCreation)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaladStirringFrame)->Arg(1)->Arg(20)->Arg(252)->UseManualTime()->Iterations(20)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
