#include "engine/render/render_context.h"

namespace mz {

void RenderContext::finish(DrawList& out) {
    bool onlyMain = true;
    for (const auto& [z, list] : extra_) onlyMain = onlyMain && list.empty();
    if (onlyMain) {
        // The common case: hand the list over instead of copying it.
        std::swap(out, main_);
        main_.clear();
        return;
    }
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
