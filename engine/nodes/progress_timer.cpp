/*
 * Draws the part of a sprite that its percentage uncovers; the action moves that percentage from
 * the value found at its start and ignores other node types.
 */
#include "engine/nodes/progress_timer.h"

#include "engine/render/render_context.h"

namespace mz {

std::unique_ptr<ProgressTimer> ProgressTimer::create(const std::string& file) {
    auto p = std::make_unique<ProgressTimer>();
    p->setTexture(file);
    return p;
}

void ProgressTimer::draw(RenderContext& ctx, const Affine& toWindow, float globalZ) {
    if (!texture_ || opacity_ == 0 || percentage_ <= 0) return;
    const float p = percentage_ / 100.0f;
    Vec2 lo, hi;
    for (int axis = 0; axis < 2; ++axis) {
        float m = axis == 0 ? midpoint_.x : midpoint_.y;
        float r = axis == 0 ? rate_.x : rate_.y;
        // Length shown on this axis, split around the midpoint by its position: at 25 percent,
        // rate 1 and midpoint 0.5 it is 0.25, from 0.375 to 0.625. Rate 0 keeps it at 1.
        float extent = 1 - r * (1 - p);
        float a = m - m * extent, b = m + (1 - m) * extent;
        (axis == 0 ? lo.x : lo.y) = std::clamp(a, 0.0f, 1.0f);
        (axis == 0 ? hi.x : hi.y) = std::clamp(b, 0.0f, 1.0f);
    }
    Vertex q[4];
    quadFor(toWindow, lo, hi, q);
    ctx.listFor(globalZ).addQuad(texture_, blend_, q);
}

void ProgressTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (auto* p = dynamic_cast<ProgressTimer*>(target)) from_ = p->getPercentage();
}

void ProgressTo::update(float t) {
    if (auto* p = dynamic_cast<ProgressTimer*>(target_)) p->setPercentage(from_ + (to_ - from_) * t);
}

} // namespace mz
