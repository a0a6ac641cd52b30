// The page's entry function: the desktop's shell and main loop, run by a
// clock whose wait yields to the browser. When the page is hidden, frozen
// or left, the page has the game saved as the player sees it (and the
// settings with it); the run goes on when the page shows again. Only a game
// in the middle of its turn cannot be saved so: when the page is frozen or
// left then, the page asks the game to finish: the loop then runs on
// without waiting, every open scene is closed as the window system's close
// request closes it (the main window finishes the turn hidden and saves the
// game), and the run ends within the page's event, so that the saved game
// reaches the browser's storage before the page goes.
#include "base/Platform.h"
#include "screens/GMainWindow.h"
#include "shell/GlobalsFile.h"
#include "shell/MainLoop.h"
#include "shell/RunFinisher.h"
#include "shell/Shell.h"
#include "web/media/PageBridge.h"

#include <SDL/SDL.h>

#include <emscripten.h>

#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

namespace {

// The most waits the run to the end may skip (about 200 s of game time at
// 1 ms each) before the page gives up on finishing it.
constexpr int FinishWaitLimit = 200000;
// How often a stepped page looks for its next step.
constexpr int StepPollMs = 2;
// After this many waits in a row with nothing new on the page (a paused
// game, a still dialog), the loop rests: it waits the longest step a tick
// takes, until the player's press or key wakes it.
constexpr int StillWaitsBeforeRest = 25;

// The page's time: the browser's clock, or, for the tests that compare the
// page's frames with the desktop's, steps the page grants one tick at a
// time (page.js, "?steps" in the address).
class PageClock : public FrameClock {
public:
    uint32_t Now() override { return (stepped ? steppedMs : SDL_GetTicks()) + skipped; }

    void Sleep(uint32_t ms) override
    {
        if (finishing && skippedWaits < FinishWaitLimit) {
            ++skippedWaits;
            skipped += ms;
            finisher.Step();
            return;
        }
        if (stepped) {
            while (!finishing && !page_take_step())
                page_sleep(StepPollMs);
            if (!finishing)
                steppedMs += TickPeriodMs;
            return;
        }
        page_sleep(static_cast<int>(Still() ? MaxTickStepMs : ms));
    }

    void SetStepped(bool on) { stepped = on; }
    bool Finishing() const { return finishing; }

    // The page has queued the focus loss first; it stays first.
    void Finish()
    {
        finishing = true;
        SDL_PumpEvents();
        finisher.Step();
    }

private:
    bool Still()
    {
        const unsigned presented = page_presented_areas();
        stillWaits = presented == lastPresented ? stillWaits + 1 : 0;
        lastPresented = presented;
        return stillWaits >= StillWaitsBeforeRest;
    }

    bool finishing = false;
    int stillWaits = 0;
    unsigned lastPresented = 0;
    bool stepped = false;
    uint32_t steppedMs = 0;
    int skippedWaits = 0;
    uint32_t skipped = 0;
    RunFinisher finisher;
};

PageClock pageClock;
// The main window while it is up.
GMainWindow *mainWindow = nullptr;
bool running = false;

// How often a read of the archive looks whether its bytes have arrived.
constexpr int ArchivePollMs = 4;

void SendSavedFiles(const char *path)
{
    const bool settings = path != nullptr && std::strstr(path, GlobalsFileName().c_str()) != nullptr;
    page_files_saved(settings ? 0 : 1);
}

// The archive downloads while the game runs; a read waits until its file
// has arrived. A page that is being left waits no more.
void WaitForArchive(const char *, long long end)
{
    while (!pageClock.Finishing() && page_archive_pending(static_cast<int>(end)))
        page_sleep(ArchivePollMs);
}

} // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void page_finish_game()
{
    pageClock.Finish();
}

// 1 when nothing of the running game is left unsaved, 0 when it is in the
// middle of its turn.
extern "C" EMSCRIPTEN_KEEPALIVE int page_save_game()
{
    if (!running)
        return 1;
    SaveGlobals();
    return !mainWindow || CurrentScene == nullptr || mainWindow->SaveAsItStands() ? 1 : 0;
}

int main()
{
    // The data is laid out as an installed copy's; the player's files go
    // to the browser's storage, mounted at /save.
    mkdir("/game", 0755);
    mkdir("/game/bin", 0755);
    setenv("XDG_DATA_HOME", "/save", 1);
    platform::SetFileSavedHook(SendSavedFiles);
    platform::SetArchiveReadHook(WaitForArchive);

    ShellOptions options;
    pageClock.SetStepped(page_take_step() >= 0);
    options.clock = &pageClock;
    const auto createMainWindow = options.stages.createMainWindow;
    options.stages.createMainWindow = [createMainWindow](SDL_Surface *screen, bool appInactive) {
        LEngine *window = createMainWindow ? createMainWindow(screen, appInactive) : nullptr;
        mainWindow = dynamic_cast<GMainWindow *>(window);
        return window;
    };
    running = true;
    const int code = RunShell(options);
    running = false;
    mainWindow = nullptr;
    page_game_ended();
    return code;
}
