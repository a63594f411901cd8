#include "engine/sdl/sdl_window.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <utility>

#include "engine/director/director.h"
#include "engine/core/log.h"
#include "engine/services/image_decoder.h"
#include "engine/services/services.h"
#include "engine/sdl/window_manager.h"

namespace mz {

namespace {
KeyCode keyCodeOf(SDL_Keycode k) {
    switch (k) {
    case SDLK_ESCAPE:
    case SDLK_BACKSPACE:
    case SDLK_AC_BACK: return KeyCode::Back;
    case SDLK_TAB: return KeyCode::Tab;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return KeyCode::Enter;
    case SDLK_SPACE: return KeyCode::Space;
    case SDLK_LEFT: return KeyCode::Left;
    case SDLK_RIGHT: return KeyCode::Right;
    case SDLK_UP: return KeyCode::Up;
    case SDLK_DOWN: return KeyCode::Down;
    default: return KeyCode::Other;
    }
}
} // namespace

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
    window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width,
                               options.height, flags);
    if (!window_) {
        log("window: cannot open: %s", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    windowed_ = lastSeen_ = {options.width, options.height};
    if (options.resizable) SDL_SetWindowMinimumSize(window_, options.minWidth, options.minHeight);
    // Given after the first frame: decoding it is not worth a later start.
    iconFile_ = options.iconFile;
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    // With no GPU to be had, GL is a software rasteriser: asking it for a
    // renderer first would load its libraries (tens of megabytes, kept
    // mapped) and take a tenth of a second, only to drop it below.
    if (!gpuMayBeThere() && openSurfaceRenderer()) {
        log("window: drawing into the window surface (no GPU)");
    } else {
        if (!sdlRenderer_) sdlRenderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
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
        } else if (!renderer_) {
            renderer_ = std::make_unique<SdlRenderer>(sdlRenderer_);
        }
    }
    // After the window exists, so that the window manager (or its absence) is known.
    if (options.fullscreen) (void)setFullscreen(true);
    lastTicks_ = SDL_GetPerformanceCounter();
    return true;
}

bool SdlWindowBackend::gpuMayBeThere() {
    // A renderer asked for by name is SDL's to make (and to check below).
    if (const char* driver = SDL_GetHint(SDL_HINT_RENDER_DRIVER); driver && *driver)
        return SDL_strcasecmp(driver, "software") != 0;
    if (const char* soft = std::getenv("LIBGL_ALWAYS_SOFTWARE"); soft && *soft && std::strcmp(soft, "0") != 0)
        return false;
    // A GPU's driver shows as a device node: the kernel's render and card
    // nodes, or the vendor's own. Without one, GL can only rasterise in software.
    std::error_code ec;
    for (const char* node : {"/dev/dri", "/dev/nvidiactl"})
        if (std::filesystem::exists(node, ec)) return true;
    return false;
}

