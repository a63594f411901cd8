#pragma once
// The desktop host's notices: a line the host says of its own (where a photo
// went, why a store page does not open here), drawn by the host over the
// game as its ad card is, never in the game's picture or its photos. A card
// near the top in the game's colours; it goes after kSeconds or at a touch.
#include <functional>
#include <string>

#include "engine/nodes/input.h"
#include "engine/render/view.h"
#include "engine/render/draw_list.h"
#include "platform/overlay_drawing.h"

class HostNotice {
public:
    static constexpr double kSeconds = 3.0;  // game seconds
    // Design units: the words' height, the widest line, the card's margins.
    static constexpr int kTextSize = 26;
    static constexpr int kWrapWidth = 640;
    static constexpr float kPadX = 26, kPadY = 14, kTop = 70, kRadius = 16, kBorder = 4;

    // Replaces the notice shown, if any; the observer hears of it.
    void show(std::string text);
    void hide() { text_.clear(); }
    // Empty when none shows.
    const std::string& text() const { return text_; }
    // Once a frame: a notice that has had its time goes.
    void update();
    void draw(mz::DrawList& list, const mz::GLView& view);
    // A touch takes the notice away; one that lands on the card is its own
    // and goes no further (true). Anything else passes.
    bool filter(const mz::InputEvent& event);
    // The card in window pixels (y down), as last drawn.
    mz::Rect card() const { return card_; }
    // Told of each notice shown (the runner's trace).
    void setObserver(std::function<void(const std::string& text)> observer) { observer_ = std::move(observer); }

private:
    std::string text_;
    double since_ = 0;
    OverlayText words_;
    mz::Rect card_;
    int ownTouch_ = -1;
    std::function<void(const std::string&)> observer_;
};
