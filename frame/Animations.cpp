/*
 * Builds small looping or one-shot actions and hands them to the node given; most helpers return
 * at once when the node is null. The loops are made of steps that bring the node back to where a
 * round began, so they can repeat without drift. Where an easing action wraps a whole sequence,
 * one curve bends the time of the complete round, waits included, instead of each step separately.
 * Touch state lives in the settings store, so scene objects share it, and scene changes go through
 * the director.
 */
#include "frame/Animations.h"

#include <cstdio>

#include "engine/actions/actions.h"
#include "engine/actions/animation.h"
#include "engine/director/director.h"
#include "engine/nodes/particle_system.h"
#include "engine/services/services.h"
#include "engine/services/settings_store.h"
#include "engine/render/shader.h"
#include "frame/SettingsKeys.h"

using namespace mz;

namespace {
// forever [a; b]
Own<RepeatForever> foreverPair(Own<FiniteTimeAction> a, Own<FiniteTimeAction> b) {
    std::vector<Own<FiniteTimeAction>> steps;
    steps.push_back(std::move(a));
    steps.push_back(std::move(b));
    return RepeatForever::create(Sequence::create(std::move(steps)));
}

Own<Sequence> waitScaleWaitScale(float t, float s1, float s2) {
    // A round lasts four times t: with t = 0.5 it waits 0.5 s, scales to s1 by 1 s, waits until
    // 1.5 s and reaches s2 at 2 s.
    return Sequence::create(DelayTime::create(t), ScaleTo::create(t, s1), DelayTime::create(t), ScaleTo::create(t, s2));
}

template <class Ease>
void exponentialSwing(Node* node, Vec2 first) {
    // The second move undoes the first, so each one-second round ends where it started. The ease
    // wraps the pair, so the turning point does not get a curve of its own.
    node->runAction(RepeatForever::create(
        Ease::create(Sequence::create(MoveBy::create(0.5f, first), MoveBy::create(0.5f, -first)))));
}
} // namespace

// The flag is shared through the store, so making another object turns touch back on even after
// disableSceneTouch.
Animations::Animations() { mz::settings().setBool(keys::touchState, true); }

void Animations::scaleUpDown(Node* node, float t, float s1, float s2) {
    if (!node) return;
    node->runAction(RepeatForever::create(EaseBounceInOut::create(waitScaleWaitScale(t, s1, s2))));
}

void Animations::scaleUpDown1(Node* node, float, float, float) {
    if (!node) return;
    // A round takes 1.55 s: 0.8 s towards 0.6 by 0.9, then 0.75 s back to full size.
    node->runAction(RepeatForever::create(EaseElasticInOut::create(
        Sequence::create(ScaleTo::create(0.8f, 0.6f, 0.9f), ScaleTo::create(0.75f, 1.0f, 1.0f)), 0.3f)));
}

void Animations::shakeNode(Node* node, float dx, float dy, float t) {
    if (!node) return;
    // The moves are relative and cancel out over 2t. Stopping the action midway leaves the node
    // off its starting place by whatever it had moved.
    node->runAction(foreverPair(MoveBy::create(t, {dx, dy}), MoveBy::create(t, {-dx, -dy})));
}

void Animations::shakeNodeEase(Node* node, float dx, float dy, float t) {
    if (!node) return;
    node->runAction(RepeatForever::create(EaseExponentialInOut::create(
        Sequence::create(MoveBy::create(t, {dx, dy}), MoveBy::create(t, {-dx, -dy})))));
}

void Animations::shakeNodeEaseIn(Node* node, float dx, float dy, float t) {
    if (!node) return;
    node->runAction(RepeatForever::create(EaseExponentialIn::create(
        Sequence::create(MoveBy::create(t, {dx, dy}), MoveBy::create(t, {-dx, -dy})))));
}

void Animations::eyeBlink(Node* node, float d) {
    if (!node) return;
    // The node stays shown for d and hidden for 5 s; with d = 0.2 a round lasts 5.3 s, both fades
    // included.
    node->runAction(RepeatForever::create(Sequence::create(FadeIn::create(0.05f), DelayTime::create(d),
                                                           FadeOut::create(0.05f), DelayTime::create(5.0f))));
}

void Animations::eyeBlink(Node* node, float d1, float d2) {
    if (!node) return;
    node->runAction(RepeatForever::create(Sequence::create(FadeIn::create(0.2f), DelayTime::create(d1),
                                                           FadeOut::create(0.2f), DelayTime::create(d2))));
}

