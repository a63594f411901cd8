#pragma once
// The headless audio player: plays nothing, keeps the state a real player
// would, and records every call with the game time it was made at, so tests
// and the trace can see what the player would have heard.
#include <functional>
#include <vector>

#include "engine/services/audio.h"

namespace mz {

class RecordingAudioPlayer : public SilentAudioPlayer {
public:
    struct Call {
        double time = 0.0; // game seconds
        AudioEvent event;
    };

    // clock: the game time, in seconds.
    RecordingAudioPlayer(AudioPathResolver resolver, std::function<double()> clock);

    const std::vector<Call>& calls() const { return calls_; }
    void clearCalls() { calls_.clear(); }

protected:
    void onEvent(const AudioEvent& event) override;

private:
    std::vector<Call> calls_;
};

} // namespace mz
