#pragma once
// The first scene: shows nothing, writes the launch values of the stored
// settings and hands over to the next scene a moment later.
#include "ads/loadAd.h"

class Policy : public loadAd {
public:
    static std::unique_ptr<Policy> create();
    static std::unique_ptr<mz::Scene> createScene();
    const char* className() const override { return "Policy"; }
    bool init();
    void onEnterTransitionDidFinish() override;

private:
    bool handedOver = false;
};
