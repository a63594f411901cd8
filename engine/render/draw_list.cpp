/*
 * Collects triangles into one vertex array and one index array, cut into batches that are
 * consecutive index ranges. The add methods and append ask batchFor for a batch and then put their
 * indices at the end, so only the last batch can grow and drawing follows the order of adding.
 * Indices are shifted by the vertex count found before adding, since they point into the shared
 * array. A kept copy, after rememberVersions, can tell through drawsTheSameAs whether a new list
 * needs drawing.
 */
#include "engine/render/draw_list.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace mz {

void DrawList::clear() {
    vertices_.clear();
    indices_.clear();
    batches_.clear();
    overlayStart_ = kNoOverlay;
}

void DrawList::beginOverlay() {
    // Later calls change nothing until clear(), so the overlay starts at the first mark.
    if (!hasOverlay()) overlayStart_ = batches_.size();
}

// Cuts the batch array alone: the overlay's vertices and indices stay in the copy, with no batch
// pointing at them.
DrawList DrawList::withoutOverlay() const {
    DrawList game = *this;
    if (hasOverlay()) game.batches_.resize(std::min(overlayStart_, game.batches_.size()));
    game.overlayStart_ = kNoOverlay;
    return game;
}

// Must run before the caller adds indices, as a new batch starts at the present index count. If
// beginOverlay finds three batches, overlayStart_ is 3 and the next add opens batch 3; the one
// after sees four batches and may join it. The reference holds until another batch is added.
DrawBatch& DrawList::batchFor(const TexturePtr& texture, BlendMode blend, bool tiled) {
    // The overlay never shares a batch with the game's picture, nor a tiled
    // picture with anything.
    if (batches_.empty() || batches_.size() == overlayStart_ || batches_.back().texture != texture ||
        batches_.back().blend != blend || tiled || batches_.back().tiled) {
        DrawBatch b;
        b.texture = texture;
        b.blend = blend;
        b.tiled = tiled;
        b.firstIndex = static_cast<uint32_t>(indices_.size());
        batches_.push_back(std::move(b));
    }
    return batches_.back();
}

void DrawList::addQuad(const TexturePtr& texture, BlendMode blend, const Vertex (&corners)[4]) {
    DrawBatch& batch = batchFor(texture, blend);
    int base = static_cast<int>(vertices_.size());
    vertices_.insert(vertices_.end(), corners, corners + 4);
    // The two triangles share a diagonal: base 8 gives 8, 9, 10 and 8, 10, 11.
    const int quad[6] = {base, base + 1, base + 2, base, base + 2, base + 3};
    indices_.insert(indices_.end(), quad, quad + 6);
    batch.indexCount += 6;
}

void DrawList::addTiled(const TexturePtr& texture, BlendMode blend, const Vertex* vertices, size_t vertexCount,
                        const int* indices, size_t indexCount) {
    if (indexCount == 0) return;
    DrawBatch& batch = batchFor(texture, blend, true);
    int base = static_cast<int>(vertices_.size());
    vertices_.insert(vertices_.end(), vertices, vertices + vertexCount);
    std::transform(indices, indices + indexCount, std::back_inserter(indices_), [base](int i) { return base + i; });
    batch.indexCount += static_cast<uint32_t>(indexCount);
}

void DrawList::addTriangles(const TexturePtr& texture, BlendMode blend, const Vertex* vertices, size_t vertexCount,
                            const int* indices, size_t indexCount) {
    if (indexCount == 0) return;
    DrawBatch& batch = batchFor(texture, blend);
    int base = static_cast<int>(vertices_.size());
    vertices_.insert(vertices_.end(), vertices, vertices + vertexCount);
    std::transform(indices, indices + indexCount, std::back_inserter(indices_), [base](int i) { return base + i; });
    batch.indexCount += static_cast<uint32_t>(indexCount);
}

bool DrawList::drawsTheSameAs(const DrawList& other) const {
    if (vertices_.size() != other.vertices_.size() || indices_ != other.indices_ ||
        batches_.size() != other.batches_.size())
        return false;
    // Bytes are compared, so 0.0 and -0.0 count as different, which costs a redraw at worst.
    if (!vertices_.empty() &&
        std::memcmp(vertices_.data(), other.vertices_.data(), vertices_.size() * sizeof(Vertex)) != 0)
        return false;
    for (size_t i = 0; i < batches_.size(); ++i) {
        const DrawBatch &a = batches_[i], &b = other.batches_[i];
        if (a.blend != b.blend || a.firstIndex != b.firstIndex || a.indexCount != b.indexCount || a.tiled != b.tiled)
            return false;
        if (a.texture != b.texture) return false;
        // The same texture object may have had its pixels replaced, which the pointer does not
        // show. rememberVersions must have run after the last batch was added, as versions_ is
        // indexed unchecked.
        if (a.texture && a.texture->version() != versions_[i]) return false;
    }
    return true;
}

void DrawList::rememberVersions() {
    versions_.resize(batches_.size());
    for (size_t i = 0; i < batches_.size(); ++i) versions_[i] = batches_[i].texture ? batches_[i].texture->version() : 0;
}

void DrawList::append(const DrawList& other) {
    const int base = static_cast<int>(vertices_.size());
    vertices_.insert(vertices_.end(), other.vertices_.begin(), other.vertices_.end());
    indices_.reserve(indices_.size() + other.indices_.size());
    for (const auto& b : other.batches_) {
        DrawBatch& mine = batchFor(b.texture, b.blend, b.tiled);
        const int* from = other.indices_.data() + b.firstIndex;
        std::transform(from, from + b.indexCount, std::back_inserter(indices_), [base](int i) { return base + i; });
        mine.indexCount += b.indexCount;
    }
}

} // namespace mz
