#include "engine/sdl/sdl_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#include <immintrin.h>
#endif

#include "engine/core/log.h"
#include "engine/render/draw_damage.h"
#include "engine/sdl/pixel_rows.h"
#include "engine/sdl/soft_triangles.h"

namespace mz {

namespace {
// The widest rows "MZ_PIXEL_ROWS" allows: "sse2" (four pixels), "avx2"
// (eight), or unset for whatever the machine runs. Narrower rows give the
// same pixels; they are asked for to test and measure the rows other
// machines run.
int widestRowsAllowed() {
    static const int widest = [] {
        const char* asked = std::getenv("MZ_PIXEL_ROWS");
        if (!asked || !*asked) return 16;
        if (std::strcmp(asked, "sse2") == 0) return 4;
        if (std::strcmp(asked, "avx2") == 0) return 8;
        if (std::strcmp(asked, "avx512") == 0) return 16;
        log("rows: MZ_PIXEL_ROWS=%s is not sse2, avx2 or avx512; the widest rows are used", asked);
        return 16;
    }();
    return widest;
}
} // namespace

// Asked for by other files' constants at start-up too, so worked out on
// first use rather than as constants of their own.
bool sixteenPixelRows() {
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
    static const bool wide =
        widestRowsAllowed() >= 16 && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
    return wide;
#else
    return false;
#endif
}

bool eightPixelRows() {
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
    static const bool wide = widestRowsAllowed() >= 8 && __builtin_cpu_supports("avx2");
    return wide;
#else
    return false;
#endif
}

namespace {
template <bool kRgba>
void copyRow(const uint8_t* from, uint32_t* to, int n);
} // namespace

// The draw list's vertices go to SDL as they are.
static_assert(sizeof(Vertex) == sizeof(SDL_Vertex));
static_assert(offsetof(Vertex, x) == offsetof(SDL_Vertex, position));
static_assert(offsetof(Vertex, color) == offsetof(SDL_Vertex, color));
static_assert(offsetof(Vertex, u) == offsetof(SDL_Vertex, tex_coord));

SdlRenderer::SdlRenderer(SDL_Renderer* renderer, SDL_Surface* target) : renderer_(renderer) {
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
    // Direct drawing works on 0xAARRGGBB pixels (the alpha byte unused in XRGB).
    const bool argbTarget = target && (target->format->format == SDL_PIXELFORMAT_ARGB8888 ||
                                       target->format->format == SDL_PIXELFORMAT_RGB888);
    if (software_ && argbTarget && !SDL_MUSTLOCK(target) && format_ == SDL_PIXELFORMAT_ARGB8888) target_ = target;
}

void SdlRenderer::dropSdlCopies(Uploaded& u) {
    if (u.texture) SDL_DestroyTexture(u.texture);
    if (u.layerTexture) SDL_DestroyTexture(u.layerTexture);
    u.texture = u.layerTexture = nullptr;
}

SdlRenderer::~SdlRenderer() {
    for (auto& [id, u] : textures_) dropSdlCopies(u);
    if (layerRenderer_) SDL_DestroyRenderer(layerRenderer_);
    if (layer_) SDL_FreeSurface(layer_);
}

SdlRenderer::Uploaded* SdlRenderer::uploadedFor(const TexturePtr& texture) {
    if (!texture || texture->width() <= 0) return nullptr;
    auto& u = textures_[texture->id()];
    if (!u.source.expired() && u.version == texture->version()) return &u;
    dropSdlCopies(u);
    u = {};
    u.source = texture;
    u.version = texture->version();
    u.width = texture->width();
    u.height = texture->height();
    if (target_) u.pixels = texture->sharedPixels();
    u.opaque = true;
    const auto& px = texture->pixels();
    for (size_t i = 3; i < px.size() && u.opaque; i += 4) u.opaque = px[i] == 255;
    return &u;
}

SDL_Texture* SdlRenderer::sdlTextureFor(Uploaded& u, const Texture& texture) {
    if (!u.texture) u.texture = makeSdlTexture(renderer_, u, texture);
    return u.texture;
}

SDL_Texture* SdlRenderer::makeSdlTexture(SDL_Renderer* renderer, const Uploaded& u, const Texture& texture) {
    const int w = u.width, h = u.height;
    // A software renderer's texture is locked in place, so the pixels are
    // converted straight into it; a GPU one needs them handed over.
    const int access = software_ ? SDL_TEXTUREACCESS_STREAMING : SDL_TEXTUREACCESS_STATIC;
    SDL_Texture* t = SDL_CreateTexture(renderer, format_, access, w, h);
    if (!t) {
        logOnce(std::string("renderer: cannot create texture: ") + SDL_GetError());
        return nullptr;
    }
    bool ok = false;
    if (software_) {
        void* locked = nullptr;
        int pitch = 0;
        if (SDL_LockTexture(t, nullptr, &locked, &pitch) == 0) {
            ok = SDL_ConvertPixels(w, h, SDL_PIXELFORMAT_RGBA32, texture.pixels().data(), w * 4, format_, locked,
                                   pitch) == 0;
            SDL_UnlockTexture(t);
        }
    } else {
        std::vector<uint8_t> converted(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
        ok = SDL_ConvertPixels(w, h, SDL_PIXELFORMAT_RGBA32, texture.pixels().data(), w * 4, format_, converted.data(),
                               w * 4) == 0 &&
             SDL_UpdateTexture(t, nullptr, converted.data(), w * 4) == 0;
    }
    if (!ok) logOnce(std::string("renderer: cannot upload texture: ") + SDL_GetError());
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    return t;
}

size_t SdlRenderer::sdlTextureCount() const {
    return static_cast<size_t>(
        std::count_if(textures_.begin(), textures_.end(), [](const auto& e) { return e.second.texture != nullptr; }));
}

void SdlRenderer::sweep() {
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second.source.expired()) {
            dropSdlCopies(it->second);
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
    // Scaled pictures of sizes no longer drawn (a pulsing sprite leaves one
    // per frame) or of textures gone.
    for (auto it = scaled_.begin(); it != scaled_.end();) {
        auto t = textures_.find(it->first.texture);
        if (frame_ - it->second.lastUsed > 30 || t == textures_.end() || t->second.version != it->first.version) {
            scaledBytes_ -= it->second.pixels.size() * 4;
            it = scaled_.erase(it);
        } else {
            ++it;
        }
    }
}

size_t SdlRenderer::ScaledKeyHash::operator()(const ScaledKey& k) const {
    size_t h = k.texture;
    for (int v : {static_cast<int>(k.version), k.sx, k.sy, k.sw, k.sh, k.w, k.h})
        h = h * 1000003u ^ static_cast<size_t>(static_cast<unsigned>(v));
    return h;
}

void SdlRenderer::trimScaled() {
    while (scaledBytes_ > kMaxScaledCacheBytes && !scaled_.empty()) {
        auto oldest = scaled_.begin();
        for (auto it = scaled_.begin(); it != scaled_.end(); ++it)
            if (it->second.lastUsed < oldest->second.lastUsed) oldest = it;
        scaledBytes_ -= oldest->second.pixels.size() * 4;
        scaled_.erase(oldest);
    }
}

const SdlRenderer::Scaled* SdlRenderer::scaledFor(const Texture& texture, const Uploaded& u, const SDL_Rect& src,
                                                  int w, int h) {
    const ScaledKey key{texture.id(), u.version, src.x, src.y, src.w, src.h, w, h};
    auto it = scaled_.find(key);
    if (it != scaled_.end()) {
        it->second.lastUsed = frame_;
        return &it->second;
    }
    // The renderer's own stretch, so the pixels are the ones its copy uses.
    // It works on each byte alike, so stretching RGBA gives the same
    // channels; they are put in the target's order once, here, so that
    // drawing the picture again and again does not reorder them.
    Scaled s;
    s.pixels.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
    s.lastUsed = frame_;
    SDL_Surface* from = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(u.pixels->data()), u.width, u.height,
                                                           32, u.width * 4, SDL_PIXELFORMAT_RGBA32);
    SDL_Surface* to = SDL_CreateRGBSurfaceWithFormatFrom(s.pixels.data(), w, h, 32, w * 4, SDL_PIXELFORMAT_RGBA32);
    const bool ok = from && to && SDL_SoftStretchLinear(from, &src, to, nullptr) == 0;
    if (from) SDL_FreeSurface(from);
    if (to) SDL_FreeSurface(to);
    if (!ok) return nullptr;
    copyRow<true>(reinterpret_cast<const uint8_t*>(s.pixels.data()), s.pixels.data(), w * h);
    scaledBytes_ += s.pixels.size() * 4;
    auto& kept = scaled_[key] = std::move(s);
    if (scaledBytes_ > kMaxScaledCacheBytes) {
        kept.lastUsed = frame_ + 1;  // the one about to be drawn stays
        trimScaled();
        auto again = scaled_.find(key);
        if (again == scaled_.end()) return nullptr;
        again->second.lastUsed = frame_;
        return &again->second;
    }
    return &kept;
}

void SdlRenderer::render(const DrawList& list) {
    startFrame();
    drawPass(list, nullptr);
    finishFrame();
}

void SdlRenderer::renderClipped(const DrawList& list, const std::vector<SDL_Rect>& clips) {
    startFrame();
    findBatchBoxes(list);
    for (const SDL_Rect& clip : clips) drawPass(list, &clip);
    batchBoxes_.clear();
    finishFrame();
}

void SdlRenderer::startFrame() {
    directCopies_ = 0;
    tiledBatches_ = 0;
    clippedExactly_ = true;
    ownTriangles_ = 0;
    ++frame_;
}

void SdlRenderer::finishFrame() {
    if (++framesSinceSweep_ >= 60) {
        framesSinceSweep_ = 0;
        sweep();
    }
}

bool SdlRenderer::setClip(const SDL_Rect* clip) {
    clipped_ = clip != nullptr;
    clip_ = viewport_;
    if (!clip) return true;
    if (clip->w <= 0 || clip->h <= 0) return false;
    SDL_Rect inViewport = *clip;
    if (target_) {
        const SDL_Rect onTarget{clip->x + viewport_.x, clip->y + viewport_.y, clip->w, clip->h};
        if (!SDL_IntersectRect(&onTarget, &viewport_, &clip_)) return false;
        inViewport = {clip_.x - viewport_.x, clip_.y - viewport_.y, clip_.w, clip_.h};
    }
    SDL_RenderSetClipRect(renderer_, &inViewport);
    return true;
}

void SdlRenderer::clearClip() {
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    if (!clipped_) {
        SDL_RenderClear(renderer_);  // the whole target, bars included
    } else if (target_) {
        SDL_RenderFlush(renderer_);  // what is queued lands first
        // The fill keeps to the surface's clip, which is the renderer's from
        // its last drawing.
        SDL_Rect before;
        SDL_GetClipRect(target_, &before);
        SDL_SetClipRect(target_, nullptr);
        SDL_FillRect(target_, &clip_, SDL_MapRGBA(target_->format, 0, 0, 0, 255));
        SDL_SetClipRect(target_, &before);
    } else {
        // The clear ignores the clip; a plain fill keeps to it.
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
        SDL_RenderFillRect(renderer_, nullptr);
    }
}

void SdlRenderer::drawPass(const DrawList& list, const SDL_Rect* clip) {
    splitTriangles_ = 0;
    if (target_) {
        // Direct drawing keeps to the viewport as the renderer's own does.
        SDL_RenderGetViewport(renderer_, &viewport_);
        const SDL_Rect whole{0, 0, target_->w, target_->h};
        if (viewport_.w <= 0 || viewport_.h <= 0) viewport_ = whole;
        else SDL_IntersectRect(&viewport_, &whole, &viewport_);
    }
    if (!setClip(clip)) return;
    if (SDL_GetRendererOutputSize(renderer_, &targetWidth_, &targetHeight_) != 0) targetWidth_ = targetHeight_ = 0;
    // A frame that starts with an opaque picture over the whole target (a
    // scene's background) needs no clearing first.
    if (!startsOpaqueOverTarget(list)) clearClip();
    const auto& verts = list.vertices();
    const auto& indices = list.indices();
    for (const auto& batch : list.batches()) {
        if (batch.indexCount == 0) continue;
        if (clipped_ && missesClip(list, static_cast<size_t>(&batch - list.batches().data()))) continue;
        Uploaded* u = uploadedFor(batch.texture);
        SDL_BlendMode mode = batch.blend == BlendMode::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
        if (software_) {
            if (batch.tiled && u && drawTiled(list, batch, *u)) continue;
            if (!u) SDL_SetRenderDrawBlendMode(renderer_, mode);
            renderSoftwareBatch(list, batch, u);
            continue;
        }
        SDL_Texture* tex = u ? sdlTextureFor(*u, *batch.texture) : nullptr;
        if (tex) SDL_SetTextureBlendMode(tex, mode);
        else SDL_SetRenderDrawBlendMode(renderer_, mode);
        const Vertex* v = verts.data();
        SDL_RenderGeometryRaw(renderer_, tex, &v->x, sizeof(Vertex), reinterpret_cast<const SDL_Color*>(&v->color),
                              sizeof(Vertex), &v->u, sizeof(Vertex), static_cast<int>(verts.size()),
                              indices.data() + batch.firstIndex, static_cast<int>(batch.indexCount), sizeof(int));
    }
    if (clipped_) SDL_RenderSetClipRect(renderer_, nullptr);
    clipped_ = false;
    clip_ = viewport_;
}

namespace {
constexpr float kMaxSoftwareEdge = 200.0f;  // pixels
constexpr int kMaxSplitDepth = 6;           // at most 4^6 pieces of one triangle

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

// The quad a draw list's addQuad makes (a, b, c, a, c, d), when it stands
// upright with its texture unrotated and one colour: then it is a rectangle
// copy. Corners come bottom-left, bottom-right, top-right, top-left.
struct UprightQuad {
    SDL_FRect dst;
    float u0, v0, u1, v1;  // texture corners at dst's left/top and right/bottom
    Color4B color;
};

bool uprightQuad(const Vertex* q[4], UprightQuad& out) {
    const Vertex &bl = *q[0], &br = *q[1], &tr = *q[2], &tl = *q[3];
    if (!(bl.color == br.color && br.color == tr.color && tr.color == tl.color)) return false;
    if (bl.y != br.y || tl.y != tr.y || bl.x != tl.x || br.x != tr.x) return false;
    if (bl.v != br.v || tl.v != tr.v || bl.u != tl.u || br.u != tr.u) return false;
    const float left = std::min(bl.x, br.x), right = std::max(bl.x, br.x);
    const float top = std::min(tl.y, bl.y), bottom = std::max(tl.y, bl.y);
    if (right - left <= 0 || bottom - top <= 0) return false;
    const bool leftIsBl = bl.x <= br.x, topIsTl = tl.y <= bl.y;
    out.dst = {left, top, right - left, bottom - top};
    out.u0 = leftIsBl ? bl.u : br.u;
    out.u1 = leftIsBl ? br.u : bl.u;
    out.v0 = topIsTl ? tl.v : bl.v;
    out.v1 = topIsTl ? bl.v : tl.v;
    out.color = bl.color;
    return true;
}

// Whether the triangle's bounding box misses the w x h target.
bool outside(const Vertex& a, const Vertex& b, const Vertex& c, int w, int h) {
    const float x0 = std::min({a.x, b.x, c.x}), x1 = std::max({a.x, b.x, c.x});
    const float y0 = std::min({a.y, b.y, c.y}), y1 = std::max({a.y, b.y, c.y});
    return x1 < 0 || y1 < 0 || x0 > static_cast<float>(w) || y0 > static_cast<float>(h);
}

// Whether two corners share an x and two share a y: the shape of half an
// upright rectangle (or of nothing).
bool uprightCorner(const Vertex& a, const Vertex& b, const Vertex& c) {
    return (a.x == b.x || b.x == c.x || a.x == c.x) && (a.y == b.y || b.y == c.y || a.y == c.y);
}

// Whether six corners lie on two columns and two rows: two triangles that
// make an upright rectangle, which SDL copies as a rectangle when it gets
// them one after the other over shared corners.
bool rectangleHalves(const Vertex* const p[6]) {
    auto two = [&](auto coordinate) {
        const float first = coordinate(*p[0]);
        float other = first;
        for (int k = 1; k < 6; ++k) {
            const float c = coordinate(*p[k]);
            if (c == first) continue;
            if (other != first && c != other) return false;
            other = c;
        }
        return true;
    };
    return two([](const Vertex& v) { return v.x; }) && two([](const Vertex& v) { return v.y; });
}

// `budget` counts the pieces the frame may still add; once it is spent,
// the rest of the triangles are drawn as they are.
void emit(const Vertex& a, const Vertex& b, const Vertex& c, std::vector<Vertex>& out, std::vector<int>& idx,
          int depth, size_t& budget, int w, int h) {
    const float limit = kMaxSoftwareEdge * kMaxSoftwareEdge;
    if (depth < kMaxSplitDepth && budget >= 3 && (edge2(a, b) > limit || edge2(b, c) > limit || edge2(c, a) > limit) &&
        !outside(a, b, c, w, h)) {
        budget -= 3;  // one triangle becomes four
        Vertex ab = midpoint(a, b), bc = midpoint(b, c), ca = midpoint(c, a);
        emit(a, ab, ca, out, idx, depth + 1, budget, w, h);
        emit(ab, b, bc, out, idx, depth + 1, budget, w, h);
        emit(ca, bc, c, out, idx, depth + 1, budget, w, h);
        emit(ab, bc, ca, out, idx, depth + 1, budget, w, h);
        return;
    }
    int base = static_cast<int>(out.size());
    out.push_back(a);
    out.push_back(b);
    out.push_back(c);
    idx.insert(idx.end(), {base, base + 1, base + 2});
}

// One pixel of a direct copy, in the renderer's own blend: modulate by the
// colour, weight by alpha, then add (saturating) or mix over what is there.
// The source is given by channel; the target pixel is 0xAARRGGBB.
inline void blendPixel(uint32_t r, uint32_t g, uint32_t b, uint32_t a, uint32_t* to, Color4B mod, bool additive) {
    const uint32_t sa = a * mod.a / 255;
    if (sa == 0) return;
    uint32_t sr = r * mod.r / 255, sg = g * mod.g / 255, sb = b * mod.b / 255;
    sr = sr * sa / 255;
    sg = sg * sa / 255;
    sb = sb * sa / 255;
    const uint32_t d = *to;
    uint32_t dr = (d >> 16) & 0xff, dg = (d >> 8) & 0xff, db = d & 0xff, da = d >> 24;
    if (additive) {
        dr = std::min(dr + sr, 255u);
        dg = std::min(dg + sg, 255u);
        db = std::min(db + sb, 255u);
    } else {
        const uint32_t k = 255 - sa;
        dr = sr + k * dr / 255;
        dg = sg + k * dg / 255;
        db = sb + k * db / 255;
        da = sa + k * da / 255;
    }
    *to = (da << 24) | (dr << 16) | (dg << 8) | db;
}

// Target rows are 0xAARRGGBB. Source rows are a texture's RGBA bytes
// (kRgba) or a stretched picture already in the target's order.
template <bool kRgba>
void blendRowScalar(const uint8_t* from, uint32_t* to, int n, Color4B mod, bool additive) {
    for (int x = 0; x < n; ++x, from += 4) {
        if constexpr (kRgba) {
            blendPixel(from[0], from[1], from[2], from[3], to + x, mod, additive);
        } else {
            uint32_t p;
            std::memcpy(&p, from, 4);
            blendPixel((p >> 16) & 0xff, (p >> 8) & 0xff, p & 0xff, p >> 24, to + x, mod, additive);
        }
    }
}

template <bool kRgba>
void copyRowScalar(const uint8_t* from, uint32_t* to, int n) {
    if constexpr (!kRgba) {
        std::memcpy(to, from, static_cast<size_t>(n) * 4);
    } else {
        for (int x = 0; x < n; ++x, from += 4)
            to[x] = (uint32_t{from[3]} << 24) | (uint32_t{from[0]} << 16) | (uint32_t{from[1]} << 8) | from[2];
    }
}

#if defined(__SSE2__)
// x / 255 rounded down, exact for x <= 255 * 255.
inline __m128i div255(__m128i x) {
    return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(x, _mm_set1_epi16(1)), _mm_srli_epi16(x, 8)), 8);
}

