/*
 * Moves, scales, turns, fades and tints nodes over time, and combines such actions into sequences,
 * parallel groups, repeats and eased versions. Starting an action captures the node's current
 * state, and update(t) then sets the state for progress t, so a start has to come before the first
 * update and again before a rerun. Containers turn their own progress into progress for the
 * actions inside them and pass it down through update. An ease may hand down a t that runs
 * backwards or leaves 0..1, so the code below cannot count on t only growing.
 */
#include "engine/actions/actions.h"

#include <algorithm>
#include <cmath>

#include "engine/nodes/node.h"

namespace mz {
namespace {
float lerp(float a, float b, float t) { return a + (b - a) * t; }
} // namespace

// --- movement ---------------------------------------------------------------

Own<MoveTo> MoveTo::create(float duration, Vec2 to) { return std::make_unique<MoveTo>(duration, to); }
// The start point is read here and not at creation, so a move late in a sequence sets out from
// wherever the earlier steps left the node.
void MoveTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    from_ = target->getPosition();
}
void MoveTo::update(float t) { target_->setPosition(lerp(from_.x, to_.x, t), lerp(from_.y, to_.y, t)); }

Own<MoveBy> MoveBy::create(float duration, Vec2 delta) { return std::make_unique<MoveBy>(duration, delta); }
void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    applied_ = {};
}
// Adds only the difference from what was applied before, so other movement of the node in the
// meantime survives and two MoveBy can run together. With a delta of 100, t = 0.25 adds 25 and t =
// 0.5 adds another 25; going back to t = 0 takes all 50 away again.
void MoveBy::update(float t) {
    Vec2 want = delta_ * t;
    target_->setPosition(target_->getPosition() + (want - applied_));
    applied_ = want;
}

Own<ScaleTo> ScaleTo::create(float duration, float sx, float sy) { return std::make_unique<ScaleTo>(duration, sx, sy); }
void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startX_ = target->getScaleX();
    startY_ = target->getScaleY();
}
void ScaleTo::update(float t) { target_->setScale(lerp(startX_, endX_, t), lerp(startY_, endY_, t)); }

Own<ScaleBy> ScaleBy::create(float duration, float sx, float sy) { return std::make_unique<ScaleBy>(duration, sx, sy); }
// The end scale depends on the scale found at the start, so it is worked out after the base has
// captured it: scale 2 with factor 1.5 ends at 3, and a second run ends at 4.5.
void ScaleBy::startWithTarget(Node* target) {
    ScaleTo::startWithTarget(target);
    endX_ = startX_ * factorX_;
    endY_ = startY_ * factorY_;
}

Own<RotateTo> RotateTo::create(float duration, float degrees) { return std::make_unique<RotateTo>(duration, degrees); }
// Turns the short way round. From 350 to 10 the remainder is -340, which becomes +20, so the node
// ends at 370, the same direction as 10.
void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    from_ = target->getRotation();
    diff_ = std::fmod(to_ - from_, 360.0f);
    if (diff_ > 180) diff_ -= 360;
    if (diff_ < -180) diff_ += 360;
}
void RotateTo::update(float t) { target_->setRotation(from_ + diff_ * t); }

Own<RotateBy> RotateBy::create(float duration, float degrees) { return std::make_unique<RotateBy>(duration, degrees); }
void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    from_ = target->getRotation();
}
// Sets the angle from the captured start, so unlike MoveBy it overwrites any other rotation made
// while it runs.
void RotateBy::update(float t) { target_->setRotation(from_ + delta_ * t); }

// --- colour and opacity -----------------------------------------------------

Own<FadeTo> FadeTo::create(float duration, uint8_t opacity) { return std::make_unique<FadeTo>(duration, opacity); }
void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    from_ = target->getOpacity();
}
// A back ease can give t of about -0.1, which takes a fade from 0 to 255 down to about -25, so the
// value must be clamped before it becomes a byte.
void FadeTo::update(float t) { target_->setOpacity(clampByte(lerp(from_, to_, t))); }

