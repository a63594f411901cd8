#include "engine/sdl/sdl_window.h"

#include <algorithm>

#include "engine/director/director.h"
#include "engine/core/log.h"

namespace mz {

SdlWindowBackend::SdlWindowBackend() = default;

SdlWindowBackend::~SdlWindowBackend() {
    renderer_.reset();
    if (sdlRenderer_) SDL_DestroyRenderer(sdlRenderer_);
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
    renderer_ = std::make_unique<SdlRenderer>(sdlRenderer_);
    lastTicks_ = SDL_GetPerformanceCounter();
    return true;
}

std::string SdlWindowBackend::rendererName() const {
    SDL_RendererInfo info;
    if (sdlRenderer_ && SDL_GetRendererInfo(sdlRenderer_, &info) == 0) return info.name;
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
    redraw_ = false;
    shown_ = list;
    shown_.rememberVersions();
    if (!captures_.empty()) {
        // The game's picture without the host's overlay, then the whole frame.
        if (list.hasOverlay()) renderer_->render(list.withoutOverlay());
        else renderer_->render(list);
        auto pixels = renderer_->readPixels();
        if (list.hasOverlay()) renderer_->render(list);
        auto pending = std::move(captures_);
        captures_.clear();
        for (auto& cb : pending) cb(pixels);
    } else {
        renderer_->render(list);
    }
    SDL_RenderPresent(sdlRenderer_);
}

void SdlWindowBackend::waitForNextFrame(double interval) {
    double spent = static_cast<double>(SDL_GetPerformanceCounter() - lastTicks_) /
                   static_cast<double>(SDL_GetPerformanceFrequency());
    double left = interval - spent;
    if (left > 0.001) SDL_Delay(static_cast<Uint32>(left * 1000));
}

} // namespace mz