// Two RGBA pixels widened to 16 bits a channel, put in the target's order
// (blue, green, red, alpha from the lowest lane up).
inline __m128i toTargetOrder(__m128i s) {
    return _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, _MM_SHUFFLE(3, 0, 1, 2)), _MM_SHUFFLE(3, 0, 1, 2));
}

// Two pixels widened to 16 bits a channel: the same steps as the scalar row.
// Untinted (a white colour at full opacity), modulating changes nothing.
template <bool kTinted>
inline __m128i blendTwo(__m128i s, __m128i d, __m128i mod, __m128i alphaLanes, bool additive) {
    __m128i m = s;
    if constexpr (kTinted) m = div255(_mm_mullo_epi16(s, mod));
    __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(m, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
    __m128i pm = div255(_mm_mullo_epi16(m, a));
    pm = _mm_or_si128(_mm_andnot_si128(alphaLanes, pm), _mm_and_si128(alphaLanes, m));  // alpha stays sa
    if (additive) return pm;  // added to the bytes by the caller
    __m128i k = _mm_sub_epi16(_mm_set1_epi16(255), a);
    return _mm_add_epi16(pm, div255(_mm_mullo_epi16(k, d)));
}

// Four RGBA pixels in the target's order: red and blue swapped.
inline __m128i swapRedBlue(__m128i s) {
    const __m128i greenAlpha = _mm_set1_epi32(static_cast<int>(0xff00ff00u));
    const __m128i low = _mm_set1_epi32(0xff);
    const __m128i red = _mm_slli_epi32(_mm_and_si128(s, low), 16);
    const __m128i blue = _mm_and_si128(_mm_srli_epi32(s, 16), low);
    return _mm_or_si128(_mm_and_si128(s, greenAlpha), _mm_or_si128(red, blue));
}

// Most groups of four pixels in the game's pictures are wholly clear
// (nothing to do) or, drawn untinted and mixed, wholly opaque (a plain
// copy); only the rest take the sums.
template <bool kRgba, bool kTinted>
void blendRow(const uint8_t* from, uint32_t* to, int n, Color4B mod, bool additive) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i mod16 = _mm_set_epi16(mod.a, mod.r, mod.g, mod.b, mod.a, mod.r, mod.g, mod.b);
    const __m128i alphaLanes = _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);
    const __m128i alphaBytes = _mm_set1_epi32(static_cast<int>(0xff000000u));  // the same byte in RGBA and ARGB
    const bool opaqueCopies = !kTinted && !additive;
    int x = 0;
    for (; x + 4 <= n; x += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + static_cast<size_t>(x) * 4));
        const __m128i alpha = _mm_and_si128(s, alphaBytes);
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(alpha, zero)) == 0xffff) continue;
        if (opaqueCopies && _mm_movemask_epi8(_mm_cmpeq_epi32(alpha, alphaBytes)) == 0xffff) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(to + x), kRgba ? swapRedBlue(s) : s);
            continue;
        }
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(to + x));
        __m128i slo = _mm_unpacklo_epi8(s, zero), shi = _mm_unpackhi_epi8(s, zero);
        if constexpr (kRgba) {
            slo = toTargetOrder(slo);
            shi = toTargetOrder(shi);
        }
        const __m128i lo = blendTwo<kTinted>(slo, _mm_unpacklo_epi8(d, zero), mod16, alphaLanes, additive);
        const __m128i hi = blendTwo<kTinted>(shi, _mm_unpackhi_epi8(d, zero), mod16, alphaLanes, additive);
        __m128i out = _mm_packus_epi16(lo, hi);
        if (additive) out = _mm_adds_epu8(d, _mm_andnot_si128(alphaBytes, out));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + x), out);
    }
    blendRowScalar<kRgba>(from + static_cast<size_t>(x) * 4, to + x, n - x, mod, additive);
}

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define MZ_HAVE_AVX2_ROWS 1
// The same row eight pixels at a time, on machines that have AVX2 (chosen
// once at run time; the sums are the same, lane for lane).
#define MZ_AVX2 __attribute__((target("avx2")))
MZ_AVX2 inline __m256i div255x(__m256i x) {
    return _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(x, _mm256_set1_epi16(1)), _mm256_srli_epi16(x, 8)), 8);
}

