// The queue from worker threads to the engine thread, and its settled mode.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/core/task_queue.h"

namespace mz {
namespace {

// Not settled: tasks run in the order they were posted, tagged or not, and a
// ticket changes nothing.
TEST(TaskQueue, UnsettledRunsEverythingPostedInPostOrder) {
    TaskQueue queue;
    std::vector<std::string> ran;
    queue.beginFrame();
    TaskQueue::Ticket early = queue.open(5);
    TaskQueue::Ticket late = queue.open(5);
    late.post([&] { ran.push_back("late"); });
    queue.post([&] { ran.push_back("plain"); });
    early.post([&] { ran.push_back("early"); });
    queue.drain();
    EXPECT_EQ(ran, (std::vector<std::string>{"late", "plain", "early"}));
    EXPECT_EQ(queue.openCount(), 2u);
}

// Settled: untagged tasks first, then each earlier piece of work's tasks by
// the order the work started; work opened in the frame waits for the next.
TEST(TaskQueue, SettledRunsEarlierWorkByStartAndHoldsTheFramesOwn) {
    TaskQueue queue;
    queue.setSettled(true);
    std::vector<std::string> ran;
    TaskQueue::Ticket first = queue.open(5);
    TaskQueue::Ticket second = queue.open(5);
    queue.beginFrame();
    TaskQueue::Ticket during = queue.open(5);
    std::thread worker([&] {
        during.post([&] { ran.push_back("during"); });
        second.post([&] { ran.push_back("second"); });
        first.post([&] { ran.push_back("first a"); });
        first.post([&] { ran.push_back("first b"); });
        first = {};
        second = {};
    });
    queue.post([&] { ran.push_back("plain"); });
    queue.drain();  // waits for the worker's posts of first and second
    worker.join();
    EXPECT_EQ(ran, (std::vector<std::string>{"plain", "first a", "first b", "second"}));
    during = {};
    queue.beginFrame();
    queue.drain();
    EXPECT_EQ(ran.back(), "during");
    EXPECT_EQ(queue.openCount(), 0u);
}

// Work that overstays its time-out no longer holds a frame; what it posts
// later still runs, at a later drain.
TEST(TaskQueue, SettledDrainStopsWaitingAtTheWorksTimeOut) {
    TaskQueue queue;
    queue.setSettled(true);
    bool ran = false;
    TaskQueue::Ticket stuck = queue.open(0.05);
    queue.beginFrame();
    queue.drain();
    EXPECT_FALSE(ran);
    EXPECT_EQ(queue.openCount(), 1u);
    stuck.post([&] { ran = true; });
    stuck = {};
    queue.beginFrame();
    queue.drain();
    EXPECT_TRUE(ran);
}

} // namespace
} // namespace mz
