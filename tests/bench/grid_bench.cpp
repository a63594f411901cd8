// The main menu's waves grid headless, picture by picture: each tiled batch
// of a frame 8 s in (the title, a ring, the pan) drawn by the engine's
// software renderer into a window-sized surface, beside SDL's software
// renderer drawing the same cells with SDL_RenderGeometry into the same
// kind of surface. Both clear the cells' box first, as a frame drawn only
// where it changed does. The pictures are warm in the cache, so this
// measures what a cell's rows cost to set up and draw, not what memory
// costs.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench_game.h"
#include "engine/sdl/sdl_renderer.h"
#include "frame/SceneChain.h"
#include "ratio_reporter.h"

namespace {

constexpr int kW = 960, kH = 640;

// One tiled batch of the menu's frame, in a list of its own.
struct Cells {
    mz::DrawList list;
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
    mz::TexturePtr texture;
    SDL_Rect box{};  // the cells' corners, a pixel around
};

Cells menuCells(const std::string& picture) {
    bench::GameServices services("grid");
    mz::Director& director = bench::GameServices::freshDirector();
    director.getOpenGLView()->setFrameSize({kW, kH});
    director.runWithScene(createScene("MainMenu"));
    bench::frames(director, 30);
    // The privacy window's OK, as a returning player has it closed.
    director.queueInput(mz::TouchEvent{mz::TouchPhase::Began, 1, {480, 203}});
    director.queueInput(mz::TouchEvent{mz::TouchPhase::Ended, 1, {480, 203}});
    bench::frames(director, 30);
    // The grid leaves out clear cells only of pictures already decoded.
    for (const auto& b : director.drawList().batches())
        if (b.texture) (void)b.texture->pixels();
    bench::frames(director, 180);
    Cells cells;
    const mz::DrawList& frame = director.drawList();
    for (const auto& b : frame.batches()) {
        if (!b.tiled || !b.texture || b.texture->sourcePath().find(picture) == std::string::npos) continue;
        const auto& v = frame.vertices();
        const auto& idx = frame.indices();
        int lowest = idx[b.firstIndex], highest = lowest;
        for (uint32_t i = b.firstIndex; i < b.firstIndex + b.indexCount; ++i)
            lowest = std::min(lowest, idx[i]), highest = std::max(highest, idx[i]);
        float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
        for (int k = lowest; k <= highest; ++k) {
            const mz::Vertex& p = v[static_cast<size_t>(k)];
            cells.vertices.push_back({{p.x, p.y}, {p.color.r, p.color.g, p.color.b, p.color.a}, {p.u, p.v}});
            x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
        }
        cells.box = {static_cast<int>(x0) - 1, static_cast<int>(y0) - 1, static_cast<int>(x1 - x0) + 3,
                     static_cast<int>(y1 - y0) + 3};
        for (uint32_t i = b.firstIndex; i < b.firstIndex + b.indexCount; ++i) cells.indices.push_back(idx[i] - lowest);
        cells.list.addTiled(b.texture, b.blend, &v[static_cast<size_t>(lowest)], static_cast<size_t>(highest - lowest + 1),
                            cells.indices.data(), cells.indices.size());
        cells.texture = b.texture;
        break;
    }
    mz::Director::destroyInstance();
    return cells;
}

// What both sides draw with: the picture's cells, and SDL's software
// renderer over a window-sized surface. `ready` is false (and the case
// skipped) when the menu's frame has no tiled batch of that picture.
struct Stage {
    explicit Stage(benchmark::State& state, const char* picture) : cells(menuCells(picture)) {
        if (!cells.texture) {
            state.SkipWithError("no tiled batch of that picture in the menu's frame");
            return;
        }
        target = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_ARGB8888);
        SDL_FillRect(target, nullptr, 0xff336699u);
        sdl = SDL_CreateSoftwareRenderer(target);
        ready = sdl != nullptr;
        if (!ready) state.SkipWithError(SDL_GetError());
    }
    ~Stage() {
        if (sdl) SDL_DestroyRenderer(sdl);
        if (target) SDL_FreeSurface(target);
    }
    Stage(const Stage&) = delete;
    Stage& operator=(const Stage&) = delete;

    const Cells cells;
    SDL_Surface* target = nullptr;
    SDL_Renderer* sdl = nullptr;
    bool ready = false;
};

void engineCells(benchmark::State& state, const char* picture) {
    Stage stage(state, picture);
    if (!stage.ready) return;
    mz::SdlRenderer renderer(stage.sdl, stage.target);
    const std::vector<SDL_Rect> clip{stage.cells.box};
    for (auto _ : state) renderer.renderClipped(stage.cells.list, clip);
    if (renderer.ownTriangles() == 0) state.SkipWithError("the cells went to SDL: not the game's route");
    state.counters["cells"] = static_cast<double>(stage.cells.indices.size() / 6);
}

void bareCells(benchmark::State& state, const char* picture) {
    Stage stage(state, picture);
    if (!stage.ready) return;
    const Cells& cells = stage.cells;
    // RGBA bytes, as the engine keeps them, are ABGR8888 in SDL's words.
    SDL_Texture* texture = SDL_CreateTexture(stage.sdl, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC,
                                             cells.texture->width(), cells.texture->height());
    SDL_UpdateTexture(texture, nullptr, cells.texture->pixels().data(), cells.texture->width() * 4);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    for (auto _ : state) {
        SDL_FillRect(stage.target, &cells.box, 0xff000000u);
        SDL_RenderGeometry(stage.sdl, texture, cells.vertices.data(), static_cast<int>(cells.vertices.size()),
                           cells.indices.data(), static_cast<int>(cells.indices.size()));
        SDL_RenderFlush(stage.sdl);
    }
    SDL_DestroyTexture(texture);
}

constexpr const char* kPictures[][2] = {
    {"title", "mainMenu/title.png"}, {"ring", "mainMenu/o-1.png"}, {"pan", "mainMenu/frypan.png"}};

} // namespace

int main(int argc, char** argv) {
    // Each engine case right before its peer, so both see the same machine.
    for (const auto& [name, picture] : kPictures) {
        benchmark::RegisterBenchmark((std::string("engineCells/") + name).c_str(), engineCells, picture)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark((std::string("bareCells/") + name).c_str(), bareCells, picture)
            ->Unit(benchmark::kMicrosecond);
    }
    benchmark::Initialize(&argc, argv);
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const auto& [name, picture] : kPictures)
        if (const auto ratio = reporter.ratio(std::string("engineCells/") + name, std::string("bareCells/") + name))
            std::printf("%-5s cells: engine / SDL_RenderGeometry %.2fx\n", name, *ratio);
    benchmark::Shutdown();
    return 0;
}
