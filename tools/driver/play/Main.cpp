// rdplay: the processor time the real program takes while a level is played
// at the real pace (the media library's clock, a tick every 20 ms), and the
// peak memory of a process that starts, plays the first level and quits.
// The program's own RunShell runs on the build's archive in a scratch folder
// (fresh settings, no saved game); a player taps through the event queue:
// the map and help are closed, then a drop the tree takes is tapped every
// second or so (the cloud when none fits). The measure starts once the
// level waits for the player and lasts the given time; then the player
// quits with the quit button. Figures are printed, not judged.
//
// The main loop sleeps 1 ms between passes, about a thousand wake-ups a
// second whatever the game does. What those wake-ups cost alone depends on
// the machine (on virtual machines most of the figure), so it is measured
// first, with no game, and the game's own share is reported above it.
//
//   rdplay [--seconds 60] [--no-music] [--data ARCHIVE]
//
// The media library's drivers are taken from the environment (the dummy
// ones when none is named); for a real display run it under Xvfb with
// SDL_VIDEODRIVER=x11.

#include "support/ShellRun.h"

#include "game/Game.h"
#include "game/GameState.h"
#include "pieces/Drop.h"
#include "screens/GMainWindow.h"
#include "shell/Shell.h"

#include <SDL/SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(const timeval &t)
{
    return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6;
}

double CpuSeconds(int who)
{
    struct rusage usage;
    getrusage(who, &usage);
    return Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
}

GMainWindow *window = nullptr;

// Processor share of a loop that only sleeps 1 ms and reads the clock, as
// the main loop does between ticks.
double SleepingLoopShare(double seconds)
{
    const double cpuStart = CpuSeconds(RUSAGE_THREAD);
    const Clock::time_point start = Clock::now();
    double wall = 0;
    while (wall < seconds) {
        SDL_Delay(1);
        (void)SDL_GetTicks();
        wall = std::chrono::duration<double>(Clock::now() - start).count();
    }
    return (CpuSeconds(RUSAGE_THREAD) - cpuStart) / wall;
}

// Puts an event in the queue at a screen position, mapped to the display.
void PushPointer(Uint8 type, int x, int y)
{
    const DisplayGeometry &g = CurrentDisplayGeometry();
    const int dx = g.offsetX + x * g.scale + g.scale / 2;
    const int dy = g.offsetY + y * g.scale + g.scale / 2;
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.type = type;
        e.motion.x = static_cast<Uint16>(dx);
        e.motion.y = static_cast<Uint16>(dy);
    } else {
        e.button.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = static_cast<Uint16>(dx);
        e.button.y = static_cast<Uint16>(dy);
    }
    SDL_PushEvent(&e);
}

void PushKey(int sym)
{
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = SDL_KEYDOWN;
    e.key.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = static_cast<SDLKey>(sym);
    SDL_PushEvent(&e);
    e.type = SDL_KEYUP;
    e.key.type = SDL_KEYUP;
    e.key.state = SDL_RELEASED;
    SDL_PushEvent(&e);
}

// The player, acting between passes of the main loop on the real clock.
class PlayingClock : public SdlFrameClock {
public:
    explicit PlayingClock(double seconds) : seconds(seconds) {}

    uint32_t Now() override
    {
        const uint32_t now = SdlFrameClock::Now();
        if (now - lastAct >= 20) {
            lastAct = now;
            Act(now);
        }
        return now;
    }

    // The measure.
    bool measured = false;
    double wall = 0;
    double processCpu = 0;
    double mainThreadCpu = 0;
    long ticks = 0;
    int moves = 0;

private:
    void Act(uint32_t now)
    {
        if (!window || !CurrentScene)
            return;
        Game *g = window->CurrentGame();
        if (CurrentScene != window) {
            // The help or the map: Enter closes it, now and then.
            if (now - lastKey > 500) {
                lastKey = now;
                PushKey(SDLK_RETURN);
            }
            return;
        }
        if (!g)
            return;
        if (!started && g->iGameState == WAIT_PLAYER) {
            started = true;
            start = Clock::now();
            startProcess = CpuSeconds(RUSAGE_SELF);
            startThread = CpuSeconds(RUSAGE_THREAD);
            startTicks = passes;
        }
        ++passes;
        if (started && !measured &&
            std::chrono::duration<double>(Clock::now() - start).count() >= seconds) {
            measured = true;
            wall = std::chrono::duration<double>(Clock::now() - start).count();
            processCpu = CpuSeconds(RUSAGE_SELF) - startProcess;
            mainThreadCpu = CpuSeconds(RUSAGE_THREAD) - startThread;
            ticks = passes - startTicks;
        }
        if (measured) {
            if (!window->quitRequested && window->quitButton && now - lastKey > 500) {
                lastKey = now;
                const LClipButton &b = *window->quitButton;
                const int x = static_cast<int>(b.x) + b.frameWidth / 2;
                const int y = static_cast<int>(b.y) + b.frameHeight / 2;
                PushPointer(SDL_MOUSEMOTION, x, y);
                PushPointer(SDL_MOUSEBUTTONDOWN, x, y);
                PushPointer(SDL_MOUSEBUTTONUP, x, y);
            }
            return;
        }
        if (pendingTap) {
            if (now - pendingAt >= 100) {
                pendingTap = false;
                PushPointer(SDL_MOUSEBUTTONDOWN, tapX, tapY);
                PushPointer(SDL_MOUSEBUTTONUP, tapX, tapY);
            }
            return;
        }
        if (now - lastMove < 1000)
            return;
        if (g->iGameState == WAIT_CLOUD || g->iGameState == WAIT_PLAYER) {
            if (!Aim(*g))
                return;
            lastMove = now;
            ++moves;
            PushPointer(SDL_MOUSEMOTION, tapX, tapY);
            pendingTap = true;
            pendingAt = now;
        } else if (g->iGameState == END_LEVEL_GOOD || g->iGameState == END_LEVEL_BAD) {
            lastMove = now;
            tapX = 120;
            tapY = 150;
            pendingTap = true;
            pendingAt = now;
        }
    }

