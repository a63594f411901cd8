#pragma once
// Pictures by file name, loaded once. A missing or broken picture logs once
// and yields the shared placeholder, never a crash.
//
// While a DecodeBatch is open (a scene being made), pictures are decoded on
// worker threads: addImage checks the header and returns a texture of the
// right size at once, and the batch's end waits for every picture, in the
// order asked for, logging the ones that did not decode. A texture whose
// pixels are needed earlier waits for its own.
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/render/texture.h"
#include "engine/render/pixel_cache.h"

namespace mz {

class WorkerPool;

class TextureCache {
public:
    TextureCache();
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // Maps a game name ("PizzaMaking/bg.png") to a full path; empty = not found.
    using Resolver = std::function<std::string(const std::string&)>;
    void setResolver(Resolver r) { resolver_ = std::move(r); }

    // The texture for `name` (a game name or a full path).
    TexturePtr addImage(const std::string& name);
    // Adds pixels under a key (captured photos, generated pictures).
    TexturePtr addPixels(const std::string& key, int width, int height, std::vector<uint8_t> rgba);
    TexturePtr getTextureForKey(const std::string& name) const;
    // Forgets every texture; nodes keep theirs until they go. The decoded
    // pixels below stay.
    void removeAllTextures() { textures_.clear(); }
    // Forgets the textures no node holds any more.
    void removeUnusedTextures();
    // Forgets one picture, its decoded pixels too: the next addImage reads
    // the file as it is now.
    void removeTextureForKey(const std::string& name);
    size_t size() const { return textures_.size(); }
    // The decoded pixels below the textures; a purge leaves them.
    PixelCache& pixelCache() { return pixels_; }

    // Parallel decoding for the pictures added during its life. Batches may
    // nest; the outermost one's end waits.
    class DecodeBatch {
    public:
        explicit DecodeBatch(TextureCache& cache);
        ~DecodeBatch();
        DecodeBatch(const DecodeBatch&) = delete;
        DecodeBatch& operator=(const DecodeBatch&) = delete;

    private:
        TextureCache& cache_;
    };
    // Waits for every picture still decoding (the end of a batch does this).
    void finishDecoding();
    size_t decodingCount() const;

private:
    struct Decoding;
    TexturePtr startDecoding(const std::string& name, const std::string& path);
    WorkerPool* workers();

    std::unordered_map<std::string, TexturePtr> textures_;
    PixelCache pixels_;
    Resolver resolver_;
    int batchDepth_ = 0;
    std::vector<Decoding> decoding_;  // in the order asked for
    std::unique_ptr<WorkerPool> workers_;  // started by the first batch
};

} // namespace mz
