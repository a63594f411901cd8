/*
 * Plays music and effects through SDL_mixer, or hands the calls to a silent player when the device
 * cannot be opened. Names are resolved to full paths; effects are loaded once into chunks_ and
 * started on an idle channel, whose effect id is noted in channelIds_, while music has its own
 * stream. The mixed sound passes through limit() on the audio thread. Play, stop and volume
 * requests are reported to the observer even when nothing can be heard.
 */
#include "engine/sdl/mixer_audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>

#include "engine/core/log.h"

namespace mz {
namespace {

constexpr int kFirstChannels = 16;
constexpr int kMaxChannels = 64;

// SDL_mixer has one device per process; the first player owns it.
bool deviceTaken = false;

// Full volume at a level of 0.5 gives 64 of the mixer's 128 steps.
int mixVolume(float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME)); }

} // namespace

MixerAudioPlayer::MixerAudioPlayer(AudioPathResolver resolver) : resolver_(std::move(resolver)) {
    if (openDevice()) return;
    logOnce("audio: no sound device, playing silently");
    const auto start = std::chrono::steady_clock::now();
    // The silent player gets a clock that counts seconds from here; steady_clock does not jump
    // when the system time is changed.
    silent_ = std::make_unique<SilentAudioPlayer>(resolver_, [start] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    });
    // Its events are passed on as this player's own, so an observer set here hears them too.
    silent_->setObserver([this](const AudioEvent& e) { notify(e); });
}

bool MixerAudioPlayer::openDevice() {
    if (deviceTaken) return false;
    if (!SDL_WasInit(SDL_INIT_AUDIO)) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
        // Remembered so that only a subsystem started here is shut down again, below on failure or
        // in the destructor.
        ownsAudioSubsystem_ = true;
    }
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        if (ownsAudioSubsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        ownsAudioSubsystem_ = false;
        return false;
    }
    // Decoders load on demand as well; asking up front tells us early if the
    // game's sounds will stay silent.
    if ((Mix_Init(MIX_INIT_MP3) & MIX_INIT_MP3) == 0)
        logOnce(std::string("audio: no MP3 decoder: ") + Mix_GetError());
    int rate = 0, channels = 0;
    Uint16 format = 0;
    // The limiter works on the device's 16-bit samples; another format (which
    // the mixer does not choose) is played as mixed.
    if (Mix_QuerySpec(&rate, &format, &channels) && format == AUDIO_S16SYS) {
        limiter_ = std::make_unique<MixLimiter>(kMixGain, kMixCeiling, rate);
        limiterChannels_ = channels;
        // The limiter and its channel count must be set before this, as the audio thread may call
        // limit() at once.
        Mix_SetPostMix(&MixerAudioPlayer::limit, this);
    } else {
        logOnce("audio: the device does not take 16-bit samples; the mix plays without its gain");
    }
    Mix_AllocateChannels(kFirstChannels);
    // Zero marks a channel without an effect; real ids start at 1.
    channelIds_.assign(kFirstChannels, 0);
    Mix_VolumeMusic(mixVolume(musicVolume_ * kMusicLevel));
    deviceTaken = true;
    return true;
}

void MixerAudioPlayer::limit(void* self, uint8_t* stream, int bytes) {
    auto* player = static_cast<MixerAudioPlayer*>(self);
    if (!player->limiter_ || bytes <= 0) return;
    // The count is in samples over all channels: 4096 bytes are 2048 samples, or 1024 stereo
    // frames.
    player->limiter_->process(reinterpret_cast<int16_t*>(stream), static_cast<size_t>(bytes) / 2, player->limiterChannels_);
}

