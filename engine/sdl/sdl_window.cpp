#include "engine/sdl/sdl_window.h"

#include <algorithm>
#include <cstring>

#include "engine/director/director.h"
#include "engine/core/log.h"

namespace mz {

SdlWindowBackend::SdlWindowBackend() = default;

SdlWindowBackend::~SdlWindowBackend() {
    renderer_.reset();
    if (sdlRenderer_) SDL_DestroyRenderer(sdlRenderer_);
    if (canvas_) SDL_FreeSurface(canvas_);
    if (window_) SDL_DestroyWindow(window_);
    if (window_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool SdlWindowBackend::open(const WindowOptions& options) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        log("window: cannot start video: %s", SDL_GetError());
        return false;
    }
    Uint32 flags = SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width,
                               options.height, flags);
    if (!window_) {
        log("window: cannot open: %s", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    sdlRenderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
    if (!sdlRenderer_) sdlRenderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!sdlRenderer_) {
        log("window: no renderer: %s", SDL_GetError());
        return false;
    }
    // A GPU renderer on a software rasteriser redraws the whole window for
    // every pulse of a sprite; drawing into the window's own surface and
    // sending only the changed parts costs a fraction of that.
    if (rastersInSoftware(sdlRenderer_) && openSurfaceRenderer()) {
        log("window: drawing into the window surface (the GPU renderer rasterises in software)");
    } else {
        renderer_ = std::make_unique<SdlRenderer>(sdlRenderer_);
    }
    lastTicks_ = SDL_GetPerformanceCounter();
    return true;
}

bool SdlWindowBackend::rastersInSoftware(SDL_Renderer* renderer) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) != 0) return false;
    if (info.flags & SDL_RENDERER_SOFTWARE) return true;
    if (std::strncmp(info.name, "opengl", 6) != 0) return false;
    // The renderer's context is current; its GL_RENDERER names the rasteriser.
    using GetString = const unsigned char* (*)(unsigned);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* name = getString ? getString(0x1F01) : nullptr;
    if (!name) return false;
    const char* n = reinterpret_cast<const char*>(name);
    return std::strstr(n, "llvmpipe") || std::strstr(n, "softpipe") || std::strstr(n, "swrast") ||
           std::strstr(n, "Software");
}