void SdlWindowBackend::setIcon(const std::string& file) {
    // Through the game's own decoder: SDL's image library is not needed to
    // open a window.
    std::string error;
    auto image = services().images ? images().decodeFile(file, error) : std::nullopt;
    if (!image) {
        log("window: no icon from %s: %s", file.c_str(), services().images ? error.c_str() : "no picture decoder");
        return;
    }
    if (SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(image->rgba.data(), image->width, image->height, 32,
                                                               image->width * 4, SDL_PIXELFORMAT_RGBA32)) {
        SDL_SetWindowIcon(window_, icon);
        SDL_FreeSurface(icon);
    }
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
    // The window's own pixels, not a GPU texture standing in for them: the
    // GPU here is the software rasteriser this route avoids.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    surface_ = SDL_GetWindowSurface(window_);
    // Drawn in the renderer's own format, where its copies are fastest. A
    // window surface of 32-bit pixels with red, green and blue where that
    // format has them is drawn into as it is (its fourth byte is not
    // shown), so a frame needs no copying and only its damage is sent;
    // any other is drawn into a canvas whose drawn parts are copied over.
    drawsOnSurface_ = surface_ && !SDL_MUSTLOCK(surface_) && surface_->format->BytesPerPixel == 4 &&
                      (surface_->format->format == SDL_PIXELFORMAT_RGB888 ||
                       surface_->format->format == SDL_PIXELFORMAT_ARGB8888);
    if (drawsOnSurface_)
        canvas_ = SDL_CreateRGBSurfaceWithFormatFrom(surface_->pixels, surface_->w, surface_->h, 32, surface_->pitch,
                                                     SDL_PIXELFORMAT_ARGB8888);
    else if (surface_)
        canvas_ = SDL_CreateRGBSurfaceWithFormat(0, surface_->w, surface_->h, 32, SDL_PIXELFORMAT_ARGB8888);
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

std::vector<SDL_Rect> SdlWindowBackend::sendChanges(bool all, const std::vector<SDL_Rect>* within) {
    const int w = std::min(canvas_->w, surface_->w), h = std::min(canvas_->h, surface_->h);
    const SDL_Rect whole{0, 0, w, h};
    std::vector<SDL_Rect> areas;
    for (const SDL_Rect& r : within && !all ? *within : std::vector<SDL_Rect>{whole})
        if (SDL_Rect in; SDL_IntersectRect(&r, &whole, &in)) areas.push_back(in);
    if (drawsOnSurface_) return areas;  // drawn where it is shown
    // A surface of another layout: the drawn parts converted over.
    SDL_SetSurfaceBlendMode(canvas_, SDL_BLENDMODE_NONE);
    for (SDL_Rect r : areas) {
        SDL_Rect to = r;
        SDL_BlitSurface(canvas_, &r, surface_, &to);
    }
    return areas;
}

std::string SdlWindowBackend::rendererName() const {
    SDL_RendererInfo info;
    if (sdlRenderer_ && SDL_GetRendererInfo(sdlRenderer_, &info) == 0)
        return surface_ ? std::string(info.name) + " into the window surface" : info.name;
    return "none";
}

bool SdlWindowBackend::setFullscreen(bool on) {
    if (on == isFullscreen()) return true;
    if (handFullscreen_ || (on && !hasWindowManager(window_))) {
        if (on) {
            SDL_Rect bounds;
            if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window_)), &bounds) != 0) {
                log("window: cannot switch fullscreen on: %s", SDL_GetError());
                return false;
            }
            SDL_GetWindowPosition(window_, &beforeFullscreen_.x, &beforeFullscreen_.y);
            SDL_GetWindowSize(window_, &beforeFullscreen_.w, &beforeFullscreen_.h);
            SDL_SetWindowBordered(window_, SDL_FALSE);
            SDL_SetWindowPosition(window_, bounds.x, bounds.y);
            SDL_SetWindowSize(window_, bounds.w, bounds.h);
        } else {
            SDL_SetWindowBordered(window_, SDL_TRUE);
            SDL_SetWindowSize(window_, beforeFullscreen_.w, beforeFullscreen_.h);
            SDL_SetWindowPosition(window_, beforeFullscreen_.x, beforeFullscreen_.y);
        }
        handFullscreen_ = on;
        return true;
    }
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        log("window: cannot switch fullscreen %s: %s", on ? "on" : "off", SDL_GetError());
        return false;
    }
    return true;
}

bool SdlWindowBackend::isFullscreen() const {
    if (handFullscreen_) return true;
    return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
}

PixelSize SdlWindowBackend::drawableSize() const {
    PixelSize size;
    if (sdlRenderer_) SDL_GetRendererOutputSize(sdlRenderer_, &size.w, &size.h);
    return size;
}

void SdlWindowBackend::updatePicture(const Size& design) {
    const PixelSize px = drawableSize();
    picture_ = letterbox(px.w, px.h, design);
}

void SdlWindowBackend::snapToShape(const Size& design) {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    // Only a size that changed is looked at: when the window manager will
    // not have the snapped size, the bars take up the rest, and no fight.
    if (PixelSize{w, h} == lastSeen_) return;
    lastSeen_ = {w, h};
    // Fullscreen and maximised sizes belong to the screen.
    if (handFullscreen_ || (SDL_GetWindowFlags(window_) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED)))
        return;
    const PixelSize target = nearestAspectSize({w, h}, windowed_, design);
    windowed_ = target;
    // One pixel of rounding is no reason to resize.
    if (std::abs(target.w - w) > 1 || std::abs(target.h - h) > 1) SDL_SetWindowSize(window_, target.w, target.h);
}

