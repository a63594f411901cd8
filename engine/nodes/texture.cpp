/*
 * Keeps a picture's RGBA bytes with an id from a shared counter and a version that tells users of
 * the texture when its pixels changed. Both constructors end in the shared-buffer replacePixels,
 * so a texture holds either exactly width x height x 4 bytes or none at 0 x 0.
 */
#include "engine/nodes/texture.h"

#include <atomic>

namespace mz {
namespace {
std::atomic<uint32_t> nextTextureId{1};
}

Texture::Texture(int width, int height, std::vector<uint8_t> rgba, std::string sourcePath)
    : id_(nextTextureId++), sourcePath_(std::move(sourcePath)) {
    replacePixels(width, height, std::move(rgba));
    // replacePixels has already counted up; a new texture starts at 1.
    version_ = 1;
}

Texture::Texture(int width, int height, PixelBuffer rgba, std::string sourcePath)
    : id_(nextTextureId++), sourcePath_(std::move(sourcePath)) {
    replacePixels(width, height, std::move(rgba));
    version_ = 1;
}

void Texture::replacePixels(int width, int height, std::vector<uint8_t> rgba) {
    replacePixels(width, height, std::make_shared<const std::vector<uint8_t>>(std::move(rgba)));
}

void Texture::replacePixels(int width, int height, PixelBuffer rgba) {
    static const PixelBuffer none = std::make_shared<const std::vector<uint8_t>>();
    // Negative sides are clamped before the cast, which would make them huge; 2 x 3 expects 24
    // bytes.
    size_t expected = static_cast<size_t>(std::max(width, 0)) * static_cast<size_t>(std::max(height, 0)) * 4;
    if (width <= 0 || height <= 0 || !rgba || rgba->size() != expected) {
        width_ = height_ = 0;
        pixels_ = none;
    } else {
        width_ = width;
        height_ = height;
        pixels_ = std::move(rgba);
    }
    // Rejected pixels count too, as the picture then turns empty.
    ++version_;
}

std::shared_ptr<Texture> Texture::placeholder() {
    static const std::shared_ptr<Texture> shared = [] {
        constexpr int n = 64, cell = 8;
        std::vector<uint8_t> px(n * n * 4);
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                // Pixel (8, 0) gives 1 + 0, odd, so white; (8, 8) gives 2, so magenta.
                bool magenta = ((x / cell) + (y / cell)) % 2 == 0;
                uint8_t* p = &px[(y * n + x) * 4];
                p[0] = 255;
                p[1] = magenta ? 0 : 255;
                p[2] = 255;
                p[3] = 255;
            }
        auto t = std::make_shared<Texture>(n, n, std::move(px), "<placeholder>");
        t->placeholder_ = true;
        return t;
    }();
    return shared;
}

} // namespace mz