MZ_AVX2 inline __m256i toTargetOrderx(__m256i s) {
    return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(s, _MM_SHUFFLE(3, 0, 1, 2)), _MM_SHUFFLE(3, 0, 1, 2));
}

template <bool kTinted>
MZ_AVX2 inline __m256i blendTwox(__m256i s, __m256i d, __m256i mod, __m256i alphaLanes, bool additive) {
    __m256i m = s;
    if constexpr (kTinted) m = div255x(_mm256_mullo_epi16(s, mod));
    __m256i a = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(m, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
    __m256i pm = div255x(_mm256_mullo_epi16(m, a));
    pm = _mm256_blendv_epi8(pm, m, alphaLanes);  // alpha stays sa
    if (additive) return pm;
    __m256i k = _mm256_sub_epi16(_mm256_set1_epi16(255), a);
    return _mm256_add_epi16(pm, div255x(_mm256_mullo_epi16(k, d)));
}

MZ_AVX2 inline __m256i swapRedBluex(__m256i s) {
    const __m256i order = _mm256_setr_epi8(2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15, 2, 1, 0, 3, 6, 5, 4, 7,
                                           10, 9, 8, 11, 14, 13, 12, 15);
    return _mm256_shuffle_epi8(s, order);
}

template <bool kRgba, bool kTinted>
MZ_AVX2 void blendRowx(const uint8_t* from, uint32_t* to, int n, Color4B mod, bool additive) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i mod16 = _mm256_set_epi16(mod.a, mod.r, mod.g, mod.b, mod.a, mod.r, mod.g, mod.b, mod.a, mod.r, mod.g,
                                           mod.b, mod.a, mod.r, mod.g, mod.b);
    const __m256i alphaLanes = _mm256_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0);
    const __m256i alphaBytes = _mm256_set1_epi32(static_cast<int>(0xff000000u));
    const bool opaqueCopies = !kTinted && !additive;
    int x = 0;
    for (; x + 8 <= n; x += 8) {
        const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + static_cast<size_t>(x) * 4));
        const __m256i alpha = _mm256_and_si256(s, alphaBytes);
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(alpha, zero)) == -1) continue;
        if (opaqueCopies && _mm256_movemask_epi8(_mm256_cmpeq_epi32(alpha, alphaBytes)) == -1) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + x), kRgba ? swapRedBluex(s) : s);
            continue;
        }
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(to + x));
        __m256i slo = _mm256_unpacklo_epi8(s, zero), shi = _mm256_unpackhi_epi8(s, zero);
        if constexpr (kRgba) {
            slo = toTargetOrderx(slo);
            shi = toTargetOrderx(shi);
        }
        const __m256i lo = blendTwox<kTinted>(slo, _mm256_unpacklo_epi8(d, zero), mod16, alphaLanes, additive);
        const __m256i hi = blendTwox<kTinted>(shi, _mm256_unpackhi_epi8(d, zero), mod16, alphaLanes, additive);
        __m256i out = _mm256_packus_epi16(lo, hi);
        if (additive) out = _mm256_adds_epu8(d, _mm256_andnot_si256(alphaBytes, out));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + x), out);
    }
    blendRow<kRgba, kTinted>(from + static_cast<size_t>(x) * 4, to + x, n - x, mod, additive);
}

