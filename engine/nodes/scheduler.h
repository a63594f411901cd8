#pragma once
// Timed call-backs per target, in seconds of game time. A timer of a node that
// is not running waits; the node's clean-up removes its timers. Timers added
// during an update first count at the next update.
#include <functional>
#include <string>
#include <vector>

namespace mz {

class Node;

class Scheduler {
public:
    using Callback = std::function<void(float dt)>;

    // Fires after `delay`, then every `interval` (0 = every frame) `repeat`
    // more times (Node::kRepeatForever for no end). A second schedule with the
    // same target and key replaces the first. A null target is never paused.
    void schedule(Node* target, Callback fn, float interval, unsigned repeat, float delay, std::string key);
    void unschedule(const Node* target, const std::string& key);
    void unscheduleAllForTarget(const Node* target);
    bool isScheduled(const Node* target, const std::string& key) const;
    size_t size() const;

    void update(float dt);
    void clear();

private:
    struct Timer {
        Node* target = nullptr;
        std::string key;
        Callback fn;
        float interval = 0;
        unsigned repeat = 0;
        float delay = 0;
        double elapsed = 0;
        unsigned fired = 0;
        bool waitingDelay = true;
        bool firstTick = true;
        bool dead = false;
    };
    void compact();

    std::vector<Timer> timers_;
    std::vector<Timer> pending_;
    bool updating_ = false;
};

} // namespace mz
