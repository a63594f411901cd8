#pragma once
// A software renderer drawing into a surface of its own, for comparing
// frames drawn different ways byte for byte.
#include <cstdio>
#include <memory>
#include <string>

#include "engine/sdl/sdl_renderer.h"  // SDL itself, as the layer rules ask

namespace mz::test {

struct SoftCanvas {
    SoftCanvas(int w, int h, SDL_Rect viewport) {
        surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        sdl = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
        if (sdl) {
            renderer = std::make_unique<SdlRenderer>(sdl, surface);
            SDL_RenderSetViewport(sdl, &viewport);
        }
    }
    ~SoftCanvas() {
        renderer.reset();
        if (sdl) SDL_DestroyRenderer(sdl);
        if (surface) SDL_FreeSurface(surface);
    }
    SoftCanvas(const SoftCanvas&) = delete;
    SoftCanvas& operator=(const SoftCanvas&) = delete;

    // Empty when byte for byte the same, else the first pixel that differs.
    std::string differenceFrom(const SoftCanvas& o) const {
        for (int y = 0; y < surface->h; ++y) {
            const auto* a = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch);
            const auto* b = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(o.surface->pixels) + y * o.surface->pitch);
            for (int x = 0; x < surface->w; ++x)
                if (a[x] != b[x]) {
                    char text[96];
                    std::snprintf(text, sizeof text, "at %d,%d: %08x, drawn whole %08x", x, y, a[x], b[x]);
                    return text;
                }
        }
        return {};
    }

    SDL_Surface* surface = nullptr;
    SDL_Renderer* sdl = nullptr;
    std::unique_ptr<SdlRenderer> renderer;
};

} // namespace mz::test
