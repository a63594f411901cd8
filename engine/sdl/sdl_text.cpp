#include "engine/sdl/sdl_text.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace mz {

SdlTextRasterizer::~SdlTextRasterizer() {
    for (auto& [size, font] : fonts_)
        if (font) TTF_CloseFont(font);
    if (ttfStarted_) TTF_Quit();
}

bool SdlTextRasterizer::open(const std::string& fontFile, std::string& error) {
    std::string file = fontFile;
    std::error_code ec;
    if (file.empty()) {
        for (const char* candidate : kFontCandidates)
            if (std::filesystem::is_regular_file(candidate, ec)) {
                file = candidate;
                break;
            }
        if (file.empty()) {
            error = std::string("no font found (looked for ") + kFontCandidates[0] +
                    "; install fonts-dejavu-core or name a font file)";
            return false;
        }
    } else if (!std::filesystem::is_regular_file(file, ec)) {
        error = "no font file at " + file;
        return false;
    }
    // The font library (a dozen libraries with its shaping) loads with the
    // first text drawn, which most runs never draw; what a start-up can
    // tell cheaply is whether the file is a font at all.
    if (!looksLikeFont(file)) {
        error = "cannot read the font " + file + ": not a TrueType or OpenType file";
        return false;
    }
    for (auto& [size, font] : fonts_)
        if (font) TTF_CloseFont(font);
    fonts_.clear();
    file_ = file;
    return true;
}

bool SdlTextRasterizer::looksLikeFont(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    char tag[4] = {};
    if (!in.read(tag, 4)) return false;
    static constexpr char kTags[][4] = {{0, 1, 0, 0}, {'t', 'r', 'u', 'e'}, {'O', 'T', 'T', 'O'}, {'t', 't', 'c', 'f'}};
    for (const auto& t : kTags)
        if (std::memcmp(tag, t, 4) == 0) return true;
    return false;
}

TTF_Font* SdlTextRasterizer::fontOfSize(int pixelSize, std::string& error) {
    auto it = fonts_.find(pixelSize);
    if (it != fonts_.end()) return it->second;
    if (!ttfStarted_) {
        if (TTF_Init() != 0) {
            error = std::string("cannot start the font library: ") + TTF_GetError();
            return nullptr;
        }
        ttfStarted_ = true;
    }
    TTF_Font* font = TTF_OpenFont(file_.c_str(), pixelSize);
    if (!font) {
        error = "cannot read the font " + file_ + ": " + TTF_GetError();
        return nullptr;
    }
    // Hinting makes the same text differ with the FreeType build; unhinted
    // glyphs are the same pixels on every machine with this font.
    TTF_SetFontHinting(font, TTF_HINTING_NONE);
    fonts_.emplace(pixelSize, font);
    return font;
}

std::optional<DecodedImage> SdlTextRasterizer::rasterize(const std::string& utf8, const TextStyle& style,
                                                         std::string& error) {
    if (file_.empty()) {
        error = "no font";
        return std::nullopt;
    }
    if (utf8.empty()) {
        error = "empty text";
        return std::nullopt;
    }
    // No text of the game comes near these; a longer one would take
    // seconds and gigabytes to draw.
    constexpr size_t kMaxBytes = 4096;
    constexpr long long kMaxPixels = 4 << 20;
    if (utf8.size() > kMaxBytes) {
        error = "text too long: " + std::to_string(utf8.size()) + " bytes, more than " + std::to_string(kMaxBytes);
        return std::nullopt;
    }
    const int size = std::clamp(style.pixelSize, 4, 400);
    TTF_Font* font = fontOfSize(size, error);
    if (!font) return std::nullopt;
    // Wrapped or not, the picture holds about as many pixels as the text
    // drawn on one line; a word wider than the wrap is not broken.
    int lineWidth = 0;
    if (TTF_SizeUTF8(font, utf8.c_str(), &lineWidth, nullptr) == 0 &&
        static_cast<long long>(lineWidth) * TTF_FontLineSkip(font) > kMaxPixels) {
        error = "text too large to draw: " + std::to_string(lineWidth) + " pixels on one line";
        return std::nullopt;
    }
    const SDL_Color c{style.color.r, style.color.g, style.color.b, style.color.a};
    TTF_SetFontWrappedAlign(font, style.centred ? TTF_WRAPPED_ALIGN_CENTER : TTF_WRAPPED_ALIGN_LEFT);
    // A wrapped picture is always as wide as the wrap; text that fits on one
    // line is drawn as one, as wide as itself.
    int oneLine = 0;
    const bool wrap = style.wrapWidth > 0 && utf8.find('\n') == std::string::npos
                          ? (TTF_SizeUTF8(font, utf8.c_str(), &oneLine, nullptr) != 0 || oneLine > style.wrapWidth)
                          : style.wrapWidth > 0;
    SDL_Surface* drawn = wrap ? TTF_RenderUTF8_Blended_Wrapped(font, utf8.c_str(), c, static_cast<Uint32>(style.wrapWidth))
                              : TTF_RenderUTF8_Blended(font, utf8.c_str(), c);
    if (!drawn) {
        error = std::string("cannot draw the text: ") + TTF_GetError();
        return std::nullopt;
    }
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(drawn, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(drawn);
    if (!rgba) {
        error = std::string("cannot convert the text: ") + SDL_GetError();
        return std::nullopt;
    }
    DecodedImage image;
    image.width = rgba->w;
    image.height = rgba->h;
    image.rgba.resize(static_cast<size_t>(rgba->w) * static_cast<size_t>(rgba->h) * 4);
    SDL_LockSurface(rgba);
    for (int y = 0; y < rgba->h; ++y)
        std::memcpy(&image.rgba[static_cast<size_t>(y) * static_cast<size_t>(rgba->w) * 4],
                    static_cast<const uint8_t*>(rgba->pixels) + static_cast<ptrdiff_t>(y) * rgba->pitch,
                    static_cast<size_t>(rgba->w) * 4);
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return image;
}

} // namespace mz
