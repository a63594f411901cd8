// A sequence: a square slides right with a back-in-out ease, a call-back
// turns it green, then it pulses for ever.
#include "engine/actions/actions.h"
#include "engine/nodes/sprite.h"
#include "example_runner.h"

int main(int argc, char** argv) {
    mz::Sprite* box = nullptr;
    bool calledBack = false;
    return example::run(argc, argv, {
        "sequence", 3.0f,
        // Initialization
        [&](mz::Scene& scene) {
            box = scene.addChild(mz::Sprite::createWithTexture(example::square(80, {255, 255, 255, 255})));
            box->setPosition(200, 320);
            box->setColor({255, 80, 80});
            box->runAction(mz::Sequence::create(
                mz::EaseBackInOut::create(mz::MoveTo::create(1.0f, {760, 320})),
                mz::CallFunc::create([&] { box->setColor({80, 220, 80}); calledBack = true; }),
                mz::DelayTime::create(0.2f)));
            box->runAction(mz::RepeatForever::create(mz::Sequence::create(
                mz::ScaleTo::create(0.3f, 1.2f), mz::ScaleTo::create(0.3f, 1.0f))));
        },
        nullptr,
        // The update and draw are the engine's; check where it ended.
        [&] { return calledBack && box->getPosition() == mz::Vec2(760, 320) && box->getColor().g == 220; },
    });
}
