#pragma once
// The small pieces every kitchen builds with: pictures by name, the indexed
// node names the dumps and tests read ("fruits[2]"), the eases named after
// their curve, the two pulses, the kitchen background with its blinking eye,
// the frying smoke, and "all these flags set".
#include <algorithm>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>

#include "engine/actions/actions.h"
#include "engine/core/math.h"

namespace mz {
class Node;
class ParticleSystem;
class Sprite;
} // namespace mz

class Animations;

namespace kitchen {

// A picture at `at` in its parent's space, added under `name` at `z`.
mz::Sprite* addPicture(mz::Node* parent, std::string name, const std::string& picture, int z, mz::Vec2 at);
// Swaps the sprite's picture through the texture cache.
void showPicture(mz::Sprite* sprite, const char* picture);
// "name[i]": the name of item i of a row of like objects.
std::string indexed(const char* name, int i);

// Moves with the ease their name gives; seconds, design units.
mz::Own<mz::ActionInterval> elasticMoveTo(float seconds, mz::Vec2 to);
mz::Own<mz::ActionInterval> exponentialMoveTo(float seconds, mz::Vec2 to);
mz::Own<mz::ActionInterval> exponentialMoveBy(float seconds, mz::Vec2 by);
mz::Own<mz::ActionInterval> backMoveTo(float seconds, mz::Vec2 to);
mz::Own<mz::ActionInterval> backMoveBy(float seconds, mz::Vec2 by);

// The two pulses that mark what the player may touch next, both started with
// (0.3, 1.1, 1.0): a bounce (`scaleUpDown`) or an elastic squash
// (`scaleUpDown1`). A pulse runs until the node's actions are stopped.
enum class Pulse { Bounce, Elastic };
void pulse(Animations& scene, mz::Node* node, Pulse kind);

// The kitchen picture anchored at the origin (z 0), and the eye of its wall
// clock over it, blinking every 0.07 s.
struct Background {
    mz::Sprite* background = nullptr;
    mz::Sprite* eye = nullptr;
};
Background addBackground(Animations& scene, const char* picture, const char* eyePicture, mz::Vec2 eyeAt);

// The engine's smoke with 10 particles in `colour` (start and end), 10 a
// second, 2 s of life, at `at`; stopped until the kitchen restarts it.
std::unique_ptr<mz::ParticleSystem> makeSmoke(mz::Color4F colour, mz::Vec2 at);

template <size_t N>
bool allSet(const uint8_t (&flags)[N]) {
    return std::all_of(std::begin(flags), std::end(flags), [](uint8_t f) { return f != 0; });
}

} // namespace kitchen
