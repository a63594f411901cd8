#pragma once
// A few threads that run jobs in the order posted. Used for work that
// needs nothing of the engine thread (decoding a scene's pictures). The
// destructor runs what is still queued, then joins.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace mz {

class WorkerPool {
public:
    explicit WorkerPool(unsigned threads);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // Thread-safe.
    void post(std::function<void()> job);
    unsigned threadCount() const { return static_cast<unsigned>(threads_.size()); }

    // Threads worth starting on this machine for work the engine thread
    // waits for: one less than the cores, at least one, at most `cap`.
    static unsigned usefulThreads(unsigned cap);

private:
    void run();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

} // namespace mz
