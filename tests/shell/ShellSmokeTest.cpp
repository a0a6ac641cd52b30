#include "ShellTestSupport.h"

#include "base/Platform.h"
#include "clips/ClipLib.h"
#include "screens/GMainWindow.h"
#include "shell/EventPump.h"
#include "shell/GlobalsFile.h"
#include "shell/Shell.h"
#include "shell/Video.h"
#include "storage/LProperties.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

using shelltest::FileExists;
using shelltest::ReadFile;
using shelltest::WriteFile;

namespace {

const std::string Rule = "================================================================\n";

// A full-screen scene that closes itself on its first tick.
class ClosingScene : public LEngine {
public:
    explicit ClosingScene(SDL_Surface *screen)
        : LEngine(screen, 0, 0, ScreenWidth, ScreenHeight, false)
    {
    }
    void Tick(int elapsedMs, int frameMs) override
    {
        LEngine::Tick(elapsedMs, frameMs);
        if (CurrentScene == this)
            Close(0, 0);
    }
};

class ShellSmokeTest : public shelltest::ShellRunTest {
protected:
    int RunCapturingLog(std::string &log)
    {
        ::testing::internal::CaptureStderr();
        ::testing::internal::CaptureStdout();
        int code = RunShell(options);
        out = ::testing::internal::GetCapturedStdout();
        log = ::testing::internal::GetCapturedStderr();
        return code;
    }

    // Plain root scenes in place of the game's screens, which need the
    // game's pictures: the intro closes on its first tick.
    void UsePlainScreens()
    {
        options.stages.createIntro = [](SDL_Surface *screen) -> LEngine * { return new ClosingScene(screen); };
        options.stages.createMainWindow = [](SDL_Surface *screen, bool) {
            return new LEngine(screen, 0, 0, ScreenWidth, ScreenHeight, false);
        };
    }

    // Links the archive the build generated (bin/ beside the folder of the
    // test executable) into the game folder; false when there is none.
    bool UseBuiltArchive()
    {
        const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
        const std::string archive = platform::FolderOfExePath(self.c_str(), self.size()) + "../bin/data.dat";
        if (access(archive.c_str(), R_OK) != 0)
            return false;
        std::filesystem::create_symlink(std::filesystem::absolute(archive), folder.bin + "data.dat");
        return true;
    }

    std::string out;
};

} // namespace

TEST_F(ShellSmokeTest, RunsTheGameStagesAndEndsCleanlyOnAltF4)
{
    // The game's own screens need the game's pictures.
    if (!UseBuiltArchive())
        GTEST_SKIP() << "no data.dat beside the build's tests";
    // The intro closes by itself once every picture is loaded; the first
    // Alt+F4 then closes the level map over the main window, the next one
    // the main window.
    quitAt = 6000;
    std::string log;
    EXPECT_EQ(0, RunCapturingLog(log));
    EXPECT_EQ(nullptr, CurrentScene);
    EXPECT_GE(clock.now, quitAt + 1000);
    EXPECT_EQ(0u, log.find("GameName=RainbowDrops  ver." + Globals.ver)) << log;
    EXPECT_EQ(std::string::npos, log.find("Error")) << log;
    EXPECT_EQ(Rule + "Exit. Ok.\n" + Rule, log.substr(log.size() - 2 * Rule.size() - 10));
    EXPECT_EQ(std::string::npos, out.find("Error loading file")) << out;
    size_t firstVideo = out.find("====================== Video info");
    ASSERT_NE(std::string::npos, firstVideo);
    EXPECT_NE(std::string::npos, out.find("====================== Video info", firstVideo + 1));
    EXPECT_TRUE(FileExists(folder.bin + GlobalsFileName()));
}

// A logout sends SIGTERM and soon after SIGKILL: one signal must end the
// program within a second with the game and the settings saved, however
// many dialogs are open.
TEST_F(ShellSmokeTest, OneTermSignalOverOpenDialogsSavesEverythingAndEnds)
{
    if (!UseBuiltArchive())
        GTEST_SKIP() << "no data.dat beside the build's tests";
    struct sigaction before = {};
    sigaction(SIGTERM, nullptr, &before);
    quitAt = UINT32_MAX; // no Alt+F4
    uint32_t signalledAt = 0;
    clock.onSleep = [&signalledAt](uint32_t now) {
        if (signalledAt == 0 && now > 60000 && now % 1000 == 0)
            shelltest::PushAltF4(); // the test has failed; end the run
        // A new game opens a dialog by itself; the options go over it.
        auto *window = CurrentScene ? dynamic_cast<GMainWindow *>(CurrentScene->Root()) : nullptr;
        if (signalledAt != 0 || !window || CurrentScene == window)
            return;
        if (CurrentScene->parent == window)
            window->OpenOptions();
        Globals.Speed = 1; // a setting changed during the run
        signalledAt = now;
        raise(SIGTERM);
    };
    std::string log;
    EXPECT_EQ(0, RunCapturingLog(log));
    sigaction(SIGTERM, &before, nullptr);
    ASSERT_NE(0u, signalledAt);
    EXPECT_LE(clock.now - signalledAt, 1000u);
    EXPECT_EQ(Rule + "Exit. Ok.\n" + Rule, log.substr(log.size() - 2 * Rule.size() - 10));

    const std::string version = Globals.ver;
    Globals = GlobalSettings();
    Globals.ver = version;
    LoadGlobals();
    EXPECT_EQ(1, Globals.Speed);
    const std::string save = std::string("RainbowDrops_") + Globals.PlayerName + ".sav";
    ASSERT_TRUE(Properties.Load(save.c_str()));
    int state = -1;
    EXPECT_TRUE(Properties.ExchangeInt("Game.", "iGameState", state, 0));
    Properties.Close();
}

