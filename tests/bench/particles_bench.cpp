// The busiest particle moment of a kitchen: the 500-particle completion
// burst over a 1,000-particle rain (the spice pour), timed as simulation
// alone, draw-list building alone, a whole engine frame, and a frame
// rasterised by the software renderer. Beside it, the same number of plain
// sprites moved by hand through the engine, the way one would fake particles
// without a particle system.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>

#include "engine/director/director.h"
#include "engine/nodes/particle_system.h"
#include "engine/core/random_seed.h"
#include "engine/render/render_context.h"
#include "engine/nodes/scene.h"
#include "engine/sdl/sdl_renderer.h"
#include "engine/nodes/sprite.h"

namespace {

constexpr float kFrame = 1.0f / 30;

// The game's completion burst, made to emit for ever so the pool stays at
// its full 500 every frame (each frame re-emits the ones that died).
std::unique_ptr<mz::ParticleSystem> steadyBurst() {
    auto p = mz::ParticleSystem::createExplosion(500);
    p->setRadialAccel(-460);
    p->setRadialAccelVar(740);
    p->setSpeed(250);
    p->setSpeedVar(445);
    p->setTangentialAccel(-460);
    p->setLife(0.5f);
    p->setLifeVar(0.5f);
    p->setStartSize(70);
    p->setStartSizeVar(30);
    p->setEndSize(50);
    p->setEndSizeVar(30);
    p->setStartColor({105, 0, 255, 0.5f});
    p->setStartColorVar({100, 105, 0, 1});
    p->setEndColorVar({105, 0, 255, 0.5f});
    p->setBlendFunc(mz::kBlendSrcAlpha, mz::kBlendOne);
    p->setDuration(-1);
    p->setEmissionRate(20000);
    return p;
}

struct ParticleScene {
    mz::ParticleSystem* burst = nullptr;
    mz::ParticleSystem* rain = nullptr;

    ParticleScene() {
        mz::Director::destroyInstance();
        mz::setEngineSeed(1);
        auto scene = mz::Scene::create();
        burst = scene->addChild(steadyBurst(), 10);
        auto r = mz::ParticleSystem::createRain(1000);
        r->setEmissionRate(1000);  // full within a second, then kept full
        rain = scene->addChild(std::move(r), 11);
        mz::Director::instance().runWithScene(std::move(scene));
        for (int i = 0; i < 60; ++i) mz::Director::instance().mainLoop(kFrame);
    }
    ~ParticleScene() { mz::Director::destroyInstance(); }
    int live() const { return burst->getParticleCount() + rain->getParticleCount(); }
};

void particlesUpdate(benchmark::State& state) {
    ParticleScene s;
    for (auto _ : state) {
        s.burst->update(kFrame);
        s.rain->update(kFrame);
    }
    state.counters["particles"] = s.live();
}

void particlesDrawList(benchmark::State& state) {
    ParticleScene s;
    auto& director = mz::Director::instance();
    mz::Affine toWindow = director.getOpenGLView()->designToWindow();
    mz::RenderContext ctx;
    mz::DrawList list;
    for (auto _ : state) {
        ctx.clear();
        director.getRunningScene()->visit(ctx, toWindow, 0);
        ctx.finish(list);
        benchmark::DoNotOptimize(list.vertices().data());
    }
    state.counters["particles"] = s.live();
    state.counters["batches"] = static_cast<double>(list.batches().size());
}

// Offscreen software renderer, as the headless back end draws.
struct Offscreen {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 960, 640, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    ~Offscreen() {
        if (renderer) SDL_DestroyRenderer(renderer);
        if (surface) SDL_FreeSurface(surface);
    }
};

void particlesFrame(benchmark::State& state, bool raster) {
    ParticleScene s;
    auto& director = mz::Director::instance();
    Offscreen target;
    if (!target.renderer) {
        state.SkipWithError("no software renderer");
        return;
    }
    mz::SdlRenderer renderer(target.renderer, target.surface);
    for (auto _ : state) {
        director.mainLoop(kFrame);
        if (raster) renderer.render(director.drawList());
    }
    state.counters["particles"] = s.live();
}

// 1,500 sprites of the same soft dot, each moved along its own velocity by a
// hand-written loop every frame.
void spritesFrame(benchmark::State& state, bool raster) {
    mz::Director::destroyInstance();
    auto& director = mz::Director::instance();
    auto scene = mz::Scene::create();
    struct Moving {
        mz::Sprite* sprite;
        float vx, vy;
    };
    std::vector<Moving> sprites;
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> X(0, 960), Y(0, 640), V(-100, 100), S(0.5f, 2.0f);
    for (int i = 0; i < 1500; ++i) {
        auto sp = mz::Sprite::createWithTexture(mz::ParticleSystem::defaultTexture());
        sp->setPosition(X(rng), Y(rng));
        sp->setScale(S(rng));
        sp->setBlendMode(mz::BlendMode::Additive);
        sprites.push_back({scene->addChild(std::move(sp)), V(rng), V(rng)});
    }
    director.runWithScene(std::move(scene));
    Offscreen target;
    if (!target.renderer) {
        state.SkipWithError("no software renderer");
        return;
    }
    mz::SdlRenderer renderer(target.renderer, target.surface);
    for (auto _ : state) {
        for (auto& m : sprites) {
            mz::Vec2 p = m.sprite->getPosition();
            p += mz::Vec2{m.vx, m.vy} * kFrame;
            if (p.x < 0 || p.x > 960) m.vx = -m.vx;
            if (p.y < 0 || p.y > 640) m.vy = -m.vy;
            m.sprite->setPosition(p);
            m.sprite->setRotation(m.sprite->getRotation() + 3);
        }
        director.mainLoop(kFrame);
        if (raster) renderer.render(director.drawList());
    }
    state.counters["sprites"] = 1500;
    mz::Director::destroyInstance();
}

} // namespace

BENCHMARK(particlesUpdate)->Unit(benchmark::kMicrosecond);
BENCHMARK(particlesDrawList)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(particlesFrame, engine, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(spritesFrame, engine, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(particlesFrame, software_raster, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(spritesFrame, software_raster, true)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
