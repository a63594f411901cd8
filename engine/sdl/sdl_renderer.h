#pragma once
// Draws the engine's draw list with an SDL renderer (GPU in the window,
// software on an offscreen surface headless). Textures are uploaded on first
// use in the renderer's own pixel format and dropped when the engine's
// texture goes away. In software with a known target surface, upright
// copies and fills skip the renderer's slow scaled and blended paths and are
// drawn straight into the surface with the same sums, reading the engine
// texture's own pixels; there a texture gets an SDL copy only once SDL has
// to draw it (turned), so upright sprites cost no second copy.
#include <SDL.h>

#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "engine/render/draw_list.h"
#include "engine/sdl/soft_triangles.h"
#include "engine/services/image_decoder.h"

namespace mz {

class SdlRenderer {
public:
    // Takes a renderer it does not own; `target` is the surface drawn into
    // for a software renderer (null for a window).
    // A software renderer given its target surface (ARGB or XRGB, unlocked)
    // draws upright copies and fills itself, straight into the surface.
    explicit SdlRenderer(SDL_Renderer* renderer, SDL_Surface* target = nullptr);
    ~SdlRenderer();
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;

    // Clears to black and draws every batch.
    void render(const DrawList& list);
    // Draws the list again only inside `clips` (the list's pixels, placed by
    // the viewport as the list is): each is cleared and drawn afresh, the
    // target's pixels elsewhere stay as they are. Where the target holds a
    // whole render of a list that draws the same as this one outside the
    // clips, the target ends up byte for byte as render(list) leaves it,
    // unless clippedExactly() says otherwise.
    void renderClipped(const DrawList& list, const std::vector<SDL_Rect>& clips);
    // False when the last renderClipped had SDL clip one of its own scaled
    // copies (a picture part beyond the texture's edge), which samples a
    // clipped copy differently: draw the frame whole then.
    bool clippedExactly() const { return clippedExactly_; }
    // Reads back what render() drew inside the viewport.
    std::optional<DecodedImage> readPixels();
    SDL_Renderer* raw() const { return renderer_; }
    size_t uploadedTextureCount() const { return textures_.size(); }
    // Of those, the ones SDL holds a copy of.
    size_t sdlTextureCount() const;
    // Most triangles that cutting large ones may add in one frame; beyond
    // it (thousands of screen-sized sprites) the rest are drawn uncut.
    static constexpr size_t kMaxSplitTrianglesPerFrame = 100000;
    // Triangles the last render() added by cutting.
    size_t splitTriangles() const { return splitTriangles_; }
    // Copies and fills the last render() drew itself into the target surface.
    size_t directCopies() const { return directCopies_; }
    // Tiled batches (a grid's cells) the last render() laid into its layer
    // and mixed in itself.
    size_t tiledBatches() const { return tiledBatches_; }
    // Triangles the last render() drew itself (turned pictures, a grid's
    // cells), with the pixels SDL's own would have; the rest went to SDL.
    size_t ownTriangles() const { return ownTriangles_; }
    // Bytes of scaled pictures kept for the direct copies.
    size_t scaledCacheBytes() const { return scaledBytes_; }
    // Bound of those bytes; beyond it the least recently used go.
    static constexpr size_t kMaxScaledCacheBytes = 32u << 20;
    // A copy whose whole stretch would take more is stretched row by row,
    // only where it lands (as are flipped copies).
    static constexpr size_t kMaxWholeStretchBytes = 8u << 20;
    // Bytes of working rows held for those.
    size_t scratchBytes() const {
        return stretchRow_.capacity() * sizeof(uint32_t) + stretchTaps_.capacity() * sizeof(stretchTaps_[0]);
    }

private:
    struct Uploaded {
        std::weak_ptr<Texture> source;
        uint32_t version = 0;
        int width = 0, height = 0;
        bool opaque = false;  // every pixel's alpha is 255
        // Direct copies only: the texture's own RGBA pixels, shared.
        PixelBuffer pixels;
        // SDL's copy, made when SDL first draws the picture itself.
        SDL_Texture* texture = nullptr;
        // SDL's copy for laying tiled cells into the layer.
        SDL_Texture* layerTexture = nullptr;
    };
    // A picture part stretched to a copy's size, as the renderer's linear
    // scaling makes it, kept while copies of that size go on.
    struct ScaledKey {
        uint32_t texture, version;
        int sx, sy, sw, sh, w, h;
        bool operator==(const ScaledKey&) const = default;
    };
    struct ScaledKeyHash {
        size_t operator()(const ScaledKey& k) const;
    };
    struct Scaled {
        std::vector<uint32_t> pixels;  // 0xAARRGGBB, as the target's
        uint64_t lastUsed = 0;
    };
    // The entry for the texture's current pixels; null for none or an empty one.
    Uploaded* uploadedFor(const TexturePtr& texture);
    // SDL's copy of the picture, made on first call.
    SDL_Texture* sdlTextureFor(Uploaded& u, const Texture& texture);
    SDL_Texture* makeSdlTexture(SDL_Renderer* renderer, const Uploaded& u, const Texture& texture);
    void dropSdlCopies(Uploaded& u);
    // A tiled batch of one colour (a grid's cells), each cell mixed
    // straight in, or through the layer when SDL lays some of them; false
    // when it is not one this does.
    bool drawTiled(const DrawList& list, const DrawBatch& batch, Uploaded& u);
    // A clear layer the target's size for a grid's cells (made when first
    // needed, again when the target's size changes); false if it cannot be.
    bool holdLayer();
    // Lays the cells waiting in layerIndices_ into the layer with SDL's
    // unblended triangles, inside `clip` (target pixels).
    void layBySdl(const DrawList& list, const DrawBatch& batch, Uploaded& u, const SDL_Rect& clip);
    // Where the triangles drawn here may land, in target pixels: the
    // viewport, within the renderer's clip when one is set.
    SDL_Rect drawClip() const;
    void sweep();
    // Software only: upright quads go through the renderer's rectangle copy,
    // its fast path; the other triangles are drawn as geometry, in order.
    // The software renderer maps textures wrongly across very large
    // triangles (a background's half shows shifted), so those are cut into
    // smaller ones first: up to 4^6 pieces each, those off the target not
    // at all, and no more than the frame's cap.
    void renderSoftwareBatch(const DrawList& list, const DrawBatch& batch, Uploaded* u);
    void flushGeometry(SDL_Texture* tex);
    // Draws one upright copy into the target surface, as the
    // renderer's own copy would (within a step of rounding); false when
    // the copy is not one it does.
    bool copyDirect(const Texture& texture, const Uploaded& u, const SDL_Rect& src, const SDL_FRect& dst,
                    Color4B mod, BlendMode blend, int flip);
    // Row `row` of the part `src` stretched to `h` rows, at the columns
    // stretchTaps_ names, into stretchRow_.
    void stretchRow(const Uploaded& u, const SDL_Rect& src, int64_t h, int64_t row, bool flipY);
    // The same for an upright rectangle of one colour.
    bool fillDirect(const SDL_FRect& dst, Color4B color, BlendMode blend);
    const Scaled* scaledFor(const Texture& texture, const Uploaded& u, const SDL_Rect& src, int w, int h);
    void trimScaled();
    // Whether the list's first copy is an opaque picture, or an opaque
    // colour, over the whole target.
    bool startsOpaqueOverTarget(const DrawList& list);
    void startFrame();
    void finishFrame();
    // Draws the list, within `clip` when one is given (see renderClipped).
    void drawPass(const DrawList& list, const SDL_Rect* clip);
    // Sets clip_ (and SDL's clip) for a pass; false when nothing of the
    // target is inside.
    bool setClip(const SDL_Rect* clip);
    // Black inside the pass's clip, or over the whole target without one.
    void clearClip();
    // The box each batch draws within, for passes to leave out the batches
    // that miss their clip.
    void findBatchBoxes(const DrawList& list);
    bool missesClip(const DrawList& list, size_t batch);

