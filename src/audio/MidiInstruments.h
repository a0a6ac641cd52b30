#pragma once

#include <string>

// Chooses the instruments SDL_mixer's MIDI player uses; must run before the
// mixer opens.
//
// Debian's SDL_mixer plays MIDI through FluidSynth with the system's default
// General MIDI soundfont whenever one is installed (FluidR3: about 150 MB
// resident once a track is loaded) and ignores SDL_SOUNDFONTS. The game's
// tracks use only instruments of the timidity patch set (freepats), which
// SDL_mixer's own timidity player loads track by track in a few megabytes,
// so that set is preferred. A soundfont the player names in SDL_SOUNDFONTS
// still wins.
namespace midi {

extern const char *const PatchSetConfig; // "/etc/timidity/freepats.cfg"

struct InstrumentChoice {
    bool setSoundFonts = false; // hand soundFonts to the mixer
    std::string soundFonts;     // empty: no soundfont, the timidity player plays
    std::string timidityConfig; // when not empty, becomes TIMIDITY_CFG
};

// The decision from the environment's values (null when unset) and a test
// of which files can be read.
InstrumentChoice Choose(const char *soundFontsEnv, const char *timidityConfigEnv, bool (*readable)(const char *path));

// Choose from the real environment and files, and apply the choice.
void ChooseBeforeMixerOpens();

} // namespace midi
