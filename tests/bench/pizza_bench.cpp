// The pizza kitchen's costs on the real assets, headless: building the scene
// (every picture decoded again, since creation purges the texture cache),
// and one frame (update and draw-list build) of its busiest moment: the
// knife sawing the first capsicum while the burst of the step before still
// flies and the board copy and the pieces fade. Beside it, a bare loop of
// the same pictures standing still, which is the floor a frame cannot go
// below. Prints the busy/bare ratio at the end.
#include <benchmark/benchmark.h>

#include "bench_game.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>

#include "ads/Promotion.h"
#include "bridge/NDKHelper.h"
#include "engine/director/director.h"
#include "engine/services/files.h"
#include "engine/headless/recording_audio.h"
#include "engine/services/open_url.h"
#include "engine/nodes/particle_system.h"
#include "engine/core/random_seed.h"
#include "engine/nodes/scene.h"
#include "engine/sdl/sdl_image_decoder.h"
#include "engine/services/services.h"
#include "engine/services/settings_store.h"
#include "engine/nodes/sprite.h"
#include "engine/render/texture_cache.h"
#include "frame/GameConfig.h"
#include "frame/GameReset.h"
#include "frame/SettingsKeys.h"
#include "scenes/GamePlayScenePizzaMaking.h"

namespace {

using bench::frames;
using bench::kFrame;
using bench::tapOn;
using Services = bench::GameServices;

// From the entrance to the first frame of the second cut, the knife tapped
// as soon as it may be so the last step's burst is still in the air.
mz::Director& busiestMoment() {
    auto& d = Services::freshDirector();
    d.runWithScene(GamePlayScenePizzaMaking::createScene());
    frames(d, 18);
    const std::pair<const char*, int> steps[] = {
        {"onion", 27}, {"knife", 21}, {"knife", 96}, {"firstCapsicum", 27}, {"knife", 18},
    };
    for (const auto& [target, wait] : steps) {
        tapOn(d, target);
        frames(d, wait);
    }
    tapOn(d, "knife");  // C6: the saw starts 0.1 s later
    frames(d, 3);
    return d;
}

void BM_PizzaSceneCreation(benchmark::State& state) {
    Services services("pizza-bench");
    auto& d = Services::freshDirector();
    (void)d;
    for (auto _ : state) {
        auto scene = GamePlayScenePizzaMaking::createScene();
        benchmark::DoNotOptimize(scene.get());
    }
}

// One frame, averaged over the ten frames from the saw's start.
void BM_PizzaBusiestFrame(benchmark::State& state) {
    Services services("pizza-bench");
    constexpr int kFrames = 10;
    for (auto _ : state) {
        auto& d = busiestMoment();
        auto* burst = dynamic_cast<mz::ParticleSystem*>(d.getRunningScene()->findDescendant("completionBurst"));
        state.counters["burst"] = burst ? burst->getParticleCount() : 0;
        const auto start = std::chrono::steady_clock::now();
        frames(d, kFrames);
        const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(spent.count() / kFrames);
        state.counters["quads"] = static_cast<double>(d.drawList().indices().size() / 6);
    }
}

// The kitchen's pictures where they stand at that moment, with nothing moving.
void BM_BareSpriteFrame(benchmark::State& state) {
    Services services("pizza-bench");
    std::vector<std::pair<mz::TexturePtr, mz::Affine>> pictures;
    {
        auto& d = busiestMoment();
        std::function<void(const mz::Node&)> collect = [&](const mz::Node& n) {
            for (const auto& c : n.getChildren()) {
                if (!c->isVisible()) continue;
                if (auto* s = dynamic_cast<const mz::Sprite*>(c.get()); s && s->getTexture() && s->getOpacity() > 0)
                    pictures.emplace_back(s->getTexture(), s->getNodeToWorldTransform());
                collect(*c);
            }
        };
        collect(*d.getRunningScene());
    }
    auto& d = Services::freshDirector();
    auto scene = mz::Scene::create();
    for (const auto& [texture, toWorld] : pictures) {
        auto s = mz::Sprite::createWithTexture(texture);
        s->setAnchorPoint({0, 0});
        s->setPosition(toWorld.apply({0, 0}));
        scene->addChild(std::move(s));
    }
    d.runWithScene(std::move(scene));
    for (auto _ : state) d.mainLoop(kFrame);
    state.counters["sprites"] = static_cast<double>(pictures.size());
}

class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> seconds;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& r : runs)
            if (!r.error_occurred) seconds[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

BENCHMARK(BM_PizzaSceneCreation)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PizzaBusiestFrame)->UseManualTime()->Iterations(50)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareSpriteFrame)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto busy = reporter.seconds.find("BM_PizzaBusiestFrame/iterations:50/manual_time");
    const auto bare = reporter.seconds.find("BM_BareSpriteFrame");
    if (busy != reporter.seconds.end() && bare != reporter.seconds.end() && bare->second > 0)
        std::printf("busiest kitchen frame / bare sprite frame: %.2fx\n", busy->second / bare->second);
    benchmark::Shutdown();
    return 0;
}
