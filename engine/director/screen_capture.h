#pragma once
// Screen capture: the next drawn frame, the whole window, written as a PNG
// into the writable directory (replacing the old file atomically); the
// call-back then runs on the engine thread with (succeeded, full path).
#include <functional>
#include <string>

#include "engine/director/backend.h"

namespace mz {

using CaptureDone = std::function<void(bool succeeded, const std::string& fullPath)>;

// The program tells the engine how to grab a frame (its back end).
void setFrameGrabber(std::function<void(Backend::CaptureCallback)> grabber);

// Told of every capture's result just before its call-back runs (the
// runner traces them); null removes it.
void setCaptureObserver(CaptureDone observer);

// `fileName` is a plain name inside the writable directory.
void captureScreen(CaptureDone done, const std::string& fileName);

} // namespace mz
