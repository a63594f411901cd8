#pragma once
// Frame times of a window run, for `--stats`: how long each frame's work
// took (input, update, drawing, present) and how many took over 33 ms, so
// they cannot keep the game's 30 frames a second: the slow-frame figure of
// phone stores.
#include <cstddef>
#include <string>
#include <vector>

namespace mz {

class FrameStats {
public:
    // One frame: its work and the time since the previous frame began,
    // seconds (kept for the interval's sake of callers; the figure is work).
    void add(double workSeconds, double intervalSeconds);
    size_t frames() const { return work_.size(); }
    // The q-th quantile (0..1) of the work times, in milliseconds.
    double workPercentileMs(double q) const;
    double workMaxMs() const;
    size_t slowFrames() const { return slow_; }
    // "frames 1234  work p50 1.2 ms  p95 ...  max ...  over 33 ms: 3"
    std::string summary() const;

    static constexpr double kSlowFrame = 0.033;  // seconds

private:
    std::vector<double> work_;
    size_t slow_ = 0;
};

} // namespace mz
