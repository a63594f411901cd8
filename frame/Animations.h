#pragma once
// Ready-made node animations every scene inherits, the scene touch gate and
// the scene change. Each operation builds one action and runs it on the node
// it is given (earlier actions of the node keep running unless it says so).
// Times in seconds, angles in degrees clockwise, design units.
#include <memory>
#include <string>

#include "ads/loadBanner.h"
#include "frame/Music.h"

namespace mz {
class ParticleSystem;
class Scene;
} // namespace mz

class Animations : public loadBanner {
public:
    // Stores "touchState" true, as every scene object does when it is made.
    Animations();

    // --- used by the scenes ----------------------------------------------------
    void scaleUpDown(mz::Node* node, float t, float s1, float s2);
    // The three numbers are not used: the pulse is always the same.
    void scaleUpDown1(mz::Node* node, float a, float b, float c);
    void shakeNode(mz::Node* node, float dx, float dy, float t);
    void shakeNodeEase(mz::Node* node, float dx, float dy, float t);
    void eyeBlink(mz::Node* node, float d);
    // Frame animation over "<prefix><i>.png": i = 1 .. count-1, or reversed
    // count-1 .. 0; `repeats` is taken as unsigned (-1: in effect endless).
    void playAnimation(mz::Node* node, int count, const std::string& prefix, float delay, int repeats, bool reversed);
    void enableSceneTouch();
    void disableSceneTouch();
    bool isSceneTouchEnable();
    // Replaces the running scene through a fade of 0.5 s.
    void runScene(std::unique_ptr<mz::Scene> scene);

    // --- the rest of the helper set ---------------------------------------------
    void shakeNodeEaseIn(mz::Node* node, float dx, float dy, float t);
    void eyeBlink(mz::Node* node, float d1, float d2);
    void animateNode(mz::Node* node, float t, float s1, float s2, bool loop);
    void reSetNode(mz::Node* node);
    void reSetNode(mz::Node* node, bool ignored);
    void removeNodeFromScreen(mz::Node* node, float d);
    void horiZontalExponentialMovement(mz::Node* node);
    void horiZontalExponentialMovementBack(mz::Node* node);
    void verticalExponentialMovementDown(mz::Node* node);
    void verticalExponentialMovementUp(mz::Node* node);
    void cubicMovementHorizontal(mz::Node* node);
    void cubicMovementVerticalDown(mz::Node* node);
    void cubicMovementVerticalUp(mz::Node* node);
    void JellyScaling(mz::Node* node);
    void JellyScaling1(mz::Node* node);
    void ExponentialScale(mz::Node* node);
    void ExponentialRotate(mz::Node* node);
    void ExponentialRotate(mz::Node* node, float a);
    void ExponentialRotate(mz::Node* node, float a, float t);
    void ScalingWithBounce(mz::Node* node);
    void ScalingWithElasticity(mz::Node* node);
    void MoveInWithElasticity(mz::Node* node, float x, float y, float t);
    void moveInCubicEase(mz::Node* node, float x, float y, float t);
    void MoveInWithExponential(mz::Node* node, float x, float y, float t);
    void simpleScale(mz::Node* node, float a, float b);
    void cubicScaling(mz::Node* node, float sx, float sy, float t);
    void BouncyJump(mz::Node* node);
    void nodeSwap(mz::Node* a, mz::Node* b, float t);
    bool checkCollosion(mz::Node* a, mz::Node* b);
    int getQuardent(mz::Vec2 p, mz::Vec2 q);
    void bgEffect();
    void EffectStop();
    void initGLProgram(mz::Node* node);
    void makeNodeBlur(mz::Node* node, float radius);
    void runWithInterScene(std::unique_ptr<mz::Scene> scene);

protected:
    Music music;
    mz::ParticleSystem* bgParticles = nullptr;
};
