#pragma once
// Collects the draw list of one frame while the scene graph is visited.
// Nodes with a global z-order draw into their own bucket; buckets are joined
// in increasing order, the tree's own order (0) among them.
#include <map>

#include "engine/render/draw_list.h"

namespace mz {

class RenderContext {
public:
    DrawList& listFor(float globalZ) { return globalZ == 0.0f ? main_ : extra_[globalZ]; }
    // Joins the buckets into `out` (cleared first).
    void finish(DrawList& out);
    void clear();

private:
    DrawList main_;
    std::map<float, DrawList> extra_;
};

} // namespace mz
