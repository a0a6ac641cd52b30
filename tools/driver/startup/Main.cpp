// rdstartup: how long the program takes from its launch to the first frame
// of the intro on the display and to a ready main window, split into its
// steps, and the process's peak memory. Each run is a cold start of a fresh
// process of this executable, which links what the game links: the time
// from the exec to the entry function is the loading of the libraries. The
// process runs the program's own RunShell, with the media library's clock,
// on the build's archive in a scratch folder (fresh settings, no saved
// game), and closes the program once the main window has put its first
// frame on the display. Figures are printed, not judged.
//
//   rdstartup [--runs 1] [--data ARCHIVE] [--no-music]
//
// --no-music starts with music switched off in the settings (the player's
// choice in the options), to tell the game's own figures from those of the
// music synthesizer the media library loads.
//
// The media library's drivers are taken from the environment (the dummy
// ones when none is named): run it under Xvfb with SDL_VIDEODRIVER=x11 for a
// real display, e.g. at 1280x960 (the display then is full screen at that
// size, the screen enlarged four times).

#include "ChildRun.h"
#include "support/ShellRun.h"

#include "screens/GMainWindow.h"
#include "screens/GWndIntro.h"
#include "shell/Shell.h"

#include <SDL/SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <utility>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

Clock::time_point entry = Clock::now();

double Since(Clock::time_point t)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

// The resident memory now, in MB.
double ResidentMb()
{
    FILE *status = std::fopen("/proc/self/status", "r");
    if (!status)
        return -1;
    char line[256];
    long kb = -1;
    while (std::fgets(line, sizeof line, status))
        if (std::sscanf(line, "VmRSS: %ld kB", &kb) == 1)
            break;
    std::fclose(status);
    return kb / 1024.0;
}

// The moments of the start, in milliseconds after the entry function, and
// the lengths of its steps; < 0 while not reached.
struct Marks {
    double launchToEntry = -1;  // the exec to the entry function: loading the libraries
    double videoInitStart = -1; // the media library's video part is started
    double videoInitMs = -1;
    double audioInitMs = -1; // its audio part
    double modeMs = 0;       // setting the display mode (every try)
    double modeSetEnd = -1;
    double introShown = -1;      // the intro scene is made and shown
    double introFirstFrame = -1; // the intro's first frame is on the display
    double loopStart = -1;       // the start-up before the main loop is done
    double libraryDone = -1;     // every clip row is loaded
    double mainShown = -1;       // the main window has started its game
    double mainFirstFrame = -1;  // and its first frame is on the display
    double introFirstFrameMb = -1;
    double mainFirstFrameMb = -1;
};

Marks marks;
bool mainTicked = false;

class TimedIntro : public GWndIntro {
public:
    using GWndIntro::GWndIntro;
    void Show() override
    {
        GWndIntro::Show();
        marks.introShown = Since(entry);
    }
};

class TimedMainWindow : public GMainWindow {
public:
    using GMainWindow::GMainWindow;
    void Show() override
    {
        GMainWindow::Show();
        marks.mainShown = Since(entry);
    }
    void Tick(int elapsedMs, int frameMs) override
    {
        mainTicked = true;
        GMainWindow::Tick(elapsedMs, frameMs);
    }
};

// The media library's clock, noting the start of the loop and the end of
// the loading. Once the main window has been drawn the program is asked to
// close (again every 100 ms: each request closes the dialog on top, if any).
class TimedClock : public SdlFrameClock {
public:
    uint32_t Now() override
    {
        const double t = Since(entry);
        if (marks.loopStart < 0)
            marks.loopStart = t;
        if (marks.libraryDone < 0 && ClipLibrary.IsDone())
            marks.libraryDone = t;
        const uint32_t now = SdlFrameClock::Now();
        if (marks.mainFirstFrame >= 0 && (!closeAsked || now - closeAskedAt >= 100)) {
            closeAsked = true;
            closeAskedAt = now;
            SDL_Event quit;
            std::memset(&quit, 0, sizeof quit);
            quit.type = SDL_QUIT;
            SDL_PushEvent(&quit);
        }
        return now;
    }

private:
    bool closeAsked = false;
    uint32_t closeAskedAt = 0;
};