Own<FadeIn> FadeIn::create(float duration) { return std::make_unique<FadeIn>(duration); }
Own<FadeOut> FadeOut::create(float duration) { return std::make_unique<FadeOut>(duration); }

Own<TintTo> TintTo::create(float duration, uint8_t r, uint8_t g, uint8_t b) {
    return std::make_unique<TintTo>(duration, Color3B{r, g, b});
}
void TintTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    from_ = target->getColor();
}
void TintTo::update(float t) {
    target_->setColor({clampByte(lerp(from_.r, to_.r, t)), clampByte(lerp(from_.g, to_.g, t)),
                       clampByte(lerp(from_.b, to_.b, t))});
}

// --- time and flow ------------------------------------------------------------

Own<DelayTime> DelayTime::create(float duration) { return std::make_unique<DelayTime>(duration); }

Own<CallFunc> CallFunc::create(std::function<void()> fn) { return std::make_unique<CallFunc>(std::move(fn)); }
// Rearms the call-back, so each run inside a repeat fires it once more.
void CallFunc::startWithTarget(Node* target) {
    ActionInstant::startWithTarget(target);
    fired_ = false;
}
// Containers may update a finished step again, so the flag lets the function through once per
// start. It is set before the call, so an update made from within the function does not fire it
// again.
void CallFunc::update(float) {
    if (fired_) return;
    fired_ = true;
    if (fn_) fn_();
}

void Show::update(float) { target_->setVisible(true); }
void Hide::update(float) { target_->setVisible(false); }
// Like Show and Hide, this ignores t: any update, even one with 0, applies the full effect.
void Place::update(float) { target_->setPosition(at_); }

// Null steps are dropped, then each remaining step gets its begin and end on a common time line.
// Durations 0.5, 0.25 and 1 give begins 0, 0.5, 0.75 and ends 0.5, 0.75, 1.75. The sum is kept in
// double so that rounding does not build up over many steps.
Sequence::Sequence(std::vector<Own<FiniteTimeAction>> steps) : ActionInterval(0), steps_(std::move(steps)) {
    std::erase(steps_, nullptr);
    double at = 0;
    for (auto& s : steps_) {
        adopt(*s);
        begins_.push_back(at);
        at += s->getDuration();
        ends_.push_back(at);
    }
    duration_ = static_cast<float>(at);
    started_.assign(steps_.size(), false);
}

// No step is started here. Sequence::update starts each one on reaching it, so that it captures
// the state left by the step before.
void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    started_.assign(steps_.size(), false);
    cursor_ = 0;
}

void Sequence::update(float t) {
    if (steps_.empty()) return;
    const double local = static_cast<double>(t) * duration_;
    const size_t n = steps_.size();
    auto fraction = [&](size_t i) {
        double d = steps_[i]->getDuration();
        return d > 0 ? static_cast<float>((local - begins_[i]) / d) : 1.0f;
    };
    auto enter = [&](size_t i) {
        if (!started_[i]) {
            started_[i] = true;
            steps_[i]->startWithTarget(target_);
        }
    };

    // An ease may pull time back into an earlier step: rewind the steps
    // after it to their start (call-backs never fire twice).
    size_t due = 0;
    while (due < n && local + kTimeEpsilon >= ends_[due]) ++due;
    if (due < cursor_) {
        // Latest step first, so that changes are undone in the reverse of the order they were
        // made. The cursor equals n once all steps have finished, hence the min. The started flags
        // stay set, so these steps keep their captured start values when time moves forward again.
        for (size_t i = std::min(cursor_, n - 1); i > due; --i)
            if (started_[i]) steps_[i]->update(0.0f);
        cursor_ = due;
    }

    // Forward: finish each step whose end has been reached, in order. The
    // cursor moves on before a step's call-back can change anything.
    while (cursor_ < n) {
        size_t i = cursor_;
        enter(i);
        if (local + kTimeEpsilon >= ends_[i]) {
            ++cursor_;
            steps_[i]->update(1.0f);
            // The step may have run a call-back that cancelled this sequence, so nothing more is
            // touched after that.
            if (isCancelled()) return;
            steps_[i]->stop();
            if (isCancelled()) return;
            continue;
        }
        steps_[i]->update(fraction(i));
        break;
    }
}

