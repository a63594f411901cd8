// The captions file of the asset tree: parsed as the overlay loads it, and
// its first caption drawn as the band draws it.
#include <string>

#include "engine/core/log.h"
#include "engine/sdl/sdl_text.h"
#include "fuzz_driver.h"
#include "platform/caption_overlay.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static mz::SdlTextRasterizer* text = [] {
        mz::setLogSink([](std::string_view) {}, false);
        auto* t = new mz::SdlTextRasterizer;
        std::string error;
        if (!t->open("", error)) {
            delete t;
            return static_cast<mz::SdlTextRasterizer*>(nullptr);
        }
        return t;
    }();
    const auto captions = CaptionOverlay::parse(std::string(reinterpret_cast<const char*>(data), size));
    for (const auto& [path, words] : captions)
        if (path.empty() || words.empty() || words.size() > CaptionOverlay::kMaxCaptionBytes) __builtin_trap();
    if (text && !captions.empty()) {
        std::string error;
        const mz::TextStyle style{CaptionOverlay::kTextSize, CaptionOverlay::kWrapWidth, {255, 255, 255, 255}, true};
        const auto picture = text->rasterize(captions.begin()->second, style, error);
        // Drawn within the text service's bound, or refused.
        if (picture && static_cast<long long>(picture->width) * picture->height > (8 << 20)) __builtin_trap();
    }
    return 0;
}
