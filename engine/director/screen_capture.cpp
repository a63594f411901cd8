/*
 * Takes a capture from request to result: captureScreen() settles the target path and passes a
 * call-back to the installed grabber, the call-back writes the PNG, and finish() queues the
 * outcome. Refusals go through finish() too, so the caller hears of them in the same way.
 */
#include "engine/director/screen_capture.h"

#include "engine/director/director.h"
#include "engine/services/files.h"
#include "engine/services/image_decoder.h"
#include "engine/core/log.h"
#include "engine/services/services.h"

namespace mz {
namespace {
std::function<void(Backend::CaptureCallback)>& grabber() {
    // Built at first use, so setting it does not depend on the order in which files initialise
    // their globals.
    static std::function<void(Backend::CaptureCallback)> g;
    return g;
}

CaptureDone& observer() {
    static CaptureDone o;
    return o;
}

// Results reach the game at the next frame, never inside drawing.
void finish(CaptureDone done, bool ok, std::string path) {
    Director::instance().taskQueue().post([done = std::move(done), ok, path = std::move(path)] {
        if (observer()) observer()(ok, path);
        if (done) done(ok, path);
    });
}
} // namespace

void setFrameGrabber(std::function<void(Backend::CaptureCallback)> g) { grabber() = std::move(g); }

void setCaptureObserver(CaptureDone o) { observer() = std::move(o); }

void captureScreen(CaptureDone done, const std::string& fileName) {
    std::optional<std::string> path;
    // Without a files service the path stays empty and the capture is refused.
    if (services().files) path = files().writablePathFor(fileName);
    if (!path) {
        log("capture: refused the file name %s", fileName.c_str());
        finish(std::move(done), false, {});
        return;
    }
    if (!grabber()) {
        log("capture: no frame grabber");
        finish(std::move(done), false, *path);
        return;
    }
    // The lambda moves done out when it runs, so it is good for one call only.
    grabber()([done = std::move(done), target = *path](std::optional<DecodedImage> pixels) mutable {
        bool ok = false;
        std::string error = "no pixels";
        if (pixels && services().images) ok = images().writePng(*pixels, target, error);
        if (!ok) log("capture: cannot write %s: %s", target.c_str(), error.c_str());
        finish(std::move(done), ok, target);
    });
}

} // namespace mz
