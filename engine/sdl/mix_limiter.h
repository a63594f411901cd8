#pragma once
// The last stage of the mix: a fixed gain that brings the game to the
// loudness of other programs, and a limiter that keeps every sample under
// the ceiling where lines and effects overlap. The channels are mixed with
// room to spare (the mixer's channel levels), so their sum never clips
// before it gets here; where the gain would take a stretch of the mix over
// the ceiling, the gain drops at once for that stretch and comes back
// smoothly, in about kReleaseSeconds.
#include <cstddef>
#include <cstdint>

namespace mz {

class MixLimiter {
public:
    static constexpr float kReleaseSeconds = 0.25f;  // to recover 6 dB
    static constexpr int kBlockFrames = 32;          // the stretch whose peak sets the gain

    // `gain` (1 = as mixed), `ceiling` a fraction of full scale.
    MixLimiter(float gain, float ceiling, int sampleRate);
    // 16-bit interleaved samples, in place.
    void process(int16_t* samples, size_t count, int channels);
    float gain() const { return gain_; }
    // The gain applied to the last frame processed.
    float currentGain() const { return current_; }

private:
    float gain_, ceiling_, current_, releasePerFrame_;
};

} // namespace mz
