#include "engine/sdl/sdl_image_decoder.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>

namespace mz {
namespace {

// Reads the size from a PNG header (IHDR comes first) or walks a JPEG's
// markers to its frame header. False when the file is neither.
bool peekSize(const std::string& path, int& w, int& h) {
    std::ifstream in(path, std::ios::binary);
    unsigned char head[24] = {};
    if (!in.read(reinterpret_cast<char*>(head), sizeof head)) return false;
    static const unsigned char png[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (std::memcmp(head, png, 8) == 0) {
        if (std::memcmp(head + 12, "IHDR", 4) != 0) return false;
        auto be32 = [](const unsigned char* p) { return (p[0] << 24) | (p[1] << 16) | (p[2] << 8) | p[3]; };
        w = be32(head + 16);
        h = be32(head + 20);
        return true;
    }
    if (head[0] == 0xFF && head[1] == 0xD8) {
        in.clear();
        in.seekg(2);
        for (int guard = 0; guard < 1000; ++guard) {
            unsigned char m[4];
            if (!in.read(reinterpret_cast<char*>(m), 4) || m[0] != 0xFF) return false;
            int len = (m[2] << 8) | m[3];
            if (m[1] >= 0xC0 && m[1] <= 0xCF && m[1] != 0xC4 && m[1] != 0xC8 && m[1] != 0xCC) {
                unsigned char f[5];
                if (!in.read(reinterpret_cast<char*>(f), 5)) return false;
                h = (f[1] << 8) | f[2];
                w = (f[3] << 8) | f[4];
                return true;
            }
            in.seekg(len - 2, std::ios::cur);
        }
    }
    return false;
}

} // namespace

SdlImageDecoder::SdlImageDecoder() { IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG); }
SdlImageDecoder::~SdlImageDecoder() = default;

std::optional<DecodedImage> SdlImageDecoder::decodeFile(const std::string& path, std::string& error) {
    int w = 0, h = 0;
    if (!peekSize(path, w, h)) {
        error = "not a PNG or JPEG picture";
        return std::nullopt;
    }
    if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide) {
        error = "picture size " + std::to_string(w) + " x " + std::to_string(h) + " out of range";
        return std::nullopt;
    }
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (!loaded) {
        error = IMG_GetError();
        return std::nullopt;
    }
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) {
        error = SDL_GetError();
        return std::nullopt;
    }
    DecodedImage img;
    img.width = rgba->w;
    img.height = rgba->h;
    img.rgba.resize(static_cast<size_t>(rgba->w) * static_cast<size_t>(rgba->h) * 4);
    SDL_LockSurface(rgba);
    for (int y = 0; y < rgba->h; ++y)
        std::memcpy(img.rgba.data() + static_cast<size_t>(y) * static_cast<size_t>(rgba->w) * 4,
                    static_cast<const uint8_t*>(rgba->pixels) + static_cast<ptrdiff_t>(y) * rgba->pitch,
                    static_cast<size_t>(rgba->w) * 4);
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return img;
}

bool SdlImageDecoder::writePng(const DecodedImage& image, const std::string& path, std::string& error) {
    if (image.width <= 0 || image.height <= 0 ||
        image.rgba.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4) {
        error = "empty picture";
        return false;
    }
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(image.rgba.data()), image.width,
                                                        image.height, 32, image.width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!s) {
        error = SDL_GetError();
        return false;
    }
    // Written beside the target and renamed over it, so a reader never sees half a file.
    std::random_device rd;
    std::string temp = path + ".tmp-" + std::to_string(rd());
    bool ok = IMG_SavePNG(s, temp.c_str()) == 0;
    if (!ok) error = IMG_GetError();
    SDL_FreeSurface(s);
    if (ok) {
        std::error_code ec;
        std::filesystem::rename(temp, path, ec);
        if (ec) {
            error = ec.message();
            ok = false;
        }
    }
    if (!ok) std::remove(temp.c_str());
    return ok;
}

} // namespace mz
