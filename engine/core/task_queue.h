#pragma once
// Hands work from worker threads (HTTP, downloads) to the engine thread.
// Workers post; the director drains once per frame, after actions.
#include <functional>
#include <mutex>
#include <vector>

namespace mz {

class TaskQueue {
public:
    // Thread-safe. The task runs later on the engine thread, inside drain().
    void post(std::function<void()> task);
    // Engine thread only. Runs every task posted before the call, in order;
    // tasks posted while draining run at the next drain.
    void drain();
    bool empty() const;

private:
    mutable std::mutex mutex_;
    std::vector<std::function<void()>> tasks_;
};

} // namespace mz
