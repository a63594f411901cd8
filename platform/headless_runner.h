#pragma once
#include "platform/game_setup.h"

// Plays the game without a window, driven by a replay script, writing a
// JSON Lines trace; returns the exit status (2 for a bad script line).
int runHeadless(const GameOptions& options);
