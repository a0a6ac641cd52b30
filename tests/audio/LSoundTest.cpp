/*
 * Drives the sound bank through the real mixer: which channel a play gets in each mode, how
 * volumes are set and shared, and what happens when a file or the device fails. The fixture starts
 * SDL's audio and writes the effect files but leaves Init to the tests, as some must spoil
 * something first. Play answers with a channel or -1, which the tests hold against the mixer's own
 * state. The mixer's volumes include the headroom and the sharing between copies, so they differ
 * from the volume the bank keeps.
 */
#include "audio/LSound.h"
#include "audio/LMusic.h"
#include "audio/MixBus.h"
#include "storage/LDataFile.h"

#include "AudioFixtures.h"

#include <gtest/gtest.h>
#include <SDL/SDL.h>
#include <SDL/SDL_mixer.h>

#include <set>
#include <string>
#include <vector>

using audiotest::GameFolder;

namespace {

// Every effect file present as a loose file; each sounds for three seconds,
// far longer than a test runs, so played channels stay busy.
class SoundBank : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
        audiotest::Bytes wav = audiotest::MakeWav(3000);
        for (int id = 0; id < LSound::EffectCount; id++)
            folder.Write(LSound::FileName(id), wav);
    }
    void TearDown() override
    {
        sound.Close();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    GameFolder folder;
    LSound sound;
};

TEST_F(SoundBank, PlaysByIdInTheThreeModes)
{
    ASSERT_TRUE(sound.Init());
    ASSERT_TRUE(sound.loaded);

    // Mode 1 on a first play only goes ahead while no channel is playing.
    int first = sound.Play(SoundTips, 1);
    ASSERT_GE(first, 0);
    EXPECT_EQ(sound.Play(SoundTips, 1), -1) << "still sounding";
    EXPECT_EQ(sound.Play(SoundActiveOk, 1), -1) << "another channel is playing";

    // Mode 0 restarts the effect on its own channel.
    int click = sound.Play(SoundClick, 0);
    ASSERT_GE(click, 0);
    EXPECT_NE(click, first);
    EXPECT_EQ(sound.Play(SoundClick, 0), click);
    EXPECT_EQ(sound.LastChannel(SoundClick), click);

    // Other modes overlap the effect with itself.
    int a = sound.Play(SoundClick, 2);
    int b = sound.Play(SoundClick, 2);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    // Four different channels sound: the tips, the restarted click and its two overlapping copies.
    // The restart took no further channel.
    EXPECT_EQ(std::set<int>({first, click, a, b}).size(), 4u);
    EXPECT_EQ(Mix_Playing(-1), 4);

    // Once its channel is quiet, mode 1 plays the effect again.
    Mix_HaltChannel(first);
    // Three other channels still sound here, so the rule about other channels holds just for an
    // effect's first play; afterwards its own channel decides.
    EXPECT_GE(sound.Play(SoundTips, 1), 0);

    EXPECT_EQ(sound.Play(-1, 2), -1);
    EXPECT_EQ(sound.Play(LSound::EffectCount, 2), -1);
}

TEST_F(SoundBank, DisabledBankStaysSilentAndKeepsItsVolume)
{
    ASSERT_TRUE(sound.Init());
    sound.enabled = false;
    for (int id = 0; id < LSound::EffectCount; id++)
        EXPECT_EQ(sound.Play(id, 2), -1) << id;
    // An id of -1 means all effects. While the bank is disabled the call is dropped and the volume
    // stays at its initial 128.
    sound.SetVolume(30, -1);
    EXPECT_EQ(sound.volume, 128);
    EXPECT_EQ(Mix_Playing(-1), 0);

    sound.enabled = true;
    sound.SetVolume(30, -1);
    EXPECT_EQ(sound.volume, 30);
    for (int id = 0; id < LSound::EffectCount; id++)
        EXPECT_EQ(sound.EffectVolume(id), 30) << id;
    sound.SetVolume(100, SoundEagle);
    EXPECT_EQ(sound.EffectVolume(SoundEagle), 100);
    EXPECT_EQ(sound.EffectVolume(SoundOriole), 30);
    // An id past the end changes no effect; it is not taken for all of them.
    sound.SetVolume(50, LSound::EffectCount);
    EXPECT_EQ(sound.EffectVolume(SoundOriole), 30);
}

TEST_F(SoundBank, EveryEffectFindsAChannelTheOldestGivingWay)
{
    ASSERT_TRUE(sound.Init());
    ASSERT_EQ(Mix_AllocateChannels(-1), mixbus::Channels);
    std::vector<int> channels;
    ::testing::internal::CaptureStderr();
    for (int i = 0; i < mixbus::Channels; i++)
        channels.push_back(sound.Play(SoundTips + i % 3, 2));
    EXPECT_EQ(Mix_Playing(-1), mixbus::Channels);
    // Asked before the extra play, since that play takes over the oldest channel and so makes
    // another one the oldest.
    const int oldest = Mix_GroupOldest(-1);
    const int extra = sound.Play(SoundEagle, 2);
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_GE(extra, 0) << "every channel busy";
    EXPECT_EQ(extra, oldest);
    EXPECT_EQ(log, "");
    // The extra play replaced a sound rather than adding one, so the peak is the full set of
    // channels.
    EXPECT_EQ(sound.BusiestChannels(), mixbus::Channels);
}