template <bool kRgba>
MZ_AVX2 void copyRowx(const uint8_t* from, uint32_t* to, int n) {
    int x = 0;
    for (; x + 8 <= n; x += 8) {
        const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + static_cast<size_t>(x) * 4));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + x), kRgba ? swapRedBluex(s) : s);
    }
    for (; x < n; ++x) {
        const uint8_t* p = from + static_cast<size_t>(x) * 4;
        to[x] = kRgba ? (uint32_t{p[3]} << 24) | (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2]
                      : (uint32_t{p[3]} << 24) | (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0];
    }
}
// A row of one colour mixed over what is there (see fillRow).
MZ_AVX2 int fillRowx(uint32_t* to, int n, Color4B color, bool additive) {
    const uint32_t sa = color.a;
    const uint32_t sr = color.r * sa / 255, sg = color.g * sa / 255, sb = color.b * sa / 255;
    int x = 0;
    if (additive) {
        const __m256i add = _mm256_set1_epi32(static_cast<int>((sr << 16) | (sg << 8) | sb));
        for (; x + 8 <= n; x += 8) {
            __m256i* p = reinterpret_cast<__m256i*>(to + x);
            _mm256_storeu_si256(p, _mm256_adds_epu8(_mm256_loadu_si256(p), add));
        }
        return x;
    }
    const __m256i zero = _mm256_setzero_si256();
    const __m256i src = _mm256_set_epi16(
        static_cast<short>(sa), static_cast<short>(sr), static_cast<short>(sg), static_cast<short>(sb),
        static_cast<short>(sa), static_cast<short>(sr), static_cast<short>(sg), static_cast<short>(sb),
        static_cast<short>(sa), static_cast<short>(sr), static_cast<short>(sg), static_cast<short>(sb),
        static_cast<short>(sa), static_cast<short>(sr), static_cast<short>(sg), static_cast<short>(sb));
    const __m256i k = _mm256_set1_epi16(static_cast<short>(255 - sa));
    for (; x + 8 <= n; x += 8) {
        __m256i* p = reinterpret_cast<__m256i*>(to + x);
        const __m256i d = _mm256_loadu_si256(p);
        const __m256i lo = _mm256_add_epi16(src, div255x(_mm256_mullo_epi16(k, _mm256_unpacklo_epi8(d, zero))));
        const __m256i hi = _mm256_add_epi16(src, div255x(_mm256_mullo_epi16(k, _mm256_unpackhi_epi8(d, zero))));
        _mm256_storeu_si256(p, _mm256_packus_epi16(lo, hi));
    }
    return x;
}
#undef MZ_AVX2

// Red and blue swapped sixteen pixels at a time, the last few under a
// mask: the short spans of a grid's cells (a dozen pixels) then take one
// load and one store, not a pixel at a time.
#define MZ_AVX512 __attribute__((target("avx512f,avx512bw")))
// Bytes 2, 1, 0, 3 of each pixel: red and blue swapped.
MZ_AVX512 inline __m512i swapOrderz() { return _mm512_set4_epi32(0x0f0c0d0e, 0x0b08090a, 0x07040506, 0x03000102); }
MZ_AVX512 void swapRowz(const uint8_t* from, uint32_t* to, int n) {
    const __m512i order = swapOrderz();
    int x = 0;
    for (; x + 16 <= n; x += 16)
        _mm512_storeu_si512(to + x, _mm512_shuffle_epi8(_mm512_loadu_si512(from + static_cast<size_t>(x) * 4), order));
    if (x < n) {
        const __mmask16 rest = static_cast<__mmask16>((1u << (n - x)) - 1);
        const __m512i s = _mm512_maskz_loadu_epi32(rest, from + static_cast<size_t>(x) * 4);
        _mm512_mask_storeu_epi32(to + x, rest, _mm512_shuffle_epi8(s, order));
    }
}
MZ_AVX512 inline __m512i div255z(__m512i x) {
    return _mm512_srli_epi16(_mm512_add_epi16(_mm512_add_epi16(x, _mm512_set1_epi16(1)), _mm512_srli_epi16(x, 8)), 8);
}

template <bool kTinted>
MZ_AVX512 inline __m512i blendTwoz(__m512i s, __m512i d, __m512i mod, bool additive) {
    constexpr __mmask32 kAlphaLanes = 0x88888888u;
    __m512i m = s;
    if constexpr (kTinted) m = div255z(_mm512_mullo_epi16(s, mod));
    const __m512i a =
        _mm512_shufflehi_epi16(_mm512_shufflelo_epi16(m, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
    __m512i pm = div255z(_mm512_mullo_epi16(m, a));
    pm = _mm512_mask_blend_epi16(kAlphaLanes, pm, m);  // alpha stays sa
    if (additive) return pm;
    const __m512i k = _mm512_sub_epi16(_mm512_set1_epi16(255), a);
    return _mm512_add_epi16(pm, div255z(_mm512_mullo_epi16(k, d)));
}

// The blended row sixteen pixels at a time, the last few under a mask (the
// same sums, lane for lane): a short span costs one pass, not a pass and a
// tail of single pixels.
template <bool kRgba, bool kTinted>
MZ_AVX512 void blendRowz(const uint8_t* from, uint32_t* to, int n, Color4B mod, bool additive) {
    const __m512i zero = _mm512_setzero_si512();
    const __m512i mod16 = _mm512_set1_epi64(static_cast<long long>(uint64_t{mod.b} | uint64_t{mod.g} << 16 |
                                                                   uint64_t{mod.r} << 32 | uint64_t{mod.a} << 48));
    const __m512i alphaBytes = _mm512_set1_epi32(static_cast<int>(0xff000000u));
    const __m512i order = swapOrderz();
    const bool opaqueCopies = !kTinted && !additive;
    for (int x = 0; x < n; x += 16) {
        const __mmask16 lanes = n - x >= 16 ? __mmask16{0xffff} : static_cast<__mmask16>((1u << (n - x)) - 1);
        const __m512i s = _mm512_maskz_loadu_epi32(lanes, from + static_cast<size_t>(x) * 4);
        const __m512i alpha = _mm512_and_si512(s, alphaBytes);
        if (_mm512_cmpneq_epi32_mask(alpha, zero) == 0) continue;  // all clear (or not there)
        if (opaqueCopies && (_mm512_cmpeq_epi32_mask(alpha, alphaBytes) & lanes) == lanes) {
            _mm512_mask_storeu_epi32(to + x, lanes, kRgba ? _mm512_shuffle_epi8(s, order) : s);
            continue;
        }
        const __m512i d = _mm512_maskz_loadu_epi32(lanes, to + x);
        __m512i slo = _mm512_unpacklo_epi8(s, zero), shi = _mm512_unpackhi_epi8(s, zero);
        if constexpr (kRgba) {
            slo = _mm512_shufflehi_epi16(_mm512_shufflelo_epi16(slo, _MM_SHUFFLE(3, 0, 1, 2)), _MM_SHUFFLE(3, 0, 1, 2));
            shi = _mm512_shufflehi_epi16(_mm512_shufflelo_epi16(shi, _MM_SHUFFLE(3, 0, 1, 2)), _MM_SHUFFLE(3, 0, 1, 2));
        }
        const __m512i lo = blendTwoz<kTinted>(slo, _mm512_unpacklo_epi8(d, zero), mod16, additive);
        const __m512i hi = blendTwoz<kTinted>(shi, _mm512_unpackhi_epi8(d, zero), mod16, additive);
        __m512i out = _mm512_packus_epi16(lo, hi);
        if (additive) out = _mm512_adds_epu8(d, _mm512_and_si512(out, _mm512_set1_epi32(0x00ffffff)));
        _mm512_mask_storeu_epi32(to + x, lanes, out);
    }
}
MZ_AVX512 void layRowz(const uint8_t* from, uint32_t* to, int n, Color4B, bool) { swapRowz(from, to, n); }
#undef MZ_AVX512

const bool kAvx2 = eightPixelRows();
const bool kAvx512 = sixteenPixelRows();
#endif

// An opaque untinted row: the pixels as they are, red and blue swapped
// for a texture's. Also used in place (from and to the same pixels).
template <bool kRgba>
void copyRow(const uint8_t* from, uint32_t* to, int n) {
    if constexpr (!kRgba) {
        copyRowScalar<false>(from, to, n);
        return;
    }
    int x = 0;
    for (; x + 4 <= n; x += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + static_cast<size_t>(x) * 4));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + x), swapRedBlue(s));
    }
    copyRowScalar<true>(from + static_cast<size_t>(x) * 4, to + x, n - x);
}

