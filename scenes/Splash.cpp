#include "scenes/Splash.h"

#include "ads/Promotion.h"
#include "engine/actions/actions.h"
#include "engine/core/log.h"
#include "engine/director/director.h"
#include "engine/formats/ui_document.h"
#include "engine/nodes/particle_system.h"
#include "engine/render/texture_cache.h"
#include "frame/SceneChain.h"
#include "frame/SceneFactory.h"
#include "frame/SettingsKeys.h"

// The log lines this file writes ("load next scene crash") are the game's own and stay letter
// for letter, spelling included: they only look like leftover debugging.

using namespace mz;

std::unique_ptr<Splash> Splash::create() { return createSceneLayer<Splash>(); }
std::unique_ptr<Scene> Splash::createScene() { return createSceneWith<Splash>("Splash"); }

bool Splash::init() {
    Director::instance().textureCache().removeAllTextures();
    writeLaunchValues(LaunchWriter::Splash);

    auto podium = ParticleSystem::create("particles/onPodium.plist");
    podium->setPosition(480, 270);
    podium->stopSystem();
    podiumParticles = addChild(std::move(podium), 6, "podiumParticles");
    auto candy = ParticleSystem::create("particles/candy_0.plist");
    candy->setPosition(480, 260);
    candy->stopSystem();
    candyParticles = addChild(std::move(candy), 6, "candyParticles");

    LoadedUi ui = UiDocument::load("splashLandQuillomatic.csb");
    ui.root->setPosition(480, 320);
    ui.root->setAnchorPoint({0.5f, 0.5f});
    logoNode = addChild(std::move(ui.root), 0, "logoNode");
    logoTimeline = ui.timeline.get();
    logoNode->runAction(std::move(ui.timeline));
    // Attached, not playing yet: the logo waits in its first pose.
    logoTimeline->gotoFrameAndPause(0);

    Promotion::instance().callForLinks();

    logoNode->runAction(Sequence::create(DelayTime::create(5.0f), CallFunc::create([this] { leave(); })));
    return true;
}

void Splash::onEnterTransitionDidFinish() {
    loadAd::onEnterTransitionDidFinish();
    runAction(Sequence::create(CallFunc::create([this] { logoTimeline->play("timeLineSN", false); }),
                               DelayTime::create(1.0f), CallFunc::create([this] {
                                   candyParticles->resetSystem();
                                   podiumParticles->resetSystem();
                                   playEffect("allPubSounds/quillomatic.mp3", false);
                               }),
                               DelayTime::create(1.66f)));
}

void Splash::leave() {
    if (isLeaving) return;
    // Our engine has no shared HTTP client to destroy: the promotion's own
    // is dropped with every request still pending, and the next callForLinks
    // makes a new one.
    log("splash: promotion requests still pending are dropped");
    Promotion::instance().dropHttpClient();
    loadNextScene();
}

void Splash::loadNextScene() {
    if (isLeaving) return;
    log("load next scene crash");
    isLeaving = 1;
    runAction(Sequence::create(DelayTime::create(1.0f), CallFunc::create([this] {
                                   Director::instance().eventDispatcher().removeAllEventListeners();
                                   goToLinkedScene(className(), SceneExit::Next);
                               })));
}
