/*
 * Gives each test a new director, since SetUp destroys any earlier instance first, and steps it by
 * hand.
 */
#include "support/engine_fixture.h"

#include <cmath>

namespace mz::test {

void EngineFixture::SetUp() {
    Director::destroyInstance();
    auto s = Scene::create();
    scene = s.get();
    director().runWithScene(std::move(s));
}

void EngineFixture::TearDown() { Director::destroyInstance(); }

void EngineFixture::frames(int n) {
    for (int i = 0; i < n; ++i) director().mainLoop(kFrame);
}

void EngineFixture::runFor(float seconds) { frames(static_cast<int>(std::lround(seconds / kFrame))); }

void EngineFixture::tap(Vec2 p) {
    director().queueInput(TouchEvent{TouchPhase::Began, 1, p});
    director().queueInput(TouchEvent{TouchPhase::Ended, 1, p});
    frames(1);
}

} // namespace mz::test
