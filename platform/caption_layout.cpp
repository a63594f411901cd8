/*
 * Gathers the rectangles a caption band should avoid and picks the band's height among a few
 * candidates. Two lists feed the choice: buttons and bars found by walking the node tree, and the
 * step objects reported as focus targets. Both drop empty boxes and boxes of half the picture or
 * more. The placement weighs the first list strictly above the second and keeps no state, so it
 * can be asked again for each frame.
 */
#include "platform/caption_layout.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <limits>

#include "ads/loadAd.h"
#include "engine/nodes/node.h"
#include "engine/nodes/scene.h"
#include "frame/KeyFocus.h"

namespace {
// The first test compares eight characters only, so any class name beginning with MenuItem passes;
// the other two must match whole.
bool isButtonOrBar(const mz::Node& n) {
    const char* kind = n.className();
    return std::strncmp(kind, "MenuItem", 8) == 0 || std::strcmp(kind, "UiButton") == 0 ||
           std::strcmp(kind, "ProgressTimer") == 0;
}

// Shared area of two rectangles; boxes that merely touch along an edge give 0, which lets a band
// sit exactly at its margin.
float overlap(const mz::Rect& a, const mz::Rect& b) {
    const float w = std::min(a.maxX(), b.maxX()) - std::max(a.minX(), b.minX());
    const float h = std::min(a.maxY(), b.maxY()) - std::max(a.minY(), b.minY());
    return w > 0 && h > 0 ? w * h : 0;
}
} // namespace

std::vector<mz::Rect> captionObstacles(const mz::Node& root, mz::Size design) {
    std::vector<mz::Rect> out;
    const float large = design.width * design.height / 2;
    std::function<void(const mz::Node&)> walk = [&](const mz::Node& n) {
        if (!n.isVisible()) return;
        if (isButtonOrBar(n)) {
            const mz::Size s = n.getContentSize();
            const mz::Rect r = n.getNodeToWorldTransform().applyToRect({0, 0, s.width, s.height});
            if (r.size.width > 0 && r.size.height > 0 && r.size.width * r.size.height < large) out.push_back(r);
        }
        // Children are visited even when the parent was left out for its size, so buttons inside a
        // full-screen menu item still count. A hidden node ends the walk for its whole subtree.
        for (const auto& child : n.getChildren()) walk(*child);
    };
    // While the loading screen shows, the scene's buttons under it cannot be
    // seen: only the screen's own bar is in the way.
    for (const auto& child : root.getChildren())
        if (const auto* frame = dynamic_cast<const loadAd*>(child.get()); frame && frame->getLoadingScreen()) {
            walk(*frame->getLoadingScreen());
            return out;
        }
    walk(root);
    return out;
}

std::vector<mz::Rect> captionStepObstacles(mz::Scene& scene, mz::Size design) {
    std::vector<mz::Rect> out;
    const float large = design.width * design.height / 2;
    const FocusScene focus = focusTargets(&scene);
    // Under the loading screen or a panel they cannot be seen anyway.
    if (focus.panelShown) return out;
    for (const auto& child : scene.getChildren())
        if (const auto* frame = dynamic_cast<const loadAd*>(child.get()); frame && frame->getLoadingScreen()) return out;
    for (const FocusTarget& t : focus.targets) {
        // Buttons are left to captionObstacles, whose list has the higher priority.
        if (t.kind == FocusTarget::Kind::Button || !t.node) continue;
        const mz::Rect r = designBox(*t.node);
        if (r.size.width > 0 && r.size.height > 0 && r.size.width * r.size.height < large) out.push_back(r);
    }
    return out;
}

float captionBandY(mz::Size band, mz::Size design, const std::vector<mz::Rect>& obstacles, float margin,
                   const std::vector<mz::Rect>& wanted) {
    const float x = (design.width - band.width) / 2;
    // A band too tall for the picture makes both limits equal the margin, so the bottom place
    // remains a candidate.
    const float lowest = margin, highest = std::max(margin, design.height - margin - band.height);
    // Preferred first: the bottom, the top, then beside each obstacle.
    std::vector<float> places{lowest, highest};
    for (const auto* list : {&obstacles, &wanted})
        for (const mz::Rect& o : *list) {
            // With margin 18, an obstacle reaching up to 100 gives 118; the widened band then
            // starts at 100 and only touches it.
            places.push_back(o.maxY() + margin);
            places.push_back(o.minY() - margin - band.height);
        }
    float best = lowest, bestCover = std::numeric_limits<float>::max(), bestHidden = bestCover;
    for (float y : places) {
        // Places beside an obstacle may fall outside the picture; the small slack absorbs float
        // rounding.
        if (y < lowest - 0.01f || y > highest + 0.01f) continue;
        // The margin around the band counts as covered too.
        const mz::Rect r{x - margin, y - margin, band.width + 2 * margin, band.height + 2 * margin};
        float cover = 0, hidden = 0;
        for (const mz::Rect& o : obstacles) cover += overlap(r, o);
        for (const mz::Rect& o : wanted) hidden += overlap(r, o);
        // Cover decides first, and hidden area only breaks a tie: cover 0 with hidden 500 beats
        // cover 10 with hidden 0. Equal places keep the earlier one, hence the order of the list.
        if (cover < bestCover - 0.01f || (cover < bestCover + 0.01f && hidden < bestHidden - 0.01f)) {
            best = y;
            bestCover = cover;
            bestHidden = hidden;
            if (cover == 0 && hidden == 0) break;
        }
    }
    return best;
}