TEST_F(ShellSmokeTest, WithoutDataTheStartUpReportsTheMissingFilesAndEndsCleanly)
{
    UsePlainScreens();
    std::string log;
    EXPECT_EQ(0, RunCapturingLog(log));
    EXPECT_EQ(nullptr, CurrentScene);
    EXPECT_GE(clock.now, quitAt);
    EXPECT_EQ("Error load from file [../200/ver.txt]\n"
              "GameName=RainbowDrops  ver.1.0\n",
              log.substr(0, log.find("GameName=") + 31));
    EXPECT_EQ(Rule + "Exit. Ok.\n" + Rule, log.substr(log.size() - 2 * Rule.size() - 10));
    EXPECT_EQ(0u,
              out.find("Error open file data.dat\n"
                       "===================== System info"));
    size_t firstVideo = out.find("====================== Video info");
    ASSERT_NE(std::string::npos, firstVideo);
    EXPECT_NE(std::string::npos, out.find("====================== Video info", firstVideo + 1));
    EXPECT_TRUE(FileExists(folder.bin + GlobalsFileName()));
}

TEST_F(ShellSmokeTest, ShowsTheIntroThenTheMainWindowWithTheFocusState)
{
    std::vector<std::string> journal;
    shelltest::RecordingScene *intro = nullptr;
    options.stages.createIntro = [&](SDL_Surface *screen) {
        intro = new shelltest::RecordingScene(journal, "intro", screen);
        intro->onTick = [](shelltest::RecordingScene &scene) {
            if (scene.ticks == 3) {
                SDL_Event lost = {};
                lost.type = SDL_ACTIVEEVENT;
                lost.active.state = SDL_APPINPUTFOCUS;
                lost.active.gain = 0;
                SDL_PushEvent(&lost);
                scene.Close(0, 0);
            }
        };
        return intro;
    };
    options.stages.createMainWindow = [&](SDL_Surface *screen, bool inactive) {
        journal.push_back(std::string("main created inactive=") + (inactive ? "1" : "0"));
        EXPECT_EQ(Program.screenSurface, screen);
        return new shelltest::RecordingScene(journal, "main", screen);
    };
    quitAt = 200;
    std::string log;
    EXPECT_EQ(0, RunCapturingLog(log));
    ASSERT_GE(journal.size(), 6u);
    EXPECT_EQ("intro tick 20 20", journal[0]);
    EXPECT_EQ("intro close 0 0", journal[3]);
    // The focus loss pumped after the intro closed reaches no scene but is
    // handed to the main window.
    EXPECT_EQ("intro deleted", journal[4]);
    EXPECT_EQ("main created inactive=1", journal[5]);
    EXPECT_EQ("main close 0 0", journal[journal.size() - 2]);
    EXPECT_EQ("main deleted", journal.back());
}

TEST_F(ShellSmokeTest, CarriesTheVersionTextAndTheSettingsAcrossRuns)
{
    UsePlainScreens();
    WriteFile(folder.data + "ver.txt", "2.5\n");
    WriteFile(folder.bin + GlobalsFileName(), "damaged settings");
    std::string log;
    ASSERT_EQ(0, RunCapturingLog(log));
    EXPECT_EQ(0u, log.find("GameName=RainbowDrops  ver.2.5\n\n")) << log;

    // A setting changed during the run is there at the next start.
    Globals.Speed = 1;
    SaveGlobals();
    Globals = GlobalSettings();
    ResetVideoModeForTests();
    ASSERT_EQ(0, RunCapturingLog(log));
    EXPECT_EQ(1, Globals.Speed);
    EXPECT_EQ("2.5\n", Globals.ver);
}

TEST_F(ShellSmokeTest, TheOutputFileHoldsTheBlocksAndTheExitLines)
{
    GTEST_FLAG_SET(death_test_style, "fast");
    const std::string path = folder.bin + "stdout.txt";
    // Plain screens: the file's content is the shell's own.
    options.stages.createIntro = nullptr;
    options.stages.createMainWindow = [](SDL_Surface *screen, bool) {
        return new LEngine(screen, 0, 0, ScreenWidth, ScreenHeight, false);
    };
    EXPECT_EXIT(
        {
            if (!platform::RedirectStdStreams(ExePath("stdout.txt")))
                std::exit(3);
            std::exit(RunShell(options));
        },
        ::testing::ExitedWithCode(0), "");
    std::string text = ReadFile(path);
    const char *inOrder[] = {
        "===================== System info", "NumberOfProcessors: ",
        "GameName=RainbowDrops  ver.1.0\n",  "====================== Video info",
        "====================== Video info", "Exit. Ok.\n",
    };
    size_t pos = 0;
    for (const char *piece : inOrder) {
        size_t found = text.find(piece, pos);
        ASSERT_NE(std::string::npos, found) << piece << "\n" << text;
        pos = found + 1;
    }
    EXPECT_EQ(Rule + "Exit. Ok.\n" + Rule, text.substr(text.size() - 2 * Rule.size() - 10));
}

