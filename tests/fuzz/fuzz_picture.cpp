// Picture files as they come from the promotion server or a damaged asset
// tree: the header check and the decoder, under a PNG and a JPEG name.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/sdl/sdl_image_decoder.h"
#include "fuzz_driver.h"

namespace {
// Pictures each decoder made, for the driver's check that both were reached.
int decodedPng = 0;
int decodedJpeg = 0;
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static mz::SdlImageDecoder decoder;
    static const std::string base =
        (std::filesystem::temp_directory_path() / ("mz-fuzz-picture-" + std::to_string(getpid()))).string();
    // Every input under both names: a name picked from the bytes follows the
    // signature, and the wrong name costs only the header check.
    for (const char* extension : {".png", ".jpg"}) {
        const std::string path = base + extension;
        if (FILE* f = std::fopen(path.c_str(), "wb")) {
            if (size > 0) std::fwrite(data, 1, size, f);
            std::fclose(f);
        }
        std::string error;
        const auto header = decoder.readSize(path, error);
        const auto image = decoder.decodeFile(path, error);
        std::remove(path.c_str());
        // A decoded picture is exactly the size its header gave.
        if (image && (!header || image->width != header->width || image->height != header->height ||
                      image->rgba.size() != static_cast<size_t>(image->width) * static_cast<size_t>(image->height) * 4))
            __builtin_trap();
        if (image) ++(extension[1] == 'p' ? decodedPng : decodedJpeg);
    }
    return 0;
}

extern "C" const char* mzFuzzShortfall() {
    if (decodedPng == 0) return "no input was decoded as a PNG";
    if (decodedJpeg == 0) return "no input was decoded as a JPEG";
    return nullptr;
}