// A row of one colour over what is there: the same sums with the source
// worked out once.
void fillRow(uint32_t* to, int n, Color4B color, bool additive) {
    const uint32_t sa = color.a;
    const uint32_t sr = color.r * sa / 255, sg = color.g * sa / 255, sb = color.b * sa / 255;
    int x = 0;
#ifdef MZ_HAVE_AVX2_ROWS
    if (kAvx2) x = fillRowx(to, n, color, additive);
#endif
    if (additive) {
        const __m128i add = _mm_set1_epi32(static_cast<int>((sr << 16) | (sg << 8) | sb));
        for (; x + 4 <= n; x += 4) {
            __m128i* p = reinterpret_cast<__m128i*>(to + x);
            _mm_storeu_si128(p, _mm_adds_epu8(_mm_loadu_si128(p), add));
        }
    } else {
        const __m128i zero = _mm_setzero_si128();
        const __m128i src = _mm_set_epi16(static_cast<short>(sa), static_cast<short>(sr), static_cast<short>(sg),
                                          static_cast<short>(sb), static_cast<short>(sa), static_cast<short>(sr),
                                          static_cast<short>(sg), static_cast<short>(sb));
        const __m128i k = _mm_set1_epi16(static_cast<short>(255 - sa));
        for (; x + 4 <= n; x += 4) {
            __m128i* p = reinterpret_cast<__m128i*>(to + x);
            const __m128i d = _mm_loadu_si128(p);
            const __m128i lo = _mm_add_epi16(src, div255(_mm_mullo_epi16(k, _mm_unpacklo_epi8(d, zero))));
            const __m128i hi = _mm_add_epi16(src, div255(_mm_mullo_epi16(k, _mm_unpackhi_epi8(d, zero))));
            _mm_storeu_si128(p, _mm_packus_epi16(lo, hi));
        }
    }
    for (; x < n; ++x) blendPixel(255, 255, 255, 255, to + x, color, additive);
}
#else
template <bool kRgba, bool kTinted>
void blendRow(const uint8_t* from, uint32_t* to, int n, Color4B mod, bool additive) {
    blendRowScalar<kRgba>(from, to, n, mod, additive);
}

template <bool kRgba>
void copyRow(const uint8_t* from, uint32_t* to, int n) {
    copyRowScalar<kRgba>(from, to, n);
}

void fillRow(uint32_t* to, int n, Color4B color, bool additive) {
    for (int x = 0; x < n; ++x) blendPixel(255, 255, 255, 255, to + x, color, additive);
}
#endif

// A row of one opaque colour, sixteen bytes a store (a plain loop of
// four-byte stores is several times slower on a whole window).
void solidRow(uint32_t* to, size_t n, uint32_t colour) {
    size_t x = 0;
#if defined(__SSE2__)
    const __m128i c = _mm_set1_epi32(static_cast<int>(colour));
    for (; x + 4 <= n; x += 4) _mm_storeu_si128(reinterpret_cast<__m128i*>(to + x), c);
#endif
    for (; x < n; ++x) to[x] = colour;
}

// The widest rows the machine runs.
template <bool kRgba, bool kTinted>
void blendRowBest(const uint8_t* from, uint32_t* to, int n, Color4B mod, bool additive) {
#ifdef MZ_HAVE_AVX2_ROWS
    if (kAvx512) return blendRowz<kRgba, kTinted>(from, to, n, mod, additive);
    if (kAvx2) return blendRowx<kRgba, kTinted>(from, to, n, mod, additive);
#endif
    blendRow<kRgba, kTinted>(from, to, n, mod, additive);
}

template <bool kRgba>
void copyRowBest(const uint8_t* from, uint32_t* to, int n) {
#ifdef MZ_HAVE_AVX2_ROWS
    if (kRgba && kAvx512) return swapRowz(from, to, n);
    if (kRgba && kAvx2) return copyRowx<kRgba>(from, to, n);
#endif
    copyRow<kRgba>(from, to, n);
}
} // namespace

RgbaRow rgbaRowFor(bool lay, Color4B mod) {
    const bool tinted = mod != Color4B{255, 255, 255, 255};
#ifdef MZ_HAVE_AVX2_ROWS
    if (lay && kAvx512) return layRowz;
#endif
    if (lay) return [](const uint8_t* from, uint32_t* to, int n, Color4B, bool) { copyRowBest<true>(from, to, n); };
#ifdef MZ_HAVE_AVX2_ROWS
    if (kAvx512) return tinted ? blendRowz<true, true> : blendRowz<true, false>;
    if (kAvx2) return tinted ? blendRowx<true, true> : blendRowx<true, false>;
#endif
    return tinted ? blendRow<true, true> : blendRow<true, false>;
}

void blendArgbRow(const uint32_t* from, uint32_t* to, int n, Color4B mod, bool additive) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(from);
    if (mod == Color4B{255, 255, 255, 255}) blendRowBest<false, false>(bytes, to, n, mod, additive);
    else blendRowBest<false, true>(bytes, to, n, mod, additive);
}

namespace {
// One axis of the renderer's linear stretch of n texels over m pixels: the
// two texels pixel i mixes and the second one's weight in 128ths.
struct Tap {
    int first, second, weight;
};

Tap tapAt(int64_t n, int64_t m, int64_t i) {
    const int64_t step = (n << 16) / m;
    const int64_t start = ((n << 15) + m - 1) / m - (int64_t{1} << 15);
    const int64_t pos = start + i * step;
    if (pos < 0) return {0, 0, 0};
    const int64_t at = pos >> 16;
    if (at > n - 2) return {static_cast<int>(n - 1), static_cast<int>(n - 1), 0};
    return {static_cast<int>(at), static_cast<int>(at + 1), static_cast<int>((pos >> 9) & 127)};
}

// Whole pixels as the renderer takes them (cut towards zero); anything
// beyond the bound lies far off every target anyway.
int64_t wholePixels(float v) {
    return static_cast<int64_t>(std::clamp(v, -1e15f, 1e15f));
}
} // namespace

void SdlRenderer::stretchRow(const Uploaded& u, const SDL_Rect& src, int64_t h, int64_t row, bool flipY) {
    const Tap ty = tapAt(src.h, h, flipY ? h - 1 - row : row);
    const size_t stride = static_cast<size_t>(u.width) * 4;
    const uint8_t* base = u.pixels->data() + static_cast<size_t>(src.x) * 4;
    const uint8_t* r0 = base + static_cast<size_t>(src.y + ty.first) * stride;
    const uint8_t* r1 = base + static_cast<size_t>(src.y + ty.second) * stride;
    const uint32_t wy = static_cast<uint32_t>(ty.weight);
    for (size_t i = 0; i < stretchRow_.size(); ++i) {
        const StretchTap& tx = stretchTaps_[i];
        const uint32_t wx = static_cast<uint32_t>(tx.weight);
        const uint32_t w00 = (128 - wx) * (128 - wy), w10 = wx * (128 - wy), w01 = (128 - wx) * wy, w11 = wx * wy;
        const uint8_t *p00 = r0 + tx.first * 4, *p10 = r0 + tx.second * 4;
        const uint8_t *p01 = r1 + tx.first * 4, *p11 = r1 + tx.second * 4;
        auto mixed = [&](int c) { return (p00[c] * w00 + p10[c] * w10 + p01[c] * w01 + p11[c] * w11) >> 14; };
        stretchRow_[i] = (mixed(3) << 24) | (mixed(0) << 16) | (mixed(1) << 8) | mixed(2);
    }
}

