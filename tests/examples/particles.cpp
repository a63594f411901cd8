// Particles: a burst restarted every second at a new spot, over a steady
// rain; both are emitters of the engine's built-in kinds.
#include <algorithm>

#include "engine/actions/actions.h"
#include "engine/nodes/particle_system.h"
#include "example_runner.h"

int main(int argc, char** argv) {
    mz::ParticleSystem* burst = nullptr;
    mz::ParticleSystem* rain = nullptr;
    int bursts = 0;
    int mostAlive = 0;
    return example::run(argc, argv, {
        "particles", 3.5f,
        // Initialization
        [&](mz::Scene& scene) {
            rain = scene.addChild(mz::ParticleSystem::createRain(1000));
            rain->setPosition(480, 640);
            burst = scene.addChild(mz::ParticleSystem::createExplosion(500));
            burst->setBlendAdditive(true);
            burst->setStartColor({1.0f, 0.6f, 0.2f, 1.0f});
            burst->stopSystem();
            scene.runAction(mz::RepeatForever::create(mz::Sequence::create(
                mz::CallFunc::create([&] {
                    const float spots[3][2] = {{240, 320}, {480, 420}, {720, 320}};
                    burst->setPosition(spots[bursts % 3][0], spots[bursts % 3][1]);
                    burst->resetSystem();
                    ++bursts;
                }),
                mz::DelayTime::create(1.0f),
                mz::CallFunc::create([&] { mostAlive = std::max(mostAlive, burst->getParticleCount()); }))));
        },
        // Update: watch the burst's size just before each restart.
        [&](mz::HeadlessBackend&, double) { mostAlive = std::max(mostAlive, burst->getParticleCount()); },
        [&] { return bursts >= 3 && mostAlive > 100 && rain->getParticleCount() > 0; },
    });
}
