// rdframes: the real program from a fresh start, its clock moved one tick at
// a time by a script, writing the screen at the script's marks. The page's
// tests run the same script in the browser (its clock stepped the same way)
// and compare the canvas with these frames.
//
//   rdframes ARCHIVE SCRIPT OUT_DIR [READ_ORDER]
//                                       (under X11: SDL 1.2's dummy driver
//                                        has 8-bit pixels)
//
// With READ_ORDER it also writes there the names of the archive's files in
// the order the program first reads them, one a line: the page's archive
// lays its files out in that order, so that what the intro needs arrives
// first.
//
// Script lines: "ticks N" runs N ticks; "click X Y" and "key SYM" queue a
// press and release where the page queues the player's input; "frame NAME"
// writes OUT_DIR/NAME.ppm (320x240, binary RGB); "hide" and "show" are the
// focus lost and found again as the page reports a hidden and a shown page
// (the game waits meanwhile, no tick passes); "restart" ends the run as
// the page does when it is left (focus lost, then every scene closed, the
// game saved) and starts the program again, as a reload of the page does.
// The program ends after the last line.
#include "support/ShellRun.h"

#include "base/Platform.h"
#include "base/Random.h"
#include "shell/MainLoop.h"
#include "shell/RunFinisher.h"
#include "shell/Shell.h"
#include "shell/Video.h"

#include <SDL/SDL.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Line {
    std::string verb;
    std::string name;
    int a = 0;
    int b = 0;
};

// A press at a pixel of the game's screen, where it lies on the display.
void Push(Uint8 type, int button, int screenX, int screenY)
{
    const DisplayGeometry &g = CurrentDisplayGeometry();
    const int x = g.offsetX + screenX * g.scale + g.scale / 2;
    const int y = g.offsetY + screenY * g.scale + g.scale / 2;
    SDL_Event e;
    SDL_memset(&e, 0, sizeof e);
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = static_cast<Uint16>(x);
        e.motion.y = static_cast<Uint16>(y);
    } else {
        e.button.button = static_cast<Uint8>(button);
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = static_cast<Uint16>(x);
        e.button.y = static_cast<Uint16>(y);
    }
    SDL_PushEvent(&e);
}

void PushActivation(bool gained)
{
    SDL_Event e;
    SDL_memset(&e, 0, sizeof e);
    e.type = SDL_ACTIVEEVENT;
    e.active.gain = gained ? 1 : 0;
    e.active.state = gained ? SDL_APPACTIVE : SDL_APPINPUTFOCUS | SDL_APPACTIVE;
    SDL_PushEvent(&e);
}

void PushKey(Uint8 type, int sym)
{
    SDL_Event e;
    SDL_memset(&e, 0, sizeof e);
    e.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = static_cast<SDLKey>(sym);
    SDL_PushEvent(&e);
}

bool WriteFrame(const std::string &path)
{
    SDL_Surface *s = Program.screenSurface;
    if (!s || s->format->BytesPerPixel != 4)
        return false;
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << s->w << " " << s->h << "\n255\n";
    for (int y = 0; y < s->h; ++y) {
        const Uint32 *row = reinterpret_cast<const Uint32 *>(static_cast<const Uint8 *>(s->pixels) + y * s->pitch);
        for (int x = 0; x < s->w; ++x) {
            Uint8 rgb[3];
            SDL_GetRGB(row[x], s->format, &rgb[0], &rgb[1], &rgb[2]);
            out.write(reinterpret_cast<const char *>(rgb), 3);
        }
    }
    return static_cast<bool>(out);
}

// Time moves by one tick per step of the script, exactly as the page's
// stepped clock moves; input is queued while the loop waits for a step.
class ScriptClock : public FrameClock {
public:
    ScriptClock(std::vector<Line> lines, std::string out)
        : lines(std::move(lines)),
          out(std::move(out))
    {
    }

    uint32_t Now() override { return now + skipped; }

    void Sleep(uint32_t ms) override
    {
        if (finishing) {
            skipped += ms;
            finisher.Step();
            return;
        }
        while (ticksLeft == 0) {
            if (next >= lines.size()) {
                std::fflush(nullptr);
                std::_Exit(failed ? 1 : 0);
            }
            Run(lines[next++]);
        }
        --ticksLeft;
        now += TickPeriodMs;
    }

private:
    void Run(const Line &line)
    {
        if (line.verb == "ticks") {
            ticksLeft = line.a;
        } else if (line.verb == "click") {
            Push(SDL_MOUSEMOTION, 0, line.a, line.b);
            Push(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, line.a, line.b);
            Push(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, line.a, line.b);
        } else if (line.verb == "key") {
            PushKey(SDL_KEYDOWN, line.a);
            PushKey(SDL_KEYUP, line.a);
        } else if (line.verb == "hide" || line.verb == "show") {
            PushActivation(line.verb == "show");
        } else if (line.verb == "restart") {
            PushActivation(false);
            finishing = true;
            finisher.Step();
        } else if (line.verb == "frame") {
            if (!WriteFrame(out + "/" + line.name + ".ppm")) {
                std::fprintf(stdout, "rdframes: cannot write frame %s\n", line.name.c_str());
                failed = true;
            }
        }
    }

public:
    // A run ended by "restart": the clock starts again as a new page's does.
    bool TakeRestart()
    {
        if (!finishing)
            return false;
        finishing = false;
        finisher = RunFinisher();
        now = 0;
        skipped = 0;
        return true;
    }

private:
    std::vector<Line> lines;
    std::string out;
    RunFinisher finisher;
    bool finishing = false;
    uint32_t skipped = 0;
    size_t next = 0;
    int ticksLeft = 0;
    uint32_t now = 0;
    bool failed = false;
};

std::FILE *readOrder = nullptr;

void NoteRead(const char *name, long long)
{
    static std::set<std::string> seen;
    if (seen.insert(name).second)
        std::fprintf(readOrder, "%s\n", name);
}

std::vector<Line> ReadScript(const char *path)
{
    std::vector<Line> lines;
    std::ifstream in(path);
    std::string text;
    while (std::getline(in, text)) {
        std::istringstream words(text);
        Line line;
        if (!(words >> line.verb) || line.verb[0] == '#')
            continue;
        if (line.verb == "frame")
            words >> line.name;
        else
            words >> line.a >> line.b;
        lines.push_back(line);
    }
    return lines;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 4 && argc != 5) {
        std::fprintf(stderr, "usage: rdframes ARCHIVE SCRIPT OUT_DIR [READ_ORDER]\n");
        return 2;
    }
    if (argc == 5) {
        readOrder = std::fopen(argv[4], "w");
        if (readOrder == nullptr) {
            std::fprintf(stderr, "rdframes: cannot write %s\n", argv[4]);
            return 2;
        }
        platform::SetArchiveReadHook(NoteRead);
    }
    shellrun::ScratchGame folder(argv[1]);
    if (!folder.ready) {
        std::fprintf(stderr, "rdframes: %s\n", folder.error.c_str());
        return 2;
    }
    ScriptClock clock(ReadScript(argv[2]), argv[3]);
    ShellOptions options;
    options.clock = &clock;
    for (;;) {
        const int code = RunShell(options);
        if (!clock.TakeRestart())
            return code;
        // A new page is a new process: the generator at its seed, no display,
        // music not yet switched on, the focus held. The main window of the
        // last page emptied the satellite pool as it went.
        rnd::Reset(1);
        ResetVideoModeForTests();
        Music.on = false;
        Program.appInactive = false;
    }
}
