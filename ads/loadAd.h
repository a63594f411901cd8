#pragma once
// The base of every scene and overlay layer: the interstitial loading screen
// with its filling bar, and the talk with the host's interstitial ads.
#include "engine/nodes/progress_timer.h"
#include "frame/Animations.h"
#include "frame/Music.h"

namespace mz {
class Menu;
class ParticleSystem;
class Sprite;
} // namespace mz

class loadAd : public Animations, public Music {
public:
    loadAd() = default;

    void loadInterAd(mz::Node* layer, mz::Menu* menu);
    void showImage();
    void returnFromAD(mz::Node* node, const mz::Value* data);
    void onCloseReturn(mz::Node* node, const mz::Value* data);

    mz::Sprite* getLoadingScreen() const { return loadingBg; }

    // Play without a pointer: where the focus starts in this scene, and the
    // button that goes on once the scene is done (none until then).
    virtual mz::Node* focusStart() const { return nullptr; }
    virtual mz::Node* goOnButton() const { return nullptr; }

protected:
    mz::Node* interLayer = nullptr;
    mz::Sprite* loadingBg = nullptr;
    mz::Sprite* loadingStrip = nullptr;
    mz::Sprite* loadingTextBg = nullptr;
    mz::Sprite* loadingPublisher = nullptr;
    mz::Sprite* loadingTitle = nullptr;
    mz::Vec2 loadingP1, loadingP2, loadingP3, loadingP4;
    mz::ParticleSystem* loadingParticles = nullptr;
    mz::ProgressTimer* loadingBar = nullptr;
    mz::Menu* interMenu = nullptr;

private:
    void endLoadingScreen();
    void callbackA();
    void callbackB(const char* line);
    void callbackC();
    void callbackD();
};
