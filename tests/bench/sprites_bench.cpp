// One frame (update and draw) of N sprites through the engine, each beside
// its bare SDL peer in the same run, on the routes the game itself takes:
//  - headless: the software renderer given its target surface, as the
//    headless back end makes it (so the direct copies are used);
//  - window: the window back end, which on a software rasteriser draws into
//    the window's own pixels; its peer is a bare loop drawing into those
//    pixels with SDL's software renderer and sending them.
// Two kinds of sprite: upright ones copied 1:1 with blending (the peer is
// SDL_RenderCopy of the same sprites), and turning ones (the peer hands the
// same quads to SDL_RenderGeometry). Textures in the peers are in the
// target's own format. Prints each engine/peer ratio at the end.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <string>

#include "engine/actions/actions.h"
#include "engine/director/director.h"
#include "engine/headless/headless_backend.h"
#include "engine/nodes/scene.h"
#include "engine/nodes/sprite.h"
#include "engine/sdl/sdl_renderer.h"
#include "engine/sdl/sdl_window.h"
#include "ratio_reporter.h"

namespace {

constexpr int kW = 960, kH = 640, kBall = 64;

// A ball with a soft rim: clear corners, an opaque middle, a ring between.
mz::TexturePtr ballTexture() {
    std::vector<uint8_t> px(kBall * kBall * 4);
    for (int y = 0; y < kBall; ++y)
        for (int x = 0; x < kBall; ++x) {
            float dx = static_cast<float>(x) - 31.5f, dy = static_cast<float>(y) - 31.5f;
            float edge = 31.0f - std::sqrt(dx * dx + dy * dy);  // pixels inside the rim
            float a = std::clamp(edge / 2.0f, 0.0f, 1.0f);
            uint8_t* p = &px[static_cast<size_t>(y * kBall + x) * 4];
            p[0] = 240;
            p[1] = static_cast<uint8_t>(100 + x);
            p[2] = static_cast<uint8_t>(60 + y);
            p[3] = static_cast<uint8_t>(std::lround(a * 255));
        }
    return std::make_shared<mz::Texture>(kBall, kBall, std::move(px));
}

struct Placement {
    float x, y, angle;
};

// Whole-pixel places, so upright copies are 1:1 on both sides.
std::vector<Placement> placements(int n) {
    std::mt19937 rng(1234);
    std::uniform_int_distribution<int> X(0, kW), Y(0, kH), A(0, 359);
    std::vector<Placement> out;
    for (int i = 0; i < n; ++i)
        out.push_back({static_cast<float>(X(rng)), static_cast<float>(Y(rng)), static_cast<float>(A(rng))});
    return out;
}

enum class Kind { Upright, Turning };

// Upright sprites step one pixel right a frame (wrapping), on both sides, so
// every frame draws anew.
float stepped(float x, int frame) {
    return static_cast<float>((static_cast<int>(x) + frame) % (kW + kBall));
}

// The engine's side: a scene of N sprites, drawn by the given back end.
std::vector<mz::Node*> uprights;
void stepUprights(int frame) {
    const auto places = placements(static_cast<int>(uprights.size()));
    for (size_t i = 0; i < uprights.size(); ++i) uprights[i]->setPositionX(stepped(places[i].x, frame));
}

void buildScene(Kind kind, int n) {
    uprights.clear();
    mz::Director::destroyInstance();
    auto& director = mz::Director::instance();
    director.getOpenGLView()->setFrameSize({kW, kH});
    auto scene = mz::Scene::create();
    auto tex = ballTexture();
    for (const auto& p : placements(n)) {
        auto s = mz::Sprite::createWithTexture(tex);
        s->setPosition(p.x, p.y);
        if (kind == Kind::Turning) {
            s->setRotation(p.angle);
            s->runAction(mz::RepeatForever::create(mz::RotateBy::create(1.0f, 90)));
        }
        mz::Node* added = scene->addChild(std::move(s));
        if (kind == Kind::Upright) uprights.push_back(added);
    }
    director.runWithScene(std::move(scene));
}

void engineHeadless(benchmark::State& state, Kind kind) {
    buildScene(kind, static_cast<int>(state.range(0)));
    auto& director = mz::Director::instance();
    // The `--draw` route: every frame rasterised into the offscreen surface.
    mz::HeadlessBackend backend{kW, kH};
    backend.setDrawEveryFrame(true);
    int frame = 0;
    for (auto _ : state) {
        stepUprights(++frame);
        director.mainLoop(1.0f / 30);
        backend.present(director.drawList());
    }
    if (kind == Kind::Upright && backend.renderer().directCopies() == 0) state.SkipWithError("no direct copies: not the game's route");
    mz::Director::destroyInstance();
}

void engineWindow(benchmark::State& state, Kind kind) {
    mz::SdlWindowBackend window;
    mz::WindowOptions options;
    options.title = "bench";
    options.resizable = false;
    if (!window.open(options)) {
        state.SkipWithError("no display");
        return;
    }
    buildScene(kind, static_cast<int>(state.range(0)));
    auto& director = mz::Director::instance();
    window.pollEvents(director);
    int frame = 0;
    for (auto _ : state) {
        stepUprights(++frame);
        director.mainLoop(1.0f / 30);
        window.present(director.drawList());
    }
    state.SetLabel(window.rendererName());
    mz::Director::destroyInstance();
}

// The bare side: SDL's software renderer on the same kind of surface, the
// ball in that surface's format.
struct Bare {
    SDL_Window* window = nullptr;
    SDL_Surface* surface = nullptr;  // owned when headless
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* ball = nullptr;
    bool open(bool windowed) {
        if (windowed) {
            if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
            SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
            window = SDL_CreateWindow("bench", 0, 0, kW, kH, 0);
            if (!window) return false;
            SDL_Surface* own = SDL_GetWindowSurface(window);
            renderer = own ? SDL_CreateSoftwareRenderer(own) : nullptr;
        } else {
            surface = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_ARGB8888);
            renderer = SDL_CreateSoftwareRenderer(surface);
        }
        if (!renderer) return false;
        SDL_Surface* target = window ? SDL_GetWindowSurface(window) : surface;
        auto tex = ballTexture();
        // The target's channel order, with alpha (the window's is XRGB).
        const Uint32 format = target->format->format == SDL_PIXELFORMAT_RGB888 ? Uint32{SDL_PIXELFORMAT_ARGB8888}
                                                                               : target->format->format;
        ball = SDL_CreateTexture(renderer, format, SDL_TEXTUREACCESS_STATIC, kBall, kBall);
        if (!ball) return false;
        std::vector<uint8_t> converted(kBall * kBall * 4);
        SDL_ConvertPixels(kBall, kBall, SDL_PIXELFORMAT_RGBA32, tex->pixels().data(), kBall * 4,
                          format, converted.data(), kBall * 4);
        SDL_UpdateTexture(ball, nullptr, converted.data(), kBall * 4);
        SDL_SetTextureBlendMode(ball, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(ball, SDL_ScaleModeLinear);  // as the engine samples
        return true;
    }
    void finish() {
        SDL_RenderFlush(renderer);
        if (window) SDL_UpdateWindowSurface(window);
    }
    ~Bare() {
        if (ball) SDL_DestroyTexture(ball);
        if (renderer) SDL_DestroyRenderer(renderer);
        if (surface) SDL_FreeSurface(surface);
        if (window) SDL_DestroyWindow(window);
    }
};

void bareFrame(benchmark::State& state, Kind kind, bool windowed) {
    const int n = static_cast<int>(state.range(0));
    Bare bare;
    if (!bare.open(windowed)) {
        state.SkipWithError("no display");
        return;
    }
    auto places = placements(n);
    std::vector<SDL_Vertex> verts(static_cast<size_t>(n) * 4);
    std::vector<int> idx;
    for (int i = 0; i < n; ++i)
        for (int k : {0, 1, 2, 0, 2, 3}) idx.push_back(i * 4 + k);
    const float h = kBall / 2.0f;
    const float corner[4][2] = {{-h, -h}, {h, -h}, {h, h}, {-h, h}};
    const float uv[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    int frame = 0;
    for (auto _ : state) {
        ++frame;
        SDL_SetRenderDrawColor(bare.renderer, 0, 0, 0, 255);
        SDL_RenderClear(bare.renderer);
        if (kind == Kind::Upright) {
            for (const auto& p : places) {
                const SDL_Rect dst{static_cast<int>(stepped(p.x, frame)) - kBall / 2, kH - static_cast<int>(p.y) - kBall / 2, kBall, kBall};
                SDL_RenderCopy(bare.renderer, bare.ball, nullptr, &dst);
            }
        } else {
            for (int i = 0; i < n; ++i) {
                auto& p = places[static_cast<size_t>(i)];
                p.angle += 3;
                float r = p.angle * 3.14159265f / 180, c = std::cos(r), s = std::sin(r);
                for (int k = 0; k < 4; ++k) {
                    float x = corner[k][0] * c + corner[k][1] * s + p.x;
                    float y = -corner[k][0] * s + corner[k][1] * c + p.y;
                    verts[static_cast<size_t>(i * 4 + k)] = {{x, kH - y}, {255, 255, 255, 255}, {uv[k][0], uv[k][1]}};
                }
            }
            SDL_RenderGeometry(bare.renderer, bare.ball, verts.data(), static_cast<int>(verts.size()), idx.data(),
                               static_cast<int>(idx.size()));
        }
        bare.finish();
    }
}

void bareHeadless(benchmark::State& state, Kind kind, bool windowed) { bareFrame(state, kind, windowed); }
void bareWindow(benchmark::State& state, Kind kind, bool windowed) { bareFrame(state, kind, windowed); }

} // namespace

// Each engine case right before its peer, so both see the same machine.
#define MZ_PAIR(kindName, kind, where, windowed, peer)                                                    \
    BENCHMARK_CAPTURE(engine##where, kindName, kind)->Arg(100)->Arg(1500)->Arg(10000)->Unit(benchmark::kMillisecond); \
    BENCHMARK_CAPTURE(bare##where, kindName##_##peer, kind, windowed)                                      \
        ->Arg(100)->Arg(1500)->Arg(10000)->Unit(benchmark::kMillisecond)

MZ_PAIR(upright, Kind::Upright, Headless, false, RenderCopy);
MZ_PAIR(turning, Kind::Turning, Headless, false, RenderGeometry);
MZ_PAIR(upright, Kind::Upright, Window, true, RenderCopy);
MZ_PAIR(turning, Kind::Turning, Window, true, RenderGeometry);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    struct Pair {
        const char *kind, *peer;
    };
    for (const char* where : {"Headless", "Window"})
        for (const Pair& p : {Pair{"upright", "RenderCopy"}, Pair{"turning", "RenderGeometry"}})
            for (int n : {100, 1500, 10000}) {
                const std::string count = "/" + std::to_string(n);
                const auto ratio = reporter.ratio(std::string("engine") + where + "/" + p.kind + count,
                                                  std::string("bare") + where + "/" + p.kind + "_" + p.peer + count);
                if (ratio)
                    std::printf("%-8s %-7s %5d sprites: engine / SDL_%s %.2fx\n", where, p.kind, n, p.peer, *ratio);
            }
    benchmark::Shutdown();
    return 0;
}
