#pragma once
// Where the caption band goes: clear of every button and bar of the scene
// (menu items, the documents' buttons, progress bars), at the bottom when
// that is free, else at the top, else just beside what it would cover; and,
// where it can be, clear of what the teacher asks for right now too.
// Design units, origin bottom left.
#include <vector>

#include "engine/core/math.h"

namespace mz {
class Node;
class Scene;
} // namespace mz

// The world rectangles of the visible buttons and bars under `root`. Parts
// as large as half the picture are left out: they are backgrounds that take
// touches, not buttons a band could avoid.
std::vector<mz::Rect> captionObstacles(const mz::Node& root, mz::Size design);

// The boxes of what the player may use in the scene's steps right now (the
// step table's enabled rows), with the same size limit.
std::vector<mz::Rect> captionStepObstacles(mz::Scene& scene, mz::Size design);

// The bottom edge of a band of `band` size, centred across a picture of
// `design`, kept `margin` away from the picture's edges and the obstacles.
// When no place is free, the one that covers the least; `wanted` (the
// step's objects) is kept clear only where no obstacle is covered for it.
float captionBandY(mz::Size band, mz::Size design, const std::vector<mz::Rect>& obstacles, float margin,
                   const std::vector<mz::Rect>& wanted = {});
