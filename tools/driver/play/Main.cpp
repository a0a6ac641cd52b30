// rdplay: what the real program costs while a level is played at the real
// pace (the media library's clock, a tick every 20 ms): its processor share,
// its wake-ups a second (voluntary context switches: the times it gave up
// the processor to wait) and the game's own work, for the main loop's
// waiting until the next tick is due and, side by side, for the former
// waiting of 1 ms at a time. Each is a fresh process of this executable
// (--waiting names the waiting; without it both run, in turns, --rounds
// times), running the program's own RunShell on the build's archive in a
// scratch folder (fresh settings, no saved game); a player taps through the
// event queue: the map and help are closed, then a drop the tree takes is
// tapped every second or so (the cloud when none fits). The measure starts
// once the level waits for the player and lasts the given time; then the
// player quits with the quit button. With --player wait the player taps
// nothing in the level, with --player pause it presses the pause key once
// the level waits (what a waiting and a paused level cost). Figures are
// printed, not judged.
//
// The main thread's time is split by passes of the loop: those that tick
// (the game, its drawing, putting the frame on the display, one look at
// the event queue) are the game's own work; those that only wait and look
// at the queue are what the waiting costs. The rest of the process is the
// media library's audio thread (the music synthesizer when music is on).
//
//   rdplay [--seconds 60] [--rounds 1] [--no-music] [--data ARCHIVE]
//          [--waiting due|1ms] [--player tap|wait|pause]
//
// The media library's drivers are taken from the environment (the dummy
// ones when none is named); for a real display run it under Xvfb with
// SDL_VIDEODRIVER=x11.

#include "ChildRun.h"
#include "support/ShellRun.h"

#include "game/Game.h"
#include "game/GameState.h"
#include "pieces/Drop.h"
#include "pieces/PlayArea.h"
#include "screens/GMainWindow.h"
#include "shell/Shell.h"
#include "support/GameStage.h"

#include <SDL/SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(const timeval &t)
{
    return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6;
}

struct Usage {
    double cpu = 0; // seconds of processor time
    long waits = 0; // voluntary context switches
};

Usage ReadUsage(int who)
{
    struct rusage usage;
    getrusage(who, &usage);
    return {Seconds(usage.ru_utime) + Seconds(usage.ru_stime), usage.ru_nvcsw};
}

double ThreadCpuSeconds()
{
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + t.tv_nsec / 1e9;
}

GMainWindow *window = nullptr;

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
// What the process did while the level was played.
struct Measure {
    double wall = 0;
    Usage process;         // the whole process
    Usage mainThread;      // the loop's thread
    double tickingCpu = 0; // of the main thread, in passes that ticked
    double waitingCpu = 0; // in passes that only waited
    long ticks = 0;
    long sleeps = 0;
};

// What the player does once the level waits.
enum class Player { Tap, Wait, Pause };

// The player, acting between passes of the main loop on the real clock,
// and the measure.
class PlayingClock : public SdlFrameClock {
public:
    PlayingClock(double seconds, Player player)
        : seconds(seconds),
          player(player)
    {
    }

    uint32_t Now() override
    {
        const double cpu = ThreadCpuSeconds();
        if (counting) {
            // A pass without a sleep ticked.
            (slept ? measure.waitingCpu : measure.tickingCpu) += cpu - lastCpu;
            measure.ticks += slept ? 0 : 1;
        }
        lastCpu = cpu;
        slept = false;
        const uint32_t now = SdlFrameClock::Now();
        if (now - lastAct >= 20) {
            lastAct = now;
            Act(now);
        }
        counting = started && !measured;
        return now;
    }

    void Sleep(uint32_t ms) override
    {
        slept = true;
        measure.sleeps += counting ? 1 : 0;
        SdlFrameClock::Sleep(ms);
    }

