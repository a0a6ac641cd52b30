#pragma once

// The whole program headless, on its real data: the start-up of the shell
// without a display of its own (a 32-bit dummy screen and dummy audio), then
// the shell's own main loop, run by a clock that hands every pass one tick
// of 20 ms and lets the caller act between passes. Input goes through the
// event pump's dispatch, as a player's does. When the main window closes,
// the next "run" of the program shows a new one, which resumes the saved
// game; the settings are saved and read back in between. Files go to a
// scratch folder, never beside the build or into a home folder.
//
// Used by the soak driver (tools/driver) and by the replay tests.

#include "support/GameInvariants.h"
#include "support/ScratchFolder.h"

#include "audio/LMusic.h"
#include "audio/LSound.h"
#include "base/Globals.h"
#include "base/Platform.h"
#include "base/Random.h"
#include "base/StartupTables.h"
#include "BuildConfig.h"
#include "clips/ClipLib.h"
#include "scene/LClipButton.h"
#include "scene/LClipControl.h"
#include "scene/LEngine.h"
#include "screens/GMainWindow.h"
#include "shell/EventPump.h"
#include "shell/GlobalsFile.h"
#include "shell/MainLoop.h"
#include "shell/Shell.h"
#include "shell/ShellStages.h"
#include "shell/Video.h"
#include "storage/Blowfish.h"
#include "storage/LDataFile.h"

#include <SDL/SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace shellrun {

// ---------------------------------------------------------------------------
// Input events and recordings

// One input event at the pass (tick number) it is dispatched before.
// Kinds: "move", "down", "up" (left button), "rdown", "rup" (right button),
// "key" (a = key symbol, b = modifiers; pressed and released), "focus"
// (a = 1 gained, 0 lost) and "quit" (the window system's close request).
struct Event {
    long tick = 0;
    std::string kind;
    int a = 0;
    int b = 0;
};

inline bool KnownKind(const std::string &kind)
{
    for (const char *k : {"move", "down", "up", "rdown", "rup", "key", "focus", "quit"})
        if (kind == k)
            return true;
    return false;
}

// "tick kind [a [b]]"; false for anything else.
inline bool ParseEvent(const std::string &line, Event &event)
{
    std::istringstream in(line);
    Event e;
    if (!(in >> e.tick >> e.kind) || e.tick < 0 || !KnownKind(e.kind))
        return false;
    if (e.kind != "quit" && !(in >> e.a))
        return false;
    if (e.kind != "quit" && e.kind != "focus" && !(in >> e.b))
        return false;
    std::string rest;
    if (in >> rest)
        return false;
    event = e;
    return true;
}

inline std::string FormatEvent(const Event &e)
{
    std::string line = std::to_string(e.tick) + " " + e.kind;
    if (e.kind != "quit")
        line += " " + std::to_string(e.a);
    if (e.kind != "quit" && e.kind != "focus")
        line += " " + std::to_string(e.b);
    return line;
}

// A recording: one event per line in tick order; blank lines and lines
// beginning with '#' are comments, except "# seed N", the seed the game's
// generator started from (1 when there is no such line). False, with the
// line in error, when a line cannot be read or goes back in time.
inline bool ReadRecording(const std::string &path, std::vector<Event> &events, std::string &error,
                          unsigned *seed = nullptr)
{
    events.clear();
    if (seed)
        *seed = 1;
    std::ifstream in(path);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        unsigned value = 0;
        if (seed && std::sscanf(line.c_str(), "# seed %u", &value) == 1)
            *seed = value;
        if (line.empty() || line[0] == '#')
            continue;
        Event e;
        if (!ParseEvent(line, e) || (!events.empty() && e.tick < events.back().tick)) {
            error = path + ":" + std::to_string(number) + ": " + line;
            return false;
        }
        events.push_back(e);
    }
    return true;
}

inline SDL_Event MouseButton(Uint8 type, Uint8 button, int x, int y)
{
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = type;
    e.button.type = type;
    e.button.button = button;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = static_cast<Uint16>(x);
    e.button.y = static_cast<Uint16>(y);
    return e;
}

inline SDL_Event KeyEvent(Uint8 type, int sym, int mod)
{
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = type;
    e.key.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = static_cast<SDLKey>(sym);
    e.key.keysym.mod = static_cast<SDLMod>(mod);
    return e;
}

