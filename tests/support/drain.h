#pragma once
#include <functional>

namespace mz {
class TaskQueue;
}

namespace mz::test {

// Drains `queue` repeatedly, as the engine would each frame, until `done`
// holds or `seconds` of wall time pass. True when `done` held. The wait only
// guards against hangs; tests never assert on how long it took.
[[nodiscard]] bool drainUntil(TaskQueue& queue, const std::function<bool()>& done, double seconds = 20.0);

// Waits, without draining anything, until `done` holds or `seconds` pass.
[[nodiscard]] bool waitUntil(const std::function<bool()>& done, double seconds = 20.0);

// Drains `queue` for `seconds` of wall time, for checks that nothing arrives.
void drainFor(TaskQueue& queue, double seconds);

} // namespace mz::test
