#include "engine/headless/headless_backend.h"

#include "engine/director/director.h"
#include "engine/core/log.h"

namespace mz {

HeadlessBackend::HeadlessBackend(int width, int height) : width_(std::max(1, width)), height_(std::max(1, height)) {}

// Made with the first frame drawn: most replays draw none, and the frame's
// 2.4 MB are pages to clear.
SdlRenderer* HeadlessBackend::offscreen() const {
    if (renderer_ || triedRenderer_) return renderer_.get();
    triedRenderer_ = true;
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, width_, height_, 32, SDL_PIXELFORMAT_ARGB8888);
    if (surface_) sdlRenderer_ = SDL_CreateSoftwareRenderer(surface_);
    if (!sdlRenderer_) {
        log("headless: no offscreen renderer: %s", SDL_GetError());
        return nullptr;
    }
    renderer_ = std::make_unique<SdlRenderer>(sdlRenderer_, surface_);
    return renderer_.get();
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
    SdlRenderer* renderer = offscreen();
    if (!renderer) return std::nullopt;
    // Pictures not decoded yet (a replay that draws only its captures)
    // decode side by side rather than one after another as they are drawn.
    for (const DrawBatch& batch : list.batches())
        if (batch.texture) batch.texture->prepare();
    kept_.draw(*renderer, list, {width_, height_}, true);
    ++framesDrawn_;
    return renderer->readPixels();
}

void HeadlessBackend::present(const DrawList& list) {
    if (captures_.empty() && shownCaptures_.empty() && !drawEveryFrame_) return;
    if (captures_.empty() && shownCaptures_.empty()) {
        // The surface keeps the frame before: only what changed is drawn.
        if (SdlRenderer* renderer = offscreen()) {
            kept_.draw(*renderer, list, {width_, height_}, false);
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
