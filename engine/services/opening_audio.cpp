/*
 * Stands in for an audio player while a factory builds the real one on another thread. Volume and
 * pause calls poll through ready() and fall back to kept fields; the other playback calls go
 * through player(), which blocks until the result is there. Both paths end in adopt(), which
 * installs the player and hands it the kept state.
 */
#include "engine/services/opening_audio.h"

#include <algorithm>
#include <chrono>

namespace mz {

OpeningAudioPlayer::OpeningAudioPlayer(Factory open) : factory_(std::move(open)) {}

OpeningAudioPlayer::~OpeningAudioPlayer() {
    // The factory may still be running; what it uses must stay alive until it returns.
    if (opening_.valid()) opening_.wait();
}

void OpeningAudioPlayer::open() {
    // A player, a running opening or an empty factory makes this a no-op, so the factory, moved
    // away below, is started at most once.
    if (player_ || opening_.valid() || !factory_) return;
    opening_ = std::async(std::launch::async, std::move(factory_));
}

void OpeningAudioPlayer::adopt(std::unique_ptr<AudioPlayer> player) const {
    player_ = std::move(player);
    // With no device the silent player steps in, so player_ is never null after this.
    if (!player_) player_ = std::make_unique<SilentAudioPlayer>(nullptr, [] { return 0.0; });
    // What was set meanwhile has been told already.
    if (volumeSet_) player_->setBackgroundMusicVolume(volume_);
    if (paused_) player_->pauseAll();
    // Attached last: the kept volume and pause are applied before events are forwarded, so the
    // observer does not hear them twice.
    player_->setObserver([this](const AudioEvent& e) { notify(e); });
}

AudioPlayer* OpeningAudioPlayer::ready() const {
    // A zero wait only polls. Taking the result leaves opening_ invalid, and from then on player_
    // answers.
    if (!player_ && opening_.valid() && opening_.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
        adopt(opening_.get());
    return player_.get();
}

AudioPlayer& OpeningAudioPlayer::player() const {
    if (!player_) {
        const_cast<OpeningAudioPlayer*>(this)->open();
        // Blocks until the factory returns; without a factory there is no future, and the silent
        // player is adopted.
        if (opening_.valid()) adopt(opening_.get());
        else adopt(nullptr);
    }
    return *player_;
}

bool OpeningAudioPlayer::isOpen() const { return ready() != nullptr; }

void OpeningAudioPlayer::setBackgroundMusicVolume(float volume) {
    if (AudioPlayer* p = ready()) return p->setBackgroundMusicVolume(volume);
    // Clamped here because no player has seen it yet: 1.5 is kept and reported as 1.0.
    volume_ = std::clamp(volume, 0.0f, 1.0f);
    volumeSet_ = true;
    notify(AudioEvent::musicVolume(volume_));
}

float OpeningAudioPlayer::backgroundMusicVolume() const {
    if (AudioPlayer* p = ready()) return p->backgroundMusicVolume();
    return volume_;
}

void OpeningAudioPlayer::pauseAll() {
    if (AudioPlayer* p = ready()) return p->pauseAll();
    paused_ = true;
}

void OpeningAudioPlayer::resumeAll() {
    if (AudioPlayer* p = ready()) return p->resumeAll();
    paused_ = false;
}

bool OpeningAudioPlayer::isPaused() const {
    if (AudioPlayer* p = ready()) return p->isPaused();
    return paused_;
}

void OpeningAudioPlayer::playBackgroundMusic(const std::string& path, bool loop) { player().playBackgroundMusic(path, loop); }
void OpeningAudioPlayer::stopBackgroundMusic() { player().stopBackgroundMusic(); }
bool OpeningAudioPlayer::isBackgroundMusicPlaying() const { return player().isBackgroundMusicPlaying(); }
unsigned OpeningAudioPlayer::playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) {
    return player().playEffect(path, loop, pitch, pan, gain);
}
void OpeningAudioPlayer::stopEffect(unsigned id) { player().stopEffect(id); }
void OpeningAudioPlayer::stopAllEffects() { player().stopAllEffects(); }
bool OpeningAudioPlayer::isEffectPlaying(unsigned id) const { return player().isEffectPlaying(id); }
void OpeningAudioPlayer::preloadEffect(const std::string& path) { player().preloadEffect(path); }

} // namespace mz
