#pragma once
// What the engine core hands to a renderer each frame: triangles in window
// pixels (origin top left, y down), grouped into batches that share a texture
// and a blend mode. The core never touches a graphics API.
#include <cstdint>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/texture.h"

namespace mz {

enum class BlendMode : uint8_t {
    Normal,    // src * srcAlpha + dst * (1 - srcAlpha), straight alpha
    Additive,  // src * srcAlpha + dst
};

// Laid out like the renderer's vertex so it can be handed over without a copy.
struct Vertex {
    float x = 0, y = 0;  // window pixels
    Color4B color;       // tint and opacity, multiplied with the texture
    float u = 0, v = 0;  // 0..1 across the texture
};

struct DrawBatch {
    TexturePtr texture;  // null draws the colour alone
    BlendMode blend = BlendMode::Normal;
    uint32_t firstIndex = 0;
    uint32_t indexCount = 0;
    // Triangles that tile one picture without overlapping (a grid's
    // cells), so they may all be laid down before being mixed in.
    bool tiled = false;
};

class DrawList {
public:
    void clear();
    // Two triangles: corners in order bottom-left, bottom-right, top-right, top-left.
    void addQuad(const TexturePtr& texture, BlendMode blend, const Vertex (&corners)[4]);
    // Arbitrary triangles; `indices` index into `vertices`.
    void addTriangles(const TexturePtr& texture, BlendMode blend, const Vertex* vertices, size_t vertexCount,
                      const int* indices, size_t indexCount);
    // Triangles tiling one picture (see DrawBatch::tiled), in a batch of
    // their own.
    void addTiled(const TexturePtr& texture, BlendMode blend, const Vertex* vertices, size_t vertexCount,
                  const int* indices, size_t indexCount);
    // Moves everything from `other` to the end of this list.
    void append(const DrawList& other);

    // What is added from here on is the host's overlay (the desktop's
    // banner band or ad card): drawn in the window, left out of screen
    // captures, as a phone's ad views are not part of the game's picture.
    void beginOverlay();
    bool hasOverlay() const { return overlayStart_ != kNoOverlay; }
    // A copy of the list without the overlay.
    DrawList withoutOverlay() const;

    const std::vector<Vertex>& vertices() const { return vertices_; }
    std::vector<Vertex>& mutableVertices() { return vertices_; }
    const std::vector<int>& indices() const { return indices_; }
    const std::vector<DrawBatch>& batches() const { return batches_; }
    bool empty() const { return batches_.empty(); }
    // Whether drawing this list would give the same picture as `other`:
    // the same triangles, colours and blends over the same texture pixels.
    // Call on a kept copy: its textures' versions are compared with theirs
    // at the time of this call.
    bool drawsTheSameAs(const DrawList& other) const;
    void rememberVersions();
    // The version batch `batch`'s texture had at rememberVersions; 0 when
    // not remembered.
    uint32_t rememberedVersion(size_t batch) const { return batch < versions_.size() ? versions_[batch] : 0; }

private:
    DrawBatch& batchFor(const TexturePtr& texture, BlendMode blend, bool tiled = false);
    std::vector<Vertex> vertices_;
    std::vector<int> indices_;
    std::vector<DrawBatch> batches_;
    std::vector<uint32_t> versions_;  // see rememberVersions
    static constexpr size_t kNoOverlay = static_cast<size_t>(-1);
    size_t overlayStart_ = kNoOverlay;  // index of the first overlay batch
};

} // namespace mz
