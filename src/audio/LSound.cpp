/*
 * Loads a fixed table of WAV files from the archive and plays them by id on the mixer's channels.
 * Init opens the mixer, attaches the mix bus and fills the effects; until it has fully succeeded,
 * Play and SetVolume do nothing. Play picks a channel, and ShareLoudness then lowers the instances
 * of one file that start together so that their sum stays moderate. Close undoes all of this and
 * also runs from the destructor.
 */
#include "audio/LSound.h"

#include "audio/MidiInstruments.h"
#include "audio/MixBus.h"
#include "base/Log.h"
#include "storage/LDataFile.h"

#include <SDL/SDL.h>
#include <SDL/SDL_mixer.h>

#include <algorithm>
#include <cstring>

namespace {

const char *const EffectFiles[LSound::EffectCount] = {
    "../200/Wav/null.wav",        // 0
    "../200/Wav/MoveSide.wav",    // 1
    "../200/Wav/Tips.wav",        // 2
    "../200/Wav/ActiveOk.wav",    // 3
    "../200/Wav/ClickBt.wav",     // 4
    "../200/Wav/Light.wav",       // 5
    "../200/Wav/Light.wav",       // 6
    "../200/Wav/Light.wav",       // 7
    "../200/Wav/ActiveBad.wav",   // 8
    "../200/Wav/BadGameOver.wav", // 9
    "../200/Wav/AddRain.wav",     // 10
    "../200/Wav/Targeted.wav",    // 11
    "../200/Wav/CommonDrops.wav", // 12
    "../200/Wav/RemoveRain.wav",  // 13
    "../200/Wav/null.wav",        // 14
    "../200/Wav/Eagle.wav",       // 15
    "../200/Wav/null.wav",        // 16
    "../200/Wav/Meadowlark.wav",  // 17
    "../200/Wav/Oriole.wav",      // 18
    "../200/Wav/null.wav",        // 19
    "../200/Wav/Woodlark.wav",    // 20
    "../200/Wav/DropLife.wav",    // 21
};

// Effects that name one file play the same samples.
int FirstIdOfFile(int id)
{
    for (int first = 0; first < id; first++)
        if (std::strcmp(EffectFiles[first], EffectFiles[id]) == 0)
            return first;
    return id;
}

} // namespace

LSound::LSound() = default;

LSound::~LSound()
{
    Close();
}

const char *LSound::FileName(int id)
{
    return id >= 0 && id < EffectCount ? EffectFiles[id] : nullptr;
}

int LSound::LastChannel(int id) const
{
    return id >= 0 && id < EffectCount ? effects[id].channel : -1;
}

int LSound::EffectVolume(int id) const
{
    if (id < 0 || id >= EffectCount || !effects[id].chunk)
        return -1;
    // A volume of -1 only asks for the current value and changes nothing.
    return Mix_VolumeChunk(effects[id].chunk, -1);
}

bool LSound::Init()
{
    // Only a complete load sets loaded. After a failure Init may be called again: it keeps a mixer
    // that is already open and loads the table from id 0.
    if (loaded)
        return true;
    if (!mixerOpen) {
        midi::ChooseBeforeMixerOpens();
        if (Mix_OpenAudio(22050, AUDIO_S16LSB, 2, 4096) < 0) {
            logs::Logf("Warning: Audio could not be setup for 11025 Hz 16-bit stereo.\nReason: %s\n", SDL_GetError());
            noDevice = true;
            return false;
        }
        noDevice = false;
        mixerOpen = true;
        // Attach queries the open mixer for its format, so it has to follow Mix_OpenAudio.
        mixbus::Attach();
        busiestChannels = 0;
    }
    for (int id = 0; id < EffectCount; id++) {
        Effect &effect = effects[id];
        // Left over from an earlier Init that failed further down the table.
        if (effect.chunk) {
            Mix_FreeChunk(effect.chunk);
            effect.chunk = nullptr;
        }
        const char *file = EffectFiles[id];
        unsigned char *buffer = nullptr;
        int size = DataFile.ReadFileAlloc(file, buffer);
        if (size < 0) {
            logs::Log("Error(LSound::Init()):  Unable to load file: ");
            logs::Log(file);
            logs::Log("\n");
            return false;
        }
        SDL_RWops *stream = SDL_RWFromMem(buffer, size);
        // The 0 leaves the stream to be closed here. The samples are decoded into the chunk, so
        // the stream and the file's bytes can go at once, unlike those of the music.
        effect.chunk = stream ? Mix_LoadWAV_RW(stream, 0) : nullptr;
        if (stream)
            SDL_RWclose(stream);
        LDataFile::FreeBuffer(buffer);
        if (!effect.chunk) {
            logs::Logf("Unable to load WAV file %s: %s\n", file, Mix_GetError());
            return false;
        }
        effect.channel = -1;
    }
    loaded = true;
    return true;
}