namespace {

// Points one of the media library's drivers at a name it does not have for
// the life of the object.
class MissingDriver {
public:
    explicit MissingDriver(const char *variable)
        : variable(variable)
    {
        const char *old = getenv(variable);
        saved = old ? old : "";
        setenv(variable, "no-such-driver", 1);
    }
    ~MissingDriver() { setenv(variable, saved.empty() ? "dummy" : saved.c_str(), 1); }

private:
    const char *variable;
    std::string saved;
};

} // namespace

TEST_F(ShellSmokeTest, WithoutVideoTheProgramEndsWithCodeOneAndSavesNothing)
{
    MissingDriver noVideo("SDL_VIDEODRIVER");
    std::string log;
    EXPECT_EQ(1, RunCapturingLog(log));
    EXPECT_NE(std::string::npos, out.find("Unable to initialize SDL (windib): ")) << out;
    EXPECT_EQ(std::string::npos, log.find("Exit. Ok."));
    EXPECT_FALSE(FileExists(folder.bin + GlobalsFileName()));
}

namespace {

// A first screen over a white background that counts, on its first tick,
// the pixels drawn into the top strip of its background, then closes.
class InkCountingScene : public LEngine {
public:
    InkCountingScene(SDL_Surface *screen, int &inked)
        : LEngine(screen, 0, 0, ScreenWidth, ScreenHeight, false),
          inked(inked)
    {
        CreateSurface();
        SDL_FillRect(surface, nullptr, White());
    }
    void Tick(int elapsedMs, int frameMs) override
    {
        LEngine::Tick(elapsedMs, frameMs);
        if (CurrentScene != this)
            return;
        SDL_LockSurface(surface);
        for (int y = 0; y < 30; ++y) {
            const Uint8 *row = static_cast<const Uint8 *>(surface->pixels) + y * surface->pitch;
            for (int x = 0; x < ScreenWidth; ++x) {
                Uint32 pixel = 0;
                std::memcpy(&pixel, row + x * surface->format->BytesPerPixel, surface->format->BytesPerPixel);
                if (pixel != White())
                    ++inked;
            }
        }
        SDL_UnlockSurface(surface);
        Close(0, 0);
    }

private:
    Uint32 White() const { return SDL_MapRGB(surface->format, 255, 255, 255); }

    int &inked;
};

// What the player is shown at the start: ink on the first screen, the
// window's caption once the main window comes.
struct FirstImpression {
    int inked = 0;
    std::string caption;

    void Watch(ShellOptions &options)
    {
        options.stages.createIntro = [this](SDL_Surface *screen) -> LEngine * {
            return new InkCountingScene(screen, inked);
        };
        options.stages.createMainWindow = [this](SDL_Surface *screen, bool) {
            char *title = nullptr;
            char *icon = nullptr;
            SDL_WM_GetCaption(&title, &icon);
            caption = title ? title : "";
            return new LEngine(screen, 0, 0, ScreenWidth, ScreenHeight, false);
        };
    }
};

} // namespace

TEST_F(ShellSmokeTest, WithoutAudioTheGameStillRunsSilentlyAndSaysSo)
{
    MissingDriver noAudio("SDL_AUDIODRIVER");
    // With the game's small font loaded at start the notice is drawn too.
    const bool font = UseBuiltArchive();
    if (font)
        ClipLibrary.UseTable(ClipTable, ClipRowCount, ClipPreloadCount);
    FirstImpression seen;
    seen.Watch(options);
    std::string log;
    EXPECT_EQ(0, RunCapturingLog(log));
    // This media library reports a missing audio device when the mixer
    // opens, not at start-up.
    EXPECT_NE(std::string::npos, log.find("Warning: Audio could not be setup")) << log;
    EXPECT_NE(std::string::npos, log.find("Exit. Ok.\n"));
    EXPECT_TRUE(FileExists(folder.bin + GlobalsFileName()));
    EXPECT_EQ(seen.caption, "RainbowDrops (no sound device)");
    if (font) {
        EXPECT_GT(seen.inked, 50) << "the first screen tells the player";
    }
}

TEST_F(ShellSmokeTest, WithSoundTheFirstScreenAndTheCaptionSayNothingOfIt)
{
    UseBuiltArchive();
    ClipLibrary.UseTable(ClipTable, ClipRowCount, ClipPreloadCount);
    FirstImpression seen;
    seen.Watch(options);
    std::string log;
    EXPECT_EQ(0, RunCapturingLog(log));
    EXPECT_EQ(seen.caption, "RainbowDrops");
    EXPECT_EQ(seen.inked, 0);
}
