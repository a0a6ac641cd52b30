#include "screens/GWndIntro.h"

#include "clips/ClipLib.h"

namespace {

constexpr int RowIntroBackground = 1;
constexpr int RowLogo = 3;
constexpr int RowBrandText = 4;
constexpr int RowIntroText = 6;
constexpr int RowIntroDrop = 7;

constexpr double DropStartX = 79;
constexpr double DropStartY = 81;
constexpr double DropGroundY = 200;
constexpr int DropDelayMs = 200;
constexpr int IdleDelayMs = 250;
constexpr int IdleStep = 13;    // the wobble loop while the drop waits to fall
constexpr int LandingStep = 18; // the splash, after which the drop hides
// Far more than the whole screen per time unit, yet finite, so that a tick
// of 0 ms still moves nothing.
constexpr double ArrivesAtOnce = 1e9;

}

GWndIntro::GWndIntro(SDL_Surface *screen, int x, int y, int w, int h)
    : LEngine(screen, x, y, w, h, false)
{
    AddClip(ClipLibrary.Load(RowIntroText, false));
    if (LClip *logo = ClipLibrary.Load(RowLogo, false)) {
        logo->playState = 2; // its first frame only
        AddClip(logo);
    }
    AddClip(ClipLibrary.Load(RowBrandText, false));
    drop = ClipLibrary.Load(RowIntroDrop, false);
    if (drop) {
        drop->playState = 0;
        drop->SetPosition(DropStartX, DropStartY);
        drop->SetDelay(DropDelayMs);
        AddClip(drop);
    }
    lastPercent = 0;
}

void GWndIntro::Show(LEngine **newHolder)
{
    LEngine::Show(newHolder);
    StampClip(ClipLibrary.Load(RowIntroBackground, false));
    elapsed = 0;
}

double GWndIntro::FallSpeed(int percent)
{
    // All loaded: the drop reaches the ground in one tick.
    if (percent >= 100)
        return ArrivesAtOnce;
    // Nothing loaded yet would give no speed at all, which the scene reads
    // as a pause: fall at the slowest pace instead.
    if (percent < 1)
        percent = 1;
    const double p = percent;
    return 0.5 / (((100 - p) * 2000 / p) * 0.05);
}

void GWndIntro::Update(int elapsedMs, int frameMs)
{
    if (drop && drop->playState == 2) {
        // The drop has let go of the cloud: wobble while it falls.
        drop->playState = 0;
        drop->SetDelay(IdleDelayMs);
        drop->SetStep(IdleStep);
        Waypoint fall;
        fall.x = drop->x;
        fall.y = DropGroundY;
        fall.speed = FallSpeed(lastPercent);
        drop->QueueWaypoint(fall, true, KeepDepth);
    }

    lastPercent = ClipLibrary.LoadNext();

    if (drop && drop->position < LandingStep && drop->y >= DropGroundY) {
        drop->playState = 0;
        drop->SetStep(LandingStep);
    }

    elapsed += elapsedMs;
    if (elapsed > MinShowMs && ClipLibrary.IsDone()) {
        Close(1, 0);
        return;
    }
    LEngine::Update(elapsedMs, frameMs);
}
