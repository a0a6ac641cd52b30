#pragma once

#include <cstdint>
#include <vector>

struct Mix_Chunk;

// Ids of the sound effects, the index into the effect table.
enum SoundId {
    SoundNull = 0,
    SoundMoveSide = 1,
    SoundTips = 2,
    SoundActiveOk = 3,
    SoundClick = 4,
    SoundLight1 = 5,
    SoundLight2 = 6,
    SoundLight3 = 7,
    SoundActiveBad = 8,
    SoundGameOver = 9,
    SoundAddRain = 10,
    SoundTargeted = 11,
    SoundCommonDrops = 12,
    SoundRemoveRain = 13,
    SoundNull14 = 14,
    SoundEagle = 15,
    SoundNull16 = 16,
    SoundMeadowlark = 17,
    SoundOriole = 18,
    SoundNull19 = 19,
    SoundWoodlark = 20,
    SoundDropLife = 21,
};

// The bank of short sound effects: every WAV file of the table is loaded
// from the archive once and then played by id through the mixer.
class LSound {
public:
    static constexpr int EffectCount = 22;

    LSound();
    ~LSound();
    LSound(const LSound &) = delete;
    LSound &operator=(const LSound &) = delete;

    // Opens the mixer and loads every effect; false (and silence) when any
    // step fails.
    bool Init();
    // Mode 0: on the channel the effect last used, interrupting it; mode 1:
    // on a free channel unless the effect is still sounding; other modes: on
    // a free channel. When every channel is busy the one that has sounded
    // longest gives way. Returns the channel, or -1.
    int Play(int id, int mode);
    // Volume 0..128 for all effects (id -1) or one effect.
    void SetVolume(int volume, int id);
    // Frees the effects and closes the mixer if this bank opened it.
    void Close();

    static const char *FileName(int id);
    int LastChannel(int id) const;
    // The mixer's volume of one loaded effect, -1 when it is not loaded.
    int EffectVolume(int id) const;
    // The mixer could not be opened: there is no sound device.
    bool NoDevice() const { return noDevice; }
    // The most channels that sounded at once since Init.
    int BusiestChannels() const { return busiestChannels; }

    bool enabled = true;
    int32_t volume = 128;
    bool loaded = false;

private:
    struct Effect {
        Mix_Chunk *chunk = nullptr;
        int channel = -1;
    };

    // The instances of one sound file started since the mixer last finished
    // a block: they begin on the same sample and add up exactly.
    struct Voice {
        int channel;
        Mix_Chunk *chunk;
    };
    struct Together {
        uint64_t block = 0;
        std::vector<Voice> voices;
    };

    int PlayOnChannel(Effect &effect, int channel);
    void ShareLoudness(int id, int channel);

    Effect effects[EffectCount];
    Together together[EffectCount]; // by the first id of each file
    bool mixerOpen = false;
    bool noDevice = false;
    int busiestChannels = 0;
};

extern LSound Sound;
