// The drop's state machine: entering a state, the action of each state on
// every tick and how each phase ends. Its looks are in DropLooks.cpp, the
// paths it flies in DropPaths.cpp.

#include "pieces/Drop.h"

#include "base/Random.h"
#include "clips/ClipLib.h"
#include "clips/Surface.h"
#include "pieces/DropParts.h"
#include "pieces/PlayContext.h"
#include "pieces/RainbowBand.h"

using namespace dropparts;

Drop::Drop(LEngine *scene, PlayContext *play, bool shown)
    : satellites(scene, play),
      scene(scene),
      play(play),
      shown(shown)
{
}

Drop::~Drop()
{
    // The scene only borrows the clips, so they leave it and are deleted here; no sparks are
    // thrown.
    ReleaseClips(false);
}

bool Drop::GetPosition(double &x, double &y) const
{
    if (!clip)
        return false;
    x = clip->x;
    y = clip->y;
    return true;
}

void Drop::GetCentre(int &x, int &y) const
{
    if (!clip) {
        x = y = -1000;
        return;
    }
    x = static_cast<int>(clip->x + clip->frameWidth / 2);
    y = static_cast<int>(clip->y + clip->frameHeight / 2);
}

void Drop::GetPoint(int &x, int &y) const
{
    if (!clip) {
        x = y = 0;
        return;
    }
    x = static_cast<int>(clip->x);
    y = static_cast<int>(clip->y);
}

bool Drop::IsMoving() const
{
    return clip && !clip->waypoints.empty();
}

bool Drop::SetState(int s)
{
    // Re-entering a state is refused, so its animation does not start over. PlaceIdle relies on
    // this false to refresh the look itself.
    if (s == state)
        return false;
    const bool bonus = IsBonusKind(colour);
    switch (s) {
    case Landing:
        if (!bonus) {
            SetLook(LookLanding);
            if (shown && clip)
                satellites.Gather(this, clip->x, clip->y, SatelliteRow());
        } else if (clip) {
            clip->SetDelay(shown ? 100 : 1);
            clip->SetSequence("0,1,2,3,s3");
            clip->SetStep(0);
            clip->playState = 0;
        }
        if (!shown && clip)
            clip->SetDelay(1);
        break;
    case Idle:
        // A drop that has begun its rise to the rainbow cannot be called back to rest; its flight
        // has to run on to Done.
        if (state == RisingToRainbow || state == Bursting || state == Done)
            return false;
        if (!bonus) {
            RefreshIdleLook(true);
        } else if (clip) {
            clip->SetDelay(200);
            clip->SetSequence("");
            clip->SetStep(clip->StepCount() - 1);
            clip->playState = 2;
        }
        satellites.Calm();
        break;
    case ActiveBad:
        // A sliding drop refuses both pointer states. Taking one would leave Sliding before its
        // waypoints are used up, and the end of the slide would go unnoticed.
        if (state == Bursting || state == Done || state == RisingToRainbow || state == Sliding)
            return false;
        if (!bonus) {
            SetLook(LookActiveBad);
        } else if (clip) {
            clip->SetDelay(200);
            clip->SetSequence("3,2,1,0,1,2");
            clip->SetStep(0);
            clip->playState = 0;
        }
        satellites.Huddle(clip ? clip->StepCount() : 0);
        break;
    case ActiveOk:
        if (state == Bursting || state == Done || state == RisingToRainbow || state == Sliding)
            return false;
        // SetLook ignores bonus kinds, so a bonus keeps its present frames here and only the sound
        // and the satellites react.
        SetLook(LookActiveOk);
        PlayEffect(SoundActiveOk);
        satellites.Eager(clip ? clip->StepCount() : 0);
        break;
    case RisingToRainbow:
        if (state == Bursting || state == Done)
            return false;
        // Both clips are hidden on entry; RiseToRainbow and CarryToRainbow show them again
        // afterwards if the drop is shown.
        SetClipsVisible(false);
        break;
    case Resting:
        SetClipsVisible(false);
        break;
    default:
        break;
    }
    // The state is written last, so the entry actions above still see the old one. That is why
    // Idle has to force RefreshIdleLook: state is not Idle yet when it runs.
    state = s;
    return true;
}

