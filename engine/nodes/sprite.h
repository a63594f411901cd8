#pragma once
// A picture node. Its content size is the size of its texture rectangle.
#include <string>

#include "engine/render/draw_list.h"
#include "engine/nodes/node.h"

namespace mz {

class Sprite : public Node {
public:
    Sprite();
    static std::unique_ptr<Sprite> create() { return std::make_unique<Sprite>(); }
    // From a picture file through the texture cache; a missing file gives the
    // placeholder picture.
    static std::unique_ptr<Sprite> create(const std::string& file);
    static std::unique_ptr<Sprite> createWithTexture(TexturePtr texture);
    const char* className() const override { return "Sprite"; }

    // Replaces the picture and shows all of it.
    void setTexture(const std::string& file);
    // Replaces the picture, keeping the texture rectangle (all of the new
    // picture when none was set).
    void setTexture(TexturePtr texture);
    const TexturePtr& getTexture() const { return texture_; }
    // Part of the picture to show, in its pixels, origin top left.
    void setTextureRect(const Rect& rect);
    Rect getTextureRect() const { return rect_; }
    void setBlendMode(BlendMode b) { blend_ = b; }
    BlendMode getBlendMode() const { return blend_; }

protected:
    void draw(RenderContext& ctx, const Affine& toWindow, float globalZ) override;
    // Fills the four corners (bottom-left, bottom-right, top-right, top-left)
    // for the part of the content from `lo` to `hi` (0..1 each axis).
    void quadFor(const Affine& toWindow, Vec2 lo, Vec2 hi, Vertex (&out)[4]) const;

    TexturePtr texture_;
    Rect rect_;
    bool rectSet_ = false;
    BlendMode blend_ = BlendMode::Normal;
};

} // namespace mz
