#pragma once
// Hands work from worker threads (HTTP, downloads) to the engine thread.
// Workers post; the director drains once per frame, after actions.
//
// Work that runs on another thread and reports back here (a request, a file)
// holds a Ticket from its start until it has posted its last task. Normally
// that changes nothing. In settled mode (the headless runner) it makes the
// network keep frame time: each drain first waits until the work started
// before the frame has reported, bounded by that work's own time-out, and
// runs only tasks of work started before the frame, ordered by start. So a
// completion lands on the frame after its request started, however fast or
// slow the network was.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace mz {

class TaskQueue {
public:
    // One piece of outside work in flight. Taken on the engine thread when
    // the work starts; its holder posts through it from any thread, and
    // dropping it says nothing more will come. The queue must outlive it.
    class Ticket {
    public:
        Ticket() = default;
        ~Ticket();
        Ticket(Ticket&& other) noexcept;
        Ticket& operator=(Ticket&& other) noexcept;
        Ticket(const Ticket&) = delete;
        Ticket& operator=(const Ticket&) = delete;

        // Thread-safe. Like TaskQueue::post, tagged with this work.
        void post(std::function<void()> task) const;
        explicit operator bool() const { return queue_ != nullptr; }

    private:
        friend class TaskQueue;
        Ticket(TaskQueue* queue, std::uint64_t id) : queue_(queue), id_(id) {}
        void release();
        TaskQueue* queue_ = nullptr;
        std::uint64_t id_ = 0;
    };

    // Thread-safe. The task runs later on the engine thread, inside drain().
    void post(std::function<void()> task);
    // Engine thread. Starts a piece of outside work that ends by itself
    // within `timeoutSeconds` (its own time-out; how long a settled drain
    // waits for it at most).
    [[nodiscard]] Ticket open(double timeoutSeconds);

    // Engine thread. Marks the start of a frame: work opened before this
    // belongs to the frame's drain (settled mode).
    void beginFrame();
    // Engine thread only. Runs every task posted before the call, in order;
    // tasks posted while draining run at the next drain. Settled: see above;
    // untagged tasks run first, then each earlier piece of work's in the
    // order the work started.
    void drain();
    bool empty() const;

    // The headless runner's mode (off by default).
    void setSettled(bool settled);
    bool isSettled() const;
    // Pieces of outside work not finished yet.
    std::size_t openCount() const;

private:
    using Clock = std::chrono::steady_clock;
    struct Entry {
        std::uint64_t ticket; // 0: untagged
        std::function<void()> task;
    };
    void postTagged(std::uint64_t ticket, std::function<void()> task);
    void close(std::uint64_t ticket);

    mutable std::mutex mutex_;
    std::condition_variable closed_;
    std::vector<Entry> tasks_;
    // Open work: its ticket and when a settled drain stops waiting for it.
    std::map<std::uint64_t, Clock::time_point> open_;
    std::uint64_t nextTicket_ = 1;
    std::uint64_t frameBoundary_ = 1; // tickets below this were opened before the frame
    bool settled_ = false;
};

} // namespace mz