void Drop::Tick(int ms)
{
    // The state goes first because it may replace the clip with another look; the satellites then
    // follow the clip that is current, and its presence is tested only after the step.
    StepState(ms);
    if (clip)
        satellites.Step(ms, clip->x, clip->y, clip->position);
    // The appearing mist carries user value 1. Once it has stopped it gives way to the steady
    // mist, which SetMist attaches with 0, so the exchange happens once.
    if (mistClip && mistClip->userValue == 1 && mistClip->playState == 2)
        SetMist(ClipRow::Mist);
    // The test of state comes first, so the timer counts only time spent in Idle and keeps its
    // count through other states.
    if (state == Idle && mistTimer.Advance(ms) && clip) {
        DeleteClip(mistClip);
        LClip *mist = ClipLibrary.Load(ClipRow::MistAppear, false);
        if (mist)
            PlaceClip(*mist, clip->x, clip->y, MistDepth);
        AttachMist(mist, 1);
    }
}

void Drop::StepState(int ms)
{
    // Each pass may finish a phase and start the next; the next one is looked
    // at in the same tick.
    for (int pass = 0; pass < MaxStatePasses; ++pass) {
        // A hidden drop whose fall has ended can go from Born to Landing to Idle in one tick: the
        // first two passes each change the state, and the third finds no step for Idle and
        // returns.
        const int before = state;
        if (!StepOnce(ms) || state == before)
            return;
        // Timers are advanced once per tick, however many passes run.
        ms = 0;
    }
}

bool Drop::StepOnce(int ms)
{
    // A missing clip counts as having arrived, so a phase that waits for a flight still ends when
    // the library gave no clip.
    const bool noWaypoints = !clip || clip->waypoints.empty();
    switch (state) {
    case Born:
        StepBorn(noWaypoints);
        return true;
    case Vanishing:
        if (phaseTimer.Advance(ms))
            PhaseDone();
        return true;
    case Landing:
    case ActiveBad:
    case ActiveOk:
        // A hidden drop does not wait for the animation's end.
        if (!clip || !shown || clip->position == clip->StepCount() - 1) {
            if (clip)
                clip->playState = 2;
            PhaseDone();
        }
        return true;
    case FlyingToTree:
    case Sliding:
        if (noWaypoints || (state == Sliding && !shown))
            PhaseDone();
        return true;
    case Hinting:
        // A swarm that cannot spin (none gathered) or a hidden drop has no
        // turn to wait for.
        if (satellites.state == SatellitesState::Calm || satellites.state == SatellitesState::Off || !shown)
            PhaseDone();
        return true;
    case Regrouping:
        PhaseDone();
        return true;
    case FlyingToSky:
        StepFlyingToSky(noWaypoints);
        return true;
    case RisingToRainbow:
        if (noWaypoints)
            BurstIntoRainbow();
        return true;
    case Sinking:
        StepSinking(ms);
        return true;
    case Falling:
        StepFalling(ms);
        return true;
    case Launched:
    case Parking:
        if (noWaypoints)
            PhaseDone();
        return true;
    case Bursting:
        if (satellites.list.empty())
            PhaseDone();
        return true;
    default:
        return false;
    }
}

// The born drop's frames follow its fall to the landing line.
void Drop::StepBorn(bool noWaypoints)
{
    if (noWaypoints) {
        PhaseDone();
    } else if (!IsBonusKind(colour)) {
        // The clip exists here, since noWaypoints would be true without one. The remaining part of
        // the fall picks the frame: with 4 steps, a start at 0 and landing at 100, a drop at 50
        // shows step 4 - 2 - 1 = 1, and at 100 it shows step 3.
        const int n = clip->StepCount();
        const double span = landingY - startY;
        // A drop born on its landing line shows its last frame at once.
        const int step = span != 0 ? n - static_cast<int>((landingY - clip->y) * n / span) - 1 : n - 1;
        clip->SetStep(step);
    }
}

