/*
 * Turns steps of time into calls of update(): interval actions pass the elapsed fraction, instant
 * ones pass 1 once and are done.
 */
#include "engine/nodes/action.h"

#include <algorithm>

namespace mz {

void Action::startWithTarget(Node* target) { target_ = target; }

void ActionInterval::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    elapsed_ = 0;
    firstTick_ = true;
}

// The first step's dt is dropped: with a duration of 0.5, steps of 0.25 give 0, 0.5 and 1.
void ActionInterval::step(float dt) {
    if (firstTick_) {
        firstTick_ = false;
        elapsed_ = 0;
    } else {
        elapsed_ += dt;
    }
    // A zero duration skips the division and ends at once.
    float t = 1.0f;
    if (duration_ > 0) {
        t = static_cast<float>(std::clamp(elapsed_ / duration_, 0.0, 1.0));
        if (elapsed_ + kTimeEpsilon >= duration_) t = 1.0f;
    }
    update(t);
}

bool ActionInterval::isDone() const { return !firstTick_ && elapsed_ + kTimeEpsilon >= duration_; }

void ActionInstant::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    done_ = false;
}

void ActionInstant::step(float) {
    update(1.0f);
    done_ = true;
}

} // namespace mz