bool SdlWindowBackend::pollEvents(Director& director) {
    GLView* view = director.getOpenGLView();
    const Size designSize = view->getDesignResolutionSize();
    updatePicture(designSize);
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    // Mouse events come in window points; the picture is in drawable pixels.
    const PixelSize px = drawableSize();
    const float toPxX = ww > 0 ? static_cast<float>(px.w) / static_cast<float>(ww) : 1.0f;
    const float toPxY = wh > 0 ? static_cast<float>(px.h) / static_cast<float>(wh) : 1.0f;
    auto design = [&](int x, int y) {
        return view->windowToDesign({static_cast<float>(x) * toPxX - static_cast<float>(picture_.x),
                                     static_cast<float>(y) * toPxY - static_cast<float>(picture_.y)});
    };
    auto background = [this](bool on) {
        if (on == minimised_) return;
        minimised_ = on;
        if (onBackground_) onBackground_(on);
    };
    // A finger's place is a fraction of the window.
    auto fingerAt = [&](const SDL_TouchFingerEvent& f) {
        return design(static_cast<int>(std::lround(f.x * static_cast<float>(ww))),
                      static_cast<int>(std::lround(f.y * static_cast<float>(wh))));
    };
    auto finger = [this](SDL_FingerID id) {
        return std::find_if(fingers_.begin(), fingers_.end(), [id](const auto& f) { return f.first == id; });
    };
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT: return false;
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.which == SDL_TOUCH_MOUSEID) break;  // the finger itself comes as well
                if (e.button.button == SDL_BUTTON_LEFT && !mouseDown_) {
                    mouseDown_ = true;
                    director.queueInput(TouchEvent{TouchPhase::Began, kMouseTouch, design(e.button.x, e.button.y)});
                }
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which == SDL_TOUCH_MOUSEID) break;
                if (mouseDown_)
                    director.queueInput(TouchEvent{TouchPhase::Moved, kMouseTouch, design(e.motion.x, e.motion.y)});
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.which == SDL_TOUCH_MOUSEID) break;
                if (e.button.button == SDL_BUTTON_LEFT && mouseDown_) {
                    mouseDown_ = false;
                    director.queueInput(TouchEvent{TouchPhase::Ended, kMouseTouch, design(e.button.x, e.button.y)});
                }
                break;
            case SDL_FINGERDOWN: {
                if (finger(e.tfinger.fingerId) != fingers_.end()) break;
                // The smallest id not held, so ids stay small and a finger
                // lifted and put down again reads as a new touch.
                int id = kMouseTouch + 1;
                while (std::any_of(fingers_.begin(), fingers_.end(), [id](const auto& f) { return f.second == id; })) ++id;
                fingers_.emplace_back(e.tfinger.fingerId, id);
                director.queueInput(TouchEvent{TouchPhase::Began, id, fingerAt(e.tfinger)});
                break;
            }
            case SDL_FINGERMOTION:
                if (auto f = finger(e.tfinger.fingerId); f != fingers_.end())
                    director.queueInput(TouchEvent{TouchPhase::Moved, f->second, fingerAt(e.tfinger)});
                break;
            case SDL_FINGERUP:
                if (auto f = finger(e.tfinger.fingerId); f != fingers_.end()) {
                    director.queueInput(TouchEvent{TouchPhase::Ended, f->second, fingerAt(e.tfinger)});
                    fingers_.erase(f);
                }
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                SDL_Keycode k = e.key.keysym.sym;
                if (e.key.repeat) break;
                const bool toggle = k == SDLK_F11 || ((k == SDLK_RETURN || k == SDLK_KP_ENTER) && (e.key.keysym.mod & KMOD_ALT));
                if (toggle) {
                    // The window's own key: the game never sees it.
                    if (e.type == SDL_KEYDOWN) (void)setFullscreen(!isFullscreen());
                    break;
                }
                director.queueInput(KeyEvent{keyCodeOf(k), e.type == SDL_KEYDOWN, k > 32 && k < 127 ? static_cast<int>(k) : 0,
                                             (e.key.keysym.mod & KMOD_SHIFT) != 0});
                break;
            }
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                    redraw_ = true;
                // A new size is a new window surface.
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED && surface_) openSurfaceRenderer();
                switch (e.window.event) {
                    // Not HIDDEN: a window is hidden for a moment as it opens.
                    case SDL_WINDOWEVENT_MINIMIZED: background(true); break;
                    case SDL_WINDOWEVENT_RESTORED:
                    case SDL_WINDOWEVENT_SHOWN:
                    case SDL_WINDOWEVENT_MAXIMIZED: background(false); break;
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                        if (mouseDown_) {
                            mouseDown_ = false;
                            director.queueInput(TouchEvent{TouchPhase::Cancelled, kMouseTouch, {}});
                        }
                        for (const auto& f : fingers_) director.queueInput(TouchEvent{TouchPhase::Cancelled, f.second, {}});
                        fingers_.clear();
                        break;
                    default: break;
                }
                break;
            default: break;
        }
    }
    snapToShape(designSize);
    // The picture of this frame, after whatever the events changed.
    updatePicture(designSize);
    view->setFrameSize({static_cast<float>(picture_.w), static_cast<float>(picture_.h)});
    return true;
}

