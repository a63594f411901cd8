/*
 * Joins the main draw list with the extra ones, negative keys before it and the rest after;
 * clear() empties lists but keeps their keys.
 */
#include "engine/render_context.h"

namespace mz {

void RenderContext::finish(DrawList& out) {
    out.clear();
    auto it = extra_.begin();
    for (; it != extra_.end() && it->first < 0; ++it) out.append(it->second);
    out.append(main_);
    for (; it != extra_.end(); ++it) out.append(it->second);
}

void RenderContext::clear() {
    main_.clear();
    for (auto& [z, list] : extra_) list.clear();
}

} // namespace mz
