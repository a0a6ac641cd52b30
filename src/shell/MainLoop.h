#pragma once

#include "scene/LEngine.h"
#include "shell/ShellStages.h"

#include <SDL/SDL.h>

#include <cstdint>

constexpr uint32_t TickPeriodMs = 20;   // least time between two ticks
constexpr uint32_t MaxTickStepMs = 100; // longest step handed to a tick
constexpr uint32_t WindowFollowPeriodMs = 100;

// Where the loop reads the time and waits. The game uses the media
// library's millisecond counter; tests drive the loop with a clock of their
// own.
class FrameClock {
public:
    virtual ~FrameClock() = default;
    virtual uint32_t Now() = 0;
    virtual void Sleep(uint32_t ms) = 0;
};

class SdlFrameClock : public FrameClock {
public:
    uint32_t Now() override { return SDL_GetTicks(); }
    void Sleep(uint32_t ms) override { SDL_Delay(ms); }
};

// How the loop waits in a pass without a tick.
enum class LoopWaiting {
    // Until the next tick is due; the events are taken from the queue right
    // after the wait, so each still comes before the same tick as with a
    // pass every millisecond.
    UntilTickDue,
    // A millisecond at a time, a thousand wake-ups a second: only to measure
    // what that costs.
    EveryMillisecond,
};

// How long a pass without a tick, at now, sleeps: until the next tick is
// due (never more than TickPeriodMs, nothing when it is due already). While
// a key is held it is one millisecond, as under EveryMillisecond: the media
// library makes its key repeats only when events are pumped, and would
// otherwise repeat at the tick's pace rather than at the repeat interval.
uint32_t PassSleepMs(uint32_t now, uint32_t lastFrameTick, bool keyHeld, LoopWaiting waiting);

// The milliseconds the next tick advances by, or 0 when fewer than
// TickPeriodMs have passed since lastFrameTick (which is then left alone).
// A step is at most MaxTickStepMs; the counter may wrap around.
uint32_t NextTickStep(uint32_t now, uint32_t &lastFrameTick);

// Adds step to the window-follow accumulator; true (and the accumulator
// back at 0) once it reaches WindowFollowPeriodMs.
bool AdvanceFollowTimer(uint32_t &accumulator, uint32_t step);

// Clips a dirty rectangle to a screen of sw x sh. False when nothing of it
// is to be copied. The width is kept from the unclipped left edge, so a
// rectangle reaching left of the screen is copied a little wider.
bool ClipToScreen(const DirtyRect &rect, int sw, int sh, SDL_Rect &out);

// Draws the scene's changed rectangles into screen (the game's screen
// surface, whose size they are clipped to) and puts them on the display,
// enlarged (Video.h); the whole screen when the scene asked for a full
// redraw. The frame list is empty afterwards.
void PresentFrame(LEngine &scene, SDL_Surface *screen);

// What the loop keeps between passes.
struct ShellState {
    ShellStage stage = ShellStage::Intro;
    LEngine *intro = nullptr;
    LEngine *mainWindow = nullptr;
    uint32_t lastFrameTick = 0;
    uint32_t followAccumulator = 0;
    LoopWaiting waiting = LoopWaiting::UntilTickDue;
};

// Runs the loop until the last shell screen has closed; the caller owns
// what remains in state afterwards (nothing, after a normal end).
void RunMainLoop(ShellState &state, const StageFactories &stages, FrameClock &clock);
