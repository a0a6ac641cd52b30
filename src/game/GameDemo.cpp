// The self-playing demonstration: a drawn stylus moves to a drop that can go
// to the tree (or to the cloud) every three seconds and taps it, while
// "Demo" blinks. The player's game was saved before it began and is resumed
// when the player taps the screen.

#include "game/Game.h"

#include "clips/LClip.h"
#include "pieces/PlayArea.h"

namespace {

constexpr int DemoStepMs = 3000;
// The pointer starts in the middle of the screen.
constexpr int PointerStartX = playarea::ScreenW / 2;
constexpr int PointerStartY = playarea::ScreenH / 2;
constexpr double PointerSpeed = 0.015;
// Added to a speed while the game is hidden, so that moves end at once.
constexpr double HiddenSpeedBoost = 1.0;

} // namespace

void Game::StartDemonstration()
{
    if (demoPointer) {
        demoPointer->waypoints.clear();
        demoPointer->SetPosition(PointerStartX, PointerStartY);
        demoPointer->SetVisible(true);
    }
    demo = true;
    demoTapPending = false;
    tips.SetDemo(true);
    demoStep.Set(DemoStepMs, true);
    Enter(NEW_GAME);
}

void Game::StopDemonstration()
{
    if (demoPointer)
        demoPointer->waypoints.clear();
    // A tap still on its way is never delivered.
    demoTapPending = false;
    LeaveDemonstration();
    ResumeOrStartNew();
}

void Game::LeaveDemonstration()
{
    if (demoPointer)
        demoPointer->SetVisible(false);
    if (demoText)
        demoText->SetVisible(false);
    demo = false;
    tips.SetDemo(false);
}

void Game::DemoStep(int ms)
{
    // "Demo" alternates with "Click to continue" on the screens that show
    // it (and during lightning); elsewhere it blinks by itself.
    switch (rules.State()) {
    case PRE_END_LEVEL_BAD:
    case PRE_END_LEVEL_GOOD:
    case END_LEVEL_GOOD:
    case END_LEVEL_BAD:
    case LIGHT:
        if (demoText && continueText)
            demoText->SetVisible(!continueText->visible);
        break;
    default:
        Blink(demoText, ms);
        break;
    }

    if (demoTapPending) {
        // The tap lands once the stylus has arrived.
        if (demoPointer && !demoPointer->waypoints.empty())
            return;
        Tap(demoTapX, demoTapY);
        if (demoPointer) {
            demoPointer->SetStep(0);
            demoPointer->playState = 0;
        }
        demoTapPending = false;
        return;
    }

    if (!demoStep.Advance(ms) || (rules.State() != WAIT_PLAYER && rules.State() != WAIT_CLOUD))
        return;
    // The point is drawn in both states, so that the random numbers are the
    // same whichever state the step finds.
    std::pair<int, int> target = field.FindMovablePoint(true);
    if (rules.State() == WAIT_CLOUD) {
        double cx = 0;
        double cy = 0;
        sky.CloudPosition(cx, cy);
        target = {static_cast<int>(cx), static_cast<int>(cy)};
    }
    if (demoPointer) {
        Waypoint move;
        move.x = target.first;
        move.y = target.second;
        move.speed = PointerSpeed + (shown ? 0.0 : HiddenSpeedBoost);
        demoPointer->QueueWaypoint(move, true, KeepDepth);
    }
    demoTapPending = true;
    demoTapX = target.first;
    demoTapY = target.second;
}
