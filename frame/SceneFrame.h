#pragma once
// The skeleton every frame scene is built on: the touch listener, back and
// next buttons, the interstitial loading screen, the black strip, the exit
// layer, the completion burst and the touch sparkle, and the banner scaling
// as the last step. A scene derives from this and adds its own objects
// between buildFrame() and finishFrame().
#include <memory>
#include <optional>

#include "ads/loadAd.h"
#include "engine/nodes/menu.h"
#include "engine/nodes/particle_system.h"
#include "frame/StepTable.h"

class exitMenu;

// Where a scene puts its navigation.
struct FrameLayout {
    mz::Vec2 backPosition;
    mz::Vec2 nextPosition;
    int menuZ = 5;
};

class SceneFrame : public loadAd {
public:
    // The navigation buttons' action: stop everything, then change scene.
    void eventHandler(mz::MenuItem* sender);

    mz::MenuItemImage* getBackItem() const { return backItem; }
    mz::MenuItemImage* getNextItem() const { return nextItem; }
    mz::Menu* getNavMenu() const { return navMenu; }
    mz::ParticleSystem* getCompletionBurst() const { return completionBurst; }
    mz::ParticleSystem* getTouchSparkle() const { return touchSparkle; }

    // Stops the loops the scene started, and what it started during its
    // fade out: the outgoing scene runs on until the middle of the fade, so
    // a node's sequence may start a loop or a line there that must not play
    // on into the next scene. Other one-shot sounds (the camera's chime)
    // play out across the fade.
    void onExit() override;

    const StepTable& stepTable() const { return steps; }
    // Whether the scene waits for the player: entered, its loading screen
    // and exit panel away, a step row enabled and no item held.
    bool waitsForPlayer() const;
    // Restarts the burst and plays the completion chime.
    void completionEffect();

protected:
    // During a fade out of this scene: the director already names another.
    bool isLeaving() const override;

    // Steps before the scene's own content, in their order: texture cache
    // purged, touch listener, buttons and menu, loading screen, black strip,
    // exit layer, burst and sparkle.
    void buildFrame(const FrameLayout& layout);
    // The last creation step: the banner scaling.
    void finishFrame();
    // The pieces of buildFrame, for the scenes that lay out their own
    // buttons: the swallowing touch listener bound to the handlers below;
    // the black strip (z 20) and the exit layer (z 100) created with `menu`;
    // the completion burst, stopped, for the scene to add where it wants it.
    void listenToTouches();
    void addStripAndExitLayer(mz::Menu* menu);
    static std::unique_ptr<mz::ParticleSystem> makeCompletionBurst();

    // Touch handlers the listener calls. By default a kitchen's: the touch in
    // design coordinates, the sparkle, the exit-dialog gate, then the step
    // table, which claims the touch when a drag row picks it up; moves and
    // the end of the touch go to the table too.
    virtual bool onTouchBegan(mz::Touch* touch);
    virtual void onTouchMoved(mz::Touch* touch);
    virtual void onTouchEnded(mz::Touch* touch);

    // The touch in design coordinates, through the view, as every scene
    // converts it.
    static mz::Vec2 designPoint(mz::Touch* touch);
    // Moves the sparkle to the point and restarts it.
    void sparkleAt(mz::Vec2 p);
    // Whether `p` (design coordinates) lies in the node's bounding box.
    static bool hits(mz::Node* node, mz::Vec2 p) { return StepTable::hits(node, p); }

    // The kitchen's touch steps, built at the end of its creation.
    StepTable steps{this, this};

    mz::MenuItemImage* backItem = nullptr;
    mz::MenuItemImage* nextItem = nullptr;
    mz::Menu* navMenu = nullptr;
    mz::Sprite* blackStrip = nullptr;
    exitMenu* exitLayer = nullptr;
    mz::ParticleSystem* completionBurst = nullptr;
    mz::ParticleSystem* touchSparkle = nullptr;
    // Tested first by the touch handlers; nothing sets it.
    uint8_t isExitDialogShown = 0;
};
