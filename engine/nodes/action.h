#pragma once
// Actions change a node over time. An action belongs to the node it runs on
// (through the action manager) and dies with it. Time is in seconds; an
// action's first step comes at the first action update after runAction and
// counts as time 0.
#include <memory>

namespace mz {

class Node;

template <class T>
using Own = std::unique_ptr<T>;

class Action {
public:
    virtual ~Action() = default;
    Action(const Action&) = delete;
    Action& operator=(const Action&) = delete;

    // Binds the action to its node and resets its progress. Composite actions
    // call this again on their children each time they restart them.
    virtual void startWithTarget(Node* target);
    // Advances by `dt` seconds.
    virtual void step(float dt) = 0;
    virtual bool isDone() const = 0;
    // Called once when the action finishes or is stopped.
    virtual void stop() {}

    Node* getTarget() const { return target_; }
    int getTag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

    // Set when the node's actions were stopped while this one was mid-step;
    // a composite checks it after each child so a call-back that stops its
    // own node ends the sequence there.
    bool isCancelled() const { return cancelled_ || (parent_ && parent_->isCancelled()); }
    void cancel() { cancelled_ = true; }

protected:
    Action() = default;
    void adopt(Action& child) { child.parent_ = this; }

    Node* target_ = nullptr;

private:
    Action* parent_ = nullptr;
    int tag_ = -1;
    bool cancelled_ = false;
};

// An action with a known length. update(t) sets the state at fraction t of
// the way (0 start, 1 end); eases may pass values outside 0..1.
class FiniteTimeAction : public Action {
public:
    float getDuration() const { return duration_; }
    virtual void update(float t) = 0;

protected:
    explicit FiniteTimeAction(float duration) : duration_(duration < 0 ? 0 : duration) {}
    float duration_;
};

// Runs over its duration; done once the elapsed time reaches it.
class ActionInterval : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override;
    double getElapsed() const { return elapsed_; }

protected:
    explicit ActionInterval(float duration) : FiniteTimeAction(duration) {}

private:
    double elapsed_ = 0;
    bool firstTick_ = true;
};

// Happens at once, at its first step.
class ActionInstant : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override { return done_; }

protected:
    ActionInstant() : FiniteTimeAction(0) {}

private:
    bool done_ = false;
};

// Slack when comparing accumulated frame times with durations, so 15 frames
// of 1/30 s end a 0.5 s action on the 15th frame.
constexpr double kTimeEpsilon = 1e-5;

} // namespace mz