bool SdlRenderer::copyDirect(const Texture& texture, const Uploaded& u, const SDL_Rect& src, const SDL_FRect& dst,
                             Color4B mod, BlendMode blend, int flip) {
    if (!target_ || !u.pixels) return false;
    // Whole pixels as the renderer takes them, inside its viewport; wide
    // enough for a copy thousands of windows across.
    const int64_t dx = viewport_.x + wholePixels(dst.x), dy = viewport_.y + wholePixels(dst.y);
    const int64_t w = wholePixels(dst.w), h = wholePixels(dst.h);
    if (w <= 0 || h <= 0 || src.w <= 0 || src.h <= 0) return true;
    if (src.x < 0 || src.y < 0 || src.x + src.w > u.width || src.y + src.h > u.height) return false;
    const int x0 = static_cast<int>(std::max<int64_t>(dx, clip_.x));
    const int y0 = static_cast<int>(std::max<int64_t>(dy, clip_.y));
    const int x1 = static_cast<int>(std::min<int64_t>(dx + w, clip_.x + clip_.w));
    const int y1 = static_cast<int>(std::min<int64_t>(dy + h, clip_.y + clip_.h));
    if (x0 >= x1 || y0 >= y1 || mod.a == 0) return true;
    const int n = x1 - x0;
    const bool flipX = (flip & SDL_FLIP_HORIZONTAL) != 0, flipY = (flip & SDL_FLIP_VERTICAL) != 0;
    // An unscaled copy reads the picture itself (RGBA); a scaled one its
    // stretch (in the target's order), kept whole while that is small, or
    // else made row by row for only the pixels that land.
    const uint8_t* pixels = nullptr;
    size_t stride = 0;  // bytes
    const bool rgba = w == src.w && h == src.h && flip == 0;
    const bool perRow = !rgba && (flip != 0 || static_cast<uint64_t>(w) * static_cast<uint64_t>(h) * 4 > kMaxWholeStretchBytes);
    if (rgba) {
        stride = static_cast<size_t>(u.width) * 4;
        pixels = u.pixels->data() + static_cast<size_t>(src.y) * stride + static_cast<size_t>(src.x) * 4;
    } else if (perRow) {
        stretchTaps_.resize(static_cast<size_t>(n));
        stretchRow_.resize(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            const int64_t k = x0 - dx + i;
            const Tap t = tapAt(src.w, w, flipX ? w - 1 - k : k);
            stretchTaps_[static_cast<size_t>(i)] = {t.first, t.second, t.weight};
        }
        pixels = reinterpret_cast<const uint8_t*>(stretchRow_.data());
    } else {
        const Scaled* s = scaledFor(texture, u, src, static_cast<int>(w), static_cast<int>(h));
        if (!s) return false;
        pixels = reinterpret_cast<const uint8_t*>(s->pixels.data());
        stride = static_cast<size_t>(w) * 4;
    }
    SDL_RenderFlush(renderer_);  // what is queued lands first
    ++directCopies_;
    const bool additive = blend == BlendMode::Additive;
    // An opaque picture drawn untinted at full opacity covers what is there.
    const bool tinted = mod != Color4B{255, 255, 255, 255};
    const bool plain = !additive && u.opaque && !tinted;
    auto* base = static_cast<uint8_t*>(target_->pixels);
    for (int y = y0; y < y1; ++y) {
        const uint8_t* from = pixels;
        if (perRow) stretchRow(u, src, h, y - dy, flipY);
        else from += static_cast<size_t>(y - dy) * stride + static_cast<size_t>(x0 - dx) * 4;
        uint32_t* to = reinterpret_cast<uint32_t*>(base + static_cast<size_t>(y) * static_cast<size_t>(target_->pitch)) + x0;
        if (y + 2 < y1) {
            // The starts of the rows two below, where the machine's own
            // fetching ahead along a row has to begin again.
            const auto* below = reinterpret_cast<const uint8_t*>(to) + 2 * static_cast<size_t>(target_->pitch);
            for (int k = 0; k < 4 && k * 16 < n; ++k) {
                __builtin_prefetch(below + 64 * k, 1);
                if (!perRow) __builtin_prefetch(from + 2 * stride + 64 * static_cast<size_t>(k));
            }
        }
        if (plain) rgba ? copyRowBest<true>(from, to, n) : copyRowBest<false>(from, to, n);
        else if (tinted) rgba ? blendRowBest<true, true>(from, to, n, mod, additive) : blendRowBest<false, true>(from, to, n, mod, additive);
        else rgba ? blendRowBest<true, false>(from, to, n, mod, additive) : blendRowBest<false, false>(from, to, n, mod, additive);
    }
    return true;
}

SdlRenderer::TiledCells& SdlRenderer::tiledCellsFor(const DrawList& list, const DrawBatch& batch, const Uploaded& u) {
    const size_t index = static_cast<size_t>(&batch - list.batches().data());
    for (TiledCells& kept : tiledCells_)
        if (kept.frame == frame_ && kept.batch == index) return kept;
    // One set up from an earlier frame makes room: a frame draws few grid
    // pictures.
    auto slot = std::find_if(tiledCells_.begin(), tiledCells_.end(), [&](const TiledCells& t) { return t.frame != frame_; });
    if (slot == tiledCells_.end()) slot = tiledCells_.insert(tiledCells_.end(), TiledCells{});
    TiledCells& set = *slot;
    set.frame = frame_;
    set.batch = index;
    set.cells.clear();
    set.allOwn = true;
    set.ours = false;
    const auto& verts = list.vertices();
    const auto& idx = list.indices();
    const uint32_t end = batch.firstIndex + batch.indexCount;
    set.color = verts[static_cast<size_t>(idx[batch.firstIndex])].color;
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    const float longest = kMaxSoftwareEdge * kMaxSoftwareEdge;
    for (uint32_t i = batch.firstIndex; i < end; ++i) {
        const Vertex& v = verts[static_cast<size_t>(idx[i])];
        if (v.color != set.color) return set;  // colours blended across cells: SDL's own
        // Cells large enough to need cutting take the usual way.
        if ((i - batch.firstIndex) % 3 == 2 &&
            (edge2(v, verts[static_cast<size_t>(idx[i - 1])]) > longest ||
             edge2(v, verts[static_cast<size_t>(idx[i - 2])]) > longest ||
             edge2(verts[static_cast<size_t>(idx[i - 1])], verts[static_cast<size_t>(idx[i - 2])]) > longest))
            return set;
        x0 = std::min(x0, v.x), x1 = std::max(x1, v.x), y0 = std::min(y0, v.y), y1 = std::max(y1, v.y);
    }
    // The cells' box in target pixels, a pixel around for rounding.
    set.box = {static_cast<int>(std::clamp(std::floor(x0), -1e6f, 1e6f)) + viewport_.x - 1,
               static_cast<int>(std::clamp(std::floor(y0), -1e6f, 1e6f)) + viewport_.y - 1,
               static_cast<int>(std::clamp(std::ceil(x1) - std::floor(x0), 0.0f, 2e6f)) + 3,
               static_cast<int>(std::clamp(std::ceil(y1) - std::floor(y0), 0.0f, 2e6f)) + 3};
    set.ours = true;
    const SDL_Point origin{viewport_.x, viewport_.y};
    auto halvesWith = [&](uint32_t i, uint32_t j) {
        const Vertex* p[6];
        for (uint32_t k = 0; k < 3; ++k) {
            p[k] = &verts[static_cast<size_t>(idx[i + k])];
            p[k + 3] = &verts[static_cast<size_t>(idx[j + k])];
        }
        return rectangleHalves(p);
    };
    // Cells share their corners: each is worked out once.
    int lowest = idx[batch.firstIndex], highest = lowest;
    for (uint32_t i = batch.firstIndex; i < end; ++i) lowest = std::min(lowest, idx[i]), highest = std::max(highest, idx[i]);
    corners_.resize(static_cast<size_t>(highest - lowest) + 1);
    for (int k = lowest; k <= highest; ++k)
        corners_[static_cast<size_t>(k - lowest)] = SoftCorner::of(verts[static_cast<size_t>(k)], u.width, u.height, origin);
    auto corner = [&](uint32_t i) -> const SoftCorner& { return corners_[static_cast<size_t>(idx[i] - lowest)]; };
    for (uint32_t i = batch.firstIndex; i + 2 < end; i += 3) {
        const Vertex& a = verts[static_cast<size_t>(idx[i])];
        const Vertex& b = verts[static_cast<size_t>(idx[i + 1])];
        const Vertex& c = verts[static_cast<size_t>(idx[i + 2])];
        Cell& cell = set.cells.emplace_back();
        cell.own = cell.triangle.setUp(corner(i), corner(i + 1), corner(i + 2), set.color, u.width, u.height) &&
                   !(uprightCorner(a, b, c) && ((i >= batch.firstIndex + 3 && halvesWith(i, i - 3)) ||
                                                (i + 5 < end && halvesWith(i, i + 3))));
        set.allOwn = set.allOwn && cell.own;
    }
    return set;
}

