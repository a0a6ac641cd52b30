#include "screens/GWndIntro.h"

#include "clips/ClipLib.h"

namespace {

// Where the intro's drop hangs from the leaf and where it lands.
constexpr struct {
    double dropStartX;
    double dropStartY;
    double dropGroundY;
} Layout = {79, 81, 200};

constexpr int DropDelayMs = 200;
constexpr int IdleDelayMs = 250;
constexpr int IdleStep = 13;    // the wobble loop while the drop waits to fall
constexpr int LandingStep = 18; // the splash, after which the drop hides
// Far more than the whole screen per time unit, yet finite, so that a tick
// of 0 ms still moves nothing.
constexpr double ArrivesAtOnce = 1e9;

} // namespace

GWndIntro::GWndIntro(SDL_Surface *screen, int x, int y, int w, int h)
    : LEngine(screen, x, y, w, h, false)
{
    AddClip(ClipLibrary.Load(ClipRow::IntroText, false));
    if (LClip *logo = ClipLibrary.Load(ClipRow::IntroLogo, false)) {
        logo->playState = 2; // its first frame only
        AddClip(logo);
    }
    AddClip(ClipLibrary.Load(ClipRow::IntroBrandText, false));
    drop = ClipLibrary.Load(ClipRow::IntroDrop, false);
    if (drop) {
        drop->playState = 0;
        drop->SetPosition(Layout.dropStartX, Layout.dropStartY);
        drop->SetDelay(DropDelayMs);
        AddClip(drop);
    }
    lastPercent = 0;
}

void GWndIntro::Show()
{
    LEngine::Show();
    StampClip(ClipLibrary.Load(ClipRow::IntroBackground, false));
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
        fall.y = Layout.dropGroundY;
        fall.speed = FallSpeed(lastPercent);
        drop->QueueWaypoint(fall, true, KeepDepth);
    }

    lastPercent = ClipLibrary.LoadNext();

    if (drop && drop->position < LandingStep && drop->y >= Layout.dropGroundY) {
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