// A bonus fades as it rises.
void Drop::StepFlyingToSky(bool noWaypoints)
{
    // Fading begins once the bonus has risen more than 20 pixels and is repeated each tick. It
    // alters the pixels themselves, which is why FlyToSky calls MakeUnique on the clip first.
    if (IsBonusKind(colour) && clip && startY - clip->y > 20.0 && clip->Surface()) {
        FadeAlpha(clip->Surface(), fadeStep & 0xff);
        clip->changed = 1;
    }
    if (noWaypoints)
        PhaseDone();
}

// At the band the drop's clips go and its satellites join the rainbow.
void Drop::BurstIntoRainbow()
{
    // The centre column is read before the clips are moved away below; it chooses where on the
    // band the satellites go.
    const int c = clip ? static_cast<int>(clip->x) + clip->frameWidth / 2 : 0;
    state = Bursting;
    if (play) {
        BandQuad points = band::Quad(c);
        satellites.IntoRainbow(points);
    } else {
        satellites.Burst();
    }
    // The clips are hidden and put far off, not deleted: the drop keeps them until it is released,
    // while Bursting waits for the satellite list to empty.
    for (LClip *which : {clip, mistClip}) {
        if (which) {
            which->SetVisible(false);
            which->SetPosition(-1000, -1000);
        }
    }
}

void Drop::StepSinking(int ms)
{
    // Sink sets a timer that does not loop, so this holds for one tick only and the animation is
    // started once. Afterwards Stoped stays true and serves as the mark that the wait is over.
    if (phaseTimer.Advance(ms)) {
        if (!IsBonusKind(colour)) {
            SetLook(LookGround);
        } else if (clip) {
            clip->SetDelay(200);
            clip->SetSequence("3,2,1,0,s0");
            clip->SetStep(0);
            clip->playState = 0;
        }
    }
    const bool fired = phaseTimer.Stoped;
    // Before the timer has fired, the last frame of the old look must not count as the end. A
    // hidden drop skips both the wait and the animation.
    if ((fired && (!clip || clip->position == clip->StepCount() - 1)) || !shown) {
        if (clip)
            clip->playState = 2;
        PhaseDone();
    }
}

// Down one row when the timer fires.
void Drop::StepFalling(int ms)
{
    if (phaseTimer.Advance(ms)) {
        if (clip) {
            waypoint = MakeWaypoint(clip->x, clip->y + playarea::CellHeight, Speed(SideSpeed));
            clip->QueueWaypoint(waypoint, true, KeepDepth);
            if (mistClip)
                mistClip->QueueWaypoint(waypoint, true, KeepDepth);
        }
        PlayEffect(SoundMoveSide);
    }
    // An empty path means arrival only after the timer has fired; during the wait the path is
    // empty too. A hidden drop ends at once, whether or not the timer has fired.
    if (!shown || (phaseTimer.Stoped && (!clip || clip->waypoints.empty())))
        PhaseDone();
}

void Drop::PhaseDone()
{
    // Ends the current phase. The end states Done, InSky, Sunk and Settled are written directly,
    // as they have no entry actions; Landing and Idle go through SetState to get their looks.
    // Phases without a case of their own, such as Falling, Sliding and Hinting, return to Idle.
    switch (state) {
    case Born:
        SetState(Landing);
        break;
    case Vanishing:
    case Bursting:
        state = Done;
        break;
    case Landing:
        // The remainder is at most 40000, so the mist starts to appear after no more than 60000 ms
        // of rest. The timer does not loop: one landing brings one mist.
        mistTimer.Set(20000 + rnd::Next() % 40001, false);
        SetState(Idle);
        if (scene)
            scene->MarkNeedsSort();
        break;
    case FlyingToTree:
        SetState(Idle);
        // Entering Idle calms the satellites, so the split has to come after it.
        satellites.Split();
        break;
    case FlyingToSky:
        state = InSky;
        break;
    case Sinking:
        state = Sunk;
        break;
    case Launched:
    case Parking:
        state = Settled;
        satellites.Calm();
        break;
    default:
        SetState(Idle);
        break;
    }
}
