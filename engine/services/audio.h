#pragma once
// The audio player service: one background music with a volume, and any number
// of effects, each started with an id. Engine thread only. Back ends: the
// mixer (engine/sdl), the recorder (engine/headless), and the silent player
// below, which keeps the same state without making a sound.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>

namespace mz {

// Maps a game name ("sounds/bg.mp3") to a full path; empty when there is no such file.
using AudioPathResolver = std::function<std::string(const std::string& name)>;

// One call the game made, as the trace shows it.
struct AudioEvent {
    // Unheard: an effect the game chose not to play (its effects are
    // switched off); only observers hear of it, nothing plays or is recorded.
    enum class Kind { Effect, StopEffect, StopEffects, Music, MusicVolume, MusicStop, Unheard };
    Kind kind = Kind::Effect;
    std::string path;     // Effect, Music: the game's name, as asked for
    bool loop = false;    // Effect, Music
    unsigned id = 0;      // Effect, StopEffect
    float volume = 0.0f;  // MusicVolume, after clamping to 0..1
    float pitch = 1.0f, pan = 0.0f, gain = 1.0f; // Effect
    bool missing = false; // Effect, Music: no such file, so nothing plays

    static AudioEvent effect(std::string path, bool loop, unsigned id, float pitch = 1.0f,
                             float pan = 0.0f, float gain = 1.0f, bool missing = false);
    static AudioEvent stopEffect(unsigned id);
    static AudioEvent stopEffects();
    static AudioEvent music(std::string path, bool loop, bool missing = false);
    static AudioEvent musicVolume(float volume);
    static AudioEvent musicStop();
    static AudioEvent unheard(std::string path);
    bool operator==(const AudioEvent&) const = default;
};

// The trace's type name: "effect", "stop-effect", "stop-effects", "music",
// "music-volume", "music-stop", "unheard-effect".
const char* audioEventName(AudioEvent::Kind kind);

using AudioObserver = std::function<void(const AudioEvent&)>;

class AudioPlayer {
public:
    virtual ~AudioPlayer();

    // Starts the music from its beginning, replacing any other.
    virtual void playBackgroundMusic(const std::string& path, bool loop = true) = 0;
    // Stops it; its data stays loaded for the next play.
    virtual void stopBackgroundMusic() = 0;
    virtual void setBackgroundMusicVolume(float volume) = 0; // clamped to 0..1
    virtual float backgroundMusicVolume() const = 0;
    virtual bool isBackgroundMusicPlaying() const = 0;

    // Returns a fresh id, counting up from 1, even when the file is missing
    // (the game never hears about a missing sound). pan is -1 (left) .. 1 (right).
    virtual unsigned playEffect(const std::string& path, bool loop = false, float pitch = 1.0f,
                                float pan = 0.0f, float gain = 1.0f) = 0;
    // Stopping an id that has finished, or was never played, does nothing.
    virtual void stopEffect(unsigned id) = 0;
    virtual void stopAllEffects() = 0;
    virtual bool isEffectPlaying(unsigned id) const = 0;
    // Loads an effect ahead of its first play; optional.
    virtual void preloadEffect(const std::string& path) { (void)path; }
    // Holds every sound where it is (the window was minimised) and lets it
    // go on from there; what is started meanwhile waits too. Speakers only:
    // the silent and recording players have nothing to hold.
    virtual void pauseAll() {}
    virtual void resumeAll() {}
    virtual bool isPaused() const { return false; }

    // Sees every call above except preloading, after it took effect.
    void setObserver(AudioObserver observer) { observer_ = std::move(observer); }
    // Tells the observer of an effect the game left silent (its effects are
    // off), so that what would have been said can still be read.
    void announceUnheard(const std::string& path) const { notify(AudioEvent::unheard(path)); }

protected:
    void notify(const AudioEvent& event) const {
        if (observer_) observer_(event);
    }

private:
    AudioObserver observer_;
};

// Length in seconds of an MP3 file, from a scan of its frame headers; none
// when the file is unreadable or not MP3.
std::optional<double> mp3Duration(const std::string& file);

// Why the file's own header contradicts its size (a chunk or tag reaching
// past the end of the file), so the sound library must not be handed it; none
// when the header is consistent or names no size. Reads the headers only.
std::optional<std::string> soundFileFault(const std::string& file);

// Plays nothing, but keeps the state a real player would: the music plays
// until stopped (or, not looping, until its length has passed); an effect
// plays until stopped, and a one-shot one also ends once its length has
// passed when that can be read from the file. Missing files play nothing.
class SilentAudioPlayer : public AudioPlayer {
public:
    // clock: seconds, never going back.
    SilentAudioPlayer(AudioPathResolver resolver, std::function<double()> clock);

    void playBackgroundMusic(const std::string& path, bool loop = true) override;
    void stopBackgroundMusic() override;
    void setBackgroundMusicVolume(float volume) override;
    float backgroundMusicVolume() const override { return musicVolume_; }
    bool isBackgroundMusicPlaying() const override;

    unsigned playEffect(const std::string& path, bool loop = false, float pitch = 1.0f,
                        float pan = 0.0f, float gain = 1.0f) override;
    void stopEffect(unsigned id) override;
    void stopAllEffects() override;
    bool isEffectPlaying(unsigned id) const override;

protected:
    // Each event, before the observer sees it; the recorder keeps them here.
    virtual void onEvent(const AudioEvent& event) { (void)event; }
    double now() const { return clock_(); }

private:
    static constexpr double kForever = 1e300;
    void emit(const AudioEvent& event);
    // Full path of an existing file, or empty (logged once).
    std::string locate(const std::string& name) const;
    double endTime(const std::string& file, bool loop);

    AudioPathResolver resolver_;
    std::function<double()> clock_;
    unsigned nextId_ = 1;
    std::map<unsigned, double> effects_; // id -> time it ends
    std::unordered_map<std::string, std::optional<double>> durations_;
    bool musicStarted_ = false;
    double musicEnd_ = 0.0;
    float musicVolume_ = 1.0f;
};

} // namespace mz
