// The sound of a busy level, recorded through the media library's disk
// audio driver: the real program headless on its real data, music on, a
// quick player on the last row of the level table (bonuses, lightning, full
// trees) who points at several drops before each tap. The audio thread is
// held between its blocks so that it keeps pace with the game's ticks and
// every effect starts where it would in play. Whatever the volumes, the
// recording never reaches full scale (its peak stays below -1 dBFS) and no
// effect is lost for want of a mixing channel.
//
// RD_SOUND_RECORDING=FILE keeps the last recording (raw 16-bit stereo).

#include "support/ShellRun.h"

#include "audio/MixBus.h"
#include "game/Game.h"
#include "game/GameState.h"
#include "game/LevelTable.h"
#include "pieces/Drop.h"
#include "pieces/PlayArea.h"
#include "screens/GWndMap.h"
#include "screens/ScreenKeys.h"
#include "support/GameStage.h"

#include <gtest/gtest.h>
#include <SDL/SDL_mixer.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr long RecordedPasses = 150 * 1000 / 20; // two and a half minutes of play
constexpr double LimitDbfs = -1.0;

// Counted by the audio thread as it mixes.
std::atomic<long> mixedFrames{0};
int bytesPerFrame = 4;

void CountBlock(int, void *, int length, void *)
{
    mixedFrames += length / bytesPerFrame;
}

// Lets the mixer run only as far as the game has played: the audio thread
// waits for the lock between blocks, and is let through one block at a
// time.
class AudioInStep {
public:
    explicit AudioInStep(int rate)
        : rate(rate)
    {
        SDL_LockAudio();
        int frequency = 0;
        Uint16 format = 0;
        int channels = 0;
        Mix_QuerySpec(&frequency, &format, &channels);
        bytesPerFrame = 2 * std::max(channels, 1);
        mixedFrames = 0;
        Mix_RegisterEffect(MIX_CHANNEL_POST, CountBlock, nullptr, nullptr);
    }
    ~AudioInStep()
    {
        Mix_UnregisterEffect(MIX_CHANNEL_POST, CountBlock);
        SDL_UnlockAudio();
    }

    // False when the audio thread stopped mixing.
    bool CatchUp(long gameMs)
    {
        while (mixedFrames.load() * 1000L / rate < gameMs) {
            const long before = mixedFrames.load();
            SDL_UnlockAudio();
            const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            while (mixedFrames.load() == before && std::chrono::steady_clock::now() < giveUp)
                std::this_thread::yield();
            SDL_LockAudio();
            if (mixedFrames.load() == before)
                return false;
        }
        return true;
    }

private:
    int rate;
};

// The driver's output file and the drivers chosen while the object lives.
class DiskAudio {
public:
    DiskAudio()
        : path(std::filesystem::temp_directory_path() / ("rd_mix_" + std::to_string(getpid()) + ".raw"))
    {
        Keep("SDL_AUDIODRIVER", "disk");
        Keep("SDL_DISKAUDIOFILE", path.c_str());
        // Room for the test to take the lock back after each block.
        Keep("SDL_DISKAUDIODELAY", "10");
    }
    ~DiskAudio()
    {
        for (const auto &[name, value] : saved) {
            if (value.first)
                setenv(name.c_str(), value.second.c_str(), 1);
            else
                unsetenv(name.c_str());
        }
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
    }

    std::vector<int16_t> Samples() const
    {
        std::ifstream in(path, std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::vector<int16_t> samples(bytes.size() / 2);
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = static_cast<int16_t>(static_cast<uint8_t>(bytes[2 * i])
                                              | (static_cast<uint8_t>(bytes[2 * i + 1]) << 8));
        return samples;
    }

    std::filesystem::path path;

private:
    void Keep(const char *name, const char *value)
    {
        const char *old = std::getenv(name);
        saved.push_back({name, {old != nullptr, old ? old : ""}});
        setenv(name, value, 1);
    }

    std::vector<std::pair<std::string, std::pair<bool, std::string>>> saved;
};

// A quick player: on the map it picks the busiest level and starts it; in
// play it runs the pointer over a few top drops and taps one the tree
// takes, taps the cloud when none fits, and taps on after a level.
class QuickPlayer {
public:
    void Pass(shellrun::Session &s)
    {
        GMainWindow *w = s.Window();
        Game *g = s.CurrentGame();
        if (!w || !g)
            return;
        if (CurrentScene != w) {
            if (CurrentScene == w->mapWindow.get())
                Stage(g).rules.round = Levels.rowCount - 1;
            if (s.passes % 5 == 0)
                s.Key(keys::Enter);
            return;
        }
        if (g->State() == END_LEVEL_GOOD || g->State() == END_LEVEL_BAD) {
            if (s.passes % 25 == 0)
                Tap(s, 120, 150);
            return;
        }
        if (g->State() == WAIT_CLOUD) {
            TapCloud(s, *g);
            return;
        }
        if (g->State() != WAIT_PLAYER)
            return;
        if (!pointAt.empty()) {
            s.Move(pointAt.back().first, pointAt.back().second);
            pointAt.pop_back();
            return;
        }
        Plan(s, *g);
    }

    int taps = 0;

private:
    void Tap(shellrun::Session &s, int x, int y)
    {
        s.Move(x, y);
        s.Down(x, y);
        s.Up(x, y);
        ++taps;
    }

    void TapCloud(shellrun::Session &s, const Game &g)
    {
        double x = 0;
        double y = 0;
        if (s.passes % 10 == 0 && g.Parts().sky.CloudPosition(x, y))
            Tap(s, static_cast<int>(x), static_cast<int>(y));
    }

