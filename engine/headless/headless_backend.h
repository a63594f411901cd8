#pragma once
// The headless back end: a fixed clock of exactly one frame interval per
// frame, input from a script, and the same SDL renderer drawing into an
// offscreen surface, only when pixels are wanted (a capture, or every frame
// when drawing is forced on).
#include <SDL.h>

#include <deque>
#include <memory>
#include <vector>

#include "engine/director/backend.h"
#include "engine/nodes/input.h"
#include "engine/sdl/kept_frame.h"
#include "engine/sdl/sdl_renderer.h"

namespace mz {

class HeadlessBackend : public Backend {
public:
    // Window size in pixels.
    explicit HeadlessBackend(int width = 960, int height = 640);
    ~HeadlessBackend() override;

    // Scripted input for the next frame.
    void queue(const InputEvent& event) { pending_.push_back(event); }
    void setDrawEveryFrame(bool on) { drawEveryFrame_ = on; }
    // Whether the next present rasterises: drawing is on, or a capture waits.
    bool drawsNextFrame() const { return drawEveryFrame_ || !captures_.empty() || !shownCaptures_.empty(); }

    bool pollEvents(Director& director) override;
    double frameDelta(double interval) override { return interval; }
    void present(const DrawList& list) override;
    // The game's picture, without the host's overlay (the game's photos).
    void captureNextFrame(CaptureCallback callback) override { captures_.push_back(std::move(callback)); }
    // What the player sees, overlays (captions) included: a script's shots.
    void captureShownNextFrame(CaptureCallback callback) { shownCaptures_.push_back(std::move(callback)); }

    // Rasterises `list` now and returns the pixels.
    std::optional<DecodedImage> draw(const DrawList& list);
    int width() const { return width_; }
    int height() const { return height_; }
    uint64_t framesDrawn() const { return framesDrawn_; }
    const SdlRenderer& renderer() const { return *offscreen(); }

private:
    SdlRenderer* offscreen() const;

    int width_, height_;
    mutable SDL_Surface* surface_ = nullptr;
    mutable SDL_Renderer* sdlRenderer_ = nullptr;
    mutable std::unique_ptr<SdlRenderer> renderer_;
    mutable bool triedRenderer_ = false;
    KeptFrame kept_;  // what the surface holds
    std::deque<InputEvent> pending_;
    std::vector<CaptureCallback> captures_;
    std::vector<CaptureCallback> shownCaptures_;
    bool drawEveryFrame_ = false;
    uint64_t framesDrawn_ = 0;
};

} // namespace mz
