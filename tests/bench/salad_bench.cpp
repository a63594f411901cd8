// The salad kitchen's costs on the real assets, headless: building the scene
// (every picture decoded again, since creation purges the texture cache),
// and one stirring frame carrying a given number of the grabbing touch's
// moves, from one to the 252 that stir the mayonnaise in: the engine hands
// every move on, so a burst of moves in one frame is the kitchen's worst
// input.
#include <benchmark/benchmark.h>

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
#include "engine/services/texture_cache.h"
#include "frame/GameConfig.h"
#include "frame/GameReset.h"
#include "frame/SettingsKeys.h"
#include "scenes/GamePlaySceneSaladMaking.h"

namespace {

constexpr float kFrame = 1.0f / 30;

// Services as the headless game has them, over the source tree's assets.
class Services {
public:
    Services() : dir_(std::filesystem::temp_directory_path() / ("mz-salad-bench-" + std::to_string(getpid()))) {
        std::filesystem::create_directories(dir_);
        mz::Services s;
        s.files = std::make_shared<mz::FileUtils>(MZ_SOURCE_DIR "/assets");
        (void)s.files->setWritablePath(dir_.string());
        s.settings = std::make_shared<mz::InMemorySettingsStore>();
        s.images = std::make_shared<mz::SdlImageDecoder>();
        s.audio = std::make_shared<mz::RecordingAudioPlayer>(
            [f = s.files](const std::string& n) { return f->fullPathForFilename(n); },
            [] { return mz::Director::instance().getTotalTime(); });
        s.urlOpener = std::make_shared<mz::RecordingUrlOpener>();
        mz::installServices(std::move(s));
        for (const char* p : {"Armatures", "misc", "scenes", "sounds"}) mz::files().addSearchPath(p);
        gameConfig().promoServer.clear();
        writeLaunchValues(LaunchWriter::Policy);
        writeLaunchValues(LaunchWriter::Splash);
        NDKHelper::setHostSender([](const std::string&) {});
    }
    ~Services() {
        resetGame();
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }

    // A fresh director at game time 0, its pictures found in the assets.
    static mz::Director& freshDirector() {
        // The promotion's requests run on the director's queue.
        Promotion::resetForTests();
        mz::Director::destroyInstance();
        mz::setEngineSeed(1);
        auto& d = mz::Director::instance();
        d.textureCache().setResolver([](const std::string& n) { return mz::files().fullPathForFilename(n); });
        return d;
    }

private:
    std::filesystem::path dir_;
};

void frames(mz::Director& d, int n) {
    for (int i = 0; i < n; ++i) d.mainLoop(kFrame);
}

void tapOn(mz::Director& d, const char* name) {
    mz::Node* n = d.getRunningScene()->findDescendant(name);
    const mz::Vec2 p = n->getParent()->convertToWorldSpace(n->getBoundingBox().center());
    d.queueInput(mz::TouchEvent{mz::TouchPhase::Began, 1, p});
    d.queueInput(mz::TouchEvent{mz::TouchPhase::Ended, 1, p});
    frames(d, 1);
}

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
    Services services;
    auto& d = Services::freshDirector();
    (void)d;
    for (auto _ : state) {
        auto scene = GamePlaySceneSaladMaking::createScene();
        benchmark::DoNotOptimize(scene.get());
    }
}

// One frame holding `range(0)` moves of the grabbing touch over the bowl.
void BM_SaladStirringFrame(benchmark::State& state) {
    Services services;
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
