#pragma once
// A text node: its text is rasterised once by the text service into a
// texture of its own, then drawn like a picture (so captures show it). The
// content size is the text's size in pixels, taken as design units.
#include <string>

#include "engine/nodes/sprite.h"
#include "engine/services/text.h"

namespace mz {

class Label : public Sprite {
public:
    static std::unique_ptr<Label> create(const std::string& text, const TextStyle& style);
    const char* className() const override { return "Label"; }

    // Rasterises `text` anew. False, with an empty picture and the reason
    // logged once, when there is no text service or it cannot draw the text.
    bool setString(const std::string& text);
    const std::string& getString() const { return text_; }
    const TextStyle& getStyle() const { return style_; }
    // Whether the last setString drew anything.
    bool hasText() const { return drawn_; }

private:
    std::string text_;
    TextStyle style_;
    bool drawn_ = false;
};

} // namespace mz
