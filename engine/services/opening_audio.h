#pragma once
// A player whose device opens on a thread of its own. Finding a sound device
// can take a tenth of a second (sound servers, device probes), which a
// window's first frame should not wait for. Until the player is there, what
// only sets state (the music volume, holding the sound) is kept, told to the
// observer as usual and handed over once it is; a call that plays, stops or
// asks about a sound waits for it.
#include <functional>
#include <future>
#include <memory>

#include "engine/services/audio.h"

namespace mz {

class OpeningAudioPlayer : public AudioPlayer {
public:
    using Factory = std::function<std::unique_ptr<AudioPlayer>()>;
    explicit OpeningAudioPlayer(Factory open);
    ~OpeningAudioPlayer() override;
    OpeningAudioPlayer(const OpeningAudioPlayer&) = delete;
    OpeningAudioPlayer& operator=(const OpeningAudioPlayer&) = delete;

    // Starts opening on its thread; the first call that needs the player
    // does it otherwise. Once only.
    void open();
    // The player, waiting for it.
    AudioPlayer& player() const;
    bool isOpen() const;

    void playBackgroundMusic(const std::string& path, bool loop = true) override;
    void stopBackgroundMusic() override;
    void setBackgroundMusicVolume(float volume) override;
    float backgroundMusicVolume() const override;
    bool isBackgroundMusicPlaying() const override;
    unsigned playEffect(const std::string& path, bool loop = false, float pitch = 1.0f, float pan = 0.0f,
                        float gain = 1.0f) override;
    void stopEffect(unsigned id) override;
    void stopAllEffects() override;
    bool isEffectPlaying(unsigned id) const override;
    void preloadEffect(const std::string& path) override;
    void pauseAll() override;
    void resumeAll() override;
    bool isPaused() const override;

private:
    // The player if it is there by now, handed the kept state; else null.
    AudioPlayer* ready() const;
    void adopt(std::unique_ptr<AudioPlayer> player) const;

    Factory factory_;
    mutable std::future<std::unique_ptr<AudioPlayer>> opening_;
    mutable std::unique_ptr<AudioPlayer> player_;
    // Kept while opening.
    float volume_ = 1.0f;
    bool volumeSet_ = false;
    bool paused_ = false;
};

} // namespace mz
