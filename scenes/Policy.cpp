/*
 * Startup work happens in init, and the handover waits until the enter transition has finished,
 * then 0.1 s more.
 */
#include "scenes/Policy.h"

#include "engine/actions/actions.h"
#include "engine/director/director.h"
#include "engine/core/log.h"
#include "engine/render/texture_cache.h"
#include "frame/SceneChain.h"
#include "frame/SceneFactory.h"
#include "frame/SettingsKeys.h"

std::unique_ptr<Policy> Policy::create() { return createSceneLayer<Policy>(); }
std::unique_ptr<mz::Scene> Policy::createScene() { return createSceneWith<Policy>("Policy"); }

bool Policy::init() {
    mz::Director::instance().textureCache().removeAllTextures();
    writeLaunchValues(LaunchWriter::Policy);
    handedOver = false;
    return true;
}

void Policy::onEnterTransitionDidFinish() {
    loadAd::onEnterTransitionDidFinish();
    mz::log("policy");
    runAction(mz::Sequence::create(mz::DelayTime::create(0.1f), mz::CallFunc::create([this] {
        // Must come before the next scene is built: afterwards it would also remove listeners
        // registered during that scene's creation.
        mz::Director::instance().eventDispatcher().removeAllEventListeners();
        // Set before the lookup, so it becomes true even when no next scene results.
        handedOver = true;
        // With no later scene built there is nothing to hand over to.
        if (auto next = ::createScene(sceneAfterPolicy())) runScene(std::move(next));
    })));
}
