/*
 * Drives the game frame by frame: events, step, main loop, display, then the wait for the next
 * frame.
 */
#include "engine/director/backend.h"

#include <chrono>

#include "engine/core/frame_stats.h"
#include "engine/director/director.h"

namespace mz {

int runLoop(Director& director, Backend& backend, FrameStats* stats) {
    using Clock = std::chrono::steady_clock;
    Clock::time_point previousStart{};
    while (!director.hasEnded()) {
        const Clock::time_point start = Clock::now();
        if (!backend.pollEvents(director)) return 0;
        double dt = backend.frameDelta(director.getAnimationInterval());
        director.mainLoop(static_cast<float>(dt));
        backend.present(director.drawList());
        if (stats) {
            const std::chrono::duration<double> work = Clock::now() - start;
            const std::chrono::duration<double> interval = start - previousStart;
            // The first frame has no earlier start to measure from, so nothing is recorded for it.
            // Work is taken before the wait, the interval from start to start.
            if (previousStart != Clock::time_point{}) stats->add(work.count(), interval.count());
            previousStart = start;
        }
        // A game that ended during this frame leaves without waiting for another.
        if (director.hasEnded()) break;
        backend.waitForNextFrame(director.getAnimationInterval());
    }
    return director.exitCode();
}

} // namespace mz
