/*
 * Holds a picture's pixels in a shared read-only buffer, either given at construction or awaited
 * from a PendingPixels. Readers go through arrived(), which runs takePending on first use, so
 * width and height can be known before the pixels are. Later changes go through replacePixels,
 * which bumps version_; that tells renderers and opaqueBox that what they worked out is old.
 */
#include "engine/render/texture.h"

#include <atomic>

namespace mz {
namespace {
std::atomic<uint32_t> nextTextureId{1};

// Magenta and white squares of `cell` pixels: plainly not a picture.
std::vector<uint8_t> checkerBoard(int width, int height, int cell) {
    std::vector<uint8_t> px(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // With cells of 8, pixel (8, 0) sums to 1 and is white, while (8, 8) sums to 2 and is
            // magenta.
            const bool magenta = ((x / cell) + (y / cell)) % 2 == 0;
            uint8_t* p = &px[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
            p[0] = 255;
            p[1] = magenta ? 0 : 255;
            p[2] = 255;
            p[3] = 255;
        }
    return px;
}
} // namespace

Texture::Texture(int width, int height, std::vector<uint8_t> rgba, std::string sourcePath)
    : id_(nextTextureId++), sourcePath_(std::move(sourcePath)) {
    replacePixels(width, height, std::move(rgba));
    // replacePixels has just bumped the version to 2; a new texture starts at 1, and 0 stays free
    // to mean that no opaque box is known.
    version_ = 1;
}

Texture::Texture(int width, int height, PixelBuffer rgba, std::string sourcePath)
    : id_(nextTextureId++), sourcePath_(std::move(sourcePath)) {
    replacePixels(width, height, std::move(rgba));
    version_ = 1;
}

Texture::Texture(int width, int height, std::shared_ptr<PendingPixels> pending, std::string sourcePath)
    : id_(nextTextureId++), sourcePath_(std::move(sourcePath)) {
    replacePixels(0, 0, PixelBuffer{});  // empty until the pixels arrive
    // Set after replacePixels, which drops pending pixels.
    if (width > 0 && height > 0 && pending) {
        width_ = width;
        height_ = height;
        pending_ = std::move(pending);
    }
    version_ = 1;
}

// Call with pending_ set. The version stays as it is: readers wait for the pixels, so none has
// seen others under this version.
void Texture::takePending() const {
    auto pending = std::move(pending_);
    pending_.reset();
    PixelBuffer px = pending->wait();
    if (px && px->size() == static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4) {
        pixels_ = std::move(px);
    } else {
        pixels_ = std::make_shared<const std::vector<uint8_t>>(checkerBoard(width_, height_, 8));
        placeholder_ = true;
    }
}

void Texture::replacePixels(int width, int height, std::vector<uint8_t> rgba) {
    replacePixels(width, height, std::make_shared<const std::vector<uint8_t>>(std::move(rgba)));
}

void Texture::replacePixels(int width, int height, PixelBuffer rgba) {
    // Pixels still awaited are dropped, so they cannot replace the new ones later.
    pending_.reset();
    static const PixelBuffer none = std::make_shared<const std::vector<uint8_t>>();
    // Negative sides are clamped first, as they would turn into huge sizes when cast.
    size_t expected = static_cast<size_t>(std::max(width, 0)) * static_cast<size_t>(std::max(height, 0)) * 4;
    if (width <= 0 || height <= 0 || !rgba || rgba->size() != expected) {
        width_ = height_ = 0;
        pixels_ = none;
    } else {
        width_ = width;
        height_ = height;
        pixels_ = std::move(rgba);
    }
    ++version_;
}

Texture::TexelBox Texture::opaqueBox() const {
    const std::vector<uint8_t>& rgba = *arrived();
    if (opaqueVersion_ == version_) return opaque_;
    // Marked before the early returns, so an empty box is remembered as well.
    opaqueVersion_ = version_;
    opaque_ = {};
    const size_t w = static_cast<size_t>(width_), h = static_cast<size_t>(height_);
    if (w == 0 || h == 0 || rgba.size() != w * h * 4) return opaque_;
    auto opaque = [&](size_t x, size_t y) { return rgba[(y * w + x) * 4 + 3] == 255; };
    const size_t cx = w / 2, cy = h / 2;
    if (!opaque(cx, cy)) return opaque_;
    size_t x0 = cx, x1 = cx + 1;
    while (x0 > 0 && opaque(x0 - 1, cy)) --x0;
    while (x1 < w && opaque(x1, cy)) ++x1;
    auto rowOpaque = [&](size_t y) {
        for (size_t x = x0; x < x1; ++x)
            if (!opaque(x, y)) return false;
        return true;
    };
    // In a 5 x 3 picture whose middle row is opaque at x 1 to 3, the run is x0 = 1, x1 = 4. If row
    // 0 is opaque across it and row 2 has a hole at x = 3, the box is 1, 0, 4, 2.
    size_t y0 = cy, y1 = cy + 1;
    while (y0 > 0 && rowOpaque(y0 - 1)) --y0;
    while (y1 < h && rowOpaque(y1)) ++y1;
    opaque_ = {static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1), static_cast<int>(y1)};
    return opaque_;
}

std::shared_ptr<Texture> Texture::placeholder() {
    static const std::shared_ptr<Texture> shared = [] {
        constexpr int n = 64;
        auto t = std::make_shared<Texture>(n, n, checkerBoard(n, n, 8), "<placeholder>");
        t->placeholder_ = true;
        return t;
    }();
    return shared;
}

} // namespace mz
