/*
 * Maps between window pixels (origin top left) and design points (origin bottom left), and fits
 * the design's aspect into a pixel area. The context attributes are one set shared by all views.
 */
#include "engine/render/view.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace mz {
namespace {
GLContextAttrs contextAttrs;
}

GLView::GLView(std::string name, Size frameSize) : name_(std::move(name)), frame_(frameSize) {}

void GLView::setGLContextAttrs(const GLContextAttrs& attrs) { contextAttrs = attrs; }
GLContextAttrs GLView::getGLContextAttrs() { return contextAttrs; }

void GLView::setDesignResolutionSize(float width, float height, ResolutionPolicy) {
    // Other sizes are ignored, since the scales divide by the design size.
    if (width > 0 && height > 0) design_ = {width, height};
}

Vec2 GLView::windowToDesign(Vec2 pixel) const {
    return {pixel.x * design_.width / frame_.width, (frame_.height - pixel.y) * design_.height / frame_.height};
}

Affine GLView::designToWindow() const {
    Affine t;
    t.a = getScaleX();
    t.d = -getScaleY();
    t.ty = frame_.height;
    return t;
}

PixelRect letterbox(int pixelWidth, int pixelHeight, Size design) {
    if (pixelWidth <= 0 || pixelHeight <= 0 || design.width <= 0 || design.height <= 0) return {};
    const double aspect = static_cast<double>(design.width) / design.height;
    // Full width is tried first. A 1920 x 1200 drawable with a 960 x 640 design gives h = 1280,
    // too tall, so it becomes 1800 x 1200 at x = 60.
    int w = pixelWidth;
    int h = static_cast<int>(std::lround(w / aspect));
    if (h > pixelHeight) {
        h = pixelHeight;
        w = std::min(pixelWidth, static_cast<int>(std::lround(h * aspect)));
    }
    return {(pixelWidth - w) / 2, (pixelHeight - h) / 2, std::max(1, w), std::max(1, h)};
}

PixelSize nearestAspectSize(PixelSize now, PixelSize before, Size design) {
    if (design.width <= 0 || design.height <= 0) return now;
    const double aspect = static_cast<double>(design.width) / design.height;
    // Each move is weighed against its design side; a tie keeps the width. From 960 x 640 to 1060
    // x 700, 64000 beats 57600: the result is 1060 x 707.
    const bool keepWidth = std::abs(now.w - before.w) * design.height >= std::abs(now.h - before.h) * design.width;
    if (keepWidth) return {std::max(1, now.w), std::max(1, static_cast<int>(std::lround(now.w / aspect)))};
    return {std::max(1, static_cast<int>(std::lround(now.h * aspect))), std::max(1, now.h)};
}

} // namespace mz