    bool measured = false;
    Measure measure;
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
        if (!started && g->State() == WAIT_PLAYER) {
            started = true;
            start = Clock::now();
            startProcess = ReadUsage(RUSAGE_SELF);
            startThread = ReadUsage(RUSAGE_THREAD);
        }
        if (started && !measured && std::chrono::duration<double>(Clock::now() - start).count() >= seconds) {
            measured = true;
            measure.wall = std::chrono::duration<double>(Clock::now() - start).count();
            const Usage process = ReadUsage(RUSAGE_SELF);
            const Usage thread = ReadUsage(RUSAGE_THREAD);
            measure.process = {process.cpu - startProcess.cpu, process.waits - startProcess.waits};
            measure.mainThread = {thread.cpu - startThread.cpu, thread.waits - startThread.waits};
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
        if (player != Player::Tap) {
            if (player == Player::Pause && started && !window->Paused())
                PushKey(SDLK_SPACE);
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
        if (g->State() == WAIT_CLOUD || g->State() == WAIT_PLAYER) {
            if (!Aim(*g))
                return;
            lastMove = now;
            ++moves;
            PushPointer(SDL_MOUSEMOTION, tapX, tapY);
            pendingTap = true;
            pendingAt = now;
        } else if (g->State() == END_LEVEL_GOOD || g->State() == END_LEVEL_BAD) {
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
        if (g.State() == WAIT_PLAYER) {
            const GameField &f = g.Parts().field;
            for (int c = 0; c < f.FieldW; ++c) {
                const int row = f.TopRow(c);
                const Drop *d = f.At(c, row);
                if (d && !IsBonusKind(d->colour) && g.Parts().tree.Accepts(*d)) {
                    tapX = f.CellX(c) + playarea::CellWidth / 2;
                    tapY = playarea::CellY(row) + playarea::CellHeight / 2;
                    return true;
                }
            }
        }
        double cx = 0;
        double cy = 0;
        if (!g.Parts().sky.CloudPosition(cx, cy))
            return false;
        tapX = static_cast<int>(cx);
        tapY = static_cast<int>(cy);
        return true;
    }

    double seconds;
    Player player;
    uint32_t lastAct = 0;
    uint32_t lastKey = 0;
    uint32_t lastMove = 0;
    uint32_t pendingAt = 0;
    bool pendingTap = false;
    int tapX = 0;
    int tapY = 0;
    bool started = false;
    Clock::time_point start;
    Usage startProcess;
    Usage startThread;
    bool counting = false;
    bool slept = false;
    double lastCpu = 0;
};

const char *WaitingName(LoopWaiting waiting)
{
    return waiting == LoopWaiting::UntilTickDue ? "due" : "1ms";
}

struct Options {
    std::string archive = shellrun::BuiltArchive();
    double seconds = 60;
    int rounds = 1;
    bool music = true;
    bool child = false;
    LoopWaiting waiting = LoopWaiting::UntilTickDue;
    Player player = Player::Tap;
};

const char *PlayerName(Player player)
{
    return player == Player::Tap ? "tap" : player == Player::Wait ? "wait" : "pause";
}

bool ParsePlayer(const char *text, Player &player)
{
    for (Player p : {Player::Tap, Player::Wait, Player::Pause}) {
        if (std::strcmp(text, PlayerName(p)) == 0) {
            player = p;
            return true;
        }
    }
    return false;
}

// One measure in this process; its figures go to standard output.
int MeasureOnce(const Options &options)
{
    shellrun::ScratchGame folder(options.archive);
    if (!folder.ready) {
        std::fprintf(stderr, "rdplay: %s\n", folder.error.c_str());
        return 2;
    }
    shellrun::GameOutputToFile output(folder.root + "/stdout.txt");
    const bool music = options.music;
    if (!shellrun::WriteSettings([music] { Globals.MusicOn = music; })) {
        std::fprintf(output.problems, "rdplay: cannot write the settings\n");
        return 2;
    }
    PlayingClock clock(options.seconds, options.player);
    ShellOptions shell;
    shell.clock = &clock;
    shell.waiting = options.waiting;
    shell.stages.createMainWindow = [](SDL_Surface *screen, bool inactive) {
        LEngine *scene = CreateMainWindowScene(screen, inactive);
        window = static_cast<GMainWindow *>(scene);
        return scene;
    };
    int code = RunShell(shell);
    window = nullptr;
    if (!clock.measured) {
        std::fprintf(output.problems, "rdplay: the level was never played for %.0f s; the game wrote:\n%s",
                     options.seconds, output.Text().c_str());
        return code ? code : 1;
    }
    const Measure &m = clock.measure;
    FILE *out = output.report;
    childrun::PrintFigure(out, "exit", code);
    childrun::PrintFigure(out, "wall", m.wall);
    childrun::PrintFigure(out, "ticks", static_cast<double>(m.ticks));
    childrun::PrintFigure(out, "sleeps", static_cast<double>(m.sleeps));
    childrun::PrintFigure(out, "taps", clock.moves);
    childrun::PrintFigure(out, "process_cpu", m.process.cpu);
    childrun::PrintFigure(out, "process_waits", static_cast<double>(m.process.waits));
    childrun::PrintFigure(out, "main_cpu", m.mainThread.cpu);
    childrun::PrintFigure(out, "main_waits", static_cast<double>(m.mainThread.waits));
    childrun::PrintFigure(out, "ticking_cpu", m.tickingCpu);
    childrun::PrintFigure(out, "waiting_cpu", m.waitingCpu);
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    childrun::PrintFigure(out, "peak_mb", usage.ru_maxrss / 1024.0);
    return code;
}

std::vector<std::string> ChildArguments(const Options &options, LoopWaiting waiting)
{
    std::vector<std::string> args = {
        "--child", "--waiting",    WaitingName(waiting), "--seconds", std::to_string(options.seconds),
        "--data",  options.archive};
    args.insert(args.end(), {"--player", PlayerName(options.player)});
    if (!options.music)
        args.push_back("--no-music");
    return args;
}

// One line of the table: a figure of each measure.
void Row(const char *what, const std::vector<childrun::Result> &runs,
         const std::function<double(const childrun::Result &)> &figure, const char *format)
{
    std::printf("rdplay: %-40s", what);
    for (const childrun::Result &run : runs)
        std::printf(format, figure(run));
    std::printf("\n");
}

// The measures, each in a process of its own, in this order; a table of
// their figures side by side.
int Compare(const Options &options, const std::vector<LoopWaiting> &order)
{
    std::vector<childrun::Result> runs;
    std::vector<std::string> names;
    for (LoopWaiting waiting : order) {
        childrun::Result run = childrun::Run(ChildArguments(options, waiting));
        if (run.exitCode != 0 || run.figures.empty()) {
            std::fprintf(stderr, "rdplay: the measure with --waiting %s failed (exit code %d)\n%s",
                         WaitingName(waiting), run.exitCode, run.otherOutput.c_str());
            return 1;
        }
        runs.push_back(run);
        names.push_back(waiting == LoopWaiting::UntilTickDue ? "until due" : "1 ms");
    }
    using childrun::Figure;
    const auto perSecond = [](const char *name) {
        return [name](const childrun::Result &r) { return Figure(r, name) / Figure(r, "wall"); };
    };
    const auto percent = [](const char *name) {
        return [name](const childrun::Result &r) { return 100.0 * Figure(r, name) / Figure(r, "wall"); };
    };
    const char *driver = std::getenv("SDL_VIDEODRIVER");
    std::printf("rdplay: video driver %s, music %s, player %s, %.0f s of play a measure\n", driver ? driver : "?",
                options.music ? "on" : "off", PlayerName(options.player), options.seconds);
    std::printf("rdplay: %-40s", "the loop waits");
    for (const std::string &name : names)
        std::printf("%12s", name.c_str());
    std::printf("\n");
    Row("processor, whole process (% of a core)", runs, percent("process_cpu"), "%12.2f");
    Row("  main thread, passes that tick (%)", runs, percent("ticking_cpu"), "%12.2f");
    Row("  main thread, passes that wait (%)", runs, percent("waiting_cpu"), "%12.2f");
    Row(
        "  other threads (audio) (%)", runs,
        [](const childrun::Result &r) {
            return 100.0 * (Figure(r, "process_cpu") - Figure(r, "main_cpu")) / Figure(r, "wall");
        },
        "%12.2f");
    Row("wake-ups a second, whole process", runs, perSecond("process_waits"), "%12.1f");
    Row("  of them the main thread", runs, perSecond("main_waits"), "%12.1f");
    Row("sleeps a second", runs, perSecond("sleeps"), "%12.1f");
    Row("ticks a second", runs, perSecond("ticks"), "%12.1f");
    Row(
        "taps", runs, [](const childrun::Result &r) { return Figure(r, "taps"); }, "%12.0f");
    Row(
        "peak memory (MB)", runs, [](const childrun::Result &r) { return Figure(r, "peak_mb"); }, "%12.1f");
    return 0;
}

bool ParseWaiting(const char *text, LoopWaiting &waiting)
{
    if (std::strcmp(text, "due") == 0)
        waiting = LoopWaiting::UntilTickDue;
    else if (std::strcmp(text, "1ms") == 0)
        waiting = LoopWaiting::EveryMillisecond;
    else
        return false;
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    Options options;
    bool onlyOne = false;
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(argv[i], "--data") == 0 && hasValue) {
            options.archive = argv[++i];
        } else if (std::strcmp(argv[i], "--seconds") == 0 && hasValue) {
            options.seconds = std::strtod(argv[++i], nullptr);
        } else if (std::strcmp(argv[i], "--rounds") == 0 && hasValue) {
            options.rounds = std::max(1, std::atoi(argv[++i]));
        } else if (std::strcmp(argv[i], "--waiting") == 0 && hasValue && ParseWaiting(argv[i + 1], options.waiting)) {
            ++i;
            onlyOne = true;
        } else if (std::strcmp(argv[i], "--player") == 0 && hasValue && ParsePlayer(argv[i + 1], options.player)) {
            ++i;
        } else if (std::strcmp(argv[i], "--child") == 0) {
            options.child = true;
        } else if (std::strcmp(argv[i], "--no-music") == 0) {
            options.music = false;
        } else {
            std::fprintf(stderr,
                         "usage: rdplay [--seconds 60] [--rounds 1] [--no-music] [--data ARCHIVE] "
                         "[--waiting due|1ms] [--player tap|wait|pause]\n");
            return 2;
        }
    }
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    if (options.child)
        return MeasureOnce(options);
    std::vector<LoopWaiting> order;
    for (int round = 0; round < options.rounds; ++round) {
        if (onlyOne) {
            order.push_back(options.waiting);
            continue;
        }
        // The order alternates, so that neither always runs on a warmer
        // machine.
        const bool oldFirst = round % 2 == 0;
        order.push_back(oldFirst ? LoopWaiting::EveryMillisecond : LoopWaiting::UntilTickDue);
        order.push_back(oldFirst ? LoopWaiting::UntilTickDue : LoopWaiting::EveryMillisecond);
    }
    return Compare(options, order);
}