MixerAudioPlayer::~MixerAudioPlayer() {
    // A silent player opened nothing, and deviceTaken may stand for another player, so both are
    // left alone.
    if (silent_) return;
    // The hook goes first because it points at this object. Playback is then halted before the
    // music and chunks it reads are freed.
    Mix_SetPostMix(nullptr, nullptr);
    Mix_HaltMusic();
    Mix_HaltChannel(-1);
    if (music_) Mix_FreeMusic(music_);
    for (auto& [file, chunk] : chunks_)
        if (chunk) Mix_FreeChunk(chunk);
    Mix_CloseAudio();
    Mix_Quit();
    if (ownsAudioSubsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    deviceTaken = false;
}

std::string MixerAudioPlayer::locate(const std::string& name) const {
    std::string file = resolver_ ? resolver_(name) : std::string();
    std::error_code ec;
    if (!file.empty() && std::filesystem::is_regular_file(file, ec)) return file;
    logOnce("audio: missing sound file " + name);
    return {};
}

void MixerAudioPlayer::playBackgroundMusic(const std::string& path, bool loop) {
    if (silent_) return silent_->playBackgroundMusic(path, loop);
    const std::string file = locate(path);
    // Asking for another music replaces the current one even when the new one
    // cannot play.
    Mix_HaltMusic();
    musicStarted_ = false;
    // The same file is not loaded again, just played from its start. A missing file leaves the old
    // music loaded but stopped.
    if (!file.empty() && file != musicFile_) {
        if (music_) Mix_FreeMusic(music_);
        music_ = nullptr;
        if (const auto fault = soundFileFault(file))
            logOnce("audio: refused " + path + ": " + *fault);
        else if (!(music_ = Mix_LoadMUS(file.c_str())))
            logOnce("audio: cannot play " + path + ": " + Mix_GetError());
        // Empty after a failed load, so the next request tries the file again.
        musicFile_ = music_ ? file : std::string();
    }
    if (!file.empty() && music_) {
        if (Mix_PlayMusic(music_, loop ? -1 : 1) == 0) {
            musicStarted_ = true;
            // Music started during a pause has to wait for resumeAll().
            if (paused_) Mix_PauseMusic();
            Mix_VolumeMusic(mixVolume(musicVolume_ * kMusicLevel));
        } else {
            logOnce("audio: cannot play " + path + ": " + Mix_GetError());
        }
    }
    // The last argument reports a missing file only; one that exists but cannot be decoded is not
    // marked.
    notify(AudioEvent::music(path, loop, file.empty()));
}

void MixerAudioPlayer::stopBackgroundMusic() {
    if (silent_) return silent_->stopBackgroundMusic();
    Mix_HaltMusic();
    musicStarted_ = false;
    notify(AudioEvent::musicStop());
}

void MixerAudioPlayer::setBackgroundMusicVolume(float volume) {
    if (silent_) return silent_->setBackgroundMusicVolume(volume);
    musicVolume_ = std::clamp(volume, 0.0f, 1.0f);
    Mix_VolumeMusic(mixVolume(musicVolume_ * kMusicLevel));
    notify(AudioEvent::musicVolume(musicVolume_));
}

float MixerAudioPlayer::backgroundMusicVolume() const {
    return silent_ ? silent_->backgroundMusicVolume() : musicVolume_;
}

bool MixerAudioPlayer::isBackgroundMusicPlaying() const {
    if (silent_) return silent_->isBackgroundMusicPlaying();
    return musicStarted_ && Mix_PlayingMusic() != 0;
}

Mix_Chunk* MixerAudioPlayer::chunkFor(const std::string& file, const std::string& name) {
    auto it = chunks_.find(file);
    if (it == chunks_.end()) {
        Mix_Chunk* chunk = nullptr;
        // The library reserves what the header declares before it reads.
        if (const auto fault = soundFileFault(file))
            logOnce("audio: refused " + name + ": " + *fault);
        else if (!(chunk = Mix_LoadWAV(file.c_str())))
            logOnce("audio: cannot play " + name + ": " + Mix_GetError());
        // Null is stored too, so later calls do not read a file that failed again.
        it = chunks_.emplace(file, chunk).first;
    }
    return it->second;
}

int MixerAudioPlayer::freeChannel() {
    // Only this thread starts sounds, so a channel seen idle here stays idle
    // until we start one on it.
    const int count = static_cast<int>(channelIds_.size());
    // Mix_Playing also counts paused channels, so a paused effect keeps its channel.
    for (int c = 0; c < count; ++c)
        if (!Mix_Playing(c)) return c;
    if (count >= kMaxChannels) return -1;
    // 16 channels grow to 32, then 64. The old count is the index of the first new channel, which
    // is idle.
    const int grown = std::min(count * 2, kMaxChannels);
    Mix_AllocateChannels(grown);
    channelIds_.resize(static_cast<size_t>(grown), 0);
    return count;
}

int MixerAudioPlayer::channelOf(unsigned id) const {
    auto it = std::find(channelIds_.begin(), channelIds_.end(), id);
    return it == channelIds_.end() ? -1 : static_cast<int>(it - channelIds_.begin());
}

unsigned MixerAudioPlayer::playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) {
    if (silent_) return silent_->playEffect(path, loop, pitch, pan, gain);
    // The caller gets an id even when nothing plays; isEffectPlaying() then returns false for it.
    const unsigned id = nextId_++;
    const std::string file = locate(path);
    Mix_Chunk* chunk = file.empty() ? nullptr : chunkFor(file, path);
    if (chunk) {
        if (pitch != 1.0f) logOnce("audio: effect pitch is not supported, playing at normal pitch");
        const int channel = freeChannel();
        if (channel < 0) {
            logOnce("audio: all sound channels busy, an effect was dropped");
        } else {
            // Volume and panning belong to the channel and outlive the sound,
            // so every start sets both before the sound can be mixed.
            Mix_Volume(channel, mixVolume(std::clamp(gain, 0.0f, 1.0f) * kEffectLevel));
            // Only the far side is turned down: pan 0.5 gives left 128 and right 255, pan 0 gives
            // 255 on both.
            const float p = std::clamp(pan, -1.0f, 1.0f);
            const auto left = static_cast<Uint8>(std::lround(255.0f * std::min(1.0f, 1.0f - p)));
            const auto right = static_cast<Uint8>(std::lround(255.0f * std::min(1.0f, 1.0f + p)));
            Mix_SetPanning(channel, left, right);
            if (Mix_PlayChannel(channel, chunk, loop ? -1 : 0) == channel) {
                // This replaces the id of the sound that ended here, so the old id no longer finds
                // the channel.
                channelIds_[static_cast<size_t>(channel)] = id;
                if (paused_) Mix_Pause(channel);
            }
            else
                logOnce("audio: cannot play " + path + ": " + Mix_GetError());
        }
    }
    notify(AudioEvent::effect(path, loop, id, pitch, pan, gain, file.empty()));
    return id;
}

