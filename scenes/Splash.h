#pragma once
// The publisher's splash: the animated logo with its jingle and two particle
// effects. It resets the run's promotion settings, starts the promotion
// downloader and moves on to the main menu after a fixed time.
#include <memory>

#include "ads/loadAd.h"

namespace mz {
class ParticleSystem;
class UiTimeline;
} // namespace mz

class Splash : public loadAd {
public:
    static std::unique_ptr<Splash> create();
    static std::unique_ptr<mz::Scene> createScene();
    const char* className() const override { return "Splash"; }
    bool init();
    // The logo's timeline, then the particles and the jingle a second later.
    void onEnterTransitionDidFinish() override;
    // Starts the move to the main menu (a second later); once only.
    void loadNextScene();

    mz::Node* getLogoNode() const { return logoNode; }
    mz::UiTimeline* getLogoTimeline() const { return logoTimeline; }

private:
    // 5 s after creation: whatever the promotion still waits for is dropped.
    void leave();

    mz::Node* logoNode = nullptr;
    mz::UiTimeline* logoTimeline = nullptr;
    mz::ParticleSystem* podiumParticles = nullptr;
    mz::ParticleSystem* candyParticles = nullptr;
    uint8_t isLeaving = 0;
};