// The media library's events of one input event, in order.
inline std::vector<SDL_Event> ToSdl(const Event &in)
{
    std::vector<SDL_Event> out;
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    if (in.kind == "move") {
        e.type = SDL_MOUSEMOTION;
        e.motion.type = SDL_MOUSEMOTION;
        e.motion.x = static_cast<Uint16>(in.a);
        e.motion.y = static_cast<Uint16>(in.b);
        out.push_back(e);
    } else if (in.kind == "down" || in.kind == "up") {
        out.push_back(
            MouseButton(in.kind == "down" ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, in.a, in.b));
    } else if (in.kind == "rdown" || in.kind == "rup") {
        out.push_back(
            MouseButton(in.kind == "rdown" ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, in.a, in.b));
    } else if (in.kind == "key") {
        out.push_back(KeyEvent(SDL_KEYDOWN, in.a, in.b));
        out.push_back(KeyEvent(SDL_KEYUP, in.a, in.b));
    } else if (in.kind == "focus") {
        e.type = SDL_ACTIVEEVENT;
        e.active.type = SDL_ACTIVEEVENT;
        e.active.gain = static_cast<Uint8>(in.a != 0);
        e.active.state = SDL_APPINPUTFOCUS | SDL_APPACTIVE;
        out.push_back(e);
    } else if (in.kind == "quit") {
        e.type = SDL_QUIT;
        out.push_back(e);
    }
    return out;
}

// ---------------------------------------------------------------------------
// The program's environment

// Where the build keeps the generated archive, seen from an executable in
// one of its folders (tests/, tools/).
inline std::string BuiltArchive()
{
    return platform::ExeFolder() + "../bin/data.dat";
}

// A fresh folder laid out like the game's own: bin/ holds a link to the
// archive and receives the files the game writes beside itself; home/
// stands for the player's folder. The executable's and the player's
// folders point there while the object lives, and it is removed afterwards
// (unless keep is set).
class ScratchGame {
public:
    explicit ScratchGame(const std::string &archive)
    {
        if (access(archive.c_str(), R_OK) != 0) {
            error = "no archive at " + archive;
            return;
        }
        root = fixtures::MakeScratchFolder("rd_run");
        if (root.empty()) {
            error = "cannot make a scratch folder";
            return;
        }
        bin = root + "/bin/";
        home = root + "/home/";
        std::error_code failed;
        std::filesystem::create_directories(bin, failed);
        std::filesystem::create_directories(home, failed);
        std::filesystem::create_symlink(std::filesystem::absolute(archive), bin + "data.dat", failed);
        if (failed) {
            error = "cannot link the archive: " + failed.message();
            return;
        }
        platform::SetExeFolderForTests(bin);
        platform::SetUserDataFolderForTests(home);
        ready = true;
    }

    ~ScratchGame()
    {
        platform::SetExeFolderForTests("");
        platform::SetUserDataFolderForTests("");
        if (!root.empty() && !keep) {
            std::error_code ignored;
            std::filesystem::remove_all(root, ignored);
        }
    }

    ScratchGame(const ScratchGame &) = delete;
    ScratchGame &operator=(const ScratchGame &) = delete;

    bool ready = false;
    bool keep = false;
    std::string error;
    std::string root;
    std::string bin;
    std::string home;
};

// While it lives, the game's log (standard error) and output (standard
// output) go to a file, as into its "stdout.txt". The C streams are
// swapped, not the descriptors, so that the sanitizers' reports still reach
// the terminal; report and problems are the original streams.
class GameOutputToFile {
public:
    explicit GameOutputToFile(const std::string &path)
        : report(stdout),
          problems(stderr),
          path(path)
    {
        file = std::fopen(path.c_str(), "w");
        if (file) {
            stdout = file;
            stderr = file;
        }
    }

    // The file is flushed but stays open until the process ends: a library
    // loaded while it stood for standard error may have kept it as such
    // (OpenAL, which the mixer brings when the sound starts, does) and
    // closes it at exit, as it differs from standard error then.
    ~GameOutputToFile()
    {
        if (!file)
            return;
        stdout = report;
        stderr = problems;
        std::fflush(file);
    }

    GameOutputToFile(const GameOutputToFile &) = delete;
    GameOutputToFile &operator=(const GameOutputToFile &) = delete;

    // Bytes written so far.
    long Size() const { return file ? std::ftell(file) : 0; }

    // What was written so far, for a report of a failed run.
    std::string Text() const
    {
        std::string text;
        if (!file || std::fflush(file) != 0)
            return text;
        if (FILE *in = std::fopen(path.c_str(), "r")) {
            char buffer[4096];
            size_t n = 0;
            while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0)
                text.append(buffer, n);
            std::fclose(in);
        }
        return text;
    }

    FILE *const report;
    FILE *const problems;

private:
    const std::string path;
    FILE *file = nullptr;
};

