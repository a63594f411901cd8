/*
 * Turns a string into a texture through the text service and shows it as a sprite; creation and
 * later text changes both go through setString.
 */
#include "engine/nodes/label.h"

#include "engine/core/log.h"
#include "engine/services/services.h"

namespace mz {

std::unique_ptr<Label> Label::create(const std::string& text, const TextStyle& style) {
    auto label = std::make_unique<Label>();
    // The style goes in first because setString rasterises with it.
    label->style_ = style;
    label->setString(text);
    return label;
}

bool Label::setString(const std::string& text) {
    text_ = text;
    drawn_ = false;
    std::optional<DecodedImage> pixels;
    std::string error;
    if (TextRasterizer* r = textRasterizer()) pixels = r->rasterize(text, style_, error);
    else error = "no text service";
    if (!pixels) {
        if (!text.empty()) logOnce("text: cannot draw text: " + error);
        // The empty texture replaces the old picture, so a failed change leaves no stale text
        // showing.
        setTexture(std::make_shared<Texture>(0, 0, std::vector<uint8_t>{}));
        setTextureRect({0, 0, 0, 0});
        return false;
    }
    const int w = pixels->width, h = pixels->height;
    auto texture = std::make_shared<Texture>(w, h, std::move(pixels->rgba));
    setTexture(texture);
    setTextureRect({0, 0, static_cast<float>(w), static_cast<float>(h)});
    drawn_ = true;
    return true;
}

} // namespace mz
