#pragma once
// Turns picture files into pixels, and pixels into PNG files. The SDL back
// end provides the real one; the engine core only sees this interface.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace mz {

struct DecodedImage {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;  // straight alpha, top row first
};

struct ImageSize {
    int width = 0, height = 0;
};

// Implementations may be called from several threads at once (pictures of a
// scene decode in parallel).
class ImageDecoder {
public:
    virtual ~ImageDecoder() = default;
    // Largest picture accepted, in pixels per side; larger ones are refused
    // before their pixels are decoded.
    static constexpr int kMaxSide = 4096;
    // The size the file's header gives, after the checks decodeFile makes
    // before decoding (format, name, size limit); nothing and why otherwise.
    virtual std::optional<ImageSize> readSize(const std::string& path, std::string& error) = 0;
    // Decodes a PNG (or JPEG) file. On failure returns nothing and says why.
    virtual std::optional<DecodedImage> decodeFile(const std::string& path, std::string& error) = 0;
    // Writes `image` as PNG to `path`, replacing it atomically.
    [[nodiscard]] virtual bool writePng(const DecodedImage& image, const std::string& path, std::string& error) = 0;
};

} // namespace mz