bool SdlRenderer::drawTiled(const DrawList& list, const DrawBatch& batch, Uploaded& u) {
    if (!target_ || !batch.texture || !u.pixels ||
        u.pixels->size() < static_cast<size_t>(u.width) * static_cast<size_t>(u.height) * 4)
        return false;
    TiledCells& set = tiledCellsFor(list, batch, u);
    if (!set.ours) return false;
    SDL_Rect box;
    if (!SDL_IntersectRect(&set.box, &clip_, &box)) return true;
    // No cell covers another, so blending each cell is the same as laying
    // them all into a clear layer and mixing that in with the picture's
    // colour. The cells are drawn here with the texels SDL's triangles
    // take; when some are cells SDL would draw some other way (the halves
    // of an upright rectangle, which it copies as one; cells off the
    // picture or too large for its sums), it lays those itself, in their
    // turn, into the layer with ours, and the layer is mixed in.
    SDL_Rect clip;
    const SDL_Rect within = drawClip();
    if (!SDL_IntersectRect(&box, &within, &clip)) return true;
    const SoftPicture picture{u.pixels->data(), u.width, u.height};
    const std::vector<Cell>& cells = set.cells;
    const Color4B color = set.color;
    ++tiledBatches_;
    const bool additive = batch.blend == BlendMode::Additive;
    // All ours (the usual case): each cell mixed straight in, as no cell
    // covers another.
    if (set.allOwn) {
        const SoftTarget target{static_cast<uint32_t*>(target_->pixels), target_->pitch, target_->w, target_->h};
        for (const Cell& cell : cells) cell.triangle.draw(target, clip, &picture, additive ? SoftMode::Additive : SoftMode::Normal);
        ownTriangles_ += cells.size();
        return true;
    }
    if (!holdLayer()) return false;
    const auto& idx = list.indices();
    const SoftTarget layer{static_cast<uint32_t*>(layer_->pixels), layer_->pitch, layer_->w, layer_->h};
    layerIndices_.clear();
    for (size_t k = 0; k < cells.size(); ++k) {
        const uint32_t i = batch.firstIndex + 3 * static_cast<uint32_t>(k);
        if (!cells[k].own) {
            layerIndices_.insert(layerIndices_.end(), {idx[i], idx[i + 1], idx[i + 2]});
            continue;
        }
        if (!layerIndices_.empty()) layBySdl(list, batch, u, clip);
        cells[k].triangle.draw(layer, clip, &picture, SoftMode::Lay);
        ++ownTriangles_;
    }
    if (!layerIndices_.empty()) layBySdl(list, batch, u, clip);
    SDL_RenderFlush(renderer_);  // what is queued lands first
    const bool tinted = color != Color4B{255, 255, 255, 255};
    auto* to = static_cast<uint8_t*>(target_->pixels);
    auto* from = static_cast<uint8_t*>(layer_->pixels);
    // Outside the clip nothing was laid, and a clear texel mixes to nothing.
    for (int y = clip.y; y < clip.y + clip.h; ++y) {
        auto* src = reinterpret_cast<uint32_t*>(from + static_cast<size_t>(y) * static_cast<size_t>(layer_->pitch)) + clip.x;
        auto* dst = reinterpret_cast<uint32_t*>(to + static_cast<size_t>(y) * static_cast<size_t>(target_->pitch)) + clip.x;
        const auto* bytes = reinterpret_cast<const uint8_t*>(src);
        if (tinted) blendRowBest<false, true>(bytes, dst, clip.w, color, additive);
        else blendRowBest<false, false>(bytes, dst, clip.w, color, additive);
        std::memset(src, 0, static_cast<size_t>(clip.w) * 4);  // clear for the next picture
    }
    return true;
}

bool SdlRenderer::holdLayer() {
    if (layer_ && (layer_->w != target_->w || layer_->h != target_->h)) {
        for (auto& [id, other] : textures_) {
            if (other.layerTexture) SDL_DestroyTexture(other.layerTexture);
            other.layerTexture = nullptr;
        }
        SDL_DestroyRenderer(layerRenderer_);
        SDL_FreeSurface(layer_);
        layerRenderer_ = nullptr;
        layer_ = nullptr;
    }
    if (!layer_) {
        layer_ = SDL_CreateRGBSurfaceWithFormat(0, target_->w, target_->h, 32, SDL_PIXELFORMAT_ARGB8888);
        layerRenderer_ = layer_ ? SDL_CreateSoftwareRenderer(layer_) : nullptr;
        if (!layerRenderer_) {
            if (layer_) SDL_FreeSurface(layer_);
            layer_ = nullptr;
            return false;
        }
        SDL_FillRect(layer_, nullptr, 0);
    }
    return true;
}

void SdlRenderer::layBySdl(const DrawList& list, const DrawBatch& batch, Uploaded& u, const SDL_Rect& clip) {
    if (!u.layerTexture) {
        u.layerTexture = makeSdlTexture(layerRenderer_, u, *batch.texture);
        if (u.layerTexture) SDL_SetTextureBlendMode(u.layerTexture, SDL_BLENDMODE_NONE);
    }
    if (u.layerTexture) {
        SDL_RenderSetViewport(layerRenderer_, &viewport_);
        const SDL_Rect inViewport{clip.x - viewport_.x, clip.y - viewport_.y, clip.w, clip.h};
        SDL_RenderSetClipRect(layerRenderer_, &inViewport);
        static const SDL_Color kWhite{255, 255, 255, 255};
        const auto& verts = list.vertices();
        const Vertex* v = verts.data();
        SDL_RenderGeometryRaw(layerRenderer_, u.layerTexture, &v->x, sizeof(Vertex), &kWhite, 0, &v->u,
                              sizeof(Vertex), static_cast<int>(verts.size()), layerIndices_.data(),
                              static_cast<int>(layerIndices_.size()), sizeof(int));
        SDL_RenderFlush(layerRenderer_);
    }
    layerIndices_.clear();
}

SDL_Rect SdlRenderer::drawClip() const {
    SDL_Rect clip = viewport_;
    if (SDL_RenderIsClipEnabled(renderer_)) {
        SDL_Rect set;
        SDL_RenderGetClipRect(renderer_, &set);
        set.x += viewport_.x;
        set.y += viewport_.y;
        if (!SDL_IntersectRect(&set, &viewport_, &clip)) clip = {viewport_.x, viewport_.y, 0, 0};
    }
    return clip;
}

bool SdlRenderer::startsOpaqueOverTarget(const DrawList& list) {
    if (!target_ || viewport_.x != 0 || viewport_.y != 0 || viewport_.w != target_->w || viewport_.h != target_->h)
        return false;
    const auto& batches = list.batches();
    auto first = std::find_if(batches.begin(), batches.end(), [](const DrawBatch& b) { return b.indexCount > 0; });
    if (first == batches.end() || first->indexCount < 6 || first->blend != BlendMode::Normal) return false;
    const auto& verts = list.vertices();
    const auto& idx = list.indices();
    const uint32_t i = first->firstIndex;
    if (idx[i + 3] != idx[i] || idx[i + 4] != idx[i + 2]) return false;
    const Vertex* q[4] = {&verts[static_cast<size_t>(idx[i])], &verts[static_cast<size_t>(idx[i + 1])],
                          &verts[static_cast<size_t>(idx[i + 2])], &verts[static_cast<size_t>(idx[i + 5])]};
    UprightQuad up;
    if (!uprightQuad(q, up) || up.color.a != 255) return false;
    if (first->texture) {
        const Uploaded* u = uploadedFor(first->texture);
        if (!u || !u->opaque || up.color != Color4B{255, 255, 255, 255} || up.u1 < up.u0 || up.v1 < up.v0) return false;
    }
    // In whole pixels as the copy takes them.
    return wholePixels(up.dst.x) <= 0 && wholePixels(up.dst.y) <= 0 &&
           wholePixels(up.dst.x) + wholePixels(up.dst.w) >= target_->w &&
           wholePixels(up.dst.y) + wholePixels(up.dst.h) >= target_->h;
}

bool SdlRenderer::fillDirect(const SDL_FRect& dst, Color4B color, BlendMode blend) {
    if (!target_) return false;
    const int64_t dx = viewport_.x + wholePixels(dst.x), dy = viewport_.y + wholePixels(dst.y);
    const int x0 = static_cast<int>(std::max<int64_t>(dx, clip_.x));
    const int y0 = static_cast<int>(std::max<int64_t>(dy, clip_.y));
    const int x1 = static_cast<int>(std::min<int64_t>(dx + wholePixels(dst.w), clip_.x + clip_.w));
    const int y1 = static_cast<int>(std::min<int64_t>(dy + wholePixels(dst.h), clip_.y + clip_.h));
    if (x0 >= x1 || y0 >= y1 || color.a == 0) return true;
    SDL_RenderFlush(renderer_);
    ++directCopies_;
    const bool additive = blend == BlendMode::Additive;
    const size_t n = static_cast<size_t>(x1 - x0);
    // The renderer's blended fill: white pixels modulated by the colour.
    const uint32_t solid = (uint32_t{color.a} << 24) | (uint32_t{color.r} << 16) | (uint32_t{color.g} << 8) | color.b;
    const bool plain = !additive && color.a == 255;
    auto* base = static_cast<uint8_t*>(target_->pixels);
    for (int y = y0; y < y1; ++y) {
        uint32_t* to = reinterpret_cast<uint32_t*>(base + static_cast<size_t>(y) * static_cast<size_t>(target_->pitch)) + x0;
        if (plain) solidRow(to, n, solid);
        else fillRow(to, static_cast<int>(n), color, additive);
    }
    return true;
}

