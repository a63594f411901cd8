/*
 * Plays a list of pictures on a sprite: startWithTarget notes the sprite's own picture, update
 * turns progress into a frame, and stop can put the noted picture back. Targets that are not
 * sprites are left alone.
 */
#include "engine/actions/animation.h"

#include <cmath>

#include "engine/nodes/stage.h"
#include "engine/nodes/sprite.h"
#include "engine/render/texture_cache.h"

namespace mz {

void Animation::addSpriteFrameWithFile(const std::string& file) {
    frames_.push_back(Stage::instance().textureCache().addImage(file));
    names_.push_back(file);
}

Own<Animate> Animate::create(Animation animation) { return std::make_unique<Animate>(std::move(animation)); }

// The base is initialised first, so the duration is read before the animation is moved from.
Animate::Animate(Animation animation) : ActionInterval(animation.getDuration()), animation_(std::move(animation)) {}

void Animate::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Matches no index, so the first update of each run sets its frame.
    shown_ = -1;
    if (auto* s = dynamic_cast<Sprite*>(target)) {
        original_ = s->getTexture();
        originalRect_ = s->getTextureRect();
    }
}

void Animate::update(float t) {
    auto* sprite = dynamic_cast<Sprite*>(target_);
    const auto& frames = animation_.frames();
    if (!sprite || frames.empty()) return;
    const size_t total = frames.size() * std::max(1u, animation_.getLoops());
    // With 4 frames and 2 loops, t = 0.7 gives 5.6, so k is 5 and the index 1.
    size_t k = static_cast<size_t>(std::floor(std::clamp(t, 0.0f, 1.0f) * static_cast<float>(total)));
    // At t = 1, k equals total and would wrap to the first frame.
    if (k >= total) k = total - 1;
    int index = static_cast<int>(k % frames.size());
    if (index == shown_) return;
    shown_ = index;
    const TexturePtr& frame = frames[static_cast<size_t>(index)];
    sprite->setTexture(frame);
    sprite->setTextureRect({0, 0, frame->size().width, frame->size().height});
}

void Animate::stop() {
    if (!animation_.getRestoreOriginalFrame() || !original_) return;
    if (auto* s = dynamic_cast<Sprite*>(target_)) {
        s->setTexture(original_);
        s->setTextureRect(originalRect_);
    }
}

} // namespace mz
