/*
 * Builds the nodes and eased moves that kitchen scenes share. The helpers keep no state: those
 * that add a picture leave it with its parent and return a plain pointer, while the moves and the
 * smoke go to the caller as owned objects that do nothing until they are run or added.
 */
#include "scenes/KitchenKit.h"

#include "engine/director/director.h"
#include "engine/nodes/particle_system.h"
#include "engine/nodes/sprite.h"
#include "engine/render/texture_cache.h"
#include "frame/Animations.h"

using namespace mz;

namespace kitchen {

// The returned pointer is valid only as long as the parent keeps the child.
Sprite* addPicture(Node* parent, std::string name, const std::string& picture, int z, Vec2 at) {
    auto sprite = Sprite::create(picture);
    sprite->setPosition(at);
    return parent->addChild(std::move(sprite), z, std::move(name));
}

void showPicture(Sprite* sprite, const char* picture) {
    sprite->setTexture(Director::instance().textureCache().addImage(picture));
}

std::string indexed(const char* name, int i) { return std::string(name) + "[" + std::to_string(i) + "]"; }

Own<ActionInterval> elasticMoveTo(float seconds, Vec2 to) { return EaseElasticInOut::create(MoveTo::create(seconds, to)); }
Own<ActionInterval> exponentialMoveTo(float seconds, Vec2 to) {
    return EaseExponentialInOut::create(MoveTo::create(seconds, to));
}
Own<ActionInterval> exponentialMoveBy(float seconds, Vec2 by) {
    return EaseExponentialInOut::create(MoveBy::create(seconds, by));
}
Own<ActionInterval> backMoveTo(float seconds, Vec2 to) { return EaseBackInOut::create(MoveTo::create(seconds, to)); }
Own<ActionInterval> backMoveBy(float seconds, Vec2 by) { return EaseBackInOut::create(MoveBy::create(seconds, by)); }

void pulse(Animations& scene, Node* node, Pulse kind) {
    if (kind == Pulse::Bounce) scene.scaleUpDown(node, 0.3f, 1.1f, 1.0f);
    else scene.scaleUpDown1(node, 0.3f, 1.1f, 1.0f);
}

Background addBackground(Animations& scene, const char* picture, const char* eyePicture, Vec2 eyeAt) {
    auto bg = Sprite::create(picture);
    // With the anchor in the corner, position (0, 0) lines the picture up with the scene's origin.
    bg->setAnchorPoint({0, 0});
    bg->setPosition(0, 0);
    Background out;
    out.background = scene.addChild(std::move(bg), 0, "background");
    // Same z as the background, so it has to be added after it to be drawn on top.
    out.eye = addPicture(&scene, "eyeSprite", eyePicture, 0, eyeAt);
    scene.eyeBlink(out.eye, 0.07f);
    return out;
}

std::unique_ptr<ParticleSystem> makeSmoke(Color4F colour, Vec2 at) {
    auto smoke = ParticleSystem::createSmoke(10);
    smoke->setStartColor(colour);
    smoke->setEndColor(colour);
    // Ten a second living 2 s would come to about twenty at once, so the limit of 10 given above
    // decides how dense the smoke gets.
    smoke->setEmissionRate(10);
    smoke->setPosition(at);
    smoke->setLife(2);
    smoke->stopSystem();
    return smoke;
}

} // namespace kitchen
