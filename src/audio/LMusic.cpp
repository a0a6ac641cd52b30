/*
 * Plays the archive's tracks one at a time through SDL_mixer. SetDirectory has to come first,
 * because PlayTrack and SetVolume do nothing until it has set ready. Pump and SetOn ask PlayTrack
 * for a random track, which stays loaded with its stream and bytes until Stop. The switch, the
 * focus and the hold are separate flags that Silenced combines and ApplyPause passes on to the
 * mixer.
 */
#include "audio/LMusic.h"

#include "audio/MixBus.h"
#include "base/Log.h"
#include "base/Random.h"
#include "storage/LDataFile.h"

#include <SDL/SDL.h>
#include <SDL/SDL_mixer.h>

#include <algorithm>

namespace {

// Mix_QuerySpec returns how often the audio was opened, so 0 means closed.
bool MixerOpen()
{
    int frequency = 0;
    Uint16 format = 0;
    int channels = 0;
    return Mix_QuerySpec(&frequency, &format, &channels) != 0;
}

} // namespace

LMusic::~LMusic()
{
    if (ready)
        Stop();
    tracks.clear();
}

bool LMusic::SetDirectory(const char *pattern)
{
    tracks = DataFile.ListFiles(pattern ? pattern : "./*.mid");
    ready = true;
    // A new list begins a new run: nothing holds the music yet.
    focusLost = false;
    held = false;
    return true;
}

void LMusic::SetVolume(int newVolume)
{
    if (!ready)
        return;
    newVolume = std::clamp(newVolume, 0, static_cast<int>(MIX_MAX_VOLUME));
    volume = newVolume;
    // The field keeps the player's value; the mixer gets its share of the headroom. With the bus
    // attached 128 becomes (128 + 2) / 4 = 32.
    Mix_VolumeMusic(mixbus::MusicVolume(newVolume));
}

void LMusic::SetOn(bool newOn)
{
    if (newOn == on)
        return;
    on = newOn;
    // Switching on with a loaded track that is not paused falls through to PlayTrack, whose mode 1
    // leaves it alone if it still plays and replaces it if it has ended.
    if (music && (!on || Mix_PausedMusic()))
        ApplyPause();
    else if (on)
        PlayTrack(-1, 1);
}

void LMusic::Pump()
{
    if (!Silenced() && !Mix_PlayingMusic() && !Mix_PausedMusic())
        PlayTrack(-1, 1);
}

void LMusic::PlayTrack(int index, int mode)
{
    // A successful load does not clear the count. With MaxFailures at 10, the eleventh failure
    // ends the attempts.
    if (!ready || failures > MaxFailures)
        return;
    int count = static_cast<int>(tracks.size());
    // An empty list yields index 0, which the range check below refuses, and the modulo by zero is
    // avoided.
    if (index == -1)
        index = count > 0 ? rnd::NextAside() % count : 0;
    if (!on || index < 0 || index >= count)
        return;
    // Without an open mixer nothing can play.
    if (!MixerOpen())
        return;
    if (mode == 1 && (Mix_PlayingMusic() || Mix_PausedMusic()))
        return;
    Stop();

    const std::string &name = tracks[index];
    unsigned char *buffer = nullptr;
    int size = DataFile.ReadFileAlloc(name.c_str(), buffer);
    if (size < 0) {
        failures++;
        logs::Log("Error(LMusic::Init()):  Unable to load file: ");
        logs::Log(name.c_str());
        logs::Log("\n");
        return;
    }
    SDL_RWops *rw = SDL_RWFromMem(buffer, size);
    Mix_Music *loadedMusic = rw ? Mix_LoadMUS_RW(rw) : nullptr;
    if (!loadedMusic) {
        failures++;
        logs::Logf("Unknown MIDI file %s: %s\n", name.c_str(), Mix_GetError());
        // The stream reads from the buffer, so it is closed before the buffer is freed.
        if (rw)
            SDL_RWclose(rw);
        LDataFile::FreeBuffer(buffer);
        return;
    }
    music = loadedMusic;
    bytes = buffer;
    stream = rw;
    current = index;
    Mix_PlayMusic(music, 0);
    // Only the switch was checked above, so a track can be started while the focus is lost or the
    // game holds it. It then waits at its beginning for ApplyPause.
    if (Silenced())
        Mix_PauseMusic();
}

void LMusic::Pause()
{
    focusLost = true;
    ApplyPause();
}

void LMusic::Resume()
{
    focusLost = false;
    ApplyPause();
}

void LMusic::Hold(bool newHeld)
{
    held = newHeld;
    ApplyPause();
}

void LMusic::ApplyPause()
{
    if (!music)
        return;
    if (Silenced())
        Mix_PauseMusic();
    else
        Mix_ResumeMusic();
}

// Frees in the order of use: the music may read from the stream, and the stream reads from the
// bytes. Cleared pointers make a repeated call harmless.
void LMusic::Stop()
{
    if (music) {
        Mix_HaltMusic();
        Mix_FreeMusic(music);
        music = nullptr;
    }
    if (stream) {
        SDL_RWclose(stream);
        stream = nullptr;
    }
    if (bytes) {
        LDataFile::FreeBuffer(bytes);
        bytes = nullptr;
    }
    current = -1;
}
