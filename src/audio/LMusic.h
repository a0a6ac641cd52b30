#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct _Mix_Music;
struct SDL_RWops;

// Background music: while it is switched on, a randomly chosen track of the
// archive's music folder is started whenever nothing is playing.
class LMusic {
public:
    // Tracks that may fail to load before the player stops trying.
    static constexpr int MaxFailures = 10;

    LMusic() = default;
    ~LMusic();
    LMusic(const LMusic &) = delete;
    LMusic &operator=(const LMusic &) = delete;

    // Lists the archive's files matching pattern (null: "./*.mid") as the
    // tracks. Always true.
    bool SetDirectory(const char *pattern);
    // 0..128; only once the track list was built.
    void SetVolume(int volume);
    // Switching off pauses the track; switching on resumes it where it
    // stopped, or starts a random track when none is loaded.
    void SetOn(bool on);
    // Called after every tick: starts a random track when music is on, not
    // held or paused, and nothing is playing or paused.
    void Pump();
    // index -1 picks a random track. Mode 1 leaves music that is playing or
    // paused alone; any other mode replaces it.
    void PlayTrack(int index, int mode);
    // For focus changes; they do not change the on switch.
    void Pause();
    void Resume();
    // The game's pause: the track waits where it is until released (and
    // the focus is back).
    void Hold(bool held);
    // Halts and frees the current music.
    void Stop();

    // Index of the loaded track, -1 when none is loaded.
    int CurrentTrack() const { return current; }

    int32_t failures = 0;
    bool on = false;
    int32_t volume = 128;
    bool ready = false;
    _Mix_Music *music = nullptr;
    std::vector<std::string> tracks;

private:
    // The mixer may stream the music from its bytes, so they live as long
    // as the music does.
    unsigned char *bytes = nullptr;
    SDL_RWops *stream = nullptr;
    int current = -1;
    bool focusLost = false;
    bool held = false;

    bool Silenced() const { return !on || focusLost || held; }
    // Pauses or resumes the loaded track as the switch, the focus and the
    // hold say.
    void ApplyPause();
};

extern LMusic Music;
