#pragma once
#include "platform/game_setup.h"

// Plays the game in a window with the desktop host; returns the exit status.
int runDesktop(const GameOptions& options);
