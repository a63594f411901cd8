#pragma once
// A picture in memory: straight-alpha RGBA8, top row first. Renderers upload
// it lazily and keep their copy keyed by id() and version().
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace mz {

// Decoded pixels, shared between a texture and the pixel cache below the
// texture cache, so a texture made again after a purge costs no decoding.
using PixelBuffer = std::shared_ptr<const std::vector<uint8_t>>;

// Pixels still being decoded elsewhere. A texture made with them knows its
// size from the picture's header and waits for the pixels on first use.
class PendingPixels {
public:
    virtual ~PendingPixels() = default;
    // Blocks until decoded; null when decoding failed.
    virtual PixelBuffer wait() = 0;
    // Starts decoding elsewhere if it has not started (pixels about to be
    // needed, with others); wait() then takes them.
    virtual void start() {}
};

class Texture {
public:
    // Takes width*height*4 bytes. A size of zero gives an empty texture.
    Texture(int width, int height, std::vector<uint8_t> rgba, std::string sourcePath = {});
    // Shares pixels that someone else keeps too; same size rule.
    Texture(int width, int height, PixelBuffer rgba, std::string sourcePath = {});
    // Pixels that arrive later. Should they not come, the texture keeps its
    // size and shows the placeholder's checker board.
    Texture(int width, int height, std::shared_ptr<PendingPixels> pending, std::string sourcePath = {});

    // Visible stand-in for a missing or broken picture: a 64 x 64 magenta and
    // white checker board, one shared instance.
    static std::shared_ptr<Texture> placeholder();

    uint32_t id() const { return id_; }
    int width() const { return width_; }
    int height() const { return height_; }
    Size size() const { return {static_cast<float>(width_), static_cast<float>(height_)}; }
    // These three wait for pixels still being decoded.
    const std::vector<uint8_t>& pixels() const { return *arrived(); }
    const PixelBuffer& sharedPixels() const { return arrived(); }
    bool isPlaceholder() const {
        arrived();
        return placeholder_;
    }
    bool isDecoding() const { return pending_ != nullptr; }
    // Pixels soon needed: their decoding starts now if it waits for first use.
    void prepare() const {
        if (pending_) pending_->start();
    }
    const std::string& sourcePath() const { return sourcePath_; }
    // Bumped whenever the pixels change, so renderers re-upload.
    uint32_t version() const { return version_; }
    void replacePixels(int width, int height, std::vector<uint8_t> rgba);
    void replacePixels(int width, int height, PixelBuffer rgba);

    // Texels x0..x1, y0..y1 (right and bottom excluded).
    struct TexelBox {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        bool empty() const { return x0 >= x1 || y0 >= y1; }
    };
    // An upright box of wholly opaque texels through the picture's middle
    // (the opaque run of the middle row through its middle texel, as many
    // rows up and down as stay opaque across it); empty when the middle
    // texel lets anything through.
    // A copy of the picture hides whatever lies under this part. Worked out
    // once per version of the pixels.
    TexelBox opaqueBox() const;

private:
    const PixelBuffer& arrived() const {
        if (pending_) takePending();
        return pixels_;
    }
    void takePending() const;

    uint32_t id_;
    int width_ = 0, height_ = 0;
    // Filled in once by takePending(), on the engine thread.
    mutable PixelBuffer pixels_;
    mutable std::shared_ptr<PendingPixels> pending_;
    std::string sourcePath_;
    mutable bool placeholder_ = false;
    uint32_t version_ = 1;
    mutable TexelBox opaque_;
    mutable uint32_t opaqueVersion_ = 0;  // the version opaque_ is of; 0 none
};

using TexturePtr = std::shared_ptr<Texture>;

} // namespace mz
