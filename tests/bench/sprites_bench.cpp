// One frame (update and draw) of N rotating sprites through the engine,
// beside a bare loop that hands the same quads to SDL_RenderGeometry itself.
// Headless always; in a window too when a display is there. Prints the
// engine/bare ratio per size at the end.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>

#include "engine/actions/actions.h"
#include "engine/director/director.h"
#include "engine/headless/headless_backend.h"
#include "engine/nodes/scene.h"
#include "engine/sdl/sdl_renderer.h"
#include "engine/nodes/sprite.h"

namespace {

mz::TexturePtr ballTexture() {
    const int n = 64;
    std::vector<uint8_t> px(n * n * 4);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            float dx = static_cast<float>(x) - 31.5f, dy = static_cast<float>(y) - 31.5f;
            uint8_t a = dx * dx + dy * dy < 31.0f * 31.0f ? 255 : 0;
            uint8_t* p = &px[static_cast<size_t>(y * n + x) * 4];
            p[0] = 240; p[1] = 160; p[2] = 80; p[3] = a;
        }
    return std::make_shared<mz::Texture>(n, n, std::move(px));
}

struct Placement {
    float x, y, angle;
};

std::vector<Placement> placements(int n) {
    std::mt19937 rng(1234);
    std::uniform_real_distribution<float> X(0, 960), Y(0, 640), A(0, 360);
    std::vector<Placement> out;
    for (int i = 0; i < n; ++i) out.push_back({X(rng), Y(rng), A(rng)});
    return out;
}

// A renderer for the run: the offscreen software one, or a window's.
struct Target {
    SDL_Window* window = nullptr;
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    bool open(bool windowed) {
        if (windowed) {
            if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
            window = SDL_CreateWindow("bench", 0, 0, 960, 640, 0);
            if (!window) return false;
            renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
        } else {
            surface = SDL_CreateRGBSurfaceWithFormat(0, 960, 640, 32, SDL_PIXELFORMAT_ARGB8888);
            renderer = SDL_CreateSoftwareRenderer(surface);
        }
        return renderer != nullptr;
    }
    void finish() {
        // Window frames must reach the GPU, or the driver queues them up.
        if (window) {
            SDL_RenderPresent(renderer);
        }
    }
    ~Target() {
        if (renderer) SDL_DestroyRenderer(renderer);
        if (surface) SDL_FreeSurface(surface);
        if (window) SDL_DestroyWindow(window);
    }
};

void engineFrame(benchmark::State& state, bool windowed) {
    const int n = static_cast<int>(state.range(0));
    Target target;
    if (!target.open(windowed)) {
        state.SkipWithError("no display");
        return;
    }
    mz::Director::destroyInstance();
    auto& director = mz::Director::instance();
    director.getOpenGLView()->setFrameSize({960, 640});
    auto scene = mz::Scene::create();
    auto tex = ballTexture();
    for (const auto& p : placements(n)) {
        auto s = mz::Sprite::createWithTexture(tex);
        s->setPosition(p.x, p.y);
        s->setRotation(p.angle);
        s->runAction(mz::RepeatForever::create(mz::RotateBy::create(1.0f, 90)));
        scene->addChild(std::move(s));
    }
    director.runWithScene(std::move(scene));
    mz::SdlRenderer renderer(target.renderer);
    for (auto _ : state) {
        director.mainLoop(1.0f / 30);
        renderer.render(director.drawList());
        target.finish();
    }
    mz::Director::destroyInstance();
}

void bareFrame(benchmark::State& state, bool windowed) {
    const int n = static_cast<int>(state.range(0));
    Target target;
    if (!target.open(windowed)) {
        state.SkipWithError("no display");
        return;
    }
    auto tex = ballTexture();
    SDL_Texture* t = SDL_CreateTexture(target.renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, 64, 64);
    SDL_UpdateTexture(t, nullptr, tex->pixels().data(), 64 * 4);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);  // as the engine samples
    auto places = placements(n);
    std::vector<SDL_Vertex> verts(static_cast<size_t>(n) * 4);
    std::vector<int> idx;
    for (int i = 0; i < n; ++i)
        for (int k : {0, 1, 2, 0, 2, 3}) idx.push_back(i * 4 + k);
    const float corner[4][2] = {{-32, -32}, {32, -32}, {32, 32}, {-32, 32}};
    const float uv[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    for (auto _ : state) {
        for (int i = 0; i < n; ++i) {
            auto& p = places[static_cast<size_t>(i)];
            p.angle += 3;
            float r = p.angle * 3.14159265f / 180, c = std::cos(r), s = std::sin(r);
            for (int k = 0; k < 4; ++k) {
                float x = corner[k][0] * c + corner[k][1] * s + p.x;
                float y = -corner[k][0] * s + corner[k][1] * c + p.y;
                verts[static_cast<size_t>(i * 4 + k)] = {{x, 640 - y}, {255, 255, 255, 255}, {uv[k][0], uv[k][1]}};
            }
        }
        SDL_SetRenderDrawColor(target.renderer, 0, 0, 0, 255);
        SDL_RenderClear(target.renderer);
        SDL_RenderGeometry(target.renderer, t, verts.data(), static_cast<int>(verts.size()), idx.data(),
                           static_cast<int>(idx.size()));
        target.finish();
    }
    SDL_DestroyTexture(t);
}

// Keeps each result so main can print the ratios.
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

BENCHMARK_CAPTURE(engineFrame, headless, false)->Arg(100)->Arg(1500)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(bareFrame, headless, false)->Arg(100)->Arg(1500)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(engineFrame, window, true)->Arg(100)->Arg(1500)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(bareFrame, window, true)->Arg(100)->Arg(1500)->Arg(10000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char* where : {"headless", "window"})
        for (int n : {100, 1500, 10000}) {
            std::string suffix = std::string("/") + where + "/" + std::to_string(n);
            auto e = reporter.seconds.find("engineFrame" + suffix);
            auto b = reporter.seconds.find("bareFrame" + suffix);
            if (e == reporter.seconds.end() || b == reporter.seconds.end() || b->second <= 0) continue;
            std::printf("engine/bare %-8s %5d sprites: %.2fx\n", where, n, e->second / b->second);
        }
    benchmark::Shutdown();
    return 0;
}
