/*
 * Polling waits on wall time for tests, where drainUntil runs the queue on the calling thread and
 * drainFor reuses it with a condition that never holds.
 */
#include "support/drain.h"

#include <chrono>
#include <thread>

#include "engine/core/task_queue.h"

namespace mz::test {

bool drainUntil(TaskQueue& queue, const std::function<bool()>& done, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        queue.drain();
        if (done()) return true;
        // Checked after `done`, so the condition is tried at least once even with 0 seconds, and
        // work finished just before the deadline still counts.
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

bool waitUntil(const std::function<bool()>& done, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

void drainFor(TaskQueue& queue, double seconds) {
    (void)drainUntil(queue, [] { return false; }, seconds);
}

} // namespace mz::test
