#pragma once
// Shows part of a picture as a bar that fills with its percentage.
#include "engine/nodes/action.h"
#include "engine/nodes/sprite.h"

namespace mz {

class ProgressTimer : public Sprite {
public:
    enum class Type { Bar };
    static std::unique_ptr<ProgressTimer> create(const std::string& file);
    const char* className() const override { return "ProgressTimer"; }

    void setType(Type t) { type_ = t; }
    Type getType() const { return type_; }
    // Where the bar grows from (0..1 of the content); (0, y) grows rightwards.
    void setMidpoint(Vec2 m) { midpoint_ = m; }
    Vec2 getMidpoint() const { return midpoint_; }
    // 1 on an axis: that axis grows with the percentage; 0: always full.
    void setBarChangeRate(Vec2 r) { rate_ = r; }
    Vec2 getBarChangeRate() const { return rate_; }
    // 0..100.
    void setPercentage(float p) { percentage_ = std::clamp(p, 0.0f, 100.0f); }
    float getPercentage() const { return percentage_; }

protected:
    void draw(RenderContext& ctx, const Affine& toWindow, float globalZ) override;

private:
    Type type_ = Type::Bar;
    Vec2 midpoint_{0.5f, 0.5f};
    Vec2 rate_{1, 1};
    float percentage_ = 0;
};

// Moves a progress timer's percentage to a value.
class ProgressTo : public ActionInterval {
public:
    static Own<ProgressTo> create(float duration, float percent) { return std::make_unique<ProgressTo>(duration, percent); }
    ProgressTo(float duration, float percent) : ActionInterval(duration), to_(percent) {}
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    float to_, from_ = 0;
};

} // namespace mz
