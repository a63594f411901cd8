/*
 * Builds the parts the frame scenes share and routes touches and navigation through them. A
 * derived scene calls buildFrame, adds its own objects and step rows, then calls finishFrame.
 * After that a touch goes from the listener to the virtual handlers and on to the step table,
 * while the two navigation buttons go to eventHandler and from there to the scene chain. The node
 * members are plain pointers to children that the node tree owns.
 */
#include "frame/SceneFrame.h"

#include "ads/exitMenu.h"
#include "engine/director/director.h"
#include "engine/services/services.h"
#include "engine/nodes/sprite.h"
#include "engine/render/texture_cache.h"
#include "frame/SceneChain.h"

using namespace mz;

void SceneFrame::buildFrame(const FrameLayout& layout) {
    // Comes before this method loads its own pictures; placed later, it would drop the ones just
    // cached.
    Director::instance().textureCache().removeAllTextures();
    listenToTouches();

    auto back = MenuItemImage::create("back_btn.png", "back_btn.png", [this](MenuItem* s) { eventHandler(s); });
    back->setPosition(layout.backPosition);
    back->setName("backItem");
    auto next = MenuItemImage::create("next_btn.png", "next_btn.png", [this](MenuItem* s) { eventHandler(s); });
    next->setPosition(layout.nextPosition);
    next->setName("nextItem");
    // Taken before the items move into the menu, which leaves the local owners empty.
    backItem = back.get();
    nextItem = next.get();
    auto menu = Menu::createWithItems(std::move(back), std::move(next));
    menu->setPosition(0, 0);
    navMenu = addChild(std::move(menu), layout.menuZ, "navMenu");

    // Both this call and the exit layer are handed the navigation menu, so the menu has to exist
    // first.
    loadInterAd(this, navMenu);
    addStripAndExitLayer(navMenu);
    completionBurst = addChild(makeCompletionBurst(), 10, "completionBurst");

    auto sparkle = ParticleSystem::create("particle_texture.plist");
    sparkle->setStartSize(20);
    sparkle->setStartSizeVar(5);
    sparkle->setEndSize(10);
    // Made stopped; sparkleAt starts it at the place of each touch.
    sparkle->stopSystem();
    touchSparkle = addChild(std::move(sparkle), 10, "touchSparkle");
}

void SceneFrame::listenToTouches() {
    auto listener = EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    // These call virtual methods, so a scene that overrides a handler is reached without a
    // listener of its own.
    listener->onTouchBegan = [this](Touch* t) { return onTouchBegan(t); };
    listener->onTouchMoved = [this](Touch* t) { onTouchMoved(t); };
    listener->onTouchEnded = [this](Touch* t) { onTouchEnded(t); };
    // A cancelled touch takes the same path as a lifted one, so the step table hears the end of a
    // drag in both cases.
    listener->onTouchCancelled = [this](Touch* t) { onTouchEnded(t); };
    Director::instance().eventDispatcher().addEventListenerWithSceneGraphPriority(std::move(listener), this);
}

void SceneFrame::addStripAndExitLayer(Menu* menu) {
    auto strip = Sprite::create("black.png");
    // With the anchor in the lower left corner, the strip begins at y 960 and extends upwards from
    // there. Its z of 20 puts it over the menu's default 5 and the effects' 10, and under the exit
    // layer's 100.
    strip->setAnchorPoint({0, 0});
    strip->setScale(9.8f, 10.0f);
    strip->setPosition(0, 960);
    blackStrip = addChild(std::move(strip), 20, "blackStrip");

    exitLayer = addChild(exitMenu::createExitMenu(menu, this), 100, "exitMenu");
}

std::unique_ptr<ParticleSystem> SceneFrame::makeCompletionBurst() {
    auto burst = ParticleSystem::createExplosion(500);
    burst->setRadialAccel(-460);
    burst->setRadialAccelVar(740);
    burst->setSpeed(250);
    burst->setSpeedVar(445);
    burst->setTangentialAccel(-460);
    burst->setLife(0.5f);
    burst->setLifeVar(0.5f);
    burst->setStartSize(70);
    burst->setStartSizeVar(30);
    burst->setEndSize(50);
    burst->setEndSizeVar(30);
    burst->setTexture(Director::instance().textureCache().addImage("star.png"));
    // Given in these units and used as they are.
    burst->setStartColor({105, 0, 255, 0.5f});
    burst->setStartColorVar({100, 105, 0, 1});
    burst->setEndColorVar({105, 0, 255, 0.5f});
    burst->setBlendFunc(770, 1);
    // Stays still until completionEffect resets it.
    burst->stopSystem();
    return burst;
}

void SceneFrame::finishFrame() { setSceneScale(this); }

// The order matters: the effects are stopped before the selection sound is played, or that sound
// would be cut off as well. A sender other than back or next still stops the actions and sounds,
// but changes no scene.
void SceneFrame::eventHandler(MenuItem* sender) {
    stopAllActions();
    stopAllEffect();
    playEffect("sounds/selection.mp3", false);
    // The layer's name is the key into the scene chain, so it must match the scene's name there.
    const std::string from = getName();
    if (sender == backItem || sender == nextItem) {
        // From here on no touch reaches a listener, so a second press cannot start another change
        // during the fade.
        Director::instance().eventDispatcher().removeAllEventListeners();
        static_cast<MenuItemImage*>(sender)->setEnabled(false);
        goToLinkedScene(from, sender == backItem ? SceneExit::Back : SceneExit::Next);
    }
}

Vec2 SceneFrame::designPoint(Touch* touch) {
    return Director::instance().convertToGL(touch->getLocationInView());
}

// The sparkle comes before the gate, so it answers touches that no step claims. Returning true
// claims the touch, and as the listener swallows, nodes below then do not get it.
bool SceneFrame::onTouchBegan(Touch* touch) {
    const Vec2 p = designPoint(touch);
    sparkleAt(p);
    if (isExitDialogShown) return false;
    return steps.touchBegan(*touch, p);
}

void SceneFrame::onTouchMoved(Touch* touch) { steps.touchMoved(*touch, designPoint(touch)); }

void SceneFrame::onTouchEnded(Touch* touch) { steps.touchEnded(*touch); }

void SceneFrame::sparkleAt(Vec2 p) {
    if (!touchSparkle) return;
    touchSparkle->setPosition(p);
    touchSparkle->resetSystem();
}

void SceneFrame::completionEffect() {
    if (completionBurst) completionBurst->resetSystem();
    playEffect("sounds/completion.mp3", false);
}

// Every reason to wait for something else is tested before the rows. A scene whose rows are all
// disabled, or that has none, is not waiting for the player.
bool SceneFrame::waitsForPlayer() const {
    if (Director::instance().isInTransition() || loadingBg) return false;
    if (exitLayer && exitLayer->isShown()) return false;
    if (steps.holding()) return false;
    for (const StepRow& row : steps.rows())
        if (StepTable::enabled(row)) return true;
    return false;
}

// During a change both scenes may ask. The incoming one sits under the scene the director names as
// running and gets false; the outgoing one has a different parent and gets true. A layer with no
// parent is not leaving.
bool SceneFrame::isLeaving() const {
    const Director& d = Director::instance();
    return d.isInTransition() && getParent() && getParent() != d.getRunningScene();
}

void SceneFrame::onExit() {
    // Stopping sounds needs the audio service, so that part is skipped when there is none; the
    // base class's exit runs in both cases.
    if (mz::services().audio) stopLeavingEffects();
    loadAd::onExit();
}
