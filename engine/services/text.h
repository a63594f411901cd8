#pragma once
// The text service: turns a line of UTF-8 text into pixels once, so that a
// text node can draw it like a picture. The SDL back end rasterises with
// SDL2_ttf; the headless back end uses that same rasteriser (as it uses the
// same renderer), so captures show the very pixels a window would.
#include <optional>
#include <string>

#include "engine/core/math.h"
#include "engine/services/image_decoder.h"

namespace mz {

struct TextStyle {
    int pixelSize = 32;        // height of the font, in pixels of the picture made
    int wrapWidth = 0;         // lines break at words to stay this wide (pixels); 0: one line
    Color4B color{255, 255, 255, 255};
    bool centred = true;       // wrapped lines centred on each other
};

class TextRasterizer {
public:
    virtual ~TextRasterizer() = default;
    // The text's pixels (straight alpha, top row first), exactly as large as
    // the text; nothing, with the reason, when it cannot be drawn (no font,
    // empty text, not UTF-8, more than a few kilobytes or megapixels).
    virtual std::optional<DecodedImage> rasterize(const std::string& utf8, const TextStyle& style,
                                                  std::string& error) = 0;
};

} // namespace mz
