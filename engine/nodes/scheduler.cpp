/*
 * Runs timed call-backs for nodes, with one live timer for each pair of target and key. While
 * update walks the timer list, cancelled timers are only marked dead and new ones wait in a second
 * list, because erasing or adding would move the entries in use. The sweep at the end erases the
 * dead and merges the waiting, so a timer added by a call-back first counts in the next update.
 */
#include "engine/nodes/scheduler.h"

#include <algorithm>

#include "engine/nodes/action.h"
#include "engine/nodes/node.h"

namespace mz {

void Scheduler::schedule(Node* target, Callback fn, float interval, unsigned repeat, float delay, std::string key) {
    unschedule(target, key);
    Timer t;
    t.target = target;
    t.key = std::move(key);
    t.fn = std::move(fn);
    t.interval = std::max(0.0f, interval);
    t.repeat = repeat;
    t.delay = std::max(0.0f, delay);
    t.waitingDelay = true;
    (updating_ ? pending_ : timers_).push_back(std::move(t));
}

void Scheduler::unschedule(const Node* target, const std::string& key) {
    for (auto* list : {&timers_, &pending_})
        for (auto& t : *list)
            if (t.target == target && t.key == key) t.dead = true;
    if (!updating_) compact();
}

void Scheduler::unscheduleAllForTarget(const Node* target) {
    if (!target) return;
    for (auto* list : {&timers_, &pending_})
        for (auto& t : *list)
            if (t.target == target) {
                t.dead = true;
                // A dead entry can outlast its node until the sweep, so it must not keep the
                // pointer.
                t.target = nullptr;
            }
    if (!updating_) compact();
}

bool Scheduler::isScheduled(const Node* target, const std::string& key) const {
    for (const auto* list : {&timers_, &pending_})
        for (const auto& t : *list)
            if (!t.dead && t.target == target && t.key == key) return true;
    return false;
}

size_t Scheduler::size() const {
    size_t n = 0;
    for (const auto* list : {&timers_, &pending_})
        for (const auto& t : *list) n += t.dead ? 0 : 1;
    return n;
}

void Scheduler::update(float dt) {
    updating_ = true;
    for (size_t i = 0; i < timers_.size(); ++i) {
        Timer& t = timers_[i];
        if (t.dead || (t.target && !t.target->isRunning())) continue;
        // The step that first reaches a timer does not count towards its delay; its time starts at
        // zero here.
        if (t.firstTick) {
            t.firstTick = false;
            t.elapsed = 0;
        } else {
            t.elapsed += dt;
        }
        // A large step can owe several firings; each one is a call.
        for (int guard = 0; guard < 1000 && !t.dead; ++guard) {
            // Past its delay, a timer with interval 0.5 and 1.2 elapsed fires twice, and 0.2
            // carries over.
            double due = t.waitingDelay ? t.delay : t.interval;
            if (t.elapsed + kTimeEpsilon < due) break;
            t.elapsed -= due;
            t.waitingDelay = false;
            ++t.fired;
            // The repeat count leaves out the first call: 2 gives three calls.
            bool last = t.repeat != Node::kRepeatForever && t.fired > t.repeat;
            if (last) t.dead = true;
            // Copy: the call-back may unschedule (and so reset) this timer.
            Callback fn = t.fn;
            fn(static_cast<float>(due > 0 ? due : dt));
            if (due <= 0) break;  // every-frame timers fire once a frame
        }
    }
    // Must come before the sweep, which merges waiting timers only outside an update.
    updating_ = false;
    compact();
}

void Scheduler::compact() {
    std::erase_if(timers_, [](const Timer& t) { return t.dead; });
    std::erase_if(pending_, [](const Timer& t) { return t.dead; });
    if (!updating_) {
        for (auto& t : pending_) timers_.push_back(std::move(t));
        pending_.clear();
    }
}

void Scheduler::clear() {
    timers_.clear();
    pending_.clear();
}

} // namespace mz
