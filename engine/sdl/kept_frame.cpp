/*
 * Redraws only the damage between the list shown last and the new one, and falls back to a whole
 * render when clipping cannot match it. Either way the new list is remembered for the next
 * comparison.
 */
#include "engine/sdl/kept_frame.h"

#include <vector>

namespace mz {

namespace {
// Room for fewer than three more split triangles already counts as running out.
bool outOfCuts(const SdlRenderer& renderer) {
    return renderer.splitTriangles() + 3 > SdlRenderer::kMaxSplitTrianglesPerFrame;
}
} // namespace

void KeptFrame::remember(const DrawList& list, PixelSize picture) {
    shown_ = list;
    shown_.rememberVersions();
    picture_ = picture;
    holds_ = true;
}

Damage KeptFrame::draw(SdlRenderer& renderer, const DrawList& list, PixelSize picture, bool whole) {
    Damage damage;
    const auto everything = [&] {
        damage.everything = true;
        damage.rects = {PixelRect{0, 0, picture.w, picture.h}};
    };
    if (whole || !holds_ || picture != picture_ || outOfCuts_) everything();
    else damage = damageBetween(shown_, list, picture.w, picture.h);
    if (!damage.everything && !damage.rects.empty()) {
        std::vector<SDL_Rect> clips;
        clips.reserve(damage.rects.size());
        for (const PixelRect& r : damage.rects) clips.push_back({r.x, r.y, r.w, r.h});
        renderer.renderClipped(list, clips);
        // Each clip ran every triangle's cuts, as a whole render does.
        if (!renderer.clippedExactly() || outOfCuts(renderer)) everything();
    }
    if (damage.everything) renderer.render(list);
    // An unchanged frame draws nothing, so the flag of the last drawn one stands.
    if (!damage.empty()) outOfCuts_ = outOfCuts(renderer);
    remember(list, picture);
    return damage;
}

} // namespace mz
