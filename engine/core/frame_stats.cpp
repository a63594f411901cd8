/*
 * Stores the work time of each frame in seconds and reports in milliseconds; each percentile sorts
 * a fresh copy, so adding stays cheap and asking costs more as the run grows.
 */
#include "engine/core/frame_stats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace mz {

void FrameStats::add(double workSeconds, double intervalSeconds) {
    work_.push_back(workSeconds);
    (void)intervalSeconds;
    if (workSeconds > kSlowFrame) ++slow_;
}

double FrameStats::workPercentileMs(double q) const {
    if (work_.empty()) return 0;
    std::vector<double> sorted = work_;
    std::sort(sorted.begin(), sorted.end());
    // Picks the nearest real sample instead of blending two: with 5 frames, q = 0.95 gives 3.8, so
    // index 4, the slowest.
    const double rank = std::clamp(q, 0.0, 1.0) * static_cast<double>(sorted.size() - 1);
    return sorted[static_cast<size_t>(std::lround(rank))] * 1000.0;
}

double FrameStats::workMaxMs() const {
    return work_.empty() ? 0 : *std::max_element(work_.begin(), work_.end()) * 1000.0;
}

std::string FrameStats::summary() const {
    char line[200];
    std::snprintf(line, sizeof line, "frames %zu  work p50 %.2f ms  p95 %.2f ms  p99 %.2f ms  max %.2f ms  over 33 ms: %zu",
                  frames(), workPercentileMs(0.5), workPercentileMs(0.95), workPercentileMs(0.99), workMaxMs(), slow_);
    return line;
}

} // namespace mz