    SDL_Renderer* renderer_;
    Uint32 format_ = SDL_PIXELFORMAT_ARGB8888;
    std::unordered_map<uint32_t, Uploaded> textures_;
    int framesSinceSweep_ = 0;
    bool software_ = false;
    // Geometry of the software batch being drawn, waiting for a flush.
    std::vector<Vertex> pendingVertices_;
    std::vector<int> pendingIndices_;
    size_t splitTriangles_ = 0;
    int targetWidth_ = 0, targetHeight_ = 0;
    SDL_Surface* target_ = nullptr;  // set only when direct copies are possible
    SDL_Rect viewport_{};             // of the frame being drawn, in target pixels
    // What the pass may draw, in target pixels: the viewport, or the part
    // of it inside the pass's clip.
    SDL_Rect clip_{};
    bool clipped_ = false;
    bool clippedExactly_ = true;
    struct BatchBox {
        SDL_Rect box{};  // the list's pixels, a margin around
        // Always: drawn in every pass (no box, or large triangles that are
        // cut); Skippable: left out of passes its box misses; Unchecked:
        // not yet looked at for cuts.
        enum { Always, Unchecked, Skippable } state = Always;
    };
    std::vector<BatchBox> batchBoxes_;
    size_t directCopies_ = 0;
    size_t tiledBatches_ = 0;
    size_t ownTriangles_ = 0;
    // A triangle cut into pieces before drawing, and the cells SDL lays.
    std::vector<Vertex> cutVertices_;
    std::vector<int> cutIndices_;
    std::vector<int> layerIndices_;
    std::vector<SoftCorner> corners_;  // of a grid's cells
    struct Cell {
        SoftTriangle triangle;
        bool own = false;  // false: SDL lays it
    };
    // A grid picture's cells, set up once a frame for all its passes.
    struct TiledCells {
        uint64_t frame = 0;
        size_t batch = 0;
        bool ours = false;  // false: its colours vary or its cells need cutting, so SDL's way
        Color4B color;
        SDL_Rect box{};  // the cells' box in target pixels, a pixel around
        std::vector<Cell> cells;
        bool allOwn = true;  // no cell SDL lays
    };
    std::vector<TiledCells> tiledCells_;
    TiledCells& tiledCellsFor(const DrawList& list, const DrawBatch& batch, const Uploaded& u);
    // Tiled cells SDL helps lay are laid here first; clear between uses.
    SDL_Surface* layer_ = nullptr;
    SDL_Renderer* layerRenderer_ = nullptr;
    std::unordered_map<ScaledKey, Scaled, ScaledKeyHash> scaled_;
    size_t scaledBytes_ = 0;
    struct StretchTap {
        int first, second, weight;
    };
    std::vector<StretchTap> stretchTaps_;
    std::vector<uint32_t> stretchRow_;
    uint64_t frame_ = 0;
};

} // namespace mz
