#include "engine/sdl/sdl_renderer.h"

#include <cstddef>

#include "engine/log.h"

namespace mz {

// The draw list's vertices go to SDL as they are.
static_assert(sizeof(Vertex) == sizeof(SDL_Vertex));
static_assert(offsetof(Vertex, x) == offsetof(SDL_Vertex, position));
static_assert(offsetof(Vertex, color) == offsetof(SDL_Vertex, color));
static_assert(offsetof(Vertex, u) == offsetof(SDL_Vertex, tex_coord));

SdlRenderer::SdlRenderer(SDL_Renderer* renderer) : renderer_(renderer) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer_, &info) == 0) {
        for (Uint32 i = 0; i < info.num_texture_formats; ++i) {
            Uint32 f = info.texture_formats[i];
            if (SDL_ISPIXELFORMAT_ALPHA(f) && SDL_BITSPERPIXEL(f) == 32 && !SDL_ISPIXELFORMAT_FOURCC(f)) {
                format_ = f;
                break;
            }
        }
    }
}

SdlRenderer::~SdlRenderer() {
    for (auto& [id, u] : textures_)
        if (u.texture) SDL_DestroyTexture(u.texture);
}

SDL_Texture* SdlRenderer::textureFor(const TexturePtr& texture) {
    if (!texture || texture->width() <= 0) return nullptr;
    auto& u = textures_[texture->id()];
    if (u.texture && u.version == texture->version()) return u.texture;
    if (u.texture) SDL_DestroyTexture(u.texture);
    u = {};
    const int w = texture->width(), h = texture->height();
    SDL_Texture* t = SDL_CreateTexture(renderer_, format_, SDL_TEXTUREACCESS_STATIC, w, h);
    if (!t) {
        logOnce(std::string("renderer: cannot create texture: ") + SDL_GetError());
        return nullptr;
    }
    std::vector<uint8_t> converted(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    if (SDL_ConvertPixels(w, h, SDL_PIXELFORMAT_RGBA32, texture->pixels().data(), w * 4, format_, converted.data(),
                          w * 4) != 0 ||
        SDL_UpdateTexture(t, nullptr, converted.data(), w * 4) != 0) {
        logOnce(std::string("renderer: cannot upload texture: ") + SDL_GetError());
    }
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    u.source = texture;
    u.texture = t;
    u.version = texture->version();
    return t;
}

void SdlRenderer::sweep() {
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second.source.expired()) {
            if (it->second.texture) SDL_DestroyTexture(it->second.texture);
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
}

void SdlRenderer::render(const DrawList& list) {
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    const auto& verts = list.vertices();
    const auto& indices = list.indices();
    for (const auto& batch : list.batches()) {
        if (batch.indexCount == 0) continue;
        SDL_Texture* tex = textureFor(batch.texture);
        SDL_BlendMode mode = batch.blend == BlendMode::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
        if (tex) SDL_SetTextureBlendMode(tex, mode);
        else SDL_SetRenderDrawBlendMode(renderer_, mode);
        const Vertex* v = verts.data();
        SDL_RenderGeometryRaw(renderer_, tex, &v->x, sizeof(Vertex), reinterpret_cast<const SDL_Color*>(&v->color),
                              sizeof(Vertex), &v->u, sizeof(Vertex), static_cast<int>(verts.size()),
                              indices.data() + batch.firstIndex, static_cast<int>(batch.indexCount), sizeof(int));
    }
    if (++framesSinceSweep_ >= 60) {
        framesSinceSweep_ = 0;
        sweep();
    }
}

std::optional<DecodedImage> SdlRenderer::readPixels() {
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0 || w <= 0 || h <= 0) return std::nullopt;
    DecodedImage img;
    img.width = w;
    img.height = h;
    img.rgba.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, img.rgba.data(), w * 4) != 0) {
        log("renderer: cannot read pixels: %s", SDL_GetError());
        return std::nullopt;
    }
    return img;
}

} // namespace mz
