#pragma once
// The window as the game sees it: a design area stretched to the window's
// pixels in both directions (exact fit: nothing cropped, no borders).
#include <string>

#include "engine/core/math.h"

namespace mz {

// Asked for before the window exists.
struct GLContextAttrs {
    int redBits = 8, greenBits = 8, blueBits = 8, alphaBits = 8;
    int depthBits = 24, stencilBits = 8;
    int multisamplingCount = 0;
};

enum class ResolutionPolicy { ExactFit };

class GLView {
public:
    explicit GLView(std::string name, Size frameSize = {960, 640});

    const std::string& getViewName() const { return name_; }
    static void setGLContextAttrs(const GLContextAttrs& attrs);
    static GLContextAttrs getGLContextAttrs();

    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    Size getDesignResolutionSize() const { return design_; }
    // Window size in pixels; back ends update it when the window changes.
    void setFrameSize(Size pixels) { frame_ = pixels; }
    Size getFrameSize() const { return frame_; }
    // With exact fit the whole design area is visible.
    Size getVisibleSize() const { return design_; }
    Vec2 getVisibleOrigin() const { return {0, 0}; }
    float getScaleX() const { return frame_.width / design_.width; }
    float getScaleY() const { return frame_.height / design_.height; }

    // Window pixel (origin top left) to design point (origin bottom left).
    Vec2 windowToDesign(Vec2 pixel) const;
    // Design space to window pixels, for drawing.
    Affine designToWindow() const;

private:
    std::string name_;
    Size frame_;
    Size design_{960, 640};
};

// Where a picture of the design's shape sits in a drawable of `pixels`:
// the largest rectangle of the design's aspect, centred, in whole pixels,
// origin top left. What is left over are the letterbox bars.
struct PixelRect {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const PixelRect&) const = default;
};
PixelRect letterbox(int pixelWidth, int pixelHeight, Size design);

// The window size of the design's aspect nearest to `now`, a size the user
// dragged from `before`: the side that moved most is kept, the other one
// follows. Both sides at least 1.
struct PixelSize {
    int w = 0, h = 0;
    bool operator==(const PixelSize&) const = default;
};
PixelSize nearestAspectSize(PixelSize now, PixelSize before, Size design);

} // namespace mz
