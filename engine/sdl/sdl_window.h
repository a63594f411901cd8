#pragma once
// The window back end: an SDL window with a GPU renderer (software when no
// GPU renderer opens), the mouse as one touch and each finger of a touch
// screen as a touch of its own (the mouse events SDL makes up from fingers
// are left out), Escape and Backspace as the
// back key, real time capped so a stall does not jump the game. When the GPU
// renderer turns out to rasterise in software, frames are drawn in software
// instead and only the parts that changed are sent to the window.
//
// The picture keeps the design's shape: a window the user resizes snaps to
// the nearest size of that shape, and whatever the window manager or the
// screen imposes instead is filled by the picture, centred, with black bars
// (letterbox). The view's frame size is the picture's size; touches map
// through the same rectangle. F11 and Alt+Enter switch fullscreen-desktop;
// with no window manager to do that, the window is made borderless and as
// large as its display by hand.
#include <SDL.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/director/backend.h"
#include "engine/core/math.h"
#include "engine/render/view.h"
#include "engine/sdl/kept_frame.h"
#include "engine/sdl/sdl_renderer.h"

namespace mz {

struct WindowOptions {
    std::string title;  // the application sets its name
    int width = 960, height = 640;  // pixels
    bool fullscreen = false;
    bool resizable = true;
    // The smallest window the user can make: the picture still readable,
    // its buttons still large enough to hit.
    int minWidth = 480, minHeight = 320;
    std::string iconFile;  // PNG; none when empty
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

    // Fullscreen-desktop on or off; false (logged) when SDL refuses.
    bool setFullscreen(bool on);
    bool isFullscreen() const;
    // Where the picture sits in the drawable (pixels, origin top left), as
    // of the last pollEvents.
    PixelRect picture() const { return picture_; }
    // The drawable's size in pixels.
    PixelSize drawableSize() const;
    // The whole drawable of the next frame, bars included (captureNextFrame
    // gives the picture only).
    void captureWholeWindowNextFrame(CaptureCallback callback) { windowCaptures_.push_back(std::move(callback)); }

    // Told when the window is minimised (true) or shown again (false).
    void setBackgroundHandler(std::function<void(bool background)> handler) { onBackground_ = std::move(handler); }
    // Told once, right after the first frame has gone to the window.
    void setFirstFrameHandler(std::function<void()> handler) { onFirstFrame_ = std::move(handler); }
    SdlRenderer* renderer() const { return renderer_.get(); }
    // The parts of the window surface the last frame sent (the software
    // route), in drawable pixels.
    const std::vector<SDL_Rect>& sentLastFrame() const { return sent_; }
    SDL_Window* window() const { return window_; }
    std::string rendererName() const;
    // Longest step one frame may take, in seconds.
    static constexpr double kMaxFrameStep = 0.1;

private:
    static bool rastersInSoftware(SDL_Renderer* renderer);
    // False when no GPU can be behind GL here (no GPU device, or software asked for).
    static bool gpuMayBeThere();
    void setIcon(const std::string& file);
    // Software drawing into the window's surface; false leaves the GPU one.
    bool openSurfaceRenderer();
    // The parts of the window surface to send: `within` (canvas pixels)
    // when given, else all of it, cut to the surface. A canvas apart from
    // the surface's own pixels is copied over there first.
    std::vector<SDL_Rect> sendChanges(bool all, const std::vector<SDL_Rect>* within);
    void updatePicture(const Size& design);
    void snapToShape(const Size& design);
    void deliver(std::vector<CaptureCallback>& pending);

    SDL_Window* window_ = nullptr;
    SDL_Surface* surface_ = nullptr;  // the window's, when not on the GPU
    SDL_Surface* canvas_ = nullptr;   // drawn into, then sent to surface_
    bool drawsOnSurface_ = false;     // canvas_ is surface_'s own pixels
    SDL_Renderer* sdlRenderer_ = nullptr;
    std::unique_ptr<SdlRenderer> renderer_;
    std::vector<CaptureCallback> captures_;
    std::vector<CaptureCallback> windowCaptures_;
    PixelRect picture_;
    PixelSize windowed_;  // last windowed size of the design's shape, in window points
    PixelSize lastSeen_;  // window size when last looked at, in window points
    // Fullscreen done by hand (no window manager): the window's place before.
    bool handFullscreen_ = false;
    SDL_Rect beforeFullscreen_{};
    bool minimised_ = false;
    Uint64 lastTicks_ = 0;
    bool mouseDown_ = false;
    // Fingers down, by SDL's id, with the touch id each was given (never
    // kMouseTouch, the mouse's).
    std::vector<std::pair<SDL_FingerID, int>> fingers_;
    static constexpr int kMouseTouch = 0;
    KeptFrame kept_;       // what the window shows now
    std::vector<SDL_Rect> sent_;
    bool redraw_ = true;   // the window lost its picture (exposed, resized)
    std::function<void(bool)> onBackground_;
    std::function<void()> onFirstFrame_;
    std::string iconFile_;  // until the first frame is shown
};

} // namespace mz
