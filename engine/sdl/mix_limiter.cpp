/*
 * Scales interleaved samples block by block, with one gain for all channels of a frame. That gain,
 * current_, carries over between calls, so a recovery goes on from buffer to buffer.
 */
#include "engine/sdl/mix_limiter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace mz {

// 6 dB is about a doubling, so the per-frame factor is a root of 2: the 11025th at 44100 Hz.
MixLimiter::MixLimiter(float gain, float ceiling, int sampleRate)
    : gain_(gain), ceiling_(ceiling * 32767.0f), current_(gain),
      releasePerFrame_(std::pow(2.0f, 1.0f / (kReleaseSeconds * static_cast<float>(std::max(1, sampleRate))))) {}

void MixLimiter::process(int16_t* samples, size_t count, int channels) {
    if (channels < 1) return;
    const size_t ch = static_cast<size_t>(channels);
    const size_t frames = count / ch;
    for (size_t start = 0; start < frames; start += kBlockFrames) {
        const size_t end = std::min(frames, start + kBlockFrames);
        int peak = 0;
        for (size_t i = start * ch; i < end * ch; ++i) peak = std::max(peak, std::abs(static_cast<int>(samples[i])));
        // The most gain this stretch can take; less than now: at once.
        const float allowed = peak > 0 ? std::min(gain_, ceiling_ / static_cast<float>(peak)) : gain_;
        // With gain 2.5 and ceiling 0.891, a peak of 20000 allows about 1.46, and that holds from
        // the block's first frame.
        if (allowed < current_) current_ = allowed;
        for (size_t f = start; f < end; ++f) {
            current_ = std::min(allowed, current_ * releasePerFrame_);
            for (size_t c = 0; c < ch; ++c) {
                int16_t& s = samples[f * ch + c];
                const float v = std::round(static_cast<float>(s) * current_);
                s = static_cast<int16_t>(std::clamp(v, -32768.0f, 32767.0f));
            }
        }
    }
}

} // namespace mz
