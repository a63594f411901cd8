/*
 * Draws boxes as plain quads and text through a cached label, both in window pixels. Rounded boxes
 * are built from the plain one, strip by strip. For text, set must come before size and draw: it
 * makes or reuses the label they read, and without one size is zero and draw does nothing.
 */
#include "platform/overlay_drawing.h"

#include <algorithm>
#include <cmath>

#include "engine/render/render_context.h"

void overlayBox(mz::DrawList& list, mz::Vec2 lo, mz::Vec2 hi, mz::Color4B c) {
    mz::Vertex q[4] = {{lo.x, hi.y, c, 0, 0}, {hi.x, hi.y, c, 0, 0}, {hi.x, lo.y, c, 0, 0}, {lo.x, lo.y, c, 0, 0}};
    list.addQuad(nullptr, mz::BlendMode::Normal, q);
}

void overlayRoundedBox(mz::DrawList& list, mz::Vec2 lo, mz::Vec2 hi, float radius, mz::Color4B colour) {
    const float r = std::floor(std::min({radius, (hi.x - lo.x) / 2, (hi.y - lo.y) / 2}));
    overlayBox(list, {lo.x, lo.y + r}, {hi.x, hi.y - r}, colour);
    for (int row = 0; row < static_cast<int>(r); ++row) {
        // How far the corner's circle reaches in at this row, from its middle.
        const float dy = r - (static_cast<float>(row) + 0.5f);
        // With r = 16, row 0 has dy = 15.5 and an inset of about 12, while row 15 has dy = 0.5 and
        // almost none.
        const float inset = r - std::sqrt(std::max(0.0f, r * r - dy * dy));
        const float top = lo.y + static_cast<float>(row), bottom = hi.y - static_cast<float>(row) - 1;
        overlayBox(list, {lo.x + inset, top}, {hi.x - inset, top + 1}, colour);
        overlayBox(list, {lo.x + inset, bottom}, {hi.x - inset, bottom + 1}, colour);
    }
}

OverlayText::OverlayText() = default;
OverlayText::~OverlayText() = default;

bool OverlayText::set(const std::string& text, const mz::TextStyle& style, float scale) {
    const int pixels = std::max(8, static_cast<int>(std::lround(static_cast<float>(style.pixelSize) * scale)));
    // Only text and pixel size are compared, so a change of colour alone keeps the old label. Size
    // 26 at scale 1.5 gives 39 pixels; very small scales stop at 8.
    if (label_ && text == text_ && pixels == pixelSize_) return label_->hasText();
    mz::TextStyle atSize = style;
    atSize.pixelSize = pixels;
    atSize.wrapWidth = style.wrapWidth > 0 ? std::max(1, static_cast<int>(std::lround(static_cast<float>(style.wrapWidth) * scale))) : 0;
    if (!label_ || pixels != pixelSize_) label_ = mz::Label::create("", atSize);
    label_->setString(text);
    text_ = text;
    pixelSize_ = pixels;
    return label_->hasText();
}

mz::Size OverlayText::size() const { return label_ ? label_->getContentSize() : mz::Size{}; }

void OverlayText::draw(mz::DrawList& list, mz::Vec2 topLeft, float frameHeight) const {
    if (!hasText()) return;
    // One label pixel to one window pixel, y up as node space has it.
    mz::Affine toWindow;
    toWindow.d = -1;
    toWindow.ty = frameHeight;
    label_->setAnchorPoint({0, 1});
    // In a frame 720 tall, a top of 84 becomes y = 636, which toWindow flips back to 84.
    label_->setPosition({std::round(topLeft.x), frameHeight - std::round(topLeft.y)});
    mz::RenderContext ctx;
    label_->visit(ctx, toWindow, 0);
    mz::DrawList words;
    ctx.finish(words);
    list.append(words);
}