int LSound::Play(int id, int mode)
{
    if (!loaded || !enabled || id < 0 || id >= EffectCount)
        return -1;
    Effect &effect = effects[id];
    int channel = -1;
    if (mode == 0) {
        // Still -1 if the effect has not played since loading, which lets the mixer pick a free
        // channel.
        channel = effect.channel;
    } else if (mode == 1) {
        // With no channel yet, -1 asks whether any channel is playing.
        if (Mix_Playing(effect.channel))
            return -1;
    }
    // The mixer stays out while the channels' volumes are set.
    SDL_LockAudio();
    // Starting the sound and sharing its loudness stay under one lock, so no block can be mixed in
    // between at the wrong volume.
    int played = PlayOnChannel(effect, channel);
    if (played >= 0) {
        ShareLoudness(id, played);
        busiestChannels = std::max(busiestChannels, Mix_Playing(-1));
    }
    SDL_UnlockAudio();
    if (played < 0) {
        logs::Logf("Unable to play WAV file: %s\n", Mix_GetError());
        return -1;
    }
    effect.channel = played;
    return played;
}

// Only a request for any free channel (-1) falls back to the oldest sound; a failure on a named
// channel is returned as it is.
int LSound::PlayOnChannel(Effect &effect, int channel)
{
    int played = Mix_PlayChannel(channel, effect.chunk, 0);
    if (played < 0 && channel == -1) {
        // Every channel is busy: the oldest sound is the most faded.
        const int oldest = Mix_GroupOldest(-1);
        if (oldest >= 0)
            played = Mix_PlayChannel(oldest, effect.chunk, 0);
    }
    return played;
}

// Sets every instance of one file started within the same mixer block to a common channel volume.
// With the bus attached, one instance gets 32; when ids 5 and 6 start together, both land in group
// 5 and both get 32 / sqrt(2), rounded to 23.
void LSound::ShareLoudness(int id, int channel)
{
    Together &group = together[FirstIdOfFile(id)];
    const uint64_t block = mixbus::MixedBlocks();
    // Once a block has been mixed, the earlier instances are already sounding and no longer line
    // up with a new one. They keep their volume and the group starts afresh.
    if (group.block != block) {
        group.block = block;
        group.voices.clear();
    }
    // A channel restarted, or since taken by another sound, leaves the group.
    auto gone = [channel](const Voice &v) {
        return v.channel == channel || !Mix_Playing(v.channel) || Mix_GetChunk(v.channel) != v.chunk;
    };
    group.voices.erase(std::remove_if(group.voices.begin(), group.voices.end(), gone), group.voices.end());
    // Each id loads its own chunk even for a shared file, so the voice keeps this id's chunk for
    // the comparison above.
    group.voices.push_back({channel, effects[id].chunk});
    const int volume = mixbus::ChannelVolume(static_cast<int>(group.voices.size()));
    for (const Voice &v : group.voices)
        Mix_Volume(v.channel, volume);
}

// Sets the chunks' volumes, which the mixer applies on top of the channel volumes from
// ShareLoudness. A call before Init has succeeded is dropped, so the volume has to be set
// afterwards; loaded also guarantees that every chunk exists.
void LSound::SetVolume(int newVolume, int id)
{
    if (!loaded || !enabled)
        return;
    newVolume = std::clamp(newVolume, 0, static_cast<int>(MIX_MAX_VOLUME));
    volume = newVolume;
    if (id == -1) {
        for (Effect &effect : effects)
            Mix_VolumeChunk(effect.chunk, newVolume);
    } else if (id >= 0 && id < EffectCount) {
        Mix_VolumeChunk(effects[id].chunk, newVolume);
    }
}

// Halts the channels before freeing the chunks they play, and detaches the bus while the mixer is
// still open. It copes with a half-finished Init and with being called twice.
void LSound::Close()
{
    if (mixerOpen)
        Mix_HaltChannel(-1);
    for (Effect &effect : effects) {
        if (effect.chunk)
            Mix_FreeChunk(effect.chunk);
        effect.chunk = nullptr;
        effect.channel = -1;
    }
    // The voices point to freed chunks, and Attach restarts the block count at 0, so old groups
    // must not survive into the next Init.
    for (Together &group : together)
        group = Together();
    if (mixerOpen) {
        mixbus::Detach();
        Mix_CloseAudio();
    }
    mixerOpen = false;
    loaded = false;
}