// Only the current step can need stopping: the earlier ones were stopped as they finished and
// later ones are not running.
void Sequence::stop() {
    if (cursor_ < steps_.size() && started_[cursor_]) steps_[cursor_]->stop();
}

// Lasts as long as its longest part.
Spawn::Spawn(std::vector<Own<FiniteTimeAction>> parts) : ActionInterval(0), parts_(std::move(parts)) {
    std::erase(parts_, nullptr);
    float d = 0;
    for (auto& p : parts_) {
        adopt(*p);
        d = std::max(d, p->getDuration());
    }
    duration_ = d;
}

void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    for (auto& p : parts_) p->startWithTarget(target);
}

void Spawn::update(float t) {
    for (auto& p : parts_) {
        float d = p->getDuration();
        float local = d > 0 ? std::min(1.0f, t * duration_ / d) : 1.0f;
        p->update(local);
        if (isCancelled()) return;
    }
}

// Finished parts are not stopped during update, so all of them are stopped here.
void Spawn::stop() {
    for (auto& p : parts_) p->stop();
}

Own<Repeat> Repeat::create(Own<FiniteTimeAction> inner, unsigned times) {
    return std::make_unique<Repeat>(std::move(inner), times);
}

Repeat::Repeat(Own<FiniteTimeAction> inner, unsigned times) : ActionInterval(0), inner_(std::move(inner)), times_(times) {
    if (inner_) adopt(*inner_);
    double d = inner_ ? static_cast<double>(inner_->getDuration()) * times_ : 0;
    duration_ = static_cast<float>(d);
}

void Repeat::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    completed_ = 0;
    if (inner_) inner_->startWithTarget(target);
}

void Repeat::update(float t) {
    if (!inner_ || times_ == 0) return;
    const double innerDuration = inner_->getDuration();
    if (innerDuration <= 0) {
        // Nothing to spread over time; a few thousand runs at most, so an
        // endless repeat of an empty step cannot stall the frame.
        const uint64_t runs = std::min<uint64_t>(times_, 1000);
        while (completed_ < runs) {
            inner_->update(1.0f);
            inner_->stop();
            if (++completed_ < runs) inner_->startWithTarget(target_);
            if (isCancelled()) return;
        }
        return;
    }
    const double total = static_cast<double>(t) * duration_;
    // The epsilon keeps a quotient just under a whole number, through rounding, from holding a
    // finished run back.
    const uint64_t due = std::min<uint64_t>(times_, static_cast<uint64_t>(std::floor(total / innerDuration + kTimeEpsilon)));
    while (completed_ < due) {
        inner_->update(1.0f);
        if (isCancelled()) return;
        inner_->stop();
        ++completed_;
        // Restarting makes the inner action capture its start state afresh, so a MoveBy goes on
        // from where the last run ended.
        if (completed_ < times_) inner_->startWithTarget(target_);
    }
    if (completed_ < times_) inner_->update(static_cast<float>((total - static_cast<double>(completed_) * innerDuration) / innerDuration));
}

void Repeat::stop() {
    if (inner_ && completed_ < times_) inner_->stop();
}

Own<RepeatForever> RepeatForever::create(Own<ActionInterval> inner) {
    return std::make_unique<RepeatForever>(std::move(inner));
}

RepeatForever::RepeatForever(Own<ActionInterval> inner) : inner_(std::move(inner)) {
    if (inner_) adopt(*inner_);
}

void RepeatForever::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    if (inner_) inner_->startWithTarget(target);
}

// Passes frame time straight to the inner action and restarts it when done. A long frame can
// complete several short runs, so the loop goes on until the inner action is no longer done or the
// guard runs out.
void RepeatForever::step(float dt) {
    if (!inner_) return;
    inner_->step(dt);
    if (isCancelled()) return;
    // At most one restart per frame for an empty action.
    for (int guard = 0; inner_->isDone() && guard < 1000; ++guard) {
        // Time past the end of the run is carried into the next, so the loop does not drift: 0.6
        // elapsed of 0.5 leaves 0.1. It has to be read before the restart.
        double spare = inner_->getElapsed() - inner_->getDuration();
        inner_->stop();
        inner_->startWithTarget(target_);
        inner_->step(0);
        if (isCancelled() || inner_->getDuration() <= 0) return;
        if (spare > kTimeEpsilon) inner_->step(static_cast<float>(spare));
        if (isCancelled()) return;
    }
}

