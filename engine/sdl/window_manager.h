#pragma once
// Whether a window manager looks after the window. Fullscreen-desktop is a
// request to the window manager; with none (a bare X server) nobody resizes
// the window, so the back end does it by hand.
#include <SDL.h>

namespace mz {

// True unless the window is on X11 and no window manager announces itself
// there (_NET_SUPPORTING_WM_CHECK on the root window).
bool hasWindowManager(SDL_Window* window);

} // namespace mz