double SdlWindowBackend::frameDelta(double) {
    Uint64 now = SDL_GetPerformanceCounter();
    double dt = static_cast<double>(now - lastTicks_) / static_cast<double>(SDL_GetPerformanceFrequency());
    lastTicks_ = now;
    return std::clamp(dt, 0.0, kMaxFrameStep);
}

void SdlWindowBackend::deliver(std::vector<CaptureCallback>& pending) {
    if (pending.empty()) return;
    auto pixels = renderer_->readPixels();
    auto callbacks = std::move(pending);
    pending.clear();
    for (auto& cb : callbacks) cb(pixels);
}

void SdlWindowBackend::present(const DrawList& list) {
    // A finished kitchen waits for a touch showing the same frame: drawing
    // it again 30 times a second would only cost the machine.
    if (captures_.empty() && windowCaptures_.empty() && !redraw_ && kept_.holdsAFrame() &&
        kept_.shown().drawsTheSameAs(list))
        return;
    const bool exposed = redraw_;
    redraw_ = false;
    // The draw list is in picture pixels; the viewport puts it between the
    // bars, which the clear has painted black.
    const SDL_Rect viewport{picture_.x, picture_.y, picture_.w, picture_.h};
    const bool hasPicture = picture_.w > 0 && picture_.h > 0;
    SDL_RenderSetViewport(sdlRenderer_, hasPicture ? &viewport : nullptr);
    // Only the canvas keeps its pixels from frame to frame (a GPU's frame is
    // drawn whole); there only what can have changed is drawn again.
    const bool whole = exposed || !surface_ || !hasPicture;
    const PixelSize size{picture_.w, picture_.h};
    Damage damage;
    if (!captures_.empty() && list.hasOverlay()) {
        // The game's picture without the host's overlay, then the whole frame.
        renderer_->render(list.withoutOverlay());
        deliver(captures_);
        damage = kept_.draw(*renderer_, list, size, true);
    } else {
        damage = kept_.draw(*renderer_, list, size, whole);
        deliver(captures_);
    }
    if (!windowCaptures_.empty()) {
        SDL_RenderSetViewport(sdlRenderer_, nullptr);
        deliver(windowCaptures_);
    }
    if (!surface_) {
        SDL_RenderPresent(sdlRenderer_);
    } else {
        SDL_RenderFlush(sdlRenderer_);
        // The canvas differs from the window only where it was drawn.
        std::vector<SDL_Rect> drawn;
        for (const PixelRect& r : damage.rects) drawn.push_back({r.x + picture_.x, r.y + picture_.y, r.w, r.h});
        sent_ = sendChanges(exposed, damage.everything ? nullptr : &drawn);
        if (!sent_.empty()) SDL_UpdateWindowSurfaceRects(window_, sent_.data(), static_cast<int>(sent_.size()));
    }
    if (onFirstFrame_) std::exchange(onFirstFrame_, nullptr)();
    if (!iconFile_.empty()) setIcon(std::exchange(iconFile_, {}));
}

void SdlWindowBackend::waitForNextFrame(double interval) {
    double spent = static_cast<double>(SDL_GetPerformanceCounter() - lastTicks_) /
                   static_cast<double>(SDL_GetPerformanceFrequency());
    double left = interval - spent;
    if (left > 0.001) SDL_Delay(static_cast<Uint32>(left * 1000));
}

} // namespace mz
