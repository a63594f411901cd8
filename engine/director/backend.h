#pragma once
// What a back end does for the loop. The window back end turns the OS's
// events into input and shows frames on the GPU; the headless one takes
// scripted input, keeps a fixed clock and draws offscreen only on demand.
//
// Contract for a back end:
//  - pollEvents: move every pending input event into the director's queue
//    (touch locations already in design units) and keep the view's frame
//    size equal to the window's pixels; return false once the user closed it.
//  - frameDelta: the step for the next frame in seconds.
//  - present: rasterise the draw list if anyone needs the pixels (a window,
//    a pending capture, or drawing forced on), then deliver pending captures.
#include <functional>
#include <optional>

#include "engine/render/draw_list.h"
#include "engine/services/image_decoder.h"

namespace mz {

class Director;

class Backend {
public:
    using CaptureCallback = std::function<void(std::optional<DecodedImage>)>;
    virtual ~Backend() = default;
    virtual bool pollEvents(Director& director) = 0;
    virtual double frameDelta(double interval) = 0;
    virtual void present(const DrawList& list) = 0;
    // The pixels of the next frame drawn, whole window, top row first.
    virtual void captureNextFrame(CaptureCallback callback) = 0;
    // Sleep until the next frame is due (window only).
    virtual void waitForNextFrame(double /*interval*/) {}
};

class FrameStats;
// Runs frames until the game ends or the back end quits. Returns the exit
// code. With `stats`, each frame's work and interval are recorded there.
int runLoop(Director& director, Backend& backend, FrameStats* stats = nullptr);

} // namespace mz
