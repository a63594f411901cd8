// SDL's mixer, font and image libraries, opened at their first use: the
// mixer alone brings some 25 libraries (synthesisers, codecs, sound
// servers), which a headless run, or a window before its first sound, does
// not need to wait for. A library that cannot be opened leaves its reason
// in SDL's error, where the callers look after a failed call.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>

#include <string>

#include "engine/core/forwarding.h"

namespace {

// Defines functions of SDL_mixer, SDL_ttf and SDL_image under their own names and signatures, so
// callers keep using the usual SDL headers. Each forwarder names one of three accessors, and that
// accessor holds the single library object shared by its whole group. The object is a
// function-local static: it is built by the first call that reaches it, and C++ makes other
// threads arriving at that moment wait until it is ready. When a library cannot be used, the
// reason goes through one shared handler into SDL's error, and the caller gets the fallback value
// written in the forwarder's line.
mz::SharedLibrary& mixer() {
    static mz::SharedLibrary library(MZ_MIXER_SONAME);
    return library;
}
// Kept apart from the mixer's object, so drawing text does not bring in the sound libraries.
mz::SharedLibrary& fonts() {
    static mz::SharedLibrary library(MZ_TTF_SONAME);
    return library;
}
// Serves the IMG_ forwarders alone; a run that calls none of them never constructs this object.
mz::SharedLibrary& pictures() {
    static mz::SharedLibrary library(MZ_IMAGE_SONAME);
    return library;
}

// The reason is passed as an argument to "%s", not as the format itself, so a percent sign in a
// path or loader message is copied as it stands. SDL formats the text into its own buffer, so
// `why` need not outlive the call.
void failed(const std::string& why) { SDL_SetError("%s", why.c_str()); }

} // namespace

// The third argument is the fallback, chosen to match what the real function returns on failure: 0
// here means no format was initialised, Mix_OpenAudio and TTF_Init use -1, and the loaders use
// nullptr. Callers' ordinary checks then also cover an absent library. A new entry needs the same
// care, and its parameter types must match the SDL header's declaration.
MZ_FORWARD(mixer(), failed, 0, int, Mix_Init, (int flags), (flags))
MZ_FORWARD_VOID(mixer(), failed, Mix_Quit, (void), ())
MZ_FORWARD(mixer(), failed, -1, int, Mix_OpenAudio, (int frequency, Uint16 format, int channels, int chunksize),
           (frequency, format, channels, chunksize))
MZ_FORWARD_VOID(mixer(), failed, Mix_CloseAudio, (void), ())
MZ_FORWARD(mixer(), failed, 0, int, Mix_AllocateChannels, (int count), (count))
MZ_FORWARD(mixer(), failed, nullptr, Mix_Chunk*, Mix_LoadWAV, (const char* file), (file))
MZ_FORWARD(mixer(), failed, nullptr, Mix_Music*, Mix_LoadMUS, (const char* file), (file))
MZ_FORWARD_VOID(mixer(), failed, Mix_FreeChunk, (Mix_Chunk * chunk), (chunk))
MZ_FORWARD_VOID(mixer(), failed, Mix_FreeMusic, (Mix_Music * music), (music))
MZ_FORWARD(mixer(), failed, -1, int, Mix_PlayChannel, (int channel, Mix_Chunk* chunk, int loops), (channel, chunk, loops))
MZ_FORWARD(mixer(), failed, -1, int, Mix_PlayMusic, (Mix_Music * music, int loops), (music, loops))
MZ_FORWARD(mixer(), failed, 0, int, Mix_SetPanning, (int channel, Uint8 left, Uint8 right), (channel, left, right))
MZ_FORWARD(mixer(), failed, 0, int, Mix_Volume, (int channel, int volume), (channel, volume))
MZ_FORWARD(mixer(), failed, 0, int, Mix_VolumeMusic, (int volume), (volume))
MZ_FORWARD(mixer(), failed, 0, int, Mix_HaltChannel, (int channel), (channel))
MZ_FORWARD(mixer(), failed, 0, int, Mix_HaltMusic, (void), ())
MZ_FORWARD_VOID(mixer(), failed, Mix_Pause, (int channel), (channel))
MZ_FORWARD_VOID(mixer(), failed, Mix_Resume, (int channel), (channel))
MZ_FORWARD_VOID(mixer(), failed, Mix_PauseMusic, (void), ())
MZ_FORWARD_VOID(mixer(), failed, Mix_ResumeMusic, (void), ())
MZ_FORWARD(mixer(), failed, 0, int, Mix_Playing, (int channel), (channel))
MZ_FORWARD(mixer(), failed, 0, int, Mix_PlayingMusic, (void), ())
MZ_FORWARD(mixer(), failed, 0, int, Mix_QuerySpec, (int* frequency, Uint16* format, int* channels),
           (frequency, format, channels))
MZ_FORWARD_VOID(mixer(), failed, Mix_SetPostMix, (void (*mixFunc)(void*, Uint8*, int), void* arg), (mixFunc, arg))

MZ_FORWARD(fonts(), failed, -1, int, TTF_Init, (void), ())
MZ_FORWARD_VOID(fonts(), failed, TTF_Quit, (void), ())
MZ_FORWARD(fonts(), failed, nullptr, TTF_Font*, TTF_OpenFont, (const char* file, int size), (file, size))
MZ_FORWARD_VOID(fonts(), failed, TTF_CloseFont, (TTF_Font * font), (font))
MZ_FORWARD_VOID(fonts(), failed, TTF_SetFontHinting, (TTF_Font * font, int hinting), (font, hinting))
MZ_FORWARD_VOID(fonts(), failed, TTF_SetFontWrappedAlign, (TTF_Font * font, int align), (font, align))
MZ_FORWARD(fonts(), failed, 0, int, TTF_FontLineSkip, (const TTF_Font* font), (font))
MZ_FORWARD(fonts(), failed, -1, int, TTF_SizeUTF8, (TTF_Font * font, const char* text, int* w, int* h), (font, text, w, h))
MZ_FORWARD(fonts(), failed, nullptr, SDL_Surface*, TTF_RenderUTF8_Blended, (TTF_Font * font, const char* text, SDL_Color fg),
           (font, text, fg))
MZ_FORWARD(fonts(), failed, nullptr, SDL_Surface*, TTF_RenderUTF8_Blended_Wrapped,
           (TTF_Font * font, const char* text, SDL_Color fg, Uint32 wrapLength), (font, text, fg, wrapLength))

MZ_FORWARD(pictures(), failed, 0, int, IMG_Init, (int flags), (flags))
MZ_FORWARD(pictures(), failed, nullptr, SDL_Surface*, IMG_Load, (const char* file), (file))
MZ_FORWARD(pictures(), failed, nullptr, SDL_Surface*, IMG_LoadJPG_RW, (SDL_RWops * src), (src))
