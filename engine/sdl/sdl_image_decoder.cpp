#include "engine/sdl/sdl_image_decoder.h"

#include <SDL.h>
#include <SDL_image.h>
#include <png.h>

#include <csetjmp>

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <system_error>

#include <signal.h>
#include <unistd.h>

#include "engine/core/log.h"

namespace mz {
namespace {

enum class Format { Unknown, Png, Jpeg };

const char* formatName(Format f) { return f == Format::Png ? "PNG" : f == Format::Jpeg ? "JPEG" : "unknown"; }

// What the file's name says it holds; Unknown for any other name.
Format formatOfName(const std::string& path) {
    std::string ext = std::filesystem::path(path).extension().string();
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext == ".png") return Format::Png;
    if (ext == ".jpg" || ext == ".jpeg") return Format::Jpeg;
    return Format::Unknown;
}

// Walks a JPEG's markers the way the JPEG decoder reads them, to the frame
// header it will use: bytes before a marker's 0xFF are skipped, as are
// repeated 0xFF fill bytes and stuffed 0xFF 0x00 pairs; markers without a
// length (restarts, TEM) are stepped over. Anything the decoder would
// refuse before its first frame header (a second SOI, SOS, EOI, an unknown
// marker) is refused here.
bool jpegFrameSize(std::istream& in, int& w, int& h) {
    auto byte = [&]() { return in.get(); };  // EOF is negative
    for (;;) {
        int c = byte();
        while (c >= 0 && c != 0xFF) c = byte();
        if (c < 0) return false;
        do c = byte();
        while (c == 0xFF);
        if (c < 0) return false;
        if (c == 0x00) continue;                                  // stuffed zero: not a marker
        if ((c >= 0xD0 && c <= 0xD7) || c == 0x01) continue;       // no length
        const int hi = byte(), lo = byte();
        if (lo < 0) return false;
        const int len = (hi << 8) | lo;
        if (len < 2) return false;
        const bool frame = c >= 0xC0 && c <= 0xCF && c != 0xC4 && c != 0xC8 && c != 0xCC;
        if (frame) {
            unsigned char f[5];
            if (len < 7 || !in.read(reinterpret_cast<char*>(f), 5)) return false;
            h = (f[1] << 8) | f[2];
            w = (f[3] << 8) | f[4];
            return true;
        }
        const bool skipped = c == 0xC4 || c == 0xCC || (c >= 0xDB && c <= 0xDD) || (c >= 0xE0 && c <= 0xEF) || c == 0xFE;
        if (!skipped) return false;
        if (!in.seekg(len - 2, std::ios::cur)) return false;
    }
}

// The format from the file's first bytes and the size its decoder will
// read: a PNG's IHDR (which must come first), a JPEG's first frame header.
bool peekHeader(const std::string& path, Format& format, int& w, int& h) {
    std::ifstream in(path, std::ios::binary);
    unsigned char head[24] = {};
    if (!in.read(reinterpret_cast<char*>(head), 2)) return false;
    if (head[0] == 0xFF && head[1] == 0xD8) {
        format = Format::Jpeg;
        return jpegFrameSize(in, w, h);
    }
    if (!in.read(reinterpret_cast<char*>(head) + 2, sizeof head - 2)) return false;
    static const unsigned char png[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (std::memcmp(head, png, 8) != 0) return false;
    format = Format::Png;
    if (std::memcmp(head + 12, "IHDR", 4) != 0) return false;
    auto be32 = [](const unsigned char* p) {
        return static_cast<int32_t>((uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3]);
    };
    w = be32(head + 16);
    h = be32(head + 20);
    return true;
}

// Decodes a PNG straight into its final RGBA rows: no intermediate surface,
// conversion or second copy. The same transforms as the surface loader
// (16 bits to 8, palette and grey to RGB, transparency to alpha, opaque
// alpha added), and no gamma change, so the pixels are the ones it gives.
// libpng reports errors by longjmp back here; nothing with a destructor
// lives in this frame.
constexpr size_t kPngMessageSize = 256;

// libpng's error hook: the reason into the caller's message, then back to
// its setjmp. Warnings (odd but readable chunks) are not worth a line.
void pngError(png_structp png, png_const_charp text) {
    std::snprintf(static_cast<char*>(png_get_error_ptr(png)), kPngMessageSize, "%s", text);
    png_longjmp(png, 1);
}
void pngWarning(png_structp, png_const_charp) {}

bool decodePngRows(FILE* file, int w, int h, uint8_t* out, char (&message)[kPngMessageSize]) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, message, pngError, pngWarning);
    if (!png) {
        std::snprintf(message, kPngMessageSize, "out of memory");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        std::snprintf(message, kPngMessageSize, "out of memory");
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_init_io(png, file);
    // Every IDAT chunk's CRC already covers the compressed stream; its
    // second checksum costs a sixteenth of the decode and adds nothing.
    png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
    png_read_info(png, info);
    if (static_cast<int>(png_get_image_width(png, info)) != w || static_cast<int>(png_get_image_height(png, info)) != h)
        png_error(png, "image header changed while reading");
    const int colour = png_get_color_type(png, info);
    png_set_strip_16(png);
    png_set_packing(png);
    if (colour == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colour == PNG_COLOR_TYPE_GRAY || colour == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    if (colour == PNG_COLOR_TYPE_GRAY && png_get_bit_depth(png, info) < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    else if (!(colour & PNG_COLOR_MASK_ALPHA)) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != static_cast<size_t>(w) * 4) png_error(png, "unexpected row layout");
    for (int pass = 0; pass < passes; ++pass)
        for (int y = 0; y < h; ++y) png_read_row(png, out + static_cast<size_t>(y) * static_cast<size_t>(w) * 4, nullptr);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

bool sizeInRange(int w, int h) { return w > 0 && h > 0 && w <= ImageDecoder::kMaxSide && h <= ImageDecoder::kMaxSide; }

std::string sizeText(int w, int h) { return std::to_string(w) + " x " + std::to_string(h); }

} // namespace

// SDL's image library (opened at first use) is only needed for JPEGs.
SdlImageDecoder::SdlImageDecoder() = default;
SdlImageDecoder::~SdlImageDecoder() = default;

namespace {

// The format and size a picture's header claims, checked against its name
// and the size limit; false with the reason otherwise.
bool checkHeader(const std::string& path, Format& format, int& w, int& h, std::string& error) {
    if (!peekHeader(path, format, w, h)) {
        error = format == Format::Unknown ? "not a PNG or JPEG picture"
                                          : std::string("broken ") + formatName(format) + " header";
        return false;
    }
    const Format named = formatOfName(path);
    if (named != Format::Unknown && named != format) {
        error = std::string("named as ") + formatName(named) + " but holds " + formatName(format);
        return false;
    }
    if (!sizeInRange(w, h)) {
        error = "picture size " + sizeText(w, h) + " out of range";
        return false;
    }
    return true;
}

} // namespace

std::optional<ImageSize> SdlImageDecoder::readSize(const std::string& path, std::string& error) {
    int w = 0, h = 0;
    Format format = Format::Unknown;
    if (!checkHeader(path, format, w, h, error)) return std::nullopt;
    return ImageSize{w, h};
}

std::optional<DecodedImage> SdlImageDecoder::decodeFile(const std::string& path, std::string& error) {
    int w = 0, h = 0;
    Format format = Format::Unknown;
    if (!checkHeader(path, format, w, h, error)) return std::nullopt;
    // The decoder of the format checked above, never a guess from the content.
    if (format == Format::Png) {
        FILE* file = std::fopen(path.c_str(), "rb");
        if (!file) {
            error = std::strerror(errno);
            return std::nullopt;
        }
        DecodedImage img;
        img.width = w;
        img.height = h;
        img.rgba.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
        char message[kPngMessageSize] = {};
        const bool ok = decodePngRows(file, w, h, img.rgba.data(), message);
        std::fclose(file);
        if (!ok) {
            error = message[0] ? message : "broken PNG";
            return std::nullopt;
        }
        return img;
    }
    static std::once_flag jpegStarted;
    std::call_once(jpegStarted, [] { IMG_Init(IMG_INIT_JPG); });
    SDL_RWops* file = SDL_RWFromFile(path.c_str(), "rb");
    if (!file) {
        error = SDL_GetError();
        return std::nullopt;
    }
    SDL_Surface* loaded = IMG_LoadJPG_RW(file);
    SDL_RWclose(file);
    if (!loaded) {
        error = IMG_GetError();
        return std::nullopt;
    }
    if (!sizeInRange(loaded->w, loaded->h) || loaded->w != w || loaded->h != h) {
        error = "decoded size " + sizeText(loaded->w, loaded->h) + " does not match the header's " + sizeText(w, h) +
                " or is out of range";
        SDL_FreeSurface(loaded);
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

namespace {

// Writes RGBA rows as a PNG. Photos are written while the player waits, so
// the compression is a fast one: a little larger, several times quicker.
bool encodePngRows(FILE* file, const DecodedImage& image, char (&message)[kPngMessageSize]) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, message, pngError, pngWarning);
    if (!png) {
        std::snprintf(message, kPngMessageSize, "out of memory");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        std::snprintf(message, kPngMessageSize, "out of memory");
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 1);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_write_info(png, info);
    const size_t stride = static_cast<size_t>(image.width) * 4;
    for (int y = 0; y < image.height; ++y) png_write_row(png, image.rgba.data() + static_cast<size_t>(y) * stride);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

bool SdlImageDecoder::writePng(const DecodedImage& image, const std::string& path, std::string& error) {
    if (image.width <= 0 || image.height <= 0 ||
        image.rgba.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4) {
        error = "empty picture";
        return false;
    }
    // Written beside the target and renamed over it, so a reader never sees
    // half a file. The writer's process id in the name tells a temporary of
    // a killed game from one being written now (removeStaleTemporaries).
    std::random_device rd;
    const std::string temp = path + ".tmp-" + std::to_string(getpid()) + "-" + std::to_string(rd());
    FILE* file = std::fopen(temp.c_str(), "wb");
    if (!file) {
        error = std::strerror(errno);
        return false;
    }
    char message[kPngMessageSize] = {};
    bool ok = encodePngRows(file, image, message);
    if (!ok) error = message[0] ? message : "cannot write PNG";
    // On the disk before the rename publishes it: a crash just after must
    // not leave an empty picture under the real name.
    if (ok && (std::fflush(file) != 0 || fsync(fileno(file)) != 0)) {
        error = std::strerror(errno);
        ok = false;
    }
    if (std::fclose(file) != 0 && ok) {
        error = std::strerror(errno);
        ok = false;
    }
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

void SdlImageDecoder::removeStaleTemporaries(const std::string& dir) {
    namespace fs = std::filesystem;
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        const size_t mark = name.rfind(".tmp-");
        if (mark == std::string::npos || mark == 0) continue;
        // "<name>.tmp-<pid>-<n>"; older games wrote "<name>.tmp-<n>", whose
        // number is no running game's process either.
        const std::string rest = name.substr(mark + 5);
        const size_t dash = rest.find('-');
        const std::string pid = rest.substr(0, dash);
        const std::string tail = dash == std::string::npos ? std::string("0") : rest.substr(dash + 1);
        const auto digits = [](const std::string& t) {
            return !t.empty() && t.size() <= 20 && t.find_first_not_of("0123456789") == std::string::npos;
        };
        if (!digits(pid) || !digits(tail)) continue;
        std::error_code typeError;
        if (!it->is_regular_file(typeError)) continue;
        const unsigned long long writer = std::stoull(pid);
        if (writer > 0 && writer <= 0x7fffffff && (kill(static_cast<pid_t>(writer), 0) == 0 || errno == EPERM))
            continue; // still being written
        std::error_code removeError;
        if (fs::remove(it->path(), removeError))
            log("removed the temporary file %s, left by a save that never finished", it->path().c_str());
    }
}

} // namespace mz
