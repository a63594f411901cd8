// Picture files as they come from the promotion server or a damaged asset
// tree: the header check and the decoder, under a PNG and a JPEG name.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/sdl/sdl_image_decoder.h"
#include "fuzz_driver.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static mz::SdlImageDecoder decoder;
    static const std::string base =
        (std::filesystem::temp_directory_path() / ("mz-fuzz-picture-" + std::to_string(getpid()))).string();
    // The first byte picks the name, so content and name disagree as often as not.
    const std::string path = base + (size > 0 && (data[0] & 1) ? ".jpg" : ".png");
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
    return 0;
}