void MixerAudioPlayer::stopEffect(unsigned id) {
    if (silent_) return silent_->stopEffect(id);
    // Id 0 would match an unused channel in channelIds_, so it is not looked up.
    const int channel = id == 0 ? -1 : channelOf(id);
    if (channel >= 0) {
        if (Mix_Playing(channel)) Mix_HaltChannel(channel);
        channelIds_[static_cast<size_t>(channel)] = 0;
    }
    notify(AudioEvent::stopEffect(id));
}

void MixerAudioPlayer::stopAllEffects() {
    if (silent_) return silent_->stopAllEffects();
    Mix_HaltChannel(-1);
    std::fill(channelIds_.begin(), channelIds_.end(), 0u);
    notify(AudioEvent::stopEffects());
}

bool MixerAudioPlayer::isEffectPlaying(unsigned id) const {
    if (silent_) return silent_->isEffectPlaying(id);
    const int channel = id == 0 ? -1 : channelOf(id);
    // An id stays in channelIds_ after its sound ends by itself, so the channel must be playing
    // too. A paused effect still counts as playing.
    return channel >= 0 && Mix_Playing(channel) != 0;
}

void MixerAudioPlayer::pauseAll() {
    if (silent_ || paused_) return;
    // Sounds started from now on check this flag and are paused right after their start.
    paused_ = true;
    Mix_Pause(-1);
    Mix_PauseMusic();
}

void MixerAudioPlayer::resumeAll() {
    if (silent_ || !paused_) return;
    paused_ = false;
    Mix_Resume(-1);
    Mix_ResumeMusic();
}

void MixerAudioPlayer::preloadEffect(const std::string& path) {
    if (silent_) return;
    const std::string file = locate(path);
    // The call is made to fill chunks_, so that a later playEffect() finds the sound already
    // loaded.
    if (!file.empty()) chunkFor(file, path);
}

} // namespace mz