bool SdlWindowBackend::openSurfaceRenderer() {
    renderer_.reset();
    if (sdlRenderer_) SDL_DestroyRenderer(sdlRenderer_);
    sdlRenderer_ = nullptr;
    if (canvas_) SDL_FreeSurface(canvas_);
    canvas_ = nullptr;
    surface_ = SDL_GetWindowSurface(window_);
    // Drawn in the renderer's own format, where its copies are fastest, then
    // sent in changed parts.
    if (surface_) canvas_ = SDL_CreateRGBSurfaceWithFormat(0, surface_->w, surface_->h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (canvas_) sdlRenderer_ = SDL_CreateSoftwareRenderer(canvas_);
    if (!sdlRenderer_) {
        log("window: no surface renderer: %s", SDL_GetError());
        if (canvas_) SDL_FreeSurface(canvas_);
        canvas_ = nullptr;
        surface_ = nullptr;
        sdlRenderer_ = SDL_CreateRenderer(window_, -1, 0);
        if (sdlRenderer_) renderer_ = std::make_unique<SdlRenderer>(sdlRenderer_);
        return false;
    }
    renderer_ = std::make_unique<SdlRenderer>(sdlRenderer_, canvas_);
    return true;
}

std::vector<SDL_Rect> SdlWindowBackend::sendChanges(bool all) {
    std::vector<SDL_Rect> rects;
    const int w = std::min(canvas_->w, surface_->w), h = std::min(canvas_->h, surface_->h);
    const bool sameLayout = !SDL_MUSTLOCK(surface_) && (surface_->format->format == SDL_PIXELFORMAT_RGB888 ||
                                                        surface_->format->format == SDL_PIXELFORMAT_ARGB8888);
    if (all || !sameLayout) {
        SDL_Rect r{0, 0, w, h};
        SDL_SetSurfaceBlendMode(canvas_, SDL_BLENDMODE_NONE);
        SDL_BlitSurface(canvas_, &r, surface_, &r);
        rects.push_back(r);
        return rects;
    }
    // Bands of rows; in each, the span of columns that differ from what the
    // window shows, copied over.
    constexpr int kBand = 16;
    const size_t row = static_cast<size_t>(w) * 4;
    const auto* from = static_cast<const uint8_t*>(canvas_->pixels);
    auto* to = static_cast<uint8_t*>(surface_->pixels);
    for (int y0 = 0; y0 < h; y0 += kBand) {
        const int y1 = std::min(y0 + kBand, h);
        int left = w, right = -1;
        for (int y = y0; y < y1; ++y) {
            const auto* a = reinterpret_cast<const uint32_t*>(from + static_cast<size_t>(y) * canvas_->pitch);
            auto* b = reinterpret_cast<uint32_t*>(to + static_cast<size_t>(y) * surface_->pitch);
            if (std::memcmp(a, b, row) == 0) continue;
            int l = 0, r = w - 1;
            while (a[l] == b[l]) ++l;
            while (a[r] == b[r]) --r;
            std::memcpy(b + l, a + l, static_cast<size_t>(r - l + 1) * 4);
            left = std::min(left, l);
            right = std::max(right, r);
        }
        if (right < left) continue;
        const SDL_Rect band{left, y0, right - left + 1, y1 - y0};
        // Joined to the band above when it spans about the same columns.
        if (!rects.empty()) {
            SDL_Rect& last = rects.back();
            if (last.y + last.h == y0 && std::abs(last.x - band.x) < 64 &&
                std::abs(last.x + last.w - band.x - band.w) < 64) {
                const int l = std::min(last.x, band.x), r = std::max(last.x + last.w, band.x + band.w);
                last = {l, last.y, r - l, last.h + band.h};
                continue;
            }
        }
        rects.push_back(band);
    }
    return rects;
}

std::string SdlWindowBackend::rendererName() const {
    SDL_RendererInfo info;
    if (sdlRenderer_ && SDL_GetRendererInfo(sdlRenderer_, &info) == 0)
        return surface_ ? std::string(info.name) + " into the window surface" : info.name;
    return "none";
}

bool SdlWindowBackend::pollEvents(Director& director) {
    GLView* view = director.getOpenGLView();
    int pw = 0, ph = 0;
    SDL_GetRendererOutputSize(sdlRenderer_, &pw, &ph);
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    view->setFrameSize({static_cast<float>(pw), static_cast<float>(ph)});
    // Mouse events come in window points; the view is in drawable pixels.
    const float toPxX = ww > 0 ? static_cast<float>(pw) / static_cast<float>(ww) : 1.0f;
    const float toPxY = wh > 0 ? static_cast<float>(ph) / static_cast<float>(wh) : 1.0f;
    auto design = [&](int x, int y) {
        return view->windowToDesign({static_cast<float>(x) * toPxX, static_cast<float>(y) * toPxY});
    };
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT: return false;
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.button == SDL_BUTTON_LEFT && !mouseDown_) {
                    mouseDown_ = true;
                    director.queueInput(TouchEvent{TouchPhase::Began, 0, design(e.button.x, e.button.y)});
                }
                break;
            case SDL_MOUSEMOTION:
                if (mouseDown_) director.queueInput(TouchEvent{TouchPhase::Moved, 0, design(e.motion.x, e.motion.y)});
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.button == SDL_BUTTON_LEFT && mouseDown_) {
                    mouseDown_ = false;
                    director.queueInput(TouchEvent{TouchPhase::Ended, 0, design(e.button.x, e.button.y)});
                }
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                SDL_Keycode k = e.key.keysym.sym;
                if (e.key.repeat) break;
                KeyCode code = (k == SDLK_ESCAPE || k == SDLK_BACKSPACE || k == SDLK_AC_BACK) ? KeyCode::Back : KeyCode::Other;
                director.queueInput(KeyEvent{code, e.type == SDL_KEYDOWN});
                break;
            }
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                    redraw_ = true;
                // A new size is a new window surface.
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED && surface_) openSurfaceRenderer();
                if (e.window.event == SDL_WINDOWEVENT_MINIMIZED && onBackground_) onBackground_(true);
                if (e.window.event == SDL_WINDOWEVENT_RESTORED && onBackground_) onBackground_(false);
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST && mouseDown_) {
                    mouseDown_ = false;
                    director.queueInput(TouchEvent{TouchPhase::Cancelled, 0, {}});
                }
                break;
            default: break;
        }
    }
    return true;
}

double SdlWindowBackend::frameDelta(double) {
    Uint64 now = SDL_GetPerformanceCounter();
    double dt = static_cast<double>(now - lastTicks_) / static_cast<double>(SDL_GetPerformanceFrequency());
    lastTicks_ = now;
    return std::clamp(dt, 0.0, kMaxFrameStep);
}

void SdlWindowBackend::present(const DrawList& list) {
    // A finished kitchen waits for a touch showing the same frame: drawing
    // it again 30 times a second would only cost the machine.
    if (captures_.empty() && !redraw_ && shown_.drawsTheSameAs(list)) return;
    const bool exposed = redraw_;
    redraw_ = false;
    shown_ = list;
    shown_.rememberVersions();
    renderer_->render(list);
    if (!captures_.empty()) {
        auto pixels = renderer_->readPixels();
        auto pending = std::move(captures_);
        captures_.clear();
        for (auto& cb : pending) cb(pixels);
    }
    if (!surface_) {
        SDL_RenderPresent(sdlRenderer_);
        return;
    }
    SDL_RenderFlush(sdlRenderer_);
    const std::vector<SDL_Rect> rects = sendChanges(exposed);
    if (!rects.empty()) SDL_UpdateWindowSurfaceRects(window_, rects.data(), static_cast<int>(rects.size()));
}

void SdlWindowBackend::waitForNextFrame(double interval) {
    double spent = static_cast<double>(SDL_GetPerformanceCounter() - lastTicks_) /
                   static_cast<double>(SDL_GetPerformanceFrequency());
    double left = interval - spent;
    if (left > 0.001) SDL_Delay(static_cast<Uint32>(left * 1000));
}

} // namespace mz
