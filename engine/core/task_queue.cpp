/*
 * Tasks collect in one locked list, each tagged with its ticket's number or 0, until drain() takes
 * them out and runs them. Open tickets sit in a map with a deadline, and closing one wakes a drain
 * that is waiting. beginFrame() notes the next free number; a settled drain waits for and runs
 * work below it, so it must be called before the frame opens new work.
 */
#include "engine/core/task_queue.h"

#include <algorithm>

namespace mz {

TaskQueue::Ticket::~Ticket() { release(); }

TaskQueue::Ticket::Ticket(Ticket&& other) noexcept : queue_(other.queue_), id_(other.id_) {
    // The moved-from ticket loses its queue, so its destructor closes nothing and its post() drops
    // the task.
    other.queue_ = nullptr;
}

TaskQueue::Ticket& TaskQueue::Ticket::operator=(Ticket&& other) noexcept {
    if (this != &other) {
        // Closes the work held so far; otherwise its entry would stay in open_ and a settled drain
        // would wait for it until its deadline.
        release();
        queue_ = other.queue_;
        id_ = other.id_;
        other.queue_ = nullptr;
    }
    return *this;
}

void TaskQueue::Ticket::post(std::function<void()> task) const {
    if (queue_) queue_->postTagged(id_, std::move(task));
}

void TaskQueue::Ticket::release() {
    if (queue_) queue_->close(id_);
    queue_ = nullptr;
}

void TaskQueue::post(std::function<void()> task) { postTagged(0, std::move(task)); }

void TaskQueue::postTagged(std::uint64_t ticket, std::function<void()> task) {
    std::lock_guard lock(mutex_);
    tasks_.push_back({ticket, std::move(task)});
}

TaskQueue::Ticket TaskQueue::open(double timeoutSeconds) {
    // A little beyond the work's own time-out, so the work's own failure
    // still arrives in time and lands where a settled run expects it.
    constexpr double kSlackSeconds = 1.0;
    // A time-out of 30 gives 31 seconds, -5 gives 1, and anything above a day gives 86401.
    const double bound = std::clamp(timeoutSeconds, 0.0, 86400.0) + kSlackSeconds;
    std::lock_guard lock(mutex_);
    const std::uint64_t id = nextTicket_++;
    open_.emplace(id, Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(bound)));
    return Ticket(this, id);
}

void TaskQueue::close(std::uint64_t ticket) {
    {
        std::lock_guard lock(mutex_);
        open_.erase(ticket);
    }
    closed_.notify_all();
}

void TaskQueue::beginFrame() {
    std::lock_guard lock(mutex_);
    frameBoundary_ = nextTicket_;
}

void TaskQueue::drain() {
    std::vector<Entry> batch;
    {
        std::unique_lock lock(mutex_);
        if (settled_) {
            // Wait for the work of earlier frames, each until its own deadline.
            for (;;) {
                auto earliest = open_.begin();
                if (earliest == open_.end() || earliest->first >= frameBoundary_) break;
                Clock::time_point deadline = Clock::time_point::max();
                bool waiting = false;
                const auto now = Clock::now();
                for (auto it = open_.begin(); it != open_.end() && it->first < frameBoundary_; ++it) {
                    // Overdue work is no longer waited for, but its entry stays until the ticket
                    // closes, and tasks it posts late still run in a later drain.
                    if (it->second <= now) continue;
                    waiting = true;
                    deadline = std::min(deadline, it->second);
                }
                if (!waiting) break;
                // Waiting releases the mutex so that workers can post and close. Whatever the
                // reason for waking, the loop looks at the map afresh.
                closed_.wait_until(lock, deadline);
            }
            // Later work's tasks wait for their frame; the rest run by start.
            std::vector<Entry> later;
            // With a boundary of 5, tasks tagged 0, 3 and 4 run now and one tagged 5 stays queued.
            for (auto& e : tasks_) (e.ticket < frameBoundary_ ? batch : later).push_back(std::move(e));
            tasks_ = std::move(later);
            // The sort must be stable to keep the tasks of one ticket in the order posted.
            std::stable_sort(batch.begin(), batch.end(),
                             [](const Entry& a, const Entry& b) { return a.ticket < b.ticket; });
        } else {
            batch.swap(tasks_);
        }
    }
    // Run without the lock, since a task may call post() or open(), which take the same mutex.
    for (auto& e : batch) e.task();
}

bool TaskQueue::empty() const {
    std::lock_guard lock(mutex_);
    return tasks_.empty();
}

void TaskQueue::setSettled(bool settled) {
    std::lock_guard lock(mutex_);
    settled_ = settled;
}

bool TaskQueue::isSettled() const {
    std::lock_guard lock(mutex_);
    return settled_;
}

std::size_t TaskQueue::openCount() const {
    std::lock_guard lock(mutex_);
    return open_.size();
}

} // namespace mz
