/*
 * Appends each audio event it is handed to a list, stamped with the time now() gives then.
 */
#include "engine/headless/recording_audio.h"

namespace mz {

RecordingAudioPlayer::RecordingAudioPlayer(AudioPathResolver resolver, std::function<double()> clock)
    : SilentAudioPlayer(std::move(resolver), std::move(clock)) {}

void RecordingAudioPlayer::onEvent(const AudioEvent& event) { calls_.push_back({now(), event}); }

} // namespace mz