// Something reached the display: the first time after a screen was shown
// it is that screen's first frame.
void NotePresented()
{
    if (marks.introShown >= 0 && marks.introFirstFrame < 0) {
        marks.introFirstFrame = Since(entry);
        marks.introFirstFrameMb = ResidentMb();
    }
    if (mainTicked && marks.mainFirstFrame < 0) {
        marks.mainFirstFrame = Since(entry);
        marks.mainFirstFrameMb = ResidentMb();
    }
}

template <typename Function> Function Real(const char *name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

} // namespace

// The media library's calls of the start and of the display, seen on their
// way to the library: this executable's definitions take the place of the
// library's for the game's calls.
extern "C" int SDL_Init(Uint32 flags)
{
    static const auto real = Real<int (*)(Uint32)>("SDL_Init");
    const double start = Since(entry);
    if ((flags & SDL_INIT_VIDEO) && marks.videoInitStart < 0)
        marks.videoInitStart = start;
    const int result = real(flags);
    if (flags & SDL_INIT_VIDEO)
        marks.videoInitMs = Since(entry) - start;
    else if (flags & SDL_INIT_AUDIO)
        marks.audioInitMs = Since(entry) - start;
    return result;
}

extern "C" SDL_Surface *SDL_SetVideoMode(int width, int height, int bpp, Uint32 flags)
{
    static const auto real = Real<SDL_Surface *(*)(int, int, int, Uint32)>("SDL_SetVideoMode");
    const double start = Since(entry);
    SDL_Surface *surface = real(width, height, bpp, flags);
    marks.modeSetEnd = Since(entry);
    marks.modeMs += marks.modeSetEnd - start;
    return surface;
}

extern "C" void SDL_UpdateRects(SDL_Surface *screen, int count, SDL_Rect *rects)
{
    static const auto real = Real<void (*)(SDL_Surface *, int, SDL_Rect *)>("SDL_UpdateRects");
    NotePresented();
    real(screen, count, rects);
}

extern "C" int SDL_Flip(SDL_Surface *screen)
{
    static const auto real = Real<int (*)(SDL_Surface *)>("SDL_Flip");
    NotePresented();
    return real(screen);
}

