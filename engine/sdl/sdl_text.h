#pragma once
// The text service through SDL2_ttf, for the window and headless alike. The
// font is a TrueType file: the one given, else DejaVu Sans Bold where
// Debian's fonts-dejavu-core puts it. A missing file, or one that is no
// font, leaves the rasteriser without one: open() says why, and rasterize()
// draws nothing. The font itself is read with the first text drawn; a font
// file broken inside fails there, with the reason.
#include <map>
#include <string>

#include "engine/services/text.h"

typedef struct _TTF_Font TTF_Font;

namespace mz {

class SdlTextRasterizer : public TextRasterizer {
public:
    // Where the default font is looked for, in order.
    static constexpr const char* kFontCandidates[] = {
        "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
        "/usr/share/fonts/TTF/DejaVuSans-Bold.ttf",
        "/usr/share/fonts/dejavu/DejaVuSans-Bold.ttf",
    };

    SdlTextRasterizer() = default;
    ~SdlTextRasterizer() override;
    SdlTextRasterizer(const SdlTextRasterizer&) = delete;
    SdlTextRasterizer& operator=(const SdlTextRasterizer&) = delete;

    // Finds and checks the font; `fontFile` empty for the default. False,
    // with the reason in `error`, when there is none to use.
    [[nodiscard]] bool open(const std::string& fontFile, std::string& error);
    const std::string& fontFile() const { return file_; }

    std::optional<DecodedImage> rasterize(const std::string& utf8, const TextStyle& style, std::string& error) override;

private:
    static bool looksLikeFont(const std::string& file);
    TTF_Font* fontOfSize(int pixelSize, std::string& error);

    std::string file_;
    bool ttfStarted_ = false;
    std::map<int, TTF_Font*> fonts_;  // by pixel size
};

} // namespace mz
