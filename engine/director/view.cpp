/*
 * Converts between window pixels, with y down, and design units, with y up.
 */
#include "engine/director/view.h"

namespace mz {
namespace {
GLContextAttrs contextAttrs;
}

GLView::GLView(std::string name, Size frameSize) : name_(std::move(name)), frame_(frameSize) {}

void GLView::setGLContextAttrs(const GLContextAttrs& attrs) { contextAttrs = attrs; }
GLContextAttrs GLView::getGLContextAttrs() { return contextAttrs; }

void GLView::setDesignResolutionSize(float width, float height, ResolutionPolicy) {
    if (width > 0 && height > 0) design_ = {width, height};
}

Vec2 GLView::windowToDesign(Vec2 pixel) const {
    // With a 960 by 640 frame and a 480 by 320 design, pixel (96, 64) becomes (48, 288).
    return {pixel.x * design_.width / frame_.width, (frame_.height - pixel.y) * design_.height / frame_.height};
}

Affine GLView::designToWindow() const {
    Affine t;
    t.a = getScaleX();
    // Together with ty this flips y: design y 0 lands on the frame's bottom edge.
    t.d = -getScaleY();
    t.ty = frame_.height;
    return t;
}

} // namespace mz