void RepeatForever::stop() {
    if (inner_) inner_->stop();
}

// --- eases ----------------------------------------------------------------------

namespace ease {
// Overshoots at both ends: 0.25 gives about -0.1 and 0.75 about 1.1.
float backInOut(float t) {
    const float s = 1.70158f * 1.525f;
    t *= 2;
    if (t < 1) return 0.5f * (t * t * ((s + 1) * t - s));
    t -= 2;
    return 0.5f * (t * t * ((s + 1) * t + s) + 2);
}

// The ends are returned exactly because the damped wave does not reach 0 and 1 by itself. Shifting
// it by a quarter period makes both halves meet at 0.5 in the middle. A period of 0 or less falls
// back to 0.45.
float elasticInOut(float t, float period) {
    if (t <= 0 || t >= 1) return t <= 0 ? 0.0f : 1.0f;
    float p = period > 0 ? period : 0.3f * 1.5f;
    float s = p / 4;
    t = t * 2 - 1;
    float wave = std::sin((t - s) * 2 * kPi / p);
    if (t < 0) return -0.5f * std::pow(2.0f, 10 * t) * wave;
    return std::pow(2.0f, -10 * t) * wave * 0.5f + 1;
}

// Four arcs of one parabola, each shifted so that neighbours meet at 1: at t = 1 / 2.75 the first
// gives 1 and the second 0.25 + 0.75.
float bounceOut(float t) {
    if (t < 1 / 2.75f) return 7.5625f * t * t;
    if (t < 2 / 2.75f) {
        t -= 1.5f / 2.75f;
        return 7.5625f * t * t + 0.75f;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return 7.5625f * t * t + 0.9375f;
    }
    t -= 2.625f / 2.75f;
    return 7.5625f * t * t + 0.984375f;
}

float bounceInOut(float t) {
    if (t < 0.5f) return 0.5f * (1 - bounceOut(1 - 2 * t));
    return 0.5f * bounceOut(2 * t - 1) + 0.5f;
}

// Without the test, t = 0 would give 2^-10, about 0.001, and the action would start with a small
// jump.
float exponentialIn(float t) { return t <= 0 ? 0.0f : std::pow(2.0f, 10 * (t - 1)); }

float exponentialInOut(float t) {
    if (t <= 0 || t >= 1) return t <= 0 ? 0.0f : 1.0f;
    t *= 2;
    if (t < 1) return 0.5f * std::pow(2.0f, 10 * (t - 1));
    return 0.5f * (2 - std::pow(2.0f, -10 * (t - 1)));
}

float cubicIn(float t) { return t * t * t; }
} // namespace ease

// The base is initialised before inner_, so the duration is read before the pointer is moved away.
EaseAction::EaseAction(Own<ActionInterval> inner)
    : ActionInterval(inner ? inner->getDuration() : 0), inner_(std::move(inner)) {
    if (inner_) adopt(*inner_);
}
void EaseAction::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (inner_) inner_->startWithTarget(target);
}
// Only the progress is bent; the duration stays that of the inner action, which is driven through
// update and not through its own step.
void EaseAction::update(float t) {
    if (inner_) inner_->update(ease(t));
}
void EaseAction::stop() {
    if (inner_) inner_->stop();
}

float EaseBackInOut::ease(float t) const { return ease::backInOut(t); }
float EaseBounceInOut::ease(float t) const { return ease::bounceInOut(t); }
float EaseExponentialIn::ease(float t) const { return ease::exponentialIn(t); }
float EaseExponentialInOut::ease(float t) const { return ease::exponentialInOut(t); }
float EaseCubicActionIn::ease(float t) const { return ease::cubicIn(t); }

} // namespace mz
