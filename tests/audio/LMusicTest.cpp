/*
 * Checks how the music player picks, holds and gives up tracks, against the real mixer and mostly
 * with a packed archive. A typical test packs tracks, names their folder with SetDirectory,
 * switches the music on and calls Pump by hand, which is where an ended track gets its successor.
 * Results are read from the player and from the mixer. The mixer, the open archive and the random
 * generator are shared by the whole process, so the fixture sets them up and clears them around a
 * test.
 */
#include "audio/LMusic.h"
#include "base/Random.h"
#include "storage/LDataFile.h"

#include "AudioFixtures.h"

#include <gtest/gtest.h>
#include <SDL/SDL.h>
#include <SDL/SDL_mixer.h>

using audiotest::Bytes;
using audiotest::GameFolder;

namespace {

const char *const Key = "MusicTest";

class MusicPlayer : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
        ASSERT_EQ(Mix_OpenAudio(22050, AUDIO_S16LSB, 2, 4096), 0) << Mix_GetError();
        rnd::Reset();
    }
    void TearDown() override
    {
        // The player lets go of its track while the mixer is still open; the resume clears a pause
        // the test may have ended with.
        music.Stop();
        Mix_ResumeMusic();
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        // DataFile outlives the fixture; left open, its list would reach the test that expects no
        // tracks.
        DataFile.Close();
    }

    // Packs the tracks (three-second WAVs unless given) with a few other
    // files around them and opens the archive.
    void OpenArchive(const std::vector<std::pair<std::string, Bytes>> &tracks)
    {
        std::vector<std::pair<std::string, Bytes>> files;
        files.push_back({"../200/Wav/null.wav", audiotest::MakeWav(10)});
        files.insert(files.end(), tracks.begin(), tracks.end());
        // This folder's name merely begins like the music folder's, so a loose match of the
        // pattern would let a stray track into the list.
        files.push_back({"../200/midi2/other.wav", audiotest::MakeWav(10)});
        folder.WriteArchive("data.dat", Key, files);
        ASSERT_TRUE(DataFile.Open("data.dat", Key));
    }

    GameFolder folder;
    LMusic music;
};

TEST_F(MusicPlayer, PlaysRandomTracksOfTheMusicFolderOneAfterAnother)
{
    Bytes wav = audiotest::MakeWav(3000);
    OpenArchive({{"../200/midi/a.wav", wav}, {"../200/midi/b.wav", wav}, {"../200/midi/c.wav", wav}});
    ASSERT_TRUE(music.SetDirectory("../200/midi/*"));
    EXPECT_EQ(music.tracks, (std::vector<std::string>{"../200/midi/a.wav", "../200/midi/b.wav", "../200/midi/c.wav"}));

    // Tracks are chosen from the generator's aside sequence (the classic
    // one from seed 1), so the moment a track ends, which follows the sound
    // device, never moves the game's own draws.
    const int aside[] = {16838, 5758, 10113, 17515};
    // Drawing once and resetting to the same seed gives the value the game must still get after
    // four track choices.
    rnd::Reset(11);
    const int gameDraw = rnd::Next();
    rnd::Reset(11);
    music.SetOn(true);
    // With three tracks the aside draws modulo 3 give 2, 1, 0 and 1: c, b, a, then b.
    EXPECT_EQ(music.CurrentTrack(), aside[0] % 3);
    EXPECT_TRUE(Mix_PlayingMusic());

    // While a track plays, the pump leaves it alone; when it ends, the next
    // pump starts another one.
    music.Pump();
    for (int i = 1; i < 4; ++i) {
        // Halting stands in for a track reaching its end, which would take three seconds.
        Mix_HaltMusic();
        music.Pump();
        EXPECT_EQ(music.CurrentTrack(), aside[i] % 3) << i;
        EXPECT_TRUE(Mix_PlayingMusic());
    }
    EXPECT_EQ(rnd::Next(), gameDraw) << "a track change drew from the game's sequence";

    // Switched off, the track waits; the pump starts nothing.
    music.SetOn(false);
    // Mix_PlayingMusic stays true for paused music, so the pause has to be asked for by itself.
    EXPECT_TRUE(Mix_PausedMusic());
    music.Pump();
    EXPECT_TRUE(Mix_PausedMusic());
    EXPECT_EQ(music.failures, 0);
}

TEST_F(MusicPlayer, SwitchedOnAgainTheTrackGoesOnWhereItStopped)
{
    Bytes wav = audiotest::MakeWav(3000);
    OpenArchive({{"../200/midi/a.wav", wav}, {"../200/midi/b.wav", wav}, {"../200/midi/c.wav", wav}});
    music.SetDirectory("../200/midi/*");
    music.SetOn(true);
    const int track = music.CurrentTrack();
    ASSERT_GE(track, 0);
    // Starts the aside sequence afresh after the first track's draw. Had switching on drawn again,
    // the draw below would be the second of the sequence, not the first that the next reset brings
    // back.
    rnd::Reset(5);

    music.SetOn(false);
    EXPECT_TRUE(Mix_PausedMusic());
    music.SetOn(true);
    EXPECT_FALSE(Mix_PausedMusic());
    EXPECT_TRUE(Mix_PlayingMusic());
    EXPECT_EQ(music.CurrentTrack(), track);
    const int next = rnd::NextAside();
    rnd::Reset(5);
    EXPECT_EQ(rnd::NextAside(), next) << "switching on again drew a new track";
}

