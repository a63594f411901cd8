/*
 * Declares the engine's ready-made actions: leaves that change one property of a node, and
 * containers that own other actions and drive them. A leaf's constructor takes only the goal;
 * members for the starting value keep placeholder defaults, so startWithTarget has to come before
 * the first update. Progress then arrives as a fraction t of the duration, not in seconds.
 * Containers and eases take their children by moved pointer and override start, update and stop,
 * because a child has no other link to the node.
 */
#pragma once
// The engine's actions. Each has a static create() returning the owning
// pointer that Node::runAction takes. Durations in seconds, angles in degrees
// (clockwise positive), opacity 0..255, design units.
#include <functional>
#include <memory>
#include <vector>

#include "engine/nodes/action.h"
#include "engine/core/math.h"

namespace mz {

// --- movement ---------------------------------------------------------------

class MoveTo : public ActionInterval {
public:
    static Own<MoveTo> create(float duration, Vec2 to);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    // Only the goal is known here. from_ stays at (0, 0), Vec2's default, until the action has a
    // target.
    explicit MoveTo(float duration, Vec2 to) : ActionInterval(duration), to_(to) {}

private:
    Vec2 to_, from_;
};

// Moves by an offset. Several at once on one node add up (a shake on a node
// that is also moving), because each applies only its own change.
class MoveBy : public ActionInterval {
public:
    static Own<MoveBy> create(float duration, Vec2 delta);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    explicit MoveBy(float duration, Vec2 delta) : ActionInterval(duration), delta_(delta) {}

private:
    // Remembering the share already given is what lets moves add up: with 40 of a 100 unit move
    // applied, reaching the halfway point takes a change of 10, wherever the node is by then.
    Vec2 delta_, applied_;
};

class ScaleTo : public ActionInterval {
public:
    static Own<ScaleTo> create(float duration, float s) { return create(duration, s, s); }
    static Own<ScaleTo> create(float duration, float sx, float sy);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    ScaleTo(float duration, float sx, float sy) : ActionInterval(duration), endX_(sx), endY_(sy) {}

protected:
    // Protected and not const, so that ScaleBy can reuse these fields with ends worked out at its
    // start.
    float endX_, endY_, startX_ = 1, startY_ = 1;
};

// Multiplies the scale the node has when the action starts.
class ScaleBy : public ScaleTo {
public:
    // Declaring create here also hides ScaleTo's overloads, which would otherwise build a plain
    // ScaleTo.
    static Own<ScaleBy> create(float duration, float s) { return create(duration, s, s); }
    static Own<ScaleBy> create(float duration, float sx, float sy);
    void startWithTarget(Node* target) override;
    // The factors passed to the base are provisional ends. The real ones depend on the node's
    // scale at the start: factor 2 on a node at 0.5 means an end of 1, not 2.
    ScaleBy(float duration, float sx, float sy) : ScaleTo(duration, sx, sy), factorX_(sx), factorY_(sy) {}

private:
    float factorX_, factorY_;
};

// Turns the short way round to the given angle.
class RotateTo : public ActionInterval {
public:
    static Own<RotateTo> create(float duration, float degrees);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    RotateTo(float duration, float degrees) : ActionInterval(duration), to_(degrees) {}

private:
    // The short way from 350 to 10 degrees is +20, not -340, so the signed difference is kept
    // apart from the goal.
    float to_, from_ = 0, diff_ = 0;
};

class RotateBy : public ActionInterval {
public:
    static Own<RotateBy> create(float duration, float degrees);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    RotateBy(float duration, float degrees) : ActionInterval(duration), delta_(degrees) {}

private:
    // Kept as given, without wrapping: 720 stays two full turns, and a negative value turns
    // anticlockwise.
    float delta_, from_ = 0;
};

// --- colour and opacity -----------------------------------------------------

class FadeTo : public ActionInterval {
public:
    static Own<FadeTo> create(float duration, uint8_t opacity);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    FadeTo(float duration, uint8_t opacity) : ActionInterval(duration), to_(opacity) {}

private:
    uint8_t to_;
    float from_ = 255;
};

// Fades from the current opacity to 255.
class FadeIn : public FadeTo {
public:
    static Own<FadeIn> create(float duration);
    // Only the goal is fixed. A node already at 255 shows no change, so set a lower opacity first
    // if it should appear gradually.
    explicit FadeIn(float duration) : FadeTo(duration, 255) {}
};

// Fades from the current opacity to 0.
class FadeOut : public FadeTo {
public:
    static Own<FadeOut> create(float duration);
    explicit FadeOut(float duration) : FadeTo(duration, 0) {}
};

class TintTo : public ActionInterval {
public:
    static Own<TintTo> create(float duration, uint8_t r, uint8_t g, uint8_t b);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    TintTo(float duration, Color3B to) : ActionInterval(duration), to_(to) {}

private:
    // from_ is white until the action starts, since Color3B's channels default to 255.
    Color3B to_, from_;
};

// --- time and flow ------------------------------------------------------------

class DelayTime : public ActionInterval {
public:
    static Own<DelayTime> create(float duration);
    // Empty because the wait lies wholly in the duration, which holds back the later steps of a
    // Sequence.
    void update(float) override {}
    explicit DelayTime(float duration) : ActionInterval(duration) {}
};

// Runs a function once, when reached.
class CallFunc : public ActionInstant {
public:
    static Own<CallFunc> create(std::function<void()> fn);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    // The function, with all it captured, lives as long as this action. Anything captured by
    // reference or raw pointer must still exist when the call comes.
    explicit CallFunc(std::function<void()> fn) : fn_(std::move(fn)) {}

private:
    std::function<void()> fn_;
    // Belongs to one run: under Repeat the same object is started again, so it must be false at
    // each start for the function to run each time.
    bool fired_ = false;
};

class Show : public ActionInstant {
public:
    static Own<Show> create() { return std::make_unique<Show>(); }
    void update(float) override;
};

class Hide : public ActionInstant {
public:
    static Own<Hide> create() { return std::make_unique<Hide>(); }
    void update(float) override;
};

// Holds a goal but no starting point, as an instant has nothing to blend between.
class Place : public ActionInstant {
public:
    static Own<Place> create(Vec2 p) { return std::make_unique<Place>(p); }
    explicit Place(Vec2 p) : at_(p) {}
    void update(float) override;

private:
    Vec2 at_;
};

// Runs its steps one after another. Steps of zero length that fall due in
// the same frame all run in that frame, in order.
class Sequence : public ActionInterval {
public:
    template <class... A>
    static Own<Sequence> create(Own<A>... steps) {
        // The comma fold pushes from left to right, so the list keeps the order in which the steps
        // were written, whatever mix of action types they are.
        std::vector<Own<FiniteTimeAction>> list;
        (list.push_back(std::move(steps)), ...);
        return std::make_unique<Sequence>(std::move(list));
    }
    static Own<Sequence> create(std::vector<Own<FiniteTimeAction>> steps) {
        return std::make_unique<Sequence>(std::move(steps));
    }
    explicit Sequence(std::vector<Own<FiniteTimeAction>> steps);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    // Steps may have something to undo, as Animate does when it puts back the first picture, and
    // they can be told to stop only through their owner.
    void stop() override;

private:
    std::vector<Own<FiniteTimeAction>> steps_;
    // One span per step, each following on from the last: steps of 1 s and 3 s meet a quarter of
    // the way through. Doubles keep the rounding error small when many float durations are summed.
    std::vector<double> begins_, ends_;
    std::vector<bool> started_;
    size_t cursor_ = 0;
};

// Runs its parts together; lasts as long as the longest.
class Spawn : public ActionInterval {
public:
    template <class... A>
    static Own<Spawn> create(Own<A>... parts) {
        std::vector<Own<FiniteTimeAction>> list;
        (list.push_back(std::move(parts)), ...);
        return std::make_unique<Spawn>(std::move(list));
    }
    explicit Spawn(std::vector<Own<FiniteTimeAction>> parts);
    void startWithTarget(Node* target) override;
    // Parts can differ in length, so t needs converting for each one. With parts of 1 s and 3 s, t
    // = 0.5 is 1.5 s in: the short part is over and the long one is halfway.
    void update(float t) override;
    void stop() override;

private:
    std::vector<Own<FiniteTimeAction>> parts_;
};

// Runs an action `times` times in a row.
class Repeat : public ActionInterval {
public:
    static Own<Repeat> create(Own<FiniteTimeAction> inner, unsigned times);
    // times is unsigned, so a negative argument turns into a huge count.
    Repeat(Own<FiniteTimeAction> inner, unsigned times);
    void startWithTarget(Node* target) override;
    // t spans all the rounds together. For a 2 s action repeated 3 times, t = 0.5 is 3 s in: one
    // round complete and the second halfway.
    void update(float t) override;
    void stop() override;
    unsigned getTimes() const { return times_; }

private:
    // A single object is replayed, not a copy per round, so whatever it tracks during a run must
    // be reset by its own startWithTarget.
    Own<FiniteTimeAction> inner_;
    unsigned times_;
    uint64_t completed_ = 0;
};

// Restarts its action each time it ends, carrying over the spare time.
class RepeatForever : public Action {
public:
    static Own<RepeatForever> create(Own<ActionInterval> inner);
    explicit RepeatForever(Own<ActionInterval> inner);
    void startWithTarget(Node* target) override;
    // Overrides step instead of update, as an endless action has no total duration to take a
    // fraction of. If 0.05 s of a 1 s round is left and dt is 0.1, the next round begins 0.05 s
    // in.
    void step(float dt) override;
    // Never finishes by itself, so it has to be stopped from outside. It is not a FiniteTimeAction
    // either, so Sequence, Spawn and Repeat cannot hold it.
    bool isDone() const override { return false; }
    void stop() override;

private:
    Own<ActionInterval> inner_;
};

// --- eases: reshape an action's time ------------------------------------------

namespace ease {
// The back and elastic curves leave the range 0..1 on the way, so an eased action must cope with
// such a t; Animate clamps it.
float backInOut(float t);
float elasticInOut(float t, float period);
float bounceOut(float t);
float bounceInOut(float t);
float exponentialIn(float t);
float exponentialInOut(float t);
float cubicIn(float t);
} // namespace ease

class EaseAction : public ActionInterval {
public:
    explicit EaseAction(Own<ActionInterval> inner);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;

protected:
    // The one thing a subclass must supply. It is const, so the curve should depend on t and fixed
    // settings, not on earlier calls.
    virtual float ease(float t) const = 0;
    Own<ActionInterval> inner_;
};

// Writes the whole class except the body of ease, which is only declared: each name listed below
// needs its own definition in a source file, or linking fails.
#define MZ_DECLARE_EASE(Name)                                                           \
    class Name : public EaseAction {                                                    \
    public:                                                                             \
        static Own<Name> create(Own<ActionInterval> inner) {                            \
            return std::make_unique<Name>(std::move(inner));                            \
        }                                                                               \
        using EaseAction::EaseAction;                                                   \
                                                                                        \
    protected:                                                                          \
        float ease(float t) const override;                                             \
    };
MZ_DECLARE_EASE(EaseBackInOut)
MZ_DECLARE_EASE(EaseBounceInOut)
MZ_DECLARE_EASE(EaseExponentialIn)
MZ_DECLARE_EASE(EaseExponentialInOut)
MZ_DECLARE_EASE(EaseCubicActionIn)
#undef MZ_DECLARE_EASE

class EaseElasticInOut : public EaseAction {
public:
    // Period 0.3 is the usual spring; smaller is stiffer.
    static Own<EaseElasticInOut> create(Own<ActionInterval> inner, float period = 0.3f) {
        return std::make_unique<EaseElasticInOut>(std::move(inner), period);
    }
    // Written out by hand because the macro's classes have no room for the extra period.
    EaseElasticInOut(Own<ActionInterval> inner, float period) : EaseAction(std::move(inner)), period_(period) {}

protected:
    float ease(float t) const override { return ease::elasticInOut(t, period_); }

private:
    float period_;
};

} // namespace mz