// Writes the settings file of the scratch game folder as the game would
// after change has been made to the defaults, so that the next start reads
// them. The archive must be reachable (ScratchGame) for the version text.
inline bool WriteSettings(const std::function<void()> &change)
{
    SetKey(GlobalCipher, reinterpret_cast<const unsigned char *>(build::AppTitle),
           static_cast<int>(std::strlen(build::AppTitle)));
    if (!DataFile.Open("data.dat", build::AppTitle))
        return false;
    Globals = GlobalSettings();
    ReadVersionText();
    change();
    SaveGlobals();
    DataFile.Close();
    Globals = GlobalSettings();
    return true;
}

struct EnvironmentOptions {
    std::string archive = BuiltArchive();
    unsigned seed = 1;
    std::string player = "Player";
};

// The start-up of the program up to its first screen (as RunShell does it,
// but on a 32-bit screen of its own) in a scratch game folder, with the
// generator reset to the seed. The settings are the defaults, music off
// (its tracks start at moments the audio device chooses, which would make
// runs differ).
class Environment {
public:
    explicit Environment(const EnvironmentOptions &options)
        : folder(options.archive)
    {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        root = folder.root;
        if (!folder.ready) {
            error = folder.error;
            return;
        }
        SetKey(GlobalCipher, reinterpret_cast<const unsigned char *>(build::AppTitle),
               static_cast<int>(std::strlen(build::AppTitle)));
        if (!DataFile.Open("data.dat", build::AppTitle)) {
            error = "cannot open the archive";
            return;
        }
        Globals = GlobalSettings();
        ReadVersionText();
        Globals.MusicOn = false;
        Globals.PlayerName = options.player;
        if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO) < 0) {
            error = std::string("cannot start the media library: ") + SDL_GetError();
            return;
        }
        sdlStarted = true;
        Program.screenSurface = SDL_SetVideoMode(ScreenWidth, ScreenHeight, 32, SDL_SWSURFACE);
        if (!Program.screenSurface) {
            error = std::string("cannot set the video mode: ") + SDL_GetError();
            return;
        }
        SDL_Event drained;
        while (SDL_PollEvent(&drained)) {
        }
        ClipLibrary.Init();
        rnd::Reset(options.seed);
        FillStartupTables();
        StartAudio();
        ready = true;
    }

    ~Environment()
    {
        SetCurrentScene(nullptr);
        Music.Stop();
        Sound.Close();
        ClipLibrary.Clear();
        DataFile.Close();
        Program.screenSurface = nullptr;
        if (sdlStarted)
            SDL_Quit();
        Program.appInactive = false;
        Program.windowDrag = false;
    }

    Environment(const Environment &) = delete;
    Environment &operator=(const Environment &) = delete;

    // The path of the saved game of the current player.
    std::string SavePath() const
    {
        return UserFileReadPath((std::string(build::AppTitle) + "_" + Globals.PlayerName + ".sav").c_str());
    }

    bool ready = false;
    std::string error;
    std::string root;

private:
    ScratchGame folder;
    bool sdlStarted = false;
};

// ---------------------------------------------------------------------------
// Runs of the main loop

constexpr uint32_t PassMs = TickPeriodMs;

class Session;

// Hands every pass of the main loop exactly one tick and calls the session
// before it.
class PassClock : public FrameClock {
public:
    explicit PassClock(Session &session)
        : session(session)
    {
    }
    uint32_t Now() override;
    void Sleep(uint32_t) override { }
    uint32_t now = 0;

private:
    Session &session;
};

class Session {
public:
    explicit Session(bool withIntro = true)
        : withIntro(withIntro),
          clock(*this)
    {
        stages.createIntro = CreateIntroScene;
        stages.createMainWindow = [this](SDL_Surface *screen, bool inactive) {
            LEngine *scene = CreateMainWindowScene(screen, inactive);
            window = static_cast<GMainWindow *>(scene);
            windowOwn = invariants::ClipsOf(*scene);
            return scene;
        };
    }

    // Runs the program's screens until End is asked for and the main window
    // has closed: each time it closes, the settings are saved and read back
    // and a new main window is shown.
    void Run()
    {
        bool first = true;
        while (!ended) {
            ShellState state;
            state.stage = ShellStage::Intro;
            if (first && withIntro) {
                state.intro = CreateIntroScene(Program.screenSurface);
                state.intro->Show();
            }
            first = false;
            state.lastFrameTick = clock.now;
            RunMainLoop(state, stages, clock);
            window = nullptr;
            windowOwn.clear();
            ++runs;
            SaveGlobals();
            LoadGlobals();
            Globals.MusicOn = false;
            if (endAsked)
                ended = true;
        }
    }