// The game's pause and the focus each hold the music; it plays again only
// when neither does and it is switched on.
TEST_F(MusicPlayer, TheGamePauseAndTheFocusHoldTheTrack)
{
    Bytes wav = audiotest::MakeWav(3000);
    OpenArchive({{"../200/midi/a.wav", wav}, {"../200/midi/b.wav", wav}});
    music.SetDirectory("../200/midi/*");
    music.SetOn(true);
    const int track = music.CurrentTrack();

    // Hold stands for the game's pause, Pause and Resume for the focus.
    music.Hold(true);
    EXPECT_TRUE(Mix_PausedMusic());
    music.Pause();
    music.Resume();
    EXPECT_TRUE(Mix_PausedMusic()) << "the focus came back while the game is paused";
    music.Pump();
    EXPECT_EQ(music.CurrentTrack(), track);

    // The other way round: the hold goes while the focus is away, then the focus returns with the
    // music off, so switching on is the last thing missing.
    music.Pause();
    music.Hold(false);
    EXPECT_TRUE(Mix_PausedMusic()) << "the game went on without the focus";
    music.SetOn(false);
    music.Resume();
    EXPECT_TRUE(Mix_PausedMusic()) << "switched off";
    music.SetOn(true);
    EXPECT_FALSE(Mix_PausedMusic());
    EXPECT_EQ(music.CurrentTrack(), track);

    // Held with the track ended, the pump waits too.
    music.Hold(true);
    Mix_HaltMusic();
    music.Pump();
    EXPECT_FALSE(Mix_PlayingMusic());
    music.Hold(false);
    music.Pump();
    EXPECT_TRUE(Mix_PlayingMusic());
}

TEST_F(MusicPlayer, LosingFocusPausesAndThePumpWaits)
{
    Bytes wav = audiotest::MakeWav(3000);
    OpenArchive({{"../200/midi/a.wav", wav}, {"../200/midi/b.wav", wav}});
    music.SetDirectory("../200/midi/*");
    music.SetOn(true);
    int track = music.CurrentTrack();
    ASSERT_GE(track, 0);

    music.Pause();
    EXPECT_TRUE(Mix_PausedMusic());
    for (int i = 0; i < 5; i++)
        music.Pump();
    EXPECT_EQ(music.CurrentTrack(), track);
    EXPECT_TRUE(music.on);

    music.Resume();
    EXPECT_FALSE(Mix_PausedMusic());
    EXPECT_TRUE(Mix_PlayingMusic());
    EXPECT_EQ(music.CurrentTrack(), track);
}

TEST_F(MusicPlayer, GivesUpAfterElevenBrokenTracks)
{
    OpenArchive({{"../200/midi/broken.mid", Bytes(64, 'x')}});
    music.SetDirectory("../200/midi/*");
    ::testing::internal::CaptureStderr();
    music.SetOn(true);
    // Switching on and 30 pumps give 31 chances to try the one broken file, yet the count stops at
    // 11 and no track stays current.
    for (int i = 0; i < 30; i++)
        music.Pump();
    std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(music.failures, 11);
    EXPECT_EQ(music.CurrentTrack(), -1);
    EXPECT_NE(log.find("Unknown MIDI file ../200/midi/broken.mid: "), std::string::npos) << log;
}

TEST_F(MusicPlayer, NoTracksMeansSilenceWithoutComplaint)
{
    // Loose files: the archive lists nothing.
    music.SetDirectory("../200/midi/*");
    EXPECT_TRUE(music.ready);
    EXPECT_TRUE(music.tracks.empty());
    ::testing::internal::CaptureStderr();
    music.SetOn(true);
    music.Pump();
    music.PlayTrack(0, 2);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(Mix_PlayingMusic());
    EXPECT_EQ(music.failures, 0);
}

TEST_F(MusicPlayer, VolumeWaitsForTheTrackList)
{
    Mix_VolumeMusic(128);
    // Before SetDirectory the player is not ready and drops the request, leaving its own volume
    // and the mixer's at 128.
    music.SetVolume(40);
    EXPECT_EQ(music.volume, 128);
    EXPECT_EQ(Mix_VolumeMusic(-1), 128);
    // No archive is open, so the list stays empty, yet the player now counts as ready and takes
    // the volume.
    music.SetDirectory("../200/midi/*");
    music.SetVolume(40);
    EXPECT_EQ(music.volume, 40);
    EXPECT_EQ(Mix_VolumeMusic(-1), 40);
}

} // namespace
