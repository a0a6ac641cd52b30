/*
 * Helpers for tests that drive the shell without a real display or sound device. Time is
 * simulated: ManualClock stands in for the loop's clock and moves on by what the loop sleeps, so a
 * long run takes little real time. RecordingScene turns the calls it receives into lines of a
 * journal owned by the test. ShellRunTest joins the parts: SetUp resets the shared globals and
 * hands the clock to the options, the test body starts the shell with them, and the clock's sleep
 * hook ends the run with Alt+F4.
 */
#pragma once

#include "base/Globals.h"
#include "base/Platform.h"
#include "clips/ClipLib.h"
#include "scene/LEngine.h"
#include "shell/EventPump.h"
#include "shell/MainLoop.h"
#include "shell/Shell.h"
#include "shell/Video.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>
#include <SDL/SDL.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace shelltest {

// Replaces an existing file. The temporary stream closes at the end of the statement, so the bytes
// can be read back on return; a path that can't be opened is not reported.
inline void WriteFile(const std::string &path, const std::string &bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// A missing file reads as an empty string, just like an empty one; FileExists tells the two apart.
inline std::string ReadFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// True for folders too. stat follows symbolic links, so a link whose target is gone counts as
// missing.
inline bool FileExists(const std::string &path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

inline void UseDummyDrivers()
{
    // The last argument 0 keeps a driver already chosen in the environment. Call this before
    // SDL_Init, which reads the variables.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
}

inline void DrainEvents()
{
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
    }
}

// Starts the media library's video part with a 32-bit screen and stops it
// again.
class VideoScope {
public:
    VideoScope()
    {
        UseDummyDrivers();
        SDL_Init(SDL_INIT_VIDEO);
        // SDL owns this surface and releases it in SDL_Quit, so tests must not free it.
        screen = SDL_SetVideoMode(320, 240, 32, SDL_SWSURFACE);
        DrainEvents();
    }
    // SDL_Quit ends the whole library, not just this scope's part, so two scopes must not overlap.
    ~VideoScope() { SDL_Quit(); }
    VideoScope(const VideoScope &) = delete;
    VideoScope &operator=(const VideoScope &) = delete;
    SDL_Surface *screen = nullptr;
};

// A clock that only moves when the loop sleeps (or a test moves it).
class ManualClock : public FrameClock {
public:
    uint32_t Now() override { return now; }
    // Time moves before the hook runs: at 490, a sleep of 10 calls onSleep with 500.
    void Sleep(uint32_t ms) override
    {
        ++sleeps;
        now += ms;
        if (onSleep)
            onSleep(now);
    }
    uint32_t now = 0;
    int sleeps = 0;
    std::function<void(uint32_t now)> onSleep;
};

// A root scene that writes every call the shell makes on it into a shared
// journal, and can run a test's code on each of its ticks.
class RecordingScene : public LEngine {
public:
    // The journal is held by reference and written to even by the destructor, so it must outlive
    // the scene. The name prefix keeps scenes apart when they share one journal.
    RecordingScene(std::vector<std::string> &journal, const std::string &name, SDL_Surface *target = nullptr)
        : LEngine(target, 0, 0, 320, 240, false),
          journal(journal),
          name(name)
    {
    }
    ~RecordingScene() override { Write("deleted"); }

    void Tick(int elapsedMs, int frameMs) override
    {
        LEngine::Tick(elapsedMs, frameMs);
        ++ticks;
        steps.push_back(elapsedMs);
        Write("tick " + std::to_string(elapsedMs) + " " + std::to_string(frameMs));
        // Runs last, so the test's code already sees this tick in ticks, steps and the journal.
        if (onTick)
            onTick(*this);
    }
    // The comma operator records the call, then yields the null or 0 result. The input handlers
    // don't pass the call on to LEngine.
    LClipControl *OnMouseMove(int x, int y) override { return Note("move", x, y), nullptr; }
    LClipControl *OnLeftDown(int x, int y) override { return Note("left down", x, y), nullptr; }
    LClipControl *OnLeftUp(int x, int y) override { return Note("left up", x, y), nullptr; }
    int OnRightDown(int x, int y) override { return Note("right down", x, y), 0; }
    int OnRightUp(int x, int y) override { return Note("right up", x, y), 0; }
    int OnWheelDown(int x, int y) override { return Note("wheel down", x, y), 0; }
    int OnWheelUp(int x, int y) override { return Note("wheel up", x, y), 0; }
    int OnKeyDown(int key, int mod) override { return Note("key down", key, mod), 0; }
    int OnKeyUp(int key, int mod) override { return Note("key up", key, mod), 0; }
    void OnActivate(bool gained) override { Write(gained ? "activate 1" : "activate 0"); }
    void OnChildClosed(LEngine *, int result, int detail) override { Note("child closed", result, detail); }
    void Close(int result, int detail) override
    {
        // Noted before the base class acts, so this line precedes anything its Close adds to the
        // journal.
        Note("close", result, detail);
        LEngine::Close(result, detail);
    }

    void Write(const std::string &text) { journal.push_back(name + " " + text); }
    void Note(const char *what, int a, int b)
    {
        Write(std::string(what) + " " + std::to_string(a) + " " + std::to_string(b));
    }

    std::vector<std::string> &journal;
    std::string name;
    int ticks = 0;
    std::vector<int> steps;
    std::function<void(RecordingScene &)> onTick;
};

inline void PushKey(Uint8 type, SDLKey key, SDLMod mod)
{
    SDL_Event event = {};
    event.type = type;
    event.key.type = type;
    // Any type other than SDL_KEYDOWN is marked as a release. SDL_PushEvent copies the event, so
    // the local may go out of scope.
    event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.sym = key;
    event.key.keysym.mod = mod;
    SDL_PushEvent(&event);
}

inline void PushAltF4()
{
    PushKey(SDL_KEYDOWN, SDLK_F4, KMOD_LALT);
}

// Runs the real start-up, loop and shutdown in a game folder without data:
// the clip library starts with no rows, and the clock pushes Alt+F4 once
// quitAt has passed, repeating it every second until the loop ends.
class ShellRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        UseDummyDrivers();
        Globals = GlobalSettings();
        ResetVideoModeForTests();
        ClipLibrary.UseTable(ClipTable, ClipRowCount, 0);
        SetCurrentScene(nullptr);
        clock.onSleep = [this](uint32_t now) {
            // With quitAt 500 this fires at 500, 1500 and 2500. The first test keeps the unsigned
            // subtraction from wrapping. The sleeps must land exactly on such a moment: a step
            // from 495 to 505 pushes nothing.
            if (now >= quitAt && (now - quitAt) % 1000 == 0)
                PushAltF4();
        };
        options.clock = &clock;
    }
    void TearDown() override
    {
        ResetVideoModeForTests();
        // Puts back the real preload count, which SetUp had replaced with 0.
        ClipLibrary.UseTable(ClipTable, ClipRowCount, ClipPreloadCount);
        Globals = GlobalSettings();
        Program.appInactive = false;
        Program.windowDrag = false;
    }

    fixtures::ScratchFolder folder;
    ManualClock clock;
    ShellOptions options;
    // Read at each sleep, so a test can change it after SetUp and before the run.
    uint32_t quitAt = 500;
};

} // namespace shelltest
