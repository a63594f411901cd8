/*
 * Hands out one shared texture per name, looking in textures_ first, then in the pixel cache by
 * resolved path, and decoding last. Outside a batch the picture is decoded on the spot; while a
 * DecodeBatch lives, startDecoding reads the header, posts the decoding to a worker and returns a
 * texture that waits on a DecodeSlot. When the outermost batch ends, finishDecoding waits for the
 * slots in turn, puts good pixels into the pixel cache and logs failures. The cache's own maps
 * have no lock, so workers write to their slot alone.
 */
#include "engine/render/texture_cache.h"

#include <condition_variable>
#include <mutex>

#include "engine/core/log.h"
#include "engine/core/worker_pool.h"
#include "engine/services/image_decoder.h"
#include "engine/services/services.h"

namespace mz {
namespace {

// Decoding threads: a scene has a few dozen pictures, a handful of threads
// covers them.
constexpr unsigned kMaxDecodeThreads = 6;

// One picture decoding on a worker; filled once, read on the engine thread.
class DecodeSlot : public PendingPixels {
public:
    // A failed decoding leaves the pixels null but still sets done_, as a waiter would otherwise
    // block for good.
    void fill(std::optional<DecodedImage> image, std::string error) {
        PixelBuffer px;
        if (image) px = std::make_shared<const std::vector<uint8_t>>(std::move(image->rgba));
        {
            std::lock_guard lock(mutex_);
            pixels_ = std::move(px);
            error_ = std::move(error);
            done_ = true;
        }
        filled_.notify_all();
    }
    PixelBuffer wait() override {
        std::unique_lock lock(mutex_);
        // The condition also covers a slot filled before anyone waits, and repeated waits:
        // finishDecoding and the texture both take pixels from the same slot.
        filled_.wait(lock, [this] { return done_; });
        return pixels_;
    }
    // After wait().
    const std::string& error() const { return error_; }

private:
    std::mutex mutex_;
    std::condition_variable filled_;
    bool done_ = false;
    PixelBuffer pixels_;
    std::string error_;
};

} // namespace

struct TextureCache::Decoding {
    std::string name, path;
    int width = 0, height = 0;
    std::shared_ptr<DecodeSlot> slot;
    // Weak, so a texture dropped during the batch is not kept alive; its pixels still reach the
    // pixel cache.
    std::weak_ptr<Texture> texture;
};

TextureCache::TextureCache() = default;

TextureCache::~TextureCache() {
    // Waits out every posted picture before the pool goes.
    finishDecoding();
    workers_.reset();
}

TexturePtr TextureCache::addImage(const std::string& name) {
    if (auto it = textures_.find(name); it != textures_.end()) return it->second;
    std::string path = resolver_ ? resolver_(name) : name;
    TexturePtr texture;
    if (name.empty()) {
        logOnce("texture: empty picture name");
    } else if (path.empty()) {
        logOnce("texture: missing picture " + name);
    } else if (auto cached = pixels_.find(path)) {
        // Moves the pointer out of find's copy; the cache's entry keeps the same buffer.
        texture = std::make_shared<Texture>(cached->width, cached->height, std::move(cached->rgba), path);
    } else if (!services().images) {
        logOnce("texture: no image decoder for " + name);
    } else if (batchDepth_ > 0) {
        texture = startDecoding(name, path);
    } else {
        std::string error;
        if (auto img = images().decodeFile(path, error)) {
            // One buffer serves both the pixel cache and the texture, so the bytes are not held
            // twice.
            auto shared = std::make_shared<const std::vector<uint8_t>>(std::move(img->rgba));
            pixels_.put(path, {img->width, img->height, shared});
            texture = std::make_shared<Texture>(img->width, img->height, std::move(shared), path);
        } else {
            logOnce("texture: cannot load " + name + ": " + error);
        }
    }
    // Broken pictures are remembered too, so they are not retried every frame.
    if (!texture) texture = Texture::placeholder();
    textures_[name] = texture;
    return texture;
}

TexturePtr TextureCache::startDecoding(const std::string& name, const std::string& path) {
    // The header is read here, so a picture that cannot be one, or is too
    // large, is refused at once as it would be without a batch.
    std::string error;
    const auto size = images().readSize(path, error);
    if (!size) {
        logOnce("texture: cannot load " + name + ": " + error);
        return nullptr;
    }
    auto slot = std::make_shared<DecodeSlot>();
    // The job holds its own reference to the slot, and the decoder is looked up here, so the
    // worker never calls services().
    workers()->post([slot, path, decoder = services().images] {
        std::string why;
        auto image = decoder->decodeFile(path, why);
        slot->fill(std::move(image), std::move(why));
    });
    auto texture = std::make_shared<Texture>(size->width, size->height, slot, path);
    decoding_.push_back(Decoding{name, path, size->width, size->height, slot, texture});
    return texture;
}

WorkerPool* TextureCache::workers() {
    if (!workers_) workers_ = std::make_unique<WorkerPool>(WorkerPool::usefulThreads(kMaxDecodeThreads));
    return workers_.get();
}

void TextureCache::finishDecoding() {
    auto decoding = std::move(decoding_);
    decoding_.clear();
    for (auto& d : decoding) {
        PixelBuffer px = d.slot->wait();
        // The same size test as in Texture::takePending, so the cache keeps just what the texture
        // accepts: a 10 x 10 header needs 400 bytes.
        if (px && px->size() == static_cast<size_t>(d.width) * static_cast<size_t>(d.height) * 4) {
            pixels_.put(d.path, {d.width, d.height, px});
        } else {
            const std::string why = px ? "decoded size differs from the header's" : d.slot->error();
            logOnce("texture: cannot load " + d.name + ": " + why);
        }
        if (auto t = d.texture.lock()) t->pixels();  // takes them now, not at its first draw
    }
}

size_t TextureCache::decodingCount() const { return decoding_.size(); }

TextureCache::DecodeBatch::DecodeBatch(TextureCache& cache) : cache_(cache) { ++cache_.batchDepth_; }

TextureCache::DecodeBatch::~DecodeBatch() {
    // Batches nest: an inner one takes the depth from 2 to 1 and waits for nothing, the outer one
    // reaches 0 and finishes them all.
    if (--cache_.batchDepth_ == 0) cache_.finishDecoding();
}

// Replaces what the key had; holders of the earlier texture keep it. The pixels do not enter the
// pixel cache, which checks its entries against files.
TexturePtr TextureCache::addPixels(const std::string& key, int width, int height, std::vector<uint8_t> rgba) {
    auto texture = std::make_shared<Texture>(width, height, std::move(rgba), key);
    textures_[key] = texture;
    return texture;
}

TexturePtr TextureCache::getTextureForKey(const std::string& name) const {
    auto it = textures_.find(name);
    return it == textures_.end() ? nullptr : it->second;
}

void TextureCache::removeUnusedTextures() {
    // A count of 1 means the map is the sole owner. Names mapped to the shared placeholder stay,
    // since its static pointer is a second owner.
    std::erase_if(textures_, [](const auto& kv) { return kv.second.use_count() == 1; });
}

// Drops the decoded pixels too, so the next addImage reads the file again.
void TextureCache::removeTextureForKey(const std::string& name) {
    textures_.erase(name);
    const std::string path = resolver_ ? resolver_(name) : name;
    pixels_.forget(path.empty() ? name : path);
}

} // namespace mz
