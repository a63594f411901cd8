#pragma once
// The window back end: an SDL window with a GPU renderer (software when no
// GPU renderer opens), the mouse as one touch, Escape and Backspace as the
// back key, real time capped so a stall does not jump the game. When the GPU
// renderer turns out to rasterise in software, frames are drawn in software
// instead and only the parts that changed are sent to the window.
#include <SDL.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/director/backend.h"
#include "engine/core/math.h"
#include "engine/sdl/sdl_renderer.h"

namespace mz {

struct WindowOptions {
    std::string title;  // the application sets its name
    int width = 960, height = 640;  // pixels
    bool fullscreen = false;
    bool resizable = true;
};

class SdlWindowBackend : public Backend {
public:
    SdlWindowBackend();
    ~SdlWindowBackend() override;
    // Opens the window; false (with the reason logged) if no display is there.
    [[nodiscard]] bool open(const WindowOptions& options);

    bool pollEvents(Director& director) override;
    double frameDelta(double interval) override;
    void present(const DrawList& list) override;
    void captureNextFrame(CaptureCallback callback) override { captures_.push_back(std::move(callback)); }
    void waitForNextFrame(double interval) override;

    // Told when the window is minimised (true) or shown again (false).
    void setBackgroundHandler(std::function<void(bool background)> handler) { onBackground_ = std::move(handler); }
    SdlRenderer* renderer() const { return renderer_.get(); }
    SDL_Window* window() const { return window_; }
    std::string rendererName() const;
    // Longest step one frame may take, in seconds.
    static constexpr double kMaxFrameStep = 0.1;

private:
    static bool rastersInSoftware(SDL_Renderer* renderer);
    // Software drawing into the window's surface; false leaves the GPU one.
    bool openSurfaceRenderer();
    // Copies the parts of the canvas that differ from what the window shows
    // (or all of it) to the window surface; the parts copied.
    std::vector<SDL_Rect> sendChanges(bool all);

    SDL_Window* window_ = nullptr;
    SDL_Surface* surface_ = nullptr;  // the window's, when not on the GPU
    SDL_Surface* canvas_ = nullptr;   // drawn into, then sent to surface_
    SDL_Renderer* sdlRenderer_ = nullptr;
    std::unique_ptr<SdlRenderer> renderer_;
    std::vector<CaptureCallback> captures_;
    Uint64 lastTicks_ = 0;
    bool mouseDown_ = false;
    DrawList shown_;       // what the window shows now
    bool redraw_ = true;   // the window lost its picture (exposed, resized)
    std::function<void(bool)> onBackground_;
};

} // namespace mz
