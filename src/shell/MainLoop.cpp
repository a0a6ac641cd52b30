/*
 * Drives the shell's screens one after another. Each pass measures the time since the last tick,
 * then either sleeps or ticks the current scene, pumps the music, moves a dragged window and
 * presents what changed. Events are pumped after either branch, and a pending full redraw comes
 * last. When no scene is current, AdvanceStage deletes the closed one and opens its successor, or
 * ends the loop. The timing helpers share lastFrameTick, which moves on only when a tick is due.
 */
#include "shell/MainLoop.h"

#include "audio/LMusic.h"
#include "shell/EventPump.h"
#include "shell/Video.h"

#include <algorithm>

uint32_t NextTickStep(uint32_t now, uint32_t &lastFrameTick)
{
    // Unsigned subtraction stays right across a wrap of the counter: from 0xFFFFFFF6 to 5 gives
    // 15.
    uint32_t elapsed = now - lastFrameTick;
    if (elapsed < TickPeriodMs)
        return 0;
    // Set to now, not advanced by the step returned, so time above the cap is dropped: after a 250
    // ms stall the tick gets 100 and the other 150 are never made up.
    lastFrameTick = now;
    return std::min(elapsed, MaxTickStepMs);
}

uint32_t PassSleepMs(uint32_t now, uint32_t lastFrameTick, bool keyHeld, LoopWaiting waiting)
{
    const uint32_t elapsed = now - lastFrameTick;
    // Must come before the subtraction at the end, which would wrap to a huge sleep for an elapsed
    // time above the period. With 5 ms elapsed the result is 15.
    if (elapsed >= TickPeriodMs)
        return 0;
    if (keyHeld || waiting == LoopWaiting::EveryMillisecond)
        return 1;
    return TickPeriodMs - elapsed;
}

bool AdvanceFollowTimer(uint32_t &accumulator, uint32_t step)
{
    accumulator += step;
    if (accumulator < WindowFollowPeriodMs)
        return false;
    // The excess is dropped, not carried over: 90 plus a step of 30 fires and restarts from 0, not
    // from 20.
    accumulator = 0;
    return true;
}

bool ClipToScreen(const DirtyRect &rect, int sw, int sh, SDL_Rect &out)
{
    if (rect.bottom < 0 || rect.right < 0 || rect.left > sw || rect.top > sh)
        return false;
    int16_t x = static_cast<int16_t>(std::max(rect.left, 0));
    int16_t y = static_cast<int16_t>(std::max(rect.top, 0));
    uint16_t w = static_cast<uint16_t>(rect.right - rect.left);
    uint16_t h = static_cast<uint16_t>(rect.bottom - rect.top);
    // A rectangle that starts exactly on the right or bottom edge passes the first test and is
    // refused here.
    if (x >= sw || y >= sh)
        return false;
    // On a screen 320 wide, left 300 and right 340 give a width of 40, cut here to 20.
    if (x + w > sw)
        w = static_cast<uint16_t>(sw - x);
    if (y + h > sh)
        h = static_cast<uint16_t>(sh - y);
    if (w == 0 || h == 0)
        return false;
    out.x = x;
    out.y = y;
    out.w = w;
    out.h = h;
    return true;
}

void PresentFrame(LEngine &scene, SDL_Surface *screen)
{
    int clipCount = 0;
    std::vector<DirtyRect> &frame = scene.CollectFrame(clipCount);
    if (screen) {
        if (scene.flipState == 1) {
            // Leaves the request state, so later frames go back to single rectangles until
            // flipState is 1 again.
            scene.flipState = 2;
            PresentWholeScreen();
        } else {
            // Static so that the vector keeps its capacity from frame to frame.
            static std::vector<SDL_Rect> areas;
            areas.clear();
            for (const DirtyRect &rect : frame) {
                SDL_Rect area;
                if (ClipToScreen(rect, screen->w, screen->h, area))
                    areas.push_back(area);
            }
            PresentScreenRects(areas.data(), static_cast<int>(areas.size()));
        }
    }
    // Clears the collected list itself through the reference, also when there was no screen to
    // draw to.
    frame.clear();
}

namespace {

// Opens the next shell screen once the current one has closed. False when
// the last one has closed.
bool AdvanceStage(ShellState &state, const StageFactories &stages)
{
    switch (state.stage) {
    case ShellStage::Intro:
        delete state.intro;
        state.intro = nullptr;
        // Asked to end during the intro: no game was loaded, so nothing
        // is left to save but the settings.
        if (QuittingAll()) {
            state.stage = ShellStage::Ended;
            return false;
        }
        state.mainWindow =
            stages.createMainWindow ? stages.createMainWindow(Program.screenSurface, Program.appInactive) : nullptr;
        if (state.mainWindow)
            state.mainWindow->Show();
        // The stage moves on even if no window was made; if there is still no current scene, the
        // next pass ends the loop.
        state.stage = ShellStage::MainWindow;
        return true;
    case ShellStage::MainWindow:
        delete state.mainWindow;
        state.mainWindow = nullptr;
        state.stage = ShellStage::Ended;
        return false;
    case ShellStage::Ended:
        break;
    }
    return false;
}

} // namespace

void RunMainLoop(ShellState &state, const StageFactories &stages, FrameClock &clock)
{
    for (;;) {
        // AdvanceStage deletes scenes, so it runs only while none is current.
        if (!CurrentScene && !AdvanceStage(state, stages))
            break;

        const uint32_t now = clock.Now();
        const uint32_t step = NextTickStep(now, state.lastFrameTick);
        if (step == 0) {
            clock.Sleep(PassSleepMs(now, state.lastFrameTick, RepeatableKeyHeld(), state.waiting));
        } else {
            if (CurrentScene)
                CurrentScene->Tick(static_cast<int>(step), static_cast<int>(TickPeriodMs));
            Music.Pump();
            if (AdvanceFollowTimer(state.followAccumulator, step) && Program.windowDrag && !ShownFullScreen())
                FollowPointer();
            // The tick may have closed the scene; it is then drawn no more.
            if (CurrentScene)
                PresentFrame(*CurrentScene, Program.screenSurface);
        }

        // Only the current scene is asked to close; the loop itself goes on until no stage is
        // left.
        if (!PumpEvents() && CurrentScene)
            CurrentScene->Close(0, 0);

        if (Program.redrawAll) {
            for (LEngine *scene : {state.intro, state.mainWindow}) {
                if (scene) {
                    // Scenes hold their own pointer to the surface, so it is renewed before they
                    // are marked for repainting.
                    scene->target = Program.screenSurface;
                    scene->InvalidateAll();
                }
            }
            PresentWholeScreen();
            Program.redrawAll = false;
        }
    }
    ForgetQuitAll();
}
