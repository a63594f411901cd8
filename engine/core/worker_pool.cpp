/*
 * The threads share one locked queue and sleep on a condition variable until a job or the stop
 * flag arrives.
 */
#include "engine/core/worker_pool.h"

#include <algorithm>

namespace mz {

WorkerPool::WorkerPool(unsigned threads) {
    threads_.reserve(threads);
    for (unsigned i = 0; i < threads; ++i) threads_.emplace_back([this] { run(); });
}

WorkerPool::~WorkerPool() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (auto& t : threads_) t.join();
}

void WorkerPool::post(std::function<void()> job) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
}

unsigned WorkerPool::usefulThreads(unsigned cap) {
    const unsigned cores = std::thread::hardware_concurrency();
    // With 8 cores and a cap of 4 this gives 4; with 2 cores, 1. An unknown core count is reported
    // as 0 and also gives 1.
    return std::clamp(cores > 1 ? cores - 1 : 1u, 1u, std::max(cap, 1u));
}

void WorkerPool::run() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            // Tests the queue rather than stopping_, so jobs still queued run after the destructor
            // has set the flag.
            if (jobs_.empty()) return;  // stopping, nothing left
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        job();
    }
}

} // namespace mz