void Animations::playAnimation(Node* node, int count, const std::string& prefix, float delay, int repeats,
                               bool reversed) {
    if (!node) return;
    Animation animation;
    animation.setDelayPerUnit(delay);
    animation.setLoops(1);
    animation.setRestoreOriginalFrame(false);
    char name[512];
    if (!reversed) {
        // With count = 5 this gives frames 1 to 4, while the reversed branch gives 4 down to 0,
        // one frame more. A count of 1 adds no frame here.
        for (int i = 1; i < count; ++i) {
            std::snprintf(name, sizeof name, "%s%d.png", prefix.c_str(), i);
            animation.addSpriteFrameWithFile(name);
        }
    } else {
        for (int i = count - 1; i >= 0; --i) {
            std::snprintf(name, sizeof name, "%s%d.png", prefix.c_str(), i);
            animation.addSpriteFrameWithFile(name);
        }
    }
    // The animation itself loops once, so the number of plays comes from Repeat alone. The cast
    // turns -1 into 4294967295 plays where unsigned has 32 bits.
    node->runAction(Repeat::create(Animate::create(std::move(animation)), static_cast<unsigned>(repeats)));
}

void Animations::enableSceneTouch() { mz::settings().setBool(keys::touchState, true); }
void Animations::disableSceneTouch() { mz::settings().setBool(keys::touchState, false); }
bool Animations::isSceneTouchEnable() { return readBool(keys::touchState); }

void Animations::runScene(std::unique_ptr<Scene> scene) {
    // The director takes ownership of the scene; a null one leaves the running scene in place.
    if (scene) Director::instance().replaceScene(std::move(scene), 0.5f);
}

void Animations::runWithInterScene(std::unique_ptr<Scene> scene) { runScene(std::move(scene)); }

void Animations::animateNode(Node* node, float t, float s1, float s2, bool loop) {
    if (!node) return;
    // The same steps as scaleUpDown but without the bounce. Played once, they leave the node at
    // scale s2.
    if (loop) node->runAction(RepeatForever::create(waitScaleWaitScale(t, s1, s2)));
    else node->runAction(waitScaleWaitScale(t, s1, s2));
}

void Animations::reSetNode(Node* node) {
    if (!node) return;
    // Must come first: called later it would also stop the tint below, and a scaling still running
    // could overwrite the scale set here. Position, rotation and opacity are left as they are.
    node->stopAllActions();
    node->runAction(TintTo::create(0, 255, 255, 255));
    node->setScale(1.0f);
}

void Animations::reSetNode(Node* node, bool) { reSetNode(node); }

void Animations::removeNodeFromScreen(Node* node, float d) {
    if (!node) return;
    node->stopAllActions();
    // After d the node slides 500 to the right while fading for 0.5 s, then jumps to a fixed place
    // far to the left. It stays a child of its parent, faded out, so showing it again needs both
    // its place and its opacity restored.
    node->runAction(Sequence::create(DelayTime::create(d),
                                     Spawn::create(MoveBy::create(0.5f, {500, 0}), FadeOut::create(0.5f)),
                                     MoveTo::create(0, {-1000, 960})));
}

void Animations::horiZontalExponentialMovement(Node* node) { if (node) exponentialSwing<EaseExponentialInOut>(node, {10, 0}); }
void Animations::horiZontalExponentialMovementBack(Node* node) { if (node) exponentialSwing<EaseExponentialInOut>(node, {-10, 0}); }
void Animations::verticalExponentialMovementDown(Node* node) { if (node) exponentialSwing<EaseExponentialInOut>(node, {0, -10}); }
void Animations::verticalExponentialMovementUp(Node* node) { if (node) exponentialSwing<EaseExponentialInOut>(node, {0, 10}); }
void Animations::cubicMovementHorizontal(Node* node) { if (node) exponentialSwing<EaseCubicActionIn>(node, {10, 0}); }
void Animations::cubicMovementVerticalDown(Node* node) { if (node) exponentialSwing<EaseCubicActionIn>(node, {0, -10}); }
void Animations::cubicMovementVerticalUp(Node* node) { if (node) exponentialSwing<EaseCubicActionIn>(node, {0, 10}); }

void Animations::JellyScaling(Node* node) {
    if (!node) return;
    // This is also the target of the first step, so the node holds still for the first 0.6 s and
    // only then starts to swing.
    node->setScale(1.0f, 0.8f);
    node->runAction(foreverPair(ScaleTo::create(0.6f, 1.0f, 0.8f), ScaleTo::create(0.6f, 0.8f, 1.0f)));
}

void Animations::JellyScaling1(Node* node) {
    if (!node) return;
    node->setScale(1.1f, 0.6f);
    node->runAction(foreverPair(ScaleTo::create(0.6f, 1.1f, 0.6f), ScaleTo::create(0.6f, 0.6f, 1.1f)));
}

void Animations::ExponentialScale(Node* node) {
    if (node) node->runAction(EaseExponentialInOut::create(ScaleTo::create(0.5f, 1.0f, 1.0f)));
}