    // A top drop the tree takes, or the cloud.
    bool Aim(const Game &g)
    {
        if (g.iGameState == WAIT_PLAYER) {
            const GameField &f = g.field;
            for (int c = 0; c < f.FieldW; ++c) {
                const int row = f.TopRow(c);
                const Drop *d = f.At(c, row);
                if (d && !IsBonusKind(d->colour) && g.tree.Accepts(*d)) {
                    tapX = f.CellX(c) + GameField::CellWidth / 2;
                    tapY = GameField::CellY(row) + GameField::CellHeight / 2;
                    return true;
                }
            }
        }
        double cx = 0;
        double cy = 0;
        if (!g.sky.CloudPosition(cx, cy))
            return false;
        tapX = static_cast<int>(cx);
        tapY = static_cast<int>(cy);
        return true;
    }

    double seconds;
    uint32_t lastAct = 0;
    uint32_t lastKey = 0;
    uint32_t lastMove = 0;
    uint32_t pendingAt = 0;
    bool pendingTap = false;
    int tapX = 0;
    int tapY = 0;
    bool started = false;
    Clock::time_point start;
    double startProcess = 0;
    double startThread = 0;
    long passes = 0;
    long startTicks = 0;
};

}

int main(int argc, char **argv)
{
    std::string archive = shellrun::BuiltArchive();
    double seconds = 60;
    bool music = true;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--data") == 0 && i + 1 < argc) {
            archive = argv[++i];
        } else if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc) {
            seconds = std::strtod(argv[++i], nullptr);
        } else if (std::strcmp(argv[i], "--no-music") == 0) {
            music = false;
        } else {
            std::fprintf(stderr, "usage: rdplay [--seconds 60] [--no-music] [--data ARCHIVE]\n");
            return 2;
        }
    }
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);

    int code = 0;
    {
        shellrun::ScratchGame folder(archive);
        if (!folder.ready) {
            std::fprintf(stderr, "rdplay: %s\n", folder.error.c_str());
            return 2;
        }
        shellrun::GameOutputToFile output(folder.root + "/stdout.txt");
        if (!shellrun::WriteSettings([music] { Globals.MusicOn = music; })) {
            std::fprintf(output.problems, "rdplay: cannot write the settings\n");
            return 2;
        }
        const double sleepingShare = SleepingLoopShare(std::min(5.0, seconds / 4));
        PlayingClock clock(seconds);
        ShellOptions options;
        options.clock = &clock;
        options.stages.createMainWindow = [](SDL_Surface *screen, bool inactive) {
            LEngine *scene = CreateMainWindowScene(screen, inactive);
            window = static_cast<GMainWindow *>(scene);
            return scene;
        };
        code = RunShell(options);
        window = nullptr;

        FILE *out = output.report;
        const char *driver = std::getenv("SDL_VIDEODRIVER");
        std::fprintf(out, "rdplay: video driver %s, music %s, exit code %d\n", driver ? driver : "?",
                     music ? "on" : "off", code);
        if (!clock.measured) {
            std::fprintf(out, "rdplay: the level was never played for %.0f s; the game wrote:\n%s", seconds,
                         output.Text().c_str());
            code = code ? code : 1;
        } else {
            std::fprintf(out, "rdplay: %.1f s of play, %ld ticks (%.1f per second), %d taps\n", clock.wall,
                         clock.ticks, clock.ticks / clock.wall, clock.moves);
            std::fprintf(out, "rdplay: processor time of the process %.3f s = %.2f %% of one core\n",
                         clock.processCpu, 100.0 * clock.processCpu / clock.wall);
            std::fprintf(out, "rdplay: of which the main thread (game, drawing, loop) %.3f s = %.2f %%\n",
                         clock.mainThreadCpu, 100.0 * clock.mainThreadCpu / clock.wall);
            const double mainShare = clock.mainThreadCpu / clock.wall;
            std::fprintf(out, "rdplay: a loop that only sleeps 1 ms takes %.2f %% on this machine; "
                              "the game's work above it %.2f %%\n",
                         100.0 * sleepingShare, 100.0 * (mainShare - sleepingShare));
        }
        struct rusage usage;
        getrusage(RUSAGE_SELF, &usage);
        std::fprintf(out, "rdplay: peak memory (maximum resident set) %.1f MB\n", usage.ru_maxrss / 1024.0);
    }
    return code;
}
