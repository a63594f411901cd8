#pragma once
// Where a new draw list can draw other pixels than the list drawn before
// it: the few rectangles a renderer that keeps its last picture has to
// draw again, and a window has to send. Worked out from the lists alone.
#include <cstddef>
#include <optional>
#include <vector>

#include "engine/render/draw_list.h"
#include "engine/render/view.h"

namespace mz {

struct Damage {
    // Nothing can be reasoned about: the whole picture is drawn again.
    bool everything = false;
    // In the lists' pixels, inside the picture, right and bottom edges
    // excluded; none when the lists draw the same picture.
    std::vector<PixelRect> rects;
    bool empty() const { return !everything && rects.empty(); }
};

// Pixels around each changed triangle's box: SDL's rounding of the corners
// and the whole-pixel cut of upright copies land within them.
inline constexpr int kDamageMargin = 2;
// Rectangles handed back at most (each a pass over the list): the boxes are
// merged down to half as many, the pair that adds the least area first,
// then cut into pieces that do not overlap when that saves enough pixels.
inline constexpr size_t kMaxDamageRects = 16;

// The box of the corners a batch's triangles use, in the list's pixels (a
// corner between them that the batch leaves out may widen it); none when
// the batch has no triangle or a corner is not a number.
struct CornerBox {
    float x0, y0, x1, y1;
};
std::optional<CornerBox> batchBounds(const DrawList& list, const DrawBatch& batch);

// `shown` is the list drawn last, with rememberVersions called when it was
// drawn; `width` x `height` the picture both are drawn into (pixels).
// Batches are matched in order (from both ends when one list has more) and
// triangles within them: a triangle whose corners (place, colour, texture
// point) differ damages its old and its new box, as does one that only one
// list has; every triangle of a batch whose texture, its pixels or its blend
// changed, or that has no match, damages its box; a tiled batch with any
// change damages its whole box (its cells are drawn together). What an
// unchanged opaque upright picture (or colour) drawn later hides is cut out
// of the damage, so the boxes are a few more. Corners that are not numbers,
// or thousands of changed triangles, damage everything.
Damage damageBetween(const DrawList& shown, const DrawList& next, int width, int height,
                     size_t maxRects = kMaxDamageRects);

} // namespace mz
