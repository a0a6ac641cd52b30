// rdstartup: how long the program takes from its entry function to the
// first frame of the intro on the display and to a ready main window, and
// the process's peak memory. It runs the program's own RunShell, with the
// media library's clock, on the build's archive in a scratch folder (fresh
// settings, no saved game), and closes the program once the main window
// has put its first frame on the display. Figures are printed, not judged.
//
//   rdstartup [--data ARCHIVE] [--no-music]
//
// --no-music starts with music switched off in the settings (the player's
// choice in the options), to tell the game's own figures from those of the
// music synthesizer the media library loads.
//
// The media library's drivers are taken from the environment (the dummy
// ones when none is named): run it under Xvfb with SDL_VIDEODRIVER=x11 for a
// real display. Each run is one cold start of the process; run it a few
// times.

#include "support/ShellRun.h"

#include "screens/GMainWindow.h"
#include "screens/GWndIntro.h"
#include "shell/Shell.h"

#include <SDL/SDL.h>

#include <chrono>
#include <dlfcn.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/resource.h>

namespace {

using Clock = std::chrono::steady_clock;

Clock::time_point entry;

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

// The moments of the start, in milliseconds after the entry function; < 0
// while not reached.
struct Marks {
    double loopStart = -1;        // the start-up before the main loop is done
    double introFirstFrame = -1;  // the intro's first frame is on the display
    double libraryDone = -1;      // every clip row is loaded
    double mainShown = -1;        // the main window has started its game
    double mainFirstFrame = -1;   // and its first frame is on the display
    double loopStartMb = -1;      // resident memory at those moments
    double introFirstFrameMb = -1;
    double libraryDoneMb = -1;
    double mainFirstFrameMb = -1;
};

Marks marks;
bool mainTicked = false;

bool introShown = false;

class TimedIntro : public GWndIntro {
public:
    using GWndIntro::GWndIntro;
    void Show(LEngine **holder) override
    {
        GWndIntro::Show(holder);
        introShown = true;
    }
};

class TimedMainWindow : public GMainWindow {
public:
    using GMainWindow::GMainWindow;
    void Show(LEngine **holder) override
    {
        GMainWindow::Show(holder);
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
// close.
class TimedClock : public SdlFrameClock {
public:
    uint32_t Now() override
    {
        const double t = Since(entry);
        if (marks.loopStart < 0) {
            marks.loopStart = t;
            marks.loopStartMb = ResidentMb();
        }
        if (marks.libraryDone < 0 && ClipLibrary.IsDone()) {
            marks.libraryDone = t;
            marks.libraryDoneMb = ResidentMb();
        }
        if (marks.mainFirstFrame >= 0 && ++closing % 50 == 1) {
            SDL_Event quit;
            std::memset(&quit, 0, sizeof quit);
            quit.type = SDL_QUIT;
            SDL_PushEvent(&quit);
        }
        return SdlFrameClock::Now();
    }

private:
    int closing = 0;
};

// Something reached the display: the first time after a screen was shown
// it is that screen's first frame.
void NotePresented()
{
    if (introShown && marks.introFirstFrame < 0) {
        marks.introFirstFrame = Since(entry);
        marks.introFirstFrameMb = ResidentMb();
    }
    if (mainTicked && marks.mainFirstFrame < 0) {
        marks.mainFirstFrame = Since(entry);
        marks.mainFirstFrameMb = ResidentMb();
    }
}

void Print(FILE *out, const char *what, double ms, double mb = -1)
{
    if (ms < 0)
        std::fprintf(out, "rdstartup: %-44s never\n", what);
    else if (mb < 0)
        std::fprintf(out, "rdstartup: %-44s %8.1f ms\n", what, ms);
    else
        std::fprintf(out, "rdstartup: %-44s %8.1f ms  (resident %.1f MB)\n", what, ms, mb);
}

}

// The display updates of the program, seen on their way to the media
// library: this executable's definitions take the place of the library's
// for the game's calls.
extern "C" void SDL_UpdateRects(SDL_Surface *screen, int count, SDL_Rect *rects)
{
    using Real = void (*)(SDL_Surface *, int, SDL_Rect *);
    static const Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "SDL_UpdateRects"));
    NotePresented();
    real(screen, count, rects);
}

extern "C" int SDL_Flip(SDL_Surface *screen)
{
    using Real = int (*)(SDL_Surface *);
    static const Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "SDL_Flip"));
    NotePresented();
    return real(screen);
}

int main(int argc, char **argv)
{
    entry = Clock::now();
    std::string archive = shellrun::BuiltArchive();
    bool music = true;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--data") == 0 && i + 1 < argc) {
            archive = argv[++i];
        } else if (std::strcmp(argv[i], "--no-music") == 0) {
            music = false;
        } else {
            std::fprintf(stderr, "usage: rdstartup [--data ARCHIVE] [--no-music]\n");
            return 2;
        }
    }
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);

    int code = 0;
    {
        shellrun::ScratchGame folder(archive);
        if (!folder.ready) {
            std::fprintf(stderr, "rdstartup: %s\n", folder.error.c_str());
            return 2;
        }
        shellrun::GameOutputToFile output(folder.root + "/stdout.txt");
        if (!music && !shellrun::WriteSettings([] { Globals.MusicOn = false; })) {
            std::fprintf(output.problems, "rdstartup: cannot write the settings\n");
            return 2;
        }
        entry = Clock::now();
        TimedClock clock;
        ShellOptions options;
        options.clock = &clock;
        options.stages.createIntro = [](SDL_Surface *screen) -> LEngine * {
            return new TimedIntro(screen, 0, 0, ScreenWidth, ScreenHeight);
        };
        options.stages.createMainWindow = [](SDL_Surface *screen, bool inactive) -> LEngine * {
            auto *window = new TimedMainWindow(screen, 0, 0, ScreenWidth, ScreenHeight);
            window->SetPaused(inactive);
            return window;
        };
        code = RunShell(options);
        const double end = Since(entry);

        FILE *out = output.report;
        const char *driver = std::getenv("SDL_VIDEODRIVER");
        std::fprintf(out, "rdstartup: video driver %s, music %s, exit code %d\n", driver ? driver : "?",
                     music ? "on" : "off", code);
        Print(out, "start-up steps before the main loop", marks.loopStart, marks.loopStartMb);
        Print(out, "first intro frame on the display", marks.introFirstFrame, marks.introFirstFrameMb);
        Print(out, "every picture loaded", marks.libraryDone, marks.libraryDoneMb);
        Print(out, "main window shown (its game started)", marks.mainShown);
        Print(out, "main window's first frame on the display", marks.mainFirstFrame, marks.mainFirstFrameMb);
        Print(out, "program ended", end);
        std::fprintf(out, "rdstartup: the intro shows for at least %d ms, whatever the loading\n",
                     GWndIntro::MinShowMs);
        struct rusage usage;
        getrusage(RUSAGE_SELF, &usage);
        std::fprintf(out, "rdstartup: peak memory (maximum resident set) %.1f MB\n", usage.ru_maxrss / 1024.0);
    }
    return code;
}
