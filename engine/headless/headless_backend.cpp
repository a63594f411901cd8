#include "engine/headless/headless_backend.h"

#include "engine/director/director.h"
#include "engine/core/log.h"

namespace mz {

HeadlessBackend::HeadlessBackend(int width, int height) : width_(std::max(1, width)), height_(std::max(1, height)) {
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, width_, height_, 32, SDL_PIXELFORMAT_ARGB8888);
    if (surface_) sdlRenderer_ = SDL_CreateSoftwareRenderer(surface_);
    if (!sdlRenderer_) {
        log("headless: no offscreen renderer: %s", SDL_GetError());
        return;
    }
    renderer_ = std::make_unique<SdlRenderer>(sdlRenderer_, surface_);
}

HeadlessBackend::~HeadlessBackend() {
    renderer_.reset();
    if (sdlRenderer_) SDL_DestroyRenderer(sdlRenderer_);
    if (surface_) SDL_FreeSurface(surface_);
}

bool HeadlessBackend::pollEvents(Director& director) {
    director.getOpenGLView()->setFrameSize({static_cast<float>(width_), static_cast<float>(height_)});
    while (!pending_.empty()) {
        director.queueInput(pending_.front());
        pending_.pop_front();
    }
    return true;
}

std::optional<DecodedImage> HeadlessBackend::draw(const DrawList& list) {
    if (!renderer_) return std::nullopt;
    renderer_->render(list);
    ++framesDrawn_;
    return renderer_->readPixels();
}

void HeadlessBackend::present(const DrawList& list) {
    if (captures_.empty() && shownCaptures_.empty() && !drawEveryFrame_) return;
    if (captures_.empty() && shownCaptures_.empty()) {
        if (renderer_) {
            renderer_->render(list);
            ++framesDrawn_;
        }
        return;
    }
    auto deliver = [](std::vector<CaptureCallback>& waiting, const std::optional<DecodedImage>& pixels) {
        auto pending = std::move(waiting);
        waiting.clear();
        for (auto& cb : pending) cb(pixels);
    };
    // The game's captures show its picture, never the host's overlay.
    if (!captures_.empty()) deliver(captures_, list.hasOverlay() ? draw(list.withoutOverlay()) : draw(list));
    if (!shownCaptures_.empty()) deliver(shownCaptures_, draw(list));
}

} // namespace mz
