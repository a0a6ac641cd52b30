// The page's entry function: the desktop's shell and main loop, run by a
// clock whose wait yields to the browser. When the page is hidden or left,
// the page asks the game to finish: the loop then runs on without waiting,
// every open scene is closed as the window system's close request closes it
// (the main window finishes the turn hidden and saves the game), and the
// run ends within the page's event, so that the saved game reaches the
// browser's storage before the page goes.
#include "base/Platform.h"
#include "scene/LEngine.h"
#include "shell/MainLoop.h"
#include "shell/Shell.h"
#include "web/media/PageBridge.h"

#include <SDL/SDL.h>

#include <emscripten.h>

#include <cstdlib>
#include <sys/stat.h>

namespace {

// The most waits the run to the end may skip (about 200 s of game time at
// 1 ms each) before the page gives up on finishing it.
constexpr int FinishWaitLimit = 200000;

class PageClock : public FrameClock {
public:
    uint32_t Now() override { return SDL_GetTicks() + skipped; }

    void Sleep(uint32_t ms) override
    {
        if (finishing && skippedWaits < FinishWaitLimit) {
            ++skippedWaits;
            skipped += ms;
            CloseCurrentScene();
            return;
        }
        page_sleep(static_cast<int>(ms));
    }

    void Finish()
    {
        finishing = true;
        CloseCurrentScene();
    }

private:
    // Each scene that becomes current gets one close request: a dialog
    // closes, the main window saves and closes, the intro gives way.
    void CloseCurrentScene()
    {
        if (!CurrentScene || CurrentScene == closing)
            return;
        closing = CurrentScene;
        SDL_Event quit;
        SDL_memset(&quit, 0, sizeof quit);
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
    }

    bool finishing = false;
    int skippedWaits = 0;
    uint32_t skipped = 0;
    LEngine *closing = nullptr;
};

PageClock pageClock;

void SendSavedFiles(const char *)
{
    page_files_saved();
}

}

extern "C" EMSCRIPTEN_KEEPALIVE void page_finish_game()
{
    pageClock.Finish();
}

int main()
{
    // The data is laid out as an installed copy's; the player's files go
    // to the browser's storage, mounted at /save.
    mkdir("/game", 0755);
    mkdir("/game/bin", 0755);
    setenv("XDG_DATA_HOME", "/save", 1);
    platform::SetFileSavedHook(SendSavedFiles);

    ShellOptions options;
    options.clock = &pageClock;
    const int code = RunShell(options);
    page_game_ended();
    return code;
}
