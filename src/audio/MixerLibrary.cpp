// The mixer library (SDL_mixer) is loaded when the sound first starts, not
// with the program: its music synthesizer brings some forty libraries, and
// loading them at launch would hold up the intro's first picture. The
// program is not linked with the mixer; these definitions stand for the
// mixer's functions that the game calls and pass each call on to the
// library, loaded on the first call. Without the library the sound is off:
// opening the audio fails with the reason, everything else does nothing.

#include <SDL/SDL.h>
#include <SDL/SDL_mixer.h>

#include <dlfcn.h>

namespace {

constexpr const char *MixerLibraryName = "libSDL_mixer-1.2.so.0";

void *Library()
{
    static void *const library = [] {
        void *handle = dlopen(MixerLibraryName, RTLD_LAZY | RTLD_LOCAL);
        if (!handle) {
            const char *reason = dlerror();
            SDL_SetError("Unable to load %s: %s", MixerLibraryName, reason ? reason : "unknown reason");
        }
        return handle;
    }();
    return library;
}

template <typename Function> Function Resolve(const char *name)
{
    void *library = Library();
    Function function = library ? reinterpret_cast<Function>(dlsym(library, name)) : nullptr;
    if (library && !function)
        SDL_SetError("%s lacks %s", MixerLibraryName, name);
    return function;
}

} // namespace

// Defines the mixer function name, which answers failed without the library.
#define RD_MIXER_CALL(result, name, params, args, failed)                                                              \
    result name params                                                                                                 \
    {                                                                                                                  \
        static const auto real = Resolve<decltype(&name)>(#name);                                                      \
        if (!real)                                                                                                     \
            return failed;                                                                                             \
        return real args;                                                                                              \
    }

extern "C" {

RD_MIXER_CALL(int, Mix_OpenAudio, (int frequency, Uint16 format, int channels, int chunksize),
              (frequency, format, channels, chunksize), -1)
RD_MIXER_CALL(void, Mix_CloseAudio, (void), (), void())
RD_MIXER_CALL(int, Mix_QuerySpec, (int *frequency, Uint16 *format, int *channels), (frequency, format, channels), 0)
RD_MIXER_CALL(int, Mix_SetSoundFonts, (const char *paths), (paths), 0)

RD_MIXER_CALL(Mix_Chunk *, Mix_LoadWAV_RW, (SDL_RWops * src, int freesrc), (src, freesrc), nullptr)
RD_MIXER_CALL(void, Mix_FreeChunk, (Mix_Chunk * chunk), (chunk), void())
RD_MIXER_CALL(int, Mix_VolumeChunk, (Mix_Chunk * chunk, int volume), (chunk, volume), 0)
RD_MIXER_CALL(int, Mix_PlayChannelTimed, (int channel, Mix_Chunk *chunk, int loops, int ticks),
              (channel, chunk, loops, ticks), -1)
RD_MIXER_CALL(int, Mix_Playing, (int channel), (channel), 0)
RD_MIXER_CALL(int, Mix_HaltChannel, (int channel), (channel), 0)
RD_MIXER_CALL(int, Mix_AllocateChannels, (int numchans), (numchans), 0)
RD_MIXER_CALL(int, Mix_GroupOldest, (int tag), (tag), -1)
RD_MIXER_CALL(Mix_Chunk *, Mix_GetChunk, (int channel), (channel), nullptr)
RD_MIXER_CALL(int, Mix_Volume, (int channel, int volume), (channel, volume), 0)
RD_MIXER_CALL(void, Mix_SetPostMix, (void (*mix_func)(void *udata, Uint8 *stream, int len), void *arg), (mix_func, arg),
              void())
RD_MIXER_CALL(int, Mix_RegisterEffect, (int chan, Mix_EffectFunc_t f, Mix_EffectDone_t d, void *arg), (chan, f, d, arg),
              0)
RD_MIXER_CALL(int, Mix_UnregisterEffect, (int channel, Mix_EffectFunc_t f), (channel, f), 0)

RD_MIXER_CALL(Mix_Music *, Mix_LoadMUS, (const char *file), (file), nullptr)
RD_MIXER_CALL(Mix_Music *, Mix_LoadMUS_RW, (SDL_RWops * rw), (rw), nullptr)
RD_MIXER_CALL(void, Mix_FreeMusic, (Mix_Music * music), (music), void())
RD_MIXER_CALL(int, Mix_PlayMusic, (Mix_Music * music, int loops), (music, loops), -1)
RD_MIXER_CALL(int, Mix_VolumeMusic, (int volume), (volume), 0)
RD_MIXER_CALL(int, Mix_HaltMusic, (void), (), 0)
RD_MIXER_CALL(void, Mix_PauseMusic, (void), (), void())
RD_MIXER_CALL(void, Mix_ResumeMusic, (void), (), void())
RD_MIXER_CALL(int, Mix_PlayingMusic, (void), (), 0)
RD_MIXER_CALL(int, Mix_PausedMusic, (void), (), 0)
}
