/*
 * Decides between a soundfont and the timidity player for MIDI music, then applies the decision
 * through the environment and the mixer. Choose does no more than decide from its arguments, while
 * ChooseBeforeMixerOpens feeds it the real environment and carries out the result.
 */
#include "audio/MidiInstruments.h"

#include <SDL/SDL_mixer.h>

#include <cstdlib>
#include <unistd.h>

namespace midi {

const char *const PatchSetConfig = "/etc/timidity/freepats.cfg";

namespace {

bool Given(const char *value)
{
    return value && *value;
}

bool Readable(const char *path)
{
    return access(path, R_OK) == 0;
}

} // namespace

InstrumentChoice Choose(const char *soundFontsEnv, const char *timidityConfigEnv, bool (*readable)(const char *path))
{
    InstrumentChoice choice;
    if (Given(soundFontsEnv)) {
        choice.setSoundFonts = true;
        choice.soundFonts = soundFontsEnv;
        return choice;
    }
    if (Given(timidityConfigEnv) && readable(timidityConfigEnv)) {
        // soundFonts stays empty, which turns the soundfont off, and the user's own configuration
        // remains in force.
        choice.setSoundFonts = true;
        return choice;
    }
    if (readable(PatchSetConfig)) {
        choice.setSoundFonts = true;
        choice.timidityConfig = PatchSetConfig;
    }
    // Otherwise the mixer's own default stays: with no patch set installed
    // a soundfont is the only way the music plays.
    return choice;
}

void ChooseBeforeMixerOpens()
{
    InstrumentChoice choice = Choose(std::getenv("SDL_SOUNDFONTS"), std::getenv("TIMIDITY_CFG"), Readable);
    // Filled only when TIMIDITY_CFG was unset, empty or unreadable, so overwriting it loses no
    // usable setting.
    if (!choice.timidityConfig.empty())
        setenv("TIMIDITY_CFG", choice.timidityConfig.c_str(), 1);
    if (choice.setSoundFonts)
        Mix_SetSoundFonts(choice.soundFonts.c_str());
}

} // namespace midi
