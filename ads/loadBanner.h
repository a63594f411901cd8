#pragma once
// The lowest of the game's own base classes: asks the host for a banner ad
// and, once its height is known, squeezes each scene vertically so the
// banner does not cover it.
#include "engine/nodes/scene.h"
#include "engine/core/value.h"

class loadBanner : public mz::Layer {
public:
    loadBanner() = default;
    ~loadBanner() override;

    void loadBannerAd(mz::Node* layer);
    // The banner request.
    void setScale();
    void setSceneScale(mz::Node* layer);
    void stretchBack(mz::Node* layer);
    void returnFromBanner(mz::Node* node, const mz::Value* data);

protected:
    mz::Node* bannerLayer = nullptr;
};