void SdlRenderer::flushGeometry(SDL_Texture* tex) {
    if (pendingIndices_.empty()) return;
    const Vertex* v = pendingVertices_.data();
    SDL_RenderGeometryRaw(renderer_, tex, &v->x, sizeof(Vertex), reinterpret_cast<const SDL_Color*>(&v->color),
                          sizeof(Vertex), &v->u, sizeof(Vertex), static_cast<int>(pendingVertices_.size()),
                          pendingIndices_.data(), static_cast<int>(pendingIndices_.size()), sizeof(int));
    pendingVertices_.clear();
    pendingIndices_.clear();
}

void SdlRenderer::renderSoftwareBatch(const DrawList& list, const DrawBatch& batch, Uploaded* u) {
    const auto& verts = list.vertices();
    const auto& indices = list.indices();
    const uint32_t end = batch.firstIndex + batch.indexCount;
    const int texW = u ? u->width : 0, texH = u ? u->height : 0;
    pendingVertices_.clear();
    pendingIndices_.clear();
    const bool opaque = u && u->opaque;
    const SDL_BlendMode batchMode = batch.blend == BlendMode::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
    // SDL's copy is asked for only where SDL draws the picture itself.
    SDL_Texture* tex = nullptr;
    auto sdlTexture = [&]() {
        if (!tex) {
            tex = sdlTextureFor(*u, *batch.texture);
            if (tex) SDL_SetTextureBlendMode(tex, batchMode);
        }
        return tex;
    };
    auto flush = [&]() {
        if (pendingIndices_.empty()) return;
        if (!u || sdlTexture()) flushGeometry(tex);
        pendingVertices_.clear();
        pendingIndices_.clear();
    };
    // Triangles of one colour go straight into the target, with the pixels
    // SDL's would have; the others wait for SDL, in order.
    const bool ownPossible = target_ && (!u || (u->pixels && u->pixels->size() >= static_cast<size_t>(texW) *
                                                                                    static_cast<size_t>(texH) * 4));
    const SoftTarget target = target_ ? SoftTarget{static_cast<uint32_t*>(target_->pixels), target_->pitch,
                                                   target_->w, target_->h}
                                      : SoftTarget{};
    const SoftPicture picture = ownPossible && u ? SoftPicture{u->pixels->data(), texW, texH} : SoftPicture{};
    const SDL_Rect clip = target_ ? drawClip() : SDL_Rect{};
    const SoftMode mode = batch.blend == BlendMode::Additive ? SoftMode::Additive : SoftMode::Normal;
    auto place = [&](const Vertex* t) {
        SoftTriangle own;
        if (ownPossible && own.setUp(t[0], t[1], t[2], texW, texH, {viewport_.x, viewport_.y})) {
            flush();
            SDL_RenderFlush(renderer_);  // what is queued lands first
            own.draw(target, clip, u ? &picture : nullptr, mode);
            ++ownTriangles_;
            return;
        }
        const int base = static_cast<int>(pendingVertices_.size());
        pendingVertices_.insert(pendingVertices_.end(), t, t + 3);
        pendingIndices_.insert(pendingIndices_.end(), {base, base + 1, base + 2});
    };
    uint32_t i = batch.firstIndex;
    while (i + 2 < end) {
        // A quad: two triangles (a, b, c) and (a, c, d).
        if (i + 5 < end && indices[i + 3] == indices[i] && indices[i + 4] == indices[i + 2]) {
            const Vertex* q[4] = {&verts[static_cast<size_t>(indices[i])], &verts[static_cast<size_t>(indices[i + 1])],
                                  &verts[static_cast<size_t>(indices[i + 2])], &verts[static_cast<size_t>(indices[i + 5])]};
            UprightQuad up;
            if (uprightQuad(q, up)) {
                flush();
                if (u) {
                    const float sx = std::min(up.u0, up.u1) * static_cast<float>(texW);
                    const float sy = std::min(up.v0, up.v1) * static_cast<float>(texH);
                    const SDL_Rect src{static_cast<int>(std::lround(sx)), static_cast<int>(std::lround(sy)),
                                       static_cast<int>(std::lround(std::abs(up.u1 - up.u0) * static_cast<float>(texW))),
                                       static_cast<int>(std::lround(std::abs(up.v1 - up.v0) * static_cast<float>(texH)))};
                    const int flip = (up.u1 < up.u0 ? SDL_FLIP_HORIZONTAL : 0) | (up.v1 < up.v0 ? SDL_FLIP_VERTICAL : 0);
                    if (copyDirect(*batch.texture, *u, src, up.dst, up.color, batch.blend, flip)) {
                        i += 6;
                        continue;
                    }
                    if (!sdlTexture()) {
                        i += 6;
                        continue;
                    }
                    SDL_SetTextureColorMod(tex, up.color.r, up.color.g, up.color.b);
                    SDL_SetTextureAlphaMod(tex, up.color.a);
                    // An opaque picture drawn at full opacity is a plain copy.
                    const bool plainCopy = batch.blend == BlendMode::Normal && up.color.a == 255 && opaque;
                    if (plainCopy) SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_NONE);
                    // SDL's scaled copy samples a clipped copy otherwise.
                    if (clipped_) clippedExactly_ = false;
                    if (src.w > 0 && src.h > 0)
                        SDL_RenderCopyExF(renderer_, tex, &src, &up.dst, 0.0, nullptr, static_cast<SDL_RendererFlip>(flip));
                    SDL_SetTextureColorMod(tex, 255, 255, 255);
                    SDL_SetTextureAlphaMod(tex, 255);
                    if (plainCopy) SDL_SetTextureBlendMode(tex, batchMode);
                } else {
                    SDL_SetRenderDrawColor(renderer_, up.color.r, up.color.g, up.color.b, up.color.a);
                    if (fillDirect(up.dst, up.color, batch.blend)) {
                        i += 6;
                        continue;
                    }
                    SDL_RenderFillRectF(renderer_, &up.dst);
                }
                i += 6;
                continue;
            }
        }
        const Vertex& a = verts[static_cast<size_t>(indices[i])];
        const Vertex& b = verts[static_cast<size_t>(indices[i + 1])];
        const Vertex& c = verts[static_cast<size_t>(indices[i + 2])];
        size_t budget = kMaxSplitTrianglesPerFrame > splitTriangles_ ? kMaxSplitTrianglesPerFrame - splitTriangles_ : 0;
        const size_t before = budget;
        cutVertices_.clear();
        cutIndices_.clear();
        emit(a, b, c, cutVertices_, cutIndices_, 0, budget, targetWidth_, targetHeight_);
        splitTriangles_ += before - budget;
        for (size_t k = 0; k + 2 < cutVertices_.size(); k += 3) place(&cutVertices_[k]);
        i += 3;
    }
    flush();
}

void SdlRenderer::findBatchBoxes(const DrawList& list) {
    batchBoxes_.assign(list.batches().size(), BatchBox{});
    for (size_t b = 0; b < list.batches().size(); ++b) {
        const std::optional<CornerBox> c = batchBounds(list, list.batches()[b]);
        // Not numbers, or far off: drawn in every pass.
        if (!c || c->x0 < -1e6f || c->x1 > 1e6f || c->y0 < -1e6f || c->y1 > 1e6f) continue;
        const int l = static_cast<int>(std::floor(c->x0)) - 2, t = static_cast<int>(std::floor(c->y0)) - 2;
        BatchBox& box = batchBoxes_[b];
        box.box = {l, t, static_cast<int>(std::ceil(c->x1)) + 3 - l, static_cast<int>(std::ceil(c->y1)) + 3 - t};
        box.state = BatchBox::Unchecked;
    }
}

bool SdlRenderer::missesClip(const DrawList& list, size_t batch) {
    if (batch >= batchBoxes_.size()) return false;
    BatchBox& b = batchBoxes_[batch];
    if (b.state == BatchBox::Always) return false;
    const SDL_Rect onTarget{b.box.x + viewport_.x, b.box.y + viewport_.y, b.box.w, b.box.h};
    if (SDL_HasIntersection(&onTarget, &clip_)) return false;
    if (b.state == BatchBox::Unchecked) {
        // Large triangles are cut, and their cuts count against the frame's
        // cap in order: a batch that has any is drawn in every pass.
        const DrawBatch& d = list.batches()[batch];
        const auto& verts = list.vertices();
        const auto& idx = list.indices();
        const float longest = kMaxSoftwareEdge * kMaxSoftwareEdge;
        bool cuts = false;
        for (uint32_t i = d.firstIndex; i + 2 < d.firstIndex + d.indexCount && !cuts; i += 3) {
            const Vertex& p = verts[static_cast<size_t>(idx[i])];
            const Vertex& q = verts[static_cast<size_t>(idx[i + 1])];
            const Vertex& r = verts[static_cast<size_t>(idx[i + 2])];
            cuts = edge2(p, q) > longest || edge2(q, r) > longest || edge2(r, p) > longest;
        }
        b.state = cuts ? BatchBox::Always : BatchBox::Skippable;
    }
    return b.state == BatchBox::Skippable;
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