TEST_F(SoundBank, CopiesStartingTogetherShareTheLoudnessOfAboutOne)
{
    ASSERT_TRUE(sound.Init());
    ASSERT_TRUE(mixbus::Attached());
    // With the device paused no block is mixed: everything played now
    // starts on the same sample.
    SDL_PauseAudio(1);
    const int single = sound.Play(SoundClick, 2);
    // A volume of -1 only asks. One voice alone gets the mixer's full volume divided by the
    // headroom.
    EXPECT_EQ(Mix_Volume(single, -1), MIX_MAX_VOLUME / mixbus::Headroom);
    std::vector<int> plips;
    for (int i = 0; i < 4; i++)
        plips.push_back(sound.Play(SoundMoveSide, 2));
    // Earlier copies are turned down as later ones join: all four end at the volume for four, not
    // just the last.
    for (int c : plips)
        EXPECT_EQ(Mix_Volume(c, -1), mixbus::ChannelVolume(4)) << c;
    // Equal samples in step add up: four copies at half volume give 4 x 1/2 = 2 times one sound.
    EXPECT_EQ(mixbus::ChannelVolume(4) * 2, MIX_MAX_VOLUME / mixbus::Headroom) << "four sound twice as loud as one";
    EXPECT_EQ(Mix_Volume(single, -1), MIX_MAX_VOLUME / mixbus::Headroom) << "other sounds keep theirs";
    // Effects that name one file are the same samples.
    const int a = sound.Play(SoundLight1, 2);
    const int b = sound.Play(SoundLight3, 2);
    EXPECT_EQ(Mix_Volume(a, -1), mixbus::ChannelVolume(2));
    EXPECT_EQ(Mix_Volume(b, -1), mixbus::ChannelVolume(2));
    // Restarting on its own channel is still one voice.
    const int again = sound.Play(SoundClick, 0);
    EXPECT_EQ(again, single);
    EXPECT_EQ(Mix_Volume(single, -1), MIX_MAX_VOLUME / mixbus::Headroom);
    SDL_PauseAudio(0);
}

TEST_F(SoundBank, TheMusicPlaysAtItsShareOfTheHeadroom)
{
    ASSERT_TRUE(sound.Init());
    LMusic music;
    music.SetDirectory("../200/midi/*");
    for (int v : {0, 64, 128}) {
        music.SetVolume(v);
        EXPECT_EQ(music.volume, v);
        // The player keeps the volume it was asked for; the mixer gets the share, in whole steps.
        EXPECT_EQ(Mix_VolumeMusic(-1), v / mixbus::Headroom) << v;
    }
}

TEST_F(SoundBank, MissingOrBrokenEffectLeavesTheGameSilent)
{
    struct Case {
        bool remove;
        const char *message;
    };
    const Case cases[] = {
        {true, "Error(LSound::Init()):  Unable to load file: ../200/Wav/Oriole.wav\n"},
        {false, "Unable to load WAV file ../200/Wav/Oriole.wav: "},
    };
    // Init runs twice on one bank. The second case writes anew the file the first removed, so that
    // load fails on the contents, not on a missing file.
    for (const Case &c : cases) {
        if (c.remove)
            folder.Remove("../200/Wav/Oriole.wav");
        else
            folder.Write("../200/Wav/Oriole.wav", audiotest::Bytes(40, 'x'));
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(sound.Init());
        std::string log = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find(c.message), std::string::npos) << log;
        EXPECT_FALSE(sound.loaded);
        EXPECT_EQ(sound.Play(SoundClick, 2), -1);
    }
}

TEST_F(SoundBank, MixerThatCannotOpenNeverCrashes)
{
    // SDL reads the driver's name when audio starts, so audio is stopped first; opening the mixer
    // must then start it with a driver that does not exist.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    const char *old = SDL_getenv("SDL_AUDIODRIVER");
    // Copied, because the setenv below may change the string the pointer names.
    std::string saved = old ? old : "";
    setenv("SDL_AUDIODRIVER", "nosuchdriver", 1);
    ::testing::internal::CaptureStderr();
    bool ok = sound.Init();
    std::string log = ::testing::internal::GetCapturedStderr();
    if (old)
        setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    else
        unsetenv("SDL_AUDIODRIVER");

    EXPECT_FALSE(ok);
    // rfind from position 0 matches only at the start of the log; the reason that follows is left
    // open.
    EXPECT_EQ(log.rfind("Warning: Audio could not be setup for 11025 Hz 16-bit stereo.\nReason: ", 0), 0u) << log;
    EXPECT_EQ(sound.Play(SoundClick, 0), -1);
    sound.SetVolume(10, -1);
    EXPECT_EQ(sound.volume, 128);
}

} // namespace