namespace {

struct Options {
    std::string archive = shellrun::BuiltArchive();
    bool music = true;
    int runs = 1;
    bool child = false;
};

// One start in this process; its figures go to standard output.
int MeasureOnce(const Options &options)
{
    shellrun::ScratchGame folder(options.archive);
    if (!folder.ready) {
        std::fprintf(stderr, "rdstartup: %s\n", folder.error.c_str());
        return 2;
    }
    shellrun::GameOutputToFile output(folder.root + "/stdout.txt");
    if (!options.music && !shellrun::WriteSettings([] { Globals.MusicOn = false; })) {
        std::fprintf(output.problems, "rdstartup: cannot write the settings\n");
        return 2;
    }
    // The scratch folder is the driver's own work, not the program's: the
    // program's start is counted from here.
    entry = Clock::now();
    TimedClock clock;
    ShellOptions shell;
    shell.clock = &clock;
    shell.stages.createIntro = [](SDL_Surface *screen) -> LEngine * {
        return new TimedIntro(screen, 0, 0, ScreenWidth, ScreenHeight);
    };
    shell.stages.createMainWindow = [](SDL_Surface *screen, bool inactive) -> LEngine * {
        auto *window = new TimedMainWindow(screen, 0, 0, ScreenWidth, ScreenHeight);
        window->SetPaused(inactive);
        return window;
    };
    const int code = RunShell(shell);
    const double end = Since(entry);

    FILE *out = output.report;
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    const std::pair<const char *, double> figures[] = {
        {"exit", code},
        {"launch_to_entry", marks.launchToEntry},
        {"video_init_start", marks.videoInitStart},
        {"video_init", marks.videoInitMs},
        {"audio_init", marks.audioInitMs},
        {"mode", marks.modeMs},
        {"mode_end", marks.modeSetEnd},
        {"intro_shown", marks.introShown},
        {"intro_frame", marks.introFirstFrame},
        {"loop_start", marks.loopStart},
        {"library_done", marks.libraryDone},
        {"main_shown", marks.mainShown},
        {"main_frame", marks.mainFirstFrame},
        {"ended", end},
        {"intro_frame_mb", marks.introFirstFrameMb},
        {"main_frame_mb", marks.mainFirstFrameMb},
        {"peak_mb", usage.ru_maxrss / 1024.0},
    };
    for (const auto &[name, value] : figures)
        childrun::PrintFigure(out, name, value);
    return code;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n == 0 ? -1 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// A line of the table: the figure of each run, then their median. A figure
// < 0 (never reached) shows as "-".
void Row(const char *what, const std::vector<childrun::Result> &runs,
         const std::function<double(const childrun::Result &)> &figure, const char *unit)
{
    std::printf("rdstartup: %-46s", what);
    std::vector<double> values;
    for (const childrun::Result &run : runs) {
        const double value = figure(run);
        if (value < 0) {
            std::printf("%9s", "-");
            continue;
        }
        values.push_back(value);
        std::printf("%9.1f", value);
    }
    if (runs.size() > 1 && !values.empty())
        std::printf("   median %.1f", Median(values));
    std::printf(" %s\n", unit);
}

int Report(const Options &options)
{
    std::vector<std::string> args = {"--child", "--data", options.archive};
    if (!options.music)
        args.push_back("--no-music");
    std::vector<childrun::Result> runs;
    for (int i = 0; i < options.runs; ++i) {
        childrun::Result run = childrun::Run(args);
        if (run.exitCode != 0 || run.figures.empty()) {
            std::fprintf(stderr, "rdstartup: run %d failed (exit code %d)\n%s", i + 1, run.exitCode,
                         run.otherOutput.c_str());
            return 1;
        }
        runs.push_back(run);
    }
    using childrun::Figure;
    const auto figure = [](const char *name) { return [name](const childrun::Result &r) { return Figure(r, name); }; };
    const auto between = [](const char *from, const char *to) {
        return [from, to](const childrun::Result &r) {
            return Figure(r, from) < 0 || Figure(r, to) < 0 ? -1 : Figure(r, to) - Figure(r, from);
        };
    };
    const auto fromLaunch = [](const char *name) {
        return [name](const childrun::Result &r) {
            return Figure(r, name) < 0 || Figure(r, "launch_to_entry") < 0
                ? -1
                : Figure(r, name) + Figure(r, "launch_to_entry");
        };
    };
    const char *driver = std::getenv("SDL_VIDEODRIVER");
    std::printf("rdstartup: video driver %s, music %s, %d cold start(s), milliseconds\n", driver ? driver : "?",
                options.music ? "on" : "off", options.runs);
    Row("launch to the entry function (libraries)", runs, figure("launch_to_entry"), "ms");
    Row("  archive, system information, settings", runs, figure("video_init_start"), "ms");
    Row("  the media library's video part", runs, figure("video_init"), "ms");
    Row("  its audio part", runs, figure("audio_init"), "ms");
    Row("  setting the display mode", runs, figure("mode"), "ms");
    Row("  first pictures and the intro scene", runs, between("mode_end", "intro_shown"), "ms");
    Row("  the intro's first frame put on the display", runs, between("intro_shown", "intro_frame"), "ms");
    Row("first intro frame, from the entry function", runs, figure("intro_frame"), "ms");
    Row("first intro frame, from the launch", runs, fromLaunch("intro_frame"), "ms");
    Row("  sounds and the first music track", runs, between("intro_frame", "loop_start"), "ms");
    Row("every picture loaded", runs, figure("library_done"), "ms");
    Row("main window's first frame on the display", runs, figure("main_frame"), "ms");
    Row("program ended", runs, figure("ended"), "ms");
    Row("resident at the first intro frame", runs, figure("intro_frame_mb"), "MB");
    Row("resident at the main window's first frame", runs, figure("main_frame_mb"), "MB");
    Row("peak memory (maximum resident set)", runs, figure("peak_mb"), "MB");
    std::printf("rdstartup: the intro shows for at least %d ms, whatever the loading\n", GWndIntro::MinShowMs);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    marks.launchToEntry = childrun::MsSinceLaunch();
    entry = Clock::now();
    Options options;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--data") == 0 && i + 1 < argc) {
            options.archive = argv[++i];
        } else if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) {
            options.runs = std::max(1, std::atoi(argv[++i]));
        } else if (std::strcmp(argv[i], "--no-music") == 0) {
            options.music = false;
        } else if (std::strcmp(argv[i], "--child") == 0) {
            options.child = true;
        } else {
            std::fprintf(stderr, "usage: rdstartup [--runs 1] [--data ARCHIVE] [--no-music]\n");
            return 2;
        }
    }
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    return options.child ? MeasureOnce(options) : Report(options);
}
