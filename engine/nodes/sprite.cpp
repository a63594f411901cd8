/*
 * Draws part of a picture as one textured quad, added to the draw list for the node's global z.
 * The texture rectangle, in picture pixels from the top left, also sets the content size, so
 * quadFor lays the corners out in node space and maps them through the transform given to draw.
 * Tint and opacity travel in each vertex.
 */
#include "engine/nodes/sprite.h"

#include "engine/nodes/stage.h"
#include "engine/render/render_context.h"
#include "engine/render/texture_cache.h"

namespace mz {

Sprite::Sprite() { setAnchorPoint({0.5f, 0.5f}); }

std::unique_ptr<Sprite> Sprite::create(const std::string& file) {
    auto s = std::make_unique<Sprite>();
    s->setTexture(file);
    return s;
}

std::unique_ptr<Sprite> Sprite::createWithTexture(TexturePtr texture) {
    auto s = std::make_unique<Sprite>();
    s->setTexture(std::move(texture));
    return s;
}

void Sprite::setTexture(const std::string& file) {
    texture_ = Stage::instance().textureCache().addImage(file);
    setTextureRect({0, 0, texture_->size().width, texture_->size().height});
}

void Sprite::setTexture(TexturePtr texture) {
    // Null becomes the shared placeholder, so the size read below has a texture behind it.
    texture_ = texture ? std::move(texture) : Texture::placeholder();
    if (!rectSet_) setTextureRect({0, 0, texture_->size().width, texture_->size().height});
}

void Sprite::setTextureRect(const Rect& rect) {
    rect_ = rect;
    rectSet_ = true;
    setContentSize(rect.size);
}

void Sprite::quadFor(const Affine& toWindow, Vec2 lo, Vec2 hi, Vertex (&out)[4]) const {
    const float w = contentSize_.width, h = contentSize_.height;
    // Without a texture, or with an empty one, dividing by 1 keeps the coordinates finite.
    const float tw = texture_ && texture_->width() > 0 ? static_cast<float>(texture_->width()) : 1.0f;
    const float th = texture_ && texture_->height() > 0 ? static_cast<float>(texture_->height()) : 1.0f;
    // Texture v runs down the picture while node y runs up.
    const float u0 = (rect_.origin.x + lo.x * rect_.size.width) / tw;
    const float u1 = (rect_.origin.x + hi.x * rect_.size.width) / tw;
    // A rectangle 32 high at y 16 in a 64-high picture gives vBottom (16 + 32) / 64 = 0.75 for
    // lo.y 0, and vTop 16 / 64 = 0.25 for hi.y 1.
    const float vBottom = (rect_.origin.y + (1 - lo.y) * rect_.size.height) / th;
    const float vTop = (rect_.origin.y + (1 - hi.y) * rect_.size.height) / th;
    const Color4B c{color_.r, color_.g, color_.b, opacity_};
    const Vec2 corners[4] = {{lo.x * w, lo.y * h}, {hi.x * w, lo.y * h}, {hi.x * w, hi.y * h}, {lo.x * w, hi.y * h}};
    const float us[4] = {u0, u1, u1, u0};
    const float vs[4] = {vBottom, vBottom, vTop, vTop};
    for (int i = 0; i < 4; ++i) {
        Vec2 p = toWindow.apply(corners[i]);
        out[i] = {p.x, p.y, c, us[i], vs[i]};
    }
}

void Sprite::draw(RenderContext& ctx, const Affine& toWindow, float globalZ) {
    if (!texture_ || opacity_ == 0 || contentSize_.width <= 0 || contentSize_.height <= 0) return;
    Vertex q[4];
    quadFor(toWindow, {0, 0}, {1, 1}, q);
    ctx.listFor(globalZ).addQuad(texture_, blend_, q);
}

} // namespace mz
