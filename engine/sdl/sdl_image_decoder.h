#pragma once
#include <string>

#include "engine/services/image_decoder.h"

namespace mz {

// PNG through libpng, JPEG through SDL_image. The header is read first: a
// picture larger than kMaxSide on a side is refused before any pixel is
// decoded. Safe to use from several threads at once.
class SdlImageDecoder : public ImageDecoder {
public:
    SdlImageDecoder();
    ~SdlImageDecoder() override;
    std::optional<ImageSize> readSize(const std::string& path, std::string& error) override;
    std::optional<DecodedImage> decodeFile(const std::string& path, std::string& error) override;
    [[nodiscard]] bool writePng(const DecodedImage& image, const std::string& path, std::string& error) override;

    // Removes from `dir` the temporary files of writePng whose game is no
    // longer running (killed during a save), one log line each.
    static void removeStaleTemporaries(const std::string& dir);
};

} // namespace mz