void Animations::ExponentialRotate(Node* node) { ExponentialRotate(node, 20, 0.5f); }
void Animations::ExponentialRotate(Node* node, float a) { ExponentialRotate(node, a, 0.5f); }
void Animations::ExponentialRotate(Node* node, float a, float t) {
    // The turn is relative and plays once, so calls add up: two finished turns of 20 leave the
    // node at 40 degrees from its start.
    if (node) node->runAction(EaseExponentialInOut::create(RotateBy::create(t, a)));
}

void Animations::ScalingWithBounce(Node* node) {
    if (!node) return;
    node->runAction(RepeatForever::create(
        EaseBounceInOut::create(Sequence::create(ScaleTo::create(0.5f, 1.0f), ScaleTo::create(0.5f, 0.8f)))));
}

void Animations::ScalingWithElasticity(Node* node) {
    if (!node) return;
    node->runAction(RepeatForever::create(
        EaseElasticInOut::create(Sequence::create(ScaleTo::create(0.5f, 1.0f), ScaleTo::create(0.5f, 0.8f)))));
}

void Animations::MoveInWithElasticity(Node* node, float x, float y, float t) {
    if (node) node->runAction(EaseElasticInOut::create(MoveTo::create(t, {x, y})));
}
void Animations::moveInCubicEase(Node* node, float x, float y, float t) {
    if (node) node->runAction(EaseCubicActionIn::create(MoveTo::create(t, {x, y})));
}
void Animations::MoveInWithExponential(Node* node, float x, float y, float t) {
    if (node) node->runAction(EaseExponentialInOut::create(MoveTo::create(t, {x, y})));
}

void Animations::simpleScale(Node* node, float a, float b) {
    // The loop heads for b first and then returns to a, whatever scale the node has at the start.
    if (node) node->runAction(foreverPair(ScaleTo::create(0.6f, b), ScaleTo::create(0.6f, a)));
}

void Animations::cubicScaling(Node* node, float sx, float sy, float t) {
    if (node) node->runAction(ScaleTo::create(t, sx, sy));
}

void Animations::BouncyJump(Node* node) {
    if (!node) return;
    node->runAction(RepeatForever::create(
        EaseBounceInOut::create(Sequence::create(MoveBy::create(1.0f, {0, 15}), MoveBy::create(1.0f, {0, -15})))));
}

void Animations::nodeSwap(Node* a, Node* b, float t) {
    if (!a || !b) return;
    // The wait runs on a, so stopping a's actions before t cancels the change for both nodes. The
    // callback keeps plain pointers, so b must still exist when it fires. Each node's own
    // visibility is flipped: two visible nodes both become hidden.
    a->runAction(Sequence::create(DelayTime::create(t), CallFunc::create([a, b] {
        a->setVisible(!a->isVisible());
        b->setVisible(!b->isVisible());
    })));
}

bool Animations::checkCollosion(Node* a, Node* b) {
    return a && b && a->getBoundingBox().intersectsRect(b->getBoundingBox());
}

int Animations::getQuardent(Vec2 p, Vec2 q) {
    // Tells in which quadrant q lies as seen from p, with y growing upwards; 0 means they share an
    // x or a y. From p = (0, 0), q = (5, 5) gives 1, (-5, 5) gives 2, (-5, -5) gives 3 and (5, -5)
    // gives 4.
    if (p.x == q.x || p.y == q.y) return 0;
    if (p.x < q.x) return p.y < q.y ? 1 : 4;
    return p.y < q.y ? 2 : 3;
}

void Animations::bgEffect() {
    auto system = ParticleSystem::create("bgEffect.plist");
    bgParticles = addChild(std::move(system), 1);
    bgParticles->stopSystem();
    bgParticles->resetSystem();
    // The callback captures this pointer rather than the member, so it stops the system started by
    // this call even if bgParticles has been changed in the meantime.
    ParticleSystem* p = bgParticles;
    runAction(Sequence::create(DelayTime::create(0.2f), CallFunc::create([p] { p->stopSystem(); })));
}

void Animations::EffectStop() {
    // Only hides the system, which remains a child; before bgEffect has run there is nothing to
    // hide.
    if (bgParticles) bgParticles->setVisible(false);
}

void Animations::initGLProgram(Node* node) {
    if (!node) return;
    auto program = ShaderProgram::createWithFragmentFile("Shaders/Blur.fsh");
    // The size is read once, so a node resized later needs this call again for a matching
    // resolution.
    Size size = node->getContentSize();
    program->setUniformVec2("resolution", {size.width, size.height});
    program->setUniformFloat("blurRadius", 1.0f);
    program->setUniformFloat("sampleNum", 7.0f);
    node->setShaderProgram(std::move(program));
}

void Animations::makeNodeBlur(Node* node, float) {
    if (!node) return;
    // Installs a new program with radius 1, which guarantees one for the next line to adjust. The
    // order matters, since the setup would otherwise put the radius back to 1.
    initGLProgram(node);
    node->getShaderProgram()->setUniformFloat("blurRadius", 10.0f);
}
