// The peers of the start-up bench: what SDL alone costs.
//
//   bare_sdl headless   initialises SDL's video and sound with the dummy
//                       drivers and quits
//   bare_sdl window     opens a 960 x 640 window, draws into its own pixels,
//                       prints "shown" once the first frame is in the window,
//                       then keeps drawing at 30 frames a second until closed
#include <SDL.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    const bool window = argc > 1 && std::strcmp(argv[1], "window") == 0;
    if (!window) {
        SDL_setenv("SDL_VIDEODRIVER", "dummy", 1);
        SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
        if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO) != 0) return 1;
        SDL_Quit();
        return 0;
    }
    // The window's own pixels, not a GPU texture standing in for them.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    SDL_Window* w = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 960, 640, 0);
    if (!w) return 1;
    bool shown = false;
    for (Uint32 frame = 0;; ++frame) {
        SDL_Event e;
        while (SDL_PollEvent(&e))
            if (e.type == SDL_QUIT) {
                SDL_DestroyWindow(w);
                SDL_Quit();
                return 0;
            }
        SDL_Surface* s = SDL_GetWindowSurface(w);
        if (!s) return 1;
        SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, static_cast<Uint8>(frame), 90, 160));
        SDL_UpdateWindowSurface(w);
        if (!shown) {
            std::printf("shown\n");
            std::fflush(stdout);
            shown = true;
        }
        SDL_Delay(33);
    }
}
