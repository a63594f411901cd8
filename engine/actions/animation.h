#pragma once
// Frame animation: a sprite shows a list of pictures in turn.
#include <string>
#include <vector>

#include "engine/actions/actions.h"
#include "engine/render/texture.h"

namespace mz {

class Animation {
public:
    // Seconds each frame shows.
    void setDelayPerUnit(float seconds) { delay_ = seconds; }
    float getDelayPerUnit() const { return delay_; }
    // How many times the frame list plays within one run.
    void setLoops(unsigned loops) { loops_ = loops; }
    unsigned getLoops() const { return loops_; }
    // Put the sprite's own picture back at the end (off by default).
    void setRestoreOriginalFrame(bool r) { restore_ = r; }
    bool getRestoreOriginalFrame() const { return restore_; }
    // Adds a picture by file name, through the texture cache.
    void addSpriteFrameWithFile(const std::string& file);
    const std::vector<TexturePtr>& frames() const { return frames_; }
    const std::vector<std::string>& frameNames() const { return names_; }
    float getDuration() const { return delay_ * static_cast<float>(frames_.size()) * static_cast<float>(loops_); }

private:
    std::vector<TexturePtr> frames_;
    std::vector<std::string> names_;
    float delay_ = 0;
    unsigned loops_ = 1;
    bool restore_ = false;
};

class Animate : public ActionInterval {
public:
    static Own<Animate> create(Animation animation);
    explicit Animate(Animation animation);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;
    const Animation& getAnimation() const { return animation_; }

private:
    Animation animation_;
    TexturePtr original_;
    Rect originalRect_;
    int shown_ = -1;
};

} // namespace mz
