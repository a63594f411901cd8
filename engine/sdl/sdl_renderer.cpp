#include "engine/sdl/sdl_renderer.h"

#include <cstddef>

#include "engine/core/log.h"

namespace mz {

// The draw list's vertices go to SDL as they are.
static_assert(sizeof(Vertex) == sizeof(SDL_Vertex));
static_assert(offsetof(Vertex, x) == offsetof(SDL_Vertex, position));
static_assert(offsetof(Vertex, color) == offsetof(SDL_Vertex, color));
static_assert(offsetof(Vertex, u) == offsetof(SDL_Vertex, tex_coord));

SdlRenderer::SdlRenderer(SDL_Renderer* renderer) : renderer_(renderer) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer_, &info) == 0) {
        software_ = (info.flags & SDL_RENDERER_SOFTWARE) != 0 || SDL_strcmp(info.name, "software") == 0;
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
        if (software_ && splitLargeTriangles(list, batch)) {
            const Vertex* sv = splitVertices_.data();
            SDL_RenderGeometryRaw(renderer_, tex, &sv->x, sizeof(Vertex), reinterpret_cast<const SDL_Color*>(&sv->color),
                                  sizeof(Vertex), &sv->u, sizeof(Vertex), static_cast<int>(splitVertices_.size()),
                                  splitIndices_.data(), static_cast<int>(splitIndices_.size()), sizeof(int));
            continue;
        }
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

namespace {
constexpr float kMaxSoftwareEdge = 200.0f;  // pixels

float edge2(const Vertex& a, const Vertex& b) {
    float dx = a.x - b.x, dy = a.y - b.y;
    return dx * dx + dy * dy;
}

Vertex midpoint(const Vertex& a, const Vertex& b) {
    auto avg = [](uint8_t p, uint8_t q) { return static_cast<uint8_t>((p + q + 1) / 2); };
    return {(a.x + b.x) / 2, (a.y + b.y) / 2,
            {avg(a.color.r, b.color.r), avg(a.color.g, b.color.g), avg(a.color.b, b.color.b), avg(a.color.a, b.color.a)},
            (a.u + b.u) / 2, (a.v + b.v) / 2};
}

void emit(const Vertex& a, const Vertex& b, const Vertex& c, std::vector<Vertex>& out, std::vector<int>& idx,
          int depth) {
    const float limit = kMaxSoftwareEdge * kMaxSoftwareEdge;
    if (depth < 6 && (edge2(a, b) > limit || edge2(b, c) > limit || edge2(c, a) > limit)) {
        Vertex ab = midpoint(a, b), bc = midpoint(b, c), ca = midpoint(c, a);
        emit(a, ab, ca, out, idx, depth + 1);
        emit(ab, b, bc, out, idx, depth + 1);
        emit(ca, bc, c, out, idx, depth + 1);
        emit(ab, bc, ca, out, idx, depth + 1);
        return;
    }
    int base = static_cast<int>(out.size());
    out.push_back(a);
    out.push_back(b);
    out.push_back(c);
    idx.insert(idx.end(), {base, base + 1, base + 2});
}
} // namespace

bool SdlRenderer::splitLargeTriangles(const DrawList& list, const DrawBatch& batch) {
    const auto& verts = list.vertices();
    const auto& indices = list.indices();
    const float limit = kMaxSoftwareEdge * kMaxSoftwareEdge;
    const uint32_t end = batch.firstIndex + batch.indexCount;
    bool large = false;
    for (uint32_t i = batch.firstIndex; i + 2 < end && !large; i += 3) {
        const Vertex& a = verts[static_cast<size_t>(indices[i])];
        const Vertex& b = verts[static_cast<size_t>(indices[i + 1])];
        const Vertex& c = verts[static_cast<size_t>(indices[i + 2])];
        large = edge2(a, b) > limit || edge2(b, c) > limit || edge2(c, a) > limit;
    }
    if (!large) return false;
    splitVertices_.clear();
    splitIndices_.clear();
    for (uint32_t i = batch.firstIndex; i + 2 < end; i += 3)
        emit(verts[static_cast<size_t>(indices[i])], verts[static_cast<size_t>(indices[i + 1])],
             verts[static_cast<size_t>(indices[i + 2])], splitVertices_, splitIndices_, 0);
    return true;
}

std::optional<DecodedImage> SdlRenderer::readPixels() {
    // What is read is the viewport: the picture, without a window's bars.
    SDL_Rect viewport{};
    SDL_RenderGetViewport(renderer_, &viewport);
    const int w = viewport.w, h = viewport.h;
    if (w <= 0 || h <= 0) return std::nullopt;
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