    void Plan(shellrun::Session &s, const Game &g)
    {
        const GameField &f = g.Parts().field;
        std::vector<std::pair<int, int>> tops;
        std::vector<std::pair<int, int>> fits;
        for (int c = 0; c < f.FieldW; ++c) {
            const int row = f.TopRow(c);
            const Drop *d = f.At(c, row);
            if (!d)
                continue;
            const std::pair<int, int> centre{f.CellX(c) + playarea::CellWidth / 2,
                                             playarea::CellY(row) + playarea::CellHeight / 2};
            tops.push_back(centre);
            if (!IsBonusKind(d->colour) && g.Parts().tree.Accepts(*d))
                fits.push_back(centre);
        }
        if (fits.empty()) {
            TapCloud(s, g);
            return;
        }
        const std::pair<int, int> target = fits[static_cast<size_t>(s.passes) % fits.size()];
        Tap(s, target.first, target.second);
        // Before the next tap the pointer passes over a few other drops.
        for (size_t k = 0; k < tops.size() && pointAt.size() < 3; k += 3)
            pointAt.push_back(tops[(k + static_cast<size_t>(s.passes)) % tops.size()]);
    }

    std::vector<std::pair<int, int>> pointAt;
};

struct Mix {
    double peakDbfs = -200;
    long fullScale = 0;
    double seconds = 0;
};

Mix Measure(const std::vector<int16_t> &samples, int channels, int rate)
{
    Mix m;
    int peak = 0;
    for (int16_t s : samples) {
        const int a = std::abs(static_cast<int>(s));
        peak = std::max(peak, a);
        if (a >= 32767)
            ++m.fullScale;
    }
    if (peak > 0)
        m.peakDbfs = 20 * std::log10(peak / 32767.0);
    m.seconds = samples.size() / double(channels) / rate;
    return m;
}

struct Volumes {
    const char *name;
    int sound;
    int music;
};

void PrintTo(const Volumes &v, std::ostream *os)
{
    *os << v.name;
}

class BusyLevelSound : public ::testing::TestWithParam<Volumes> { };

TEST_P(BusyLevelSound, NeverClipsAndLosesNoEffect)
{
    if (access(shellrun::BuiltArchive().c_str(), R_OK) != 0)
        GTEST_SKIP() << "no data.dat beside the build's tests";
    const Volumes volumes = GetParam();
    DiskAudio disk;
    int rate = 0;
    int channels = 0;
    int taps = 0;
    std::string log;
    {
        shellrun::EnvironmentOptions options;
        options.player = "Loud";
        shellrun::Environment env(options);
        ASSERT_TRUE(env.ready) << env.error;
        Uint16 format = 0;
        if (!Mix_QuerySpec(&rate, &format, &channels))
            GTEST_SKIP() << "the disk audio driver is not available: " << SDL_GetError();
        ASSERT_EQ(format, AUDIO_S16LSB);
        Globals.DontShowBeginHelp = true;
        Globals.SoundVolume = volumes.sound;
        Globals.MusicVolume = volumes.music;
        Globals.MusicOn = true;
        Sound.SetVolume(volumes.sound, -1);
        Music.SetVolume(volumes.music);
        Music.SetOn(true);

        shellrun::GameOutputToFile output(env.root + "/stdout.txt");
        QuickPlayer player;
        bool inStep = true;
        // The quit at the end lets the game finish its turn hidden, all at
        // once; only the play is measured.
        int busiest = 0;
        {
            AudioInStep audio(rate);
            shellrun::Session session(false);
            session.beforePass = [&](shellrun::Session &s) {
                inStep = inStep && audio.CatchUp(s.passes * 20L);
                if (s.passes == RecordedPasses)
                    busiest = Sound.BusiestChannels();
                if (s.passes >= RecordedPasses || !inStep) {
                    s.End();
                    shellrun::QuitAsPlayer(s, s.passes - RecordedPasses);
                    return;
                }
                player.Pass(s);
            };
            session.Run();
            const mixbus::LimiterReport limiter = mixbus::Report();
            std::fprintf(output.report,
                         "%s: %d of %d channels at most (%d with the quit), limiter down to %.2f dB on %.2f %% of "
                         "the time\n",
                         volumes.name, busiest, Mix_AllocateChannels(-1), Sound.BusiestChannels(),
                         20 * std::log10(limiter.lowestGain), 100 * limiter.limitedShare);
            EXPECT_LT(busiest, Mix_AllocateChannels(-1)) << "every channel was busy at some moment";
        }
        ASSERT_TRUE(inStep) << "the audio thread stopped mixing";
        taps = player.taps;
        log = output.Text();
    }
    const Mix mix = Measure(disk.Samples(), channels, rate);
    if (const char *keep = std::getenv("RD_SOUND_RECORDING")) {
        std::error_code ignored;
        std::filesystem::copy_file(disk.path, keep, std::filesystem::copy_options::overwrite_existing, ignored);
    }
    std::printf("%s: %.1f s recorded, peak %.2f dBFS, %ld samples at full scale, %d taps\n", volumes.name, mix.seconds,
                mix.peakDbfs, mix.fullScale, taps);
    EXPECT_GT(taps, 100) << "the player hardly played";
    EXPECT_GT(mix.seconds, RecordedPasses * 0.02 * 0.9);
    EXPECT_LT(mix.peakDbfs, LimitDbfs);
    EXPECT_EQ(mix.fullScale, 0);
    EXPECT_EQ(log.find("Unable to play WAV file"), std::string::npos) << "an effect found no free channel";
}

INSTANTIATE_TEST_SUITE_P(Volumes, BusyLevelSound,
                         ::testing::Values(Volumes{"default volumes", 64, 64}, Volumes{"full volumes", 128, 128}),
                         [](const ::testing::TestParamInfo<Volumes> &info) {
                             return info.param.sound == 128 ? "Full" : "Default";
                         });

} // namespace
