/*
 * Holds one line of text at a time, draws it as a card and drops it after its time or at a touch.
 * The text itself is the state: while it is empty there is nothing to time, draw or dismiss.
 * Drawing records the card's rectangle, which the touch test reads later, so a touch is judged
 * against the card as last drawn.
 */
#include "platform/host_notice.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/director/director.h"
#include "engine/services/services.h"

void HostNotice::show(std::string text) {
    text_ = std::move(text);
    since_ = mz::Director::instance().getTotalTime();
    mz::log("desktop host: notice: %s", text_.c_str());
    if (observer_) observer_(text_);
}

void HostNotice::update() {
    // The tolerance lets a time difference that rounds a hair under 3 seconds count as up.
    if (!text_.empty() && mz::Director::instance().getTotalTime() - since_ >= kSeconds - 1e-9) text_.clear();
}

void HostNotice::draw(mz::DrawList& list, const mz::GLView& view) {
    // Emptied before the early return, so no old rectangle stays behind once the notice has gone.
    card_ = {};
    if (text_.empty() || !mz::textRasterizer()) return;
    const float scale = view.getScaleY();
    if (!words_.set(text_, {kTextSize, kWrapWidth, {74, 47, 39, 255}, true}, scale)) return;
    const mz::Size frame = view.getFrameSize();
    const mz::Size text = words_.size();
    const float w = std::round(text.width + 2 * kPadX * scale), h = std::round(text.height + 2 * kPadY * scale);
    const float x = std::round((frame.width - w) / 2), y = std::round(kTop * scale);
    card_ = {x, y, w, h};
    // A pink rim around a cream card, the colours of the game's own panels.
    const float rim = std::max(1.0f, std::round(kBorder * scale));
    overlayRoundedBox(list, {x, y}, {x + w, y + h}, kRadius * scale, {255, 90, 140, 255});
    overlayRoundedBox(list, {x + rim, y + rim}, {x + w - rim, y + h - rim}, kRadius * scale - rim, {255, 250, 240, 255});
    words_.draw(list, {x + kPadX * scale, y + kPadY * scale}, frame.height);
}

bool HostNotice::filter(const mz::InputEvent& event) {
    const auto* t = std::get_if<mz::TouchEvent>(&event);
    if (!t) return false;
    if (t->phase != mz::TouchPhase::Began) {
        // The rest of a touch the card took is the card's too.
        if (t->id != ownTouch_) return false;
        if (t->phase == mz::TouchPhase::Ended || t->phase == mz::TouchPhase::Cancelled) ownTouch_ = -1;
        return true;
    }
    if (text_.empty()) return false;
    // Clearing the text leaves card_ as it was until the next draw, so the hit test below still
    // works.
    text_.clear();
    const mz::GLView& view = *mz::Director::instance().getOpenGLView();
    const mz::Size px = view.getFrameSize(), design = view.getDesignResolutionSize();
    const mz::Vec2 p{t->location.x * px.width / design.width, px.height - t->location.y * px.height / design.height};
    if (!card_.containsPoint(p)) return false;
    ownTouch_ = t->id;
    return true;
}
