#pragma once
#include "engine/services/image_decoder.h"

namespace mz {

// PNG and JPEG through SDL_image. The header is read first: a picture larger
// than kMaxSide on a side is refused before any pixel is decoded.
class SdlImageDecoder : public ImageDecoder {
public:
    SdlImageDecoder();
    ~SdlImageDecoder() override;
    std::optional<DecodedImage> decodeFile(const std::string& path, std::string& error) override;
    [[nodiscard]] bool writePng(const DecodedImage& image, const std::string& path, std::string& error) override;
};

} // namespace mz
