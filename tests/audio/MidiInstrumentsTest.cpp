/*
 * Checks the choice of MIDI instruments twice, as a plain decision and by loudness. The first test
 * hands the decision the player's settings and a made-up check of which files are readable, so it
 * touches neither the environment nor the disk. The second makes the real choice between starting
 * SDL's audio and opening the mixer, records a generated track and measures it; it skips itself
 * where the patch set or the music is absent.
 */
#include "audio/MidiInstruments.h"
#include "base/Platform.h"

#include <gtest/gtest.h>
#include <SDL/SDL.h>
#include <SDL/SDL_mixer.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

bool OnlyPatchSet(const char *path)
{
    return std::string(path) == midi::PatchSetConfig;
}
bool Everything(const char *)
{
    return true;
}
bool Nothing(const char *)
{
    return false;
}

TEST(MidiInstruments, PrefersThePatchSetUnlessThePlayerNamedSomething)
{
    struct Case {
        const char *soundFonts;
        const char *timidityConfig;
        bool (*readable)(const char *);
        bool setSoundFonts;
        std::string fonts;
        // Expected empty where the player's own soundfont or readable configuration wins, and
        // where there is no patch set.
        std::string config;
    };
    const Case cases[] = {
        {nullptr, nullptr, OnlyPatchSet, true, "", midi::PatchSetConfig},
        {"", "", OnlyPatchSet, true, "", midi::PatchSetConfig},
        {"/x/small.sf2", nullptr, Everything, true, "/x/small.sf2", ""},
        {nullptr, "/x/my.cfg", Everything, true, "", ""},
        // A named configuration that is not there falls back to the patch set.
        {nullptr, "/x/gone.cfg", OnlyPatchSet, true, "", midi::PatchSetConfig},
        // No patch set: the mixer keeps its default soundfont.
        {nullptr, nullptr, Nothing, false, "", ""},
    };
    for (const Case &c : cases) {
        midi::InstrumentChoice choice = midi::Choose(c.soundFonts, c.timidityConfig, c.readable);
        SCOPED_TRACE(std::string(c.soundFonts ? c.soundFonts : "(unset)") + " / "
                     + (c.timidityConfig ? c.timidityConfig : "(unset)"));
        EXPECT_EQ(choice.setSoundFonts, c.setSoundFonts);
        EXPECT_EQ(choice.soundFonts, c.fonts);
        EXPECT_EQ(choice.timidityConfig, c.config);
    }
}

// The game's generated tracks played through the real mixer with the chosen
// instruments, recorded by SDL's disk audio driver: the music must be heard.
TEST(MidiInstruments, GeneratedTrackIsAudibleThroughThePatchSet)
{
    if (access(midi::PatchSetConfig, R_OK) != 0)
        GTEST_SKIP() << "no timidity patch set installed";
    std::filesystem::path folder = platform::ExeFolder() + "../200/midi";
    std::string track;
    std::error_code ignored;
    // Directory order is unspecified, so the smallest path is kept; a folder that cannot be opened
    // gives no entries and leads to the skip.
    for (const auto &entry : std::filesystem::directory_iterator(folder, ignored))
        if (track.empty() || entry.path().string() < track)
            track = entry.path().string();
    if (track.empty())
        GTEST_SKIP() << "no generated music in " << folder;

    char pattern[] = "/tmp/rd_midi_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string recording = std::string(pattern) + "/out.raw";
    // SDL reads the driver settings when audio starts, so they come before it. A delay of 0 drops
    // the pacing, so 400 ms of waiting can record more than 400 ms of sound.
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", recording.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "0", 1);
    unsetenv("SDL_SOUNDFONTS");
    unsetenv("TIMIDITY_CFG");

    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
    midi::ChooseBeforeMixerOpens();
    ASSERT_EQ(Mix_OpenAudio(22050, AUDIO_S16LSB, 2, 4096), 0) << Mix_GetError();
    Mix_Music *music = Mix_LoadMUS(track.c_str());
    ASSERT_NE(music, nullptr) << Mix_GetError();
    Mix_PlayMusic(music, 0);
    SDL_Delay(400);
    Mix_HaltMusic();
    Mix_FreeMusic(music);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    // Later tests in this process must neither record to disk nor inherit the chosen instruments.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    unsetenv("TIMIDITY_CFG");
    Mix_SetSoundFonts(nullptr);

    std::ifstream in(recording, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove_all(pattern, ignored);
    const size_t samples = bytes.size() / 2;
    // With two channels at 22050 Hz, 22050 samples are 11025 for each, half a second. Passing this
    // also rules out a division by zero below.
    ASSERT_GT(samples, 22050u) << "less than half a second was mixed";
    double sum = 0;
    for (size_t i = 0; i < samples; i++) {
        // Low byte first, each taken unsigned: 9c ff gives 0xff9c, which is -100. A signed low
        // byte would spread its sign over the high one.
        int16_t s = static_cast<int16_t>(static_cast<unsigned char>(bytes[2 * i])
                                         | (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
        sum += double(s) * s;
    }
    EXPECT_GT(std::sqrt(sum / samples), 100.0) << "the track was mixed as silence";
}

} // namespace
