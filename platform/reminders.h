#pragma once
// Reminders: a child who is stuck hears the teacher's instruction again. An
// overlay of the desktop program and the runner, known to no scene: it
// hears the audio player's calls (the latest instruction of the scene, as
// the captions file marks them; which sounds play) and, once a frame, asks
// the running scene whether it waits for the player. When the scene has
// waited kFirstAfter seconds since it last changed (a step row enabled or
// used, a sound ended, the loading screen or the exit panel gone), the
// line is said again, then at most kMoreTimes more times kAgainAfter apart.
// Nothing is said over another sound. On or off is remembered in the
// settings under kSettingKey.
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/services/audio.h"

class SceneFrame;

class Reminders {
public:
    // Our own key; the game's table has none of this name.
    static constexpr const char* kSettingKey = "marzipanvilleReminders";
    static constexpr double kFirstAfter = 8.0;
    static constexpr double kAgainAfter = 12.0;
    static constexpr int kMoreTimes = 2;

    // The instruction lines, from the captions file. False with the reason
    // when it cannot be read or marks none.
    [[nodiscard]] bool load(std::string& error);
    void setInstructions(std::set<std::string> paths) { instructions_ = std::move(paths); }

    // From the command line when given (and stored), else as last chosen,
    // else `byDefault`.
    void start(std::optional<bool> fromCommandLine, bool byDefault);
    bool enabled() const { return enabled_; }

    void onAudio(const mz::AudioEvent& event);
    // Once a frame, after the game's own frame.
    void update();

    // Told of each reminder, with the line's path (the runner's trace).
    void setObserver(std::function<void(const std::string& path)> observer) { observer_ = std::move(observer); }

private:
    SceneFrame* runningFrame() const;
    void heard(const std::string& instruction);
    void follow(SceneFrame* scene, double now);
    void changed(double now);
    void say(SceneFrame& scene, double now);
    bool othersPlaying(double now);
    std::vector<bool> enabledRows(const SceneFrame* scene) const;

    std::set<std::string> instructions_;
    bool enabled_ = false;
    std::function<void(const std::string&)> observer_;

    const SceneFrame* scene_ = nullptr;  // compared only, never followed
    std::string latest_;                 // the scene's latest instruction
    std::vector<bool> rows_;             // which step rows were enabled
    double changedAt_ = 0;
    double saidAt_ = 0;
    int said_ = 0;                       // since the last change

    std::vector<unsigned> playing_;      // effects started and not stopped
    double unheardUntil_ = 0;            // a line left silent "plays" till then
    bool saying_ = false;                // our own call is under way
    unsigned own_ = 0;                   // our own line's effect
    double ownUntil_ = 0;                // or, left silent, its end
};
