#pragma once
// Rows of pixels mixed as SDL's software renderer mixes a blended copy:
// modulate by the colour, weight by alpha, then add (saturating) or mix
// over what is there. The same sums as the renderer's direct copies, four
// or eight pixels at a time where the machine can.
#include <cstdint>

#include "engine/core/math.h"

namespace mz {

// `from` and `to` are 0xAARRGGBB; `additive` adds instead of mixing.
void blendArgbRow(const uint32_t* from, uint32_t* to, int n, Color4B mod, bool additive);
// A row of RGBA texels into 0xAARRGGBB pixels, laid as they are or
// blended with `mod`: the widest the machine runs, chosen once for many
// short rows.
using RgbaRow = void (*)(const uint8_t* from, uint32_t* to, int n, Color4B mod, bool additive);
RgbaRow rgbaRowFor(bool lay, Color4B mod);
// Whether the rows run sixteen pixels at a time (AVX-512), or eight
// (AVX2): what the machine has, unless "MZ_PIXEL_ROWS" (sse2, avx2)
// asks for narrower ones.
bool sixteenPixelRows();
bool eightPixelRows();

} // namespace mz
