// A fade through black from one scene to the next; the new scene hears when
// the fade has finished and starts its own animation then.
#include "engine/actions/actions.h"
#include "engine/nodes/sprite.h"
#include "example_runner.h"

namespace {
class SecondScene : public mz::Scene {
public:
    bool finished = false;
    void onEnterTransitionDidFinish() override {
        mz::Scene::onEnterTransitionDidFinish();
        finished = true;
        auto s = mz::Sprite::createWithTexture(example::square(120, {80, 160, 255, 255}));
        s->setPosition(480, 320);
        addChild(std::move(s))->runAction(mz::RepeatForever::create(mz::RotateBy::create(2.0f, 360)));
    }
};
} // namespace

int main(int argc, char** argv) {
    SecondScene* second = nullptr;
    return example::run(argc, argv, {
        "fade", 3.0f,
        [&](mz::Scene& scene) {
            auto s = mz::Sprite::createWithTexture(example::square(200, {255, 200, 60, 255}));
            s->setPosition(480, 320);
            scene.addChild(std::move(s));
            scene.runAction(mz::Sequence::create(mz::DelayTime::create(1.0f), mz::CallFunc::create([&] {
                auto next = std::make_unique<SecondScene>();
                second = next.get();
                mz::Director::instance().replaceScene(std::move(next), 1.0f);
            })));
        },
        nullptr,
        [&] { return second && second->finished && mz::Director::instance().getRunningScene() == second; },
    });
}
