#pragma once
// Drawing for the overlays of the programs (captions, the host's notices):
// shapes in window pixels and words rasterised at the size they are shown,
// so that a large or fullscreen window gets sharp letters, not design-size
// ones stretched.
#include <memory>
#include <string>

#include "engine/core/math.h"
#include "engine/render/draw_list.h"
#include "engine/nodes/label.h"
#include "engine/services/text.h"

// Window pixels, origin top left: `lo` the top left corner, `hi` the bottom right.
void overlayBox(mz::DrawList& list, mz::Vec2 lo, mz::Vec2 hi, mz::Color4B colour);
// A rounded rectangle out of strips that never overlap: a half-transparent
// colour drawn twice along a shared edge would show seams.
void overlayRoundedBox(mz::DrawList& list, mz::Vec2 lo, mz::Vec2 hi, float radius, mz::Color4B colour);

class OverlayText {
public:
    OverlayText();
    ~OverlayText();
    // The words in `style` (sizes in design units) for a picture `scale`
    // window pixels to the design unit. Rasterised again only when the text
    // or the pixel size changes. False when nothing can be drawn.
    bool set(const std::string& text, const mz::TextStyle& style, float scale);
    bool hasText() const { return label_ && label_->hasText(); }
    // Window pixels.
    mz::Size size() const;
    // Draws with the top left corner at `topLeft` (window pixels, whole
    // pixels so the letters are not resampled) into a picture `frameHeight` tall.
    void draw(mz::DrawList& list, mz::Vec2 topLeft, float frameHeight) const;

private:
    std::unique_ptr<mz::Label> label_;
    std::string text_;
    int pixelSize_ = 0;
};