    // No new main window after this one closes.
    void End() { endAsked = true; }

    // Dispatches the event as the event pump does; when the pump would stop
    // (Alt+F4, the close request) the current scene is closed, as the loop
    // does. Every event is passed to onEvent first.
    void Dispatch(const Event &event)
    {
        Event stamped = event;
        stamped.tick = passes;
        if (onEvent)
            onEvent(stamped);
        for (const SDL_Event &e : ToSdl(stamped)) {
            if (!DispatchEvent(e)) {
                if (CurrentScene)
                    CurrentScene->Close(0, 0);
                break;
            }
        }
    }

    void Move(int x, int y) { Dispatch({0, "move", x, y}); }
    void Down(int x, int y) { Dispatch({0, "down", x, y}); }
    void Up(int x, int y) { Dispatch({0, "up", x, y}); }
    void Key(int sym, int mod = 0) { Dispatch({0, "key", sym, mod}); }
    void Focus(bool gained) { Dispatch({0, "focus", gained ? 1 : 0, 0}); }
    void Quit() { Dispatch({0, "quit", 0, 0}); }

    // Where a control of scene is pressed: the middle of its frame on the
    // screen.
    static void ControlPoint(const LEngine &scene, const LClipControl &control, int &x, int &y)
    {
        x = scene.x + static_cast<int>(control.x) + control.frameWidth / 2;
        y = scene.y + static_cast<int>(control.y) + control.frameHeight / 2;
    }

    // The main window while it is up (also under a dialog); null otherwise.
    GMainWindow *Window() const { return window; }
    Game *CurrentGame() const { return window ? window->CurrentGame() : nullptr; }

    // Broken rules of the running game (none without a main window).
    std::vector<std::string> Broken() const
    {
        if (!window)
            return {};
        return invariants::Check(*window, windowOwn);
    }

    // Called before every pass; passes counts those done so far.
    std::function<void(Session &)> beforePass;
    // Sees every dispatched event, stamped with its pass.
    std::function<void(const Event &)> onEvent;

    long passes = 0;
    int runs = 0;

private:
    friend class PassClock;

    bool withIntro;
    bool endAsked = false;
    bool ended = false;
    StageFactories stages;
    PassClock clock;
    GMainWindow *window = nullptr;
    invariants::ClipSet windowOwn;
};

inline uint32_t PassClock::Now()
{
    if (session.beforePass)
        session.beforePass(session);
    ++session.passes;
    now += PassMs;
    return now;
}

// ---------------------------------------------------------------------------
// Replays

// One step of quitting as a player would, taken every 50 passes while a
// run should end: Escape closes a dialog, the quit button asks the main
// window to stop (it closes once the game has saved itself), and after
// giveUp passes the window system's close request ends whatever is left.
// idle counts the passes since the end was asked for.
inline void QuitAsPlayer(Session &s, long idle, long giveUp = 5000)
{
    if (idle < 0 || idle % 50 != 0)
        return;
    GMainWindow *w = s.Window();
    if (!CurrentScene)
        return;
    if (!w || idle > giveUp) {
        s.Quit();
    } else if (CurrentScene != w) {
        s.Key(SDLK_ESCAPE);
    } else if (!w->quitRequested && w->quitButton) {
        int x = 0;
        int y = 0;
        Session::ControlPoint(*w, *w->quitButton, x, y);
        s.Move(x, y);
        s.Down(x, y);
        s.Up(x, y);
    }
}

// Plays a recording from a fresh start and quits normally at its end: the
// events are dispatched before the passes they name; once they are used up
// no new main window follows, and one still up is quit (QuitAsPlayer, from
// 200 passes after the last event). eachPass, when given, runs first in
// every pass. False when the program had not ended after maxPasses.
inline bool Replay(Session &session, const std::vector<Event> &events, long maxPasses,
                   const std::function<void(Session &)> &eachPass = nullptr)
{
    size_t next = 0;
    const long lastTick = events.empty() ? 0 : events.back().tick;
    bool timedOut = false;
    session.beforePass = [&](Session &s) {
        if (eachPass)
            eachPass(s);
        while (next < events.size() && events[next].tick <= s.passes)
            s.Dispatch(events[next++]);
        if (next < events.size())
            return;
        s.End();
        if (s.passes > maxPasses) {
            timedOut = true;
            if (CurrentScene)
                s.Quit();
            return;
        }
        QuitAsPlayer(s, s.passes - lastTick - 200);
    };
    session.Run();
    session.beforePass = nullptr;
    return !timedOut;
}

} // namespace shellrun
