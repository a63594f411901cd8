#pragma once
// A fresh director with one running scene, stepped frame by frame at the
// game's fixed 1/30 s, for tests of engine behaviour.
#include <gtest/gtest.h>

#include "engine/director/director.h"
#include "engine/nodes/scene.h"

namespace mz::test {

constexpr float kFrame = 1.0f / 30.0f;

class EngineFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs `n` frames of 1/30 s.
    void frames(int n);
    // Runs frames until `seconds` of game time have passed (rounded to frames).
    void runFor(float seconds);
    // A touch down and up at a design point, in one frame.
    void tap(Vec2 p);

    Director& director() { return Director::instance(); }
    Scene* scene = nullptr;
};

} // namespace mz::test
