// Sound files as the asset tree or a damaged copy of it holds them: the
// frame reader that measures a sound's length, and the header check made
// before a sound reaches the sound library.
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/services/audio.h"
#include "fuzz_driver.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path =
        (std::filesystem::temp_directory_path() / ("mz-fuzz-sound-" + std::to_string(getpid()) + ".mp3")).string();
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        if (size > 0) std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    const auto seconds = mz::mp3Duration(path);
    (void)mz::soundFileFault(path);
    std::remove(path.c_str());
    // A length is a finite, positive time; the shortest frame holds 384 samples
    // of at most 48,000 a second, so the bytes bound it.
    if (seconds && (!std::isfinite(*seconds) || *seconds <= 0 || *seconds > static_cast<double>(size) * 384 / 8000))
        __builtin_trap();
    return 0;
}
