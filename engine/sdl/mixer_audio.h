#pragma once
// The audio player on the speakers, through SDL2_mixer. Opens the device at
// 44100 Hz stereo; with no device (or while another mixer player owns it) it
// plays silently, keeping the same state as the headless player would.
//
// Pitch other than 1.0 is not supported: such an effect plays at its normal
// pitch (logged once). The game itself only plays at 1.0.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/sdl/mix_limiter.h"
#include "engine/services/audio.h"

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;

namespace mz {

class MixerAudioPlayer : public AudioPlayer {
public:
    explicit MixerAudioPlayer(AudioPathResolver resolver);
    ~MixerAudioPlayer() override;
    MixerAudioPlayer(const MixerAudioPlayer&) = delete;
    MixerAudioPlayer& operator=(const MixerAudioPlayer&) = delete;

    // False when no sound device opened.
    bool hasDevice() const { return !silent_; }

    void playBackgroundMusic(const std::string& path, bool loop = true) override;
    void stopBackgroundMusic() override;
    void setBackgroundMusicVolume(float volume) override;
    float backgroundMusicVolume() const override;
    bool isBackgroundMusicPlaying() const override;

    unsigned playEffect(const std::string& path, bool loop = false, float pitch = 1.0f,
                        float pan = 0.0f, float gain = 1.0f) override;
    void stopEffect(unsigned id) override;
    void stopAllEffects() override;
    bool isEffectPlaying(unsigned id) const override;
    void preloadEffect(const std::string& path) override;
    void pauseAll() override;
    void resumeAll() override;
    bool isPaused() const override { return paused_; }

    // Channel and music volumes are scaled by these, so that the game's
    // usual overlaps (a chime over a loop over speech) add up without
    // clipping. The asset tree is levelled for them.
    static constexpr float kEffectLevel = 0.5f;
    static constexpr float kMusicLevel = 0.5f;
    // The finished mix is made this much louder (about 8 dB: speech near
    // -16 dBFS RMS), its peaks held under kMixCeiling by a limiter.
    static constexpr float kMixGain = 2.5f;
    static constexpr float kMixCeiling = 0.891f;  // -1 dBFS

private:
    bool openDevice();
    std::string locate(const std::string& name) const;
    Mix_Chunk* chunkFor(const std::string& file, const std::string& name);
    int freeChannel();
    int channelOf(unsigned id) const;

    static void limit(void* self, uint8_t* stream, int bytes);

    AudioPathResolver resolver_;
    // Touched by the audio thread only, once the device plays.
    std::unique_ptr<MixLimiter> limiter_;
    int limiterChannels_ = 2;
    std::unique_ptr<SilentAudioPlayer> silent_; // set when there is no device
    bool ownsAudioSubsystem_ = false;

    unsigned nextId_ = 1;
    // The effect id each channel was last started with. A channel's sound is
    // that id's only while the channel still plays, so an old id never stops
    // a newer sound on the same channel. The mixer's channel-finished call-back
    // runs on the audio thread; we need none, so nothing is shared with it.
    std::vector<unsigned> channelIds_;
    std::unordered_map<std::string, Mix_Chunk*> chunks_; // by full path; null when undecodable

    Mix_Music* music_ = nullptr;
    std::string musicFile_; // full path of music_
    bool musicStarted_ = false;
    float musicVolume_ = 1.0f;
    bool paused_ = false;
};

} // namespace mz
