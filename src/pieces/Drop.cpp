#include "pieces/Drop.h"

#include "audio/LSound.h"
#include "base/Random.h"
#include "clips/ClipLib.h"
#include "clips/Surface.h"
#include "pieces/PlayContext.h"
#include "scene/LEngine.h"

#include <deque>

PlayContext *CurrentPlay = nullptr;

namespace {

// Clip library rows besides the colour looks.
constexpr int MistRow = 130;          // looping mist
constexpr int MistAppearRow = 131;    // mist appearing
constexpr int MistDissolveRow = 132;  // mist dissolving
constexpr int BonusLightRow = 144;
constexpr int BonusLightGorRow = 145;
constexpr int BonusDropRow = 146;
constexpr int RainCarrierRow = 147;

// Depths; a smaller depth is drawn in front.
constexpr int32_t MainDepth = -10;
constexpr int32_t MistDepth = -9;
constexpr int32_t FlightDepth = -13; // to the tree, and the rain carrier
constexpr int32_t SkyDepth = -12;    // a bonus rising to the sky

// The field's first row and row height.
constexpr int FieldTop = 84;
constexpr int RowHeight = 14;

// Speeds, in scene sizes per time unit.
constexpr double BornSpeed = 0.03;
constexpr double SideSpeed = 0.015;
constexpr double TreeSpeed = 0.055;
constexpr double RiseSpeed = 0.006;
constexpr double LaunchSpeed = 0.02;
constexpr double ParkSpeed = 0.003;

// Tips shown when a bonus flies to the sky.
constexpr int TipBonusLight = 5;
constexpr int TipBonusLightGor = 6;
constexpr int TipBonusDrop = 7;

// Safety net for the state step: a phase never changes state this often in
// one tick.
constexpr int MaxStatePasses = 32;

void PlayEffect(int id)
{
    Sound.Play(id, 2);
}

Waypoint MakeWaypoint(double x, double y, double speed)
{
    Waypoint w;
    w.x = x;
    w.y = y;
    w.speed = speed;
    w.removeWhenDone = false;
    return w;
}

void PlaceClip(LClip &clip, double x, double y, int32_t z)
{
    clip.x = x;
    clip.y = y;
    clip.SelectSubpixelCopy();
    clip.z = z;
}

}

Drop::Drop(LEngine *scene, bool shown)
    : satellites(scene), scene(scene), shown(shown)
{
}

Drop::~Drop()
{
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

void Drop::SetShown(bool v)
{
    shown = v;
    if (clip)
        clip->SetVisible(v && clip->visible);
    if (mistClip)
        mistClip->SetVisible(v && (clip ? clip->visible != 0 : true));
    if (!v)
        satellites.Clear();
}

void Drop::SetClipsVisible(bool v)
{
    if (clip)
        clip->SetVisible(v);
    if (mistClip)
        mistClip->SetVisible(v);
}

void Drop::DeleteClip(LClip *&which)
{
    if (!which)
        return;
    if (scene)
        scene->RemoveClip(which, false);
    delete which;
    which = nullptr;
}

void Drop::ReleaseClips(bool burst)
{
    DeleteClip(clip);
    DeleteClip(mistClip);
    // The look went with the clip.
    lookRow = 0;
    if (burst)
        satellites.Burst();
    else
        satellites.Clear();
}

void Drop::ClearSatellites()
{
    satellites.Clear();
}

void Drop::RestartMist()
{
    if (mistClip && mistClip->playState == 2) {
        mistClip->playState = 0;
        mistClip->SetStep(0);
    }
}

void Drop::CentreOnMain(LClip *other) const
{
    if (!clip || !other)
        return;
    other->SetAnchor((other->frameWidth - clip->frameWidth) / 2, (other->frameHeight - clip->frameHeight) / 2);
}

LClip *Drop::NewDissolvingMist()
{
    const double x = mistClip->x;
    const double y = mistClip->y;
    DeleteClip(mistClip);
    LClip *mist = ClipLibrary.Load(MistDissolveRow, false);
    if (!mist)
        return nullptr;
    PlaceClip(*mist, x, y, MistDepth);
    mist->SetVisible(shown);
    CentreOnMain(mist);
    if (scene) {
        scene->AddClip(mist);
        scene->MarkNeedsSort();
    }
    return mist;
}

LClip *Drop::DetachMist()
{
    if (!mistClip)
        return nullptr;
    return NewDissolvingMist();
}

void Drop::AdoptSatellites(SatelliteList &list)
{
    satellites.Adopt(list);
    satellites.owner = this;
}

void Drop::RefreshIdleLook(bool force)
{
    if (force || state == Idle)
        SetLook(ringLook ? LookRing : (covered ? LookUnder : LookNone));
}

void Drop::SetLook(int base)
{
    if (IsBonusKind(colour) || base == lookRow)
        return;
    double x = 0;
    double y = 0;
    GetPosition(x, y);
    DeleteClip(clip);
    clip = ClipLibrary.Load(base + colour, false);
    if (!clip)
        return;
    clip->SetVisible(shown);
    if (scene)
        scene->AddClip(clip);
    PlaceClip(*clip, x, y, MainDepth);
    if (scene)
        scene->MarkNeedsSort();
    lookRow = base;
}

void Drop::SetBonusLook()
{
    double x = 0;
    double y = 0;
    GetPosition(x, y);
    DeleteClip(clip);
    int row = BonusLightRow;
    if (colour == BonusDropKind)
        row = BonusDropRow;
    else if (colour == BonusLightGorKind)
        row = BonusLightGorRow;
    clip = ClipLibrary.Load(row, false);
    if (!clip)
        return;
    PlaceClip(*clip, x, y, MainDepth);
    clip->SetAnchor((clip->frameWidth - 16) / 2, (clip->frameHeight - 16) / 2);
}

void Drop::AttachMist(LClip *mist, int32_t userValue)
{
    mistClip = mist;
    if (!mist)
        return;
    mist->userValue = userValue;
    mist->SetVisible(shown);
    CentreOnMain(mist);
    if (scene) {
        scene->AddClip(mist);
        scene->MarkNeedsSort();
    }
}

void Drop::SetMist(int row)
{
    if (!clip)
        return;
    double x = clip->x;
    double y = clip->y;
    if (mistClip) {
        x = mistClip->x;
        y = mistClip->y;
        DeleteClip(mistClip);
    }
    LClip *mist = ClipLibrary.Load(row, false);
    if (mist)
        PlaceClip(*mist, x, y, MistDepth);
    AttachMist(mist, 0);
}

int Drop::SatelliteRow() const
{
    return (static_cast<int>(clip->y) - FieldTop) / RowHeight;
}

int Drop::Curve(int x) const
{
    if (!CurrentPlay)
        return clip ? static_cast<int>(clip->y) : 0;
    const BandQuad p = CurrentPlay->BandPoints(x);
    const int u1 = p[0].y;
    const int l1 = p[1].y;
    const int u2 = p[2].y;
    const int l2 = p[3].y;
    const int height = clip ? clip->frameHeight : 0;
    return ((l1 - u1) / 7) * (colour - 3) + (u1 + l1 + u2 + l2) / 4 - height / 2;
}

bool Drop::SetState(int s)
{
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
        SetLook(LookActiveOk);
        PlayEffect(SoundActiveOk);
        satellites.Eager(clip ? clip->StepCount() : 0);
        break;
    case RisingToRainbow:
        if (state == Bursting || state == Done)
            return false;
        SetClipsVisible(false);
        break;
    case Resting:
        SetClipsVisible(false);
        break;
    default:
        break;
    }
    state = s;
    return true;
}

void Drop::Spawn(int newColour, int x, int newStartY, int newLandingY, bool newShown)
{
    shown = newShown;
    ReleaseClips(false);
    landingY = newLandingY;
    colour = newColour;
    startY = newStartY;
    if (IsBonusKind(colour))
        SetBonusLook();
    else
        clip = ClipLibrary.Load(LookBorn + colour, false);
    if (clip) {
        clip->SetVisible(shown);
        if (scene)
            scene->AddClip(clip);
        clip->playState = 2;
        PlaceClip(*clip, x, startY, MainDepth);
        waypoint = MakeWaypoint(x, landingY, Speed(BornSpeed));
        clip->QueueWaypoint(waypoint, true, KeepDepth);
    }
    state = Born;
}

void Drop::PlaceIdle(int x, int y, int newColour, bool inCollection)
{
    ReleaseClips(false);
    colour = newColour;
    const bool bonus = IsBonusKind(colour);
    if (bonus) {
        SetBonusLook();
        if (clip && scene)
            scene->AddClip(clip);
    }
    // A drop that is already Idle keeps its state but still needs its look.
    if (!SetState(Idle) && !bonus)
        RefreshIdleLook(true);
    startY = y;
    if (clip)
        PlaceClip(*clip, x, y, MainDepth);
    if (!inCollection)
        SetMist(MistRow);
    mistTimer.Stoped = true;
    satellites.Clear();
    if (shown && !bonus && clip) {
        satellites.Gather(this, clip->x, clip->y, SatelliteRow());
        if (inCollection)
            satellites.Split();
    }
}

void Drop::Vanish(int delay)
{
    phaseTimer.Set(delay, false);
    state = Vanishing;
}

void Drop::Sink(int delay)
{
    phaseTimer.Set(delay, false);
    state = Sinking;
}

void Drop::Fall(int delay)
{
    phaseTimer.Set(delay, false);
    state = Falling;
}

bool Drop::Slide(int x, int y)
{
    if (state == Sliding)
        return false;
    PlayEffect(SoundMoveSide);
    startY = y;
    waypoint = MakeWaypoint(x, y, Speed(SideSpeed));
    if (clip)
        clip->QueueWaypoint(waypoint, true, KeepDepth);
    if (mistClip)
        mistClip->QueueWaypoint(waypoint, true, KeepDepth);
    state = Sliding;
    return true;
}

void Drop::FlyToTree(int tx, int ty, int pause)
{
    if (state == FlyingToTree)
        return;
    state = FlyingToTree;
    if (clip) {
        std::deque<Waypoint> path;
        if (pause != 0)
            path.push_back(MakeWaypoint(pause, 0, 0));
        const int c = static_cast<int>(clip->x);
        waypoint = MakeWaypoint(c, Curve(c), Speed(TreeSpeed * 0.5));
        path.push_back(waypoint);
        if (mistClip)
            mistClip->QueueWaypoint(waypoint, true, FlightDepth);
        if (tx > c) {
            const int step = (tx - c) / 5 + 1;
            for (int m = c; m < tx; m += step)
                path.push_back(MakeWaypoint(m, Curve(m), Speed(TreeSpeed)));
        }
        path.push_back(MakeWaypoint(tx, ty, Speed(TreeSpeed)));
        clip->QueueWaypoints(path, true, FlightDepth);
    }
    startY = ty;
    covered = true;
    PlayEffect(SoundTargeted);
    satellites.Swirl();
    if (scene)
        scene->MarkNeedsSort();
}

bool Drop::FlyToSky(const Waypoint &target)
{
    if (state == FlyingToSky)
        return false;
    state = FlyingToSky;
    if (IsBonusKind(colour) && clip) {
        int cx = 0;
        int cy = 0;
        GetCentre(cx, cy);
        if (CurrentPlay) {
            int tip = TipBonusLight;
            if (colour == BonusDropKind)
                tip = TipBonusDrop;
            else if (colour == BonusLightGorKind)
                tip = TipBonusLightGor;
            CurrentPlay->ShowTip(tip, cx, cy - 100, false);
        }
        startY = static_cast<int>(clip->y);
        // A flight to its own height never rises far enough to fade.
        const double legs = (startY - target.y) / 20.0;
        fadeStep = legs != 0 ? static_cast<int>(100.0 / legs) : 0;
        clip->MakeUnique();
        clip->z = SkyDepth;
        if (scene)
            scene->MarkNeedsSort();
        DeleteClip(mistClip);
    }
    waypoint = MakeWaypoint(target.x, target.y, Speed(target.speed));
    waypoint.tag = target.tag;
    if (clip)
        clip->QueueWaypoint(waypoint, true, KeepDepth);
    if (mistClip)
        mistClip->QueueWaypoint(waypoint, true, KeepDepth);
    return true;
}

bool Drop::RiseToRainbow()
{
    if (!SetState(RisingToRainbow))
        return false;
    if (clip) {
        const int ty = IsBonusKind(colour) ? -50 : Curve(static_cast<int>(clip->x));
        waypoint = MakeWaypoint(clip->x, ty, Speed(RiseSpeed));
        clip->QueueWaypoint(waypoint, true, KeepDepth);
    }
    SetClipsVisible(shown);
    satellites.Swirl();
    if (mistClip)
        mistClip = NewDissolvingMist();
    return true;
}

bool Drop::Hint()
{
    if (state == Hinting)
        return false;
    state = Hinting;
    satellites.Spin();
    return true;
}

bool Drop::Regroup()
{
    if (state == Regrouping)
        return false;
    state = Regrouping;
    satellites.SpinThenSplit();
    return true;
}

bool Drop::Launch(int newColour, int x, int y, int tx, int ty, bool newShown, bool direct, int pause)
{
    if (state == Launched)
        return false;
    state = Launched;
    ReleaseClips(false);
    shown = newShown;
    colour = newColour;
    if (IsBonusKind(colour)) {
        SetBonusLook();
    } else {
        clip = ClipLibrary.Load((ringLook ? LookRing : LookNone) + colour, false);
    }
    if (clip) {
        clip->SetVisible(shown);
        if (scene)
            scene->AddClip(clip);
        clip->playState = 2;
        PlaceClip(*clip, x, y, MainDepth);
        std::deque<Waypoint> path;
        if (pause != 0)
            path.push_back(MakeWaypoint(pause, 0, 0));
        if (!direct)
            path.push_back(MakeWaypoint(x, (y - ty) / 2, Speed(LaunchSpeed)));
        path.push_back(MakeWaypoint(tx, ty, Speed(LaunchSpeed)));
        clip->QueueWaypoints(path, true, KeepDepth);
        satellites.Gather(this, clip->x, clip->y, SatelliteRow());
    }
    satellites.Swirl();
    satellites.AddOne(-1, false);
    satellites.AddOne(-1, false);
    return true;
}

bool Drop::Park(int x, int y)
{
    if (state == Parking)
        return false;
    state = Parking;
    waypoint = MakeWaypoint(x, y, Speed(ParkSpeed));
    if (clip)
        clip->QueueWaypoint(waypoint, true, KeepDepth);
    satellites.SpinThenSplit();
    return true;
}

void Drop::InitRainCarrier()
{
    DeleteClip(clip);
    clip = ClipLibrary.Load(RainCarrierRow, false);
    if (!clip)
        return;
    PlaceClip(*clip, -1000, -1000, FlightDepth);
    if (scene)
        scene->AddClip(clip);
}

void Drop::CarryToRainbow(int x, int y, int tx, int ty)
{
    if (clip)
        PlaceClip(*clip, x, y, FlightDepth);
    SetState(RisingToRainbow);
    if (clip) {
        waypoint = MakeWaypoint(tx - clip->frameWidth / 2, ty - clip->frameHeight / 2, Speed(RiseSpeed));
        clip->QueueWaypoint(waypoint, true, KeepDepth);
    }
    SetClipsVisible(shown);
    satellites.Swirl();
    if (scene)
        scene->MarkNeedsSort();
}

void Drop::Tick(int ms)
{
    StepState(ms);
    if (clip)
        satellites.Step(ms, clip->x, clip->y, clip->position);
    if (mistClip && mistClip->userValue == 1 && mistClip->playState == 2)
        SetMist(MistRow);
    if (state == Idle && mistTimer.Advance(ms) && clip) {
        DeleteClip(mistClip);
        LClip *mist = ClipLibrary.Load(MistAppearRow, false);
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
        const int before = state;
        if (!StepOnce(ms) || state == before)
            return;
        // Timers are advanced once per tick, however many passes run.
        ms = 0;
    }
}

bool Drop::StepOnce(int ms)
{
    const bool noWaypoints = !clip || clip->waypoints.empty();
    switch (state) {
    case Born:
        if (noWaypoints) {
            PhaseDone();
        } else if (!IsBonusKind(colour)) {
            const int n = clip->StepCount();
            const double span = landingY - startY;
            // A drop born on its landing line shows its last frame at once.
            const int step = span != 0 ? n - static_cast<int>((landingY - clip->y) * n / span) - 1 : n - 1;
            clip->SetStep(step);
        }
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
        if (IsBonusKind(colour) && clip && startY - clip->y > 20.0 && clip->Surface()) {
            FadeAlpha(clip->Surface(), fadeStep & 0xff);
            clip->changed = 1;
        }
        if (noWaypoints)
            PhaseDone();
        return true;
    case RisingToRainbow:
        if (noWaypoints) {
            const int c = clip ? static_cast<int>(clip->x) + clip->frameWidth / 2 : 0;
            state = Bursting;
            if (CurrentPlay) {
                BandQuad points = CurrentPlay->BandPoints(c);
                satellites.IntoRainbow(points);
            } else {
                satellites.Burst();
            }
            if (clip) {
                clip->SetVisible(false);
                clip->SetPosition(-1000, -1000);
            }
            if (mistClip) {
                mistClip->SetVisible(false);
                mistClip->SetPosition(-1000, -1000);
            }
        }
        return true;
    case Sinking: {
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
        if ((fired && (!clip || clip->position == clip->StepCount() - 1)) || !shown) {
            if (clip)
                clip->playState = 2;
            PhaseDone();
        }
        return true;
    }
    case Falling:
        if (phaseTimer.Advance(ms)) {
            if (clip) {
                waypoint = MakeWaypoint(clip->x, clip->y + RowHeight, Speed(SideSpeed));
                clip->QueueWaypoint(waypoint, true, KeepDepth);
                if (mistClip)
                    mistClip->QueueWaypoint(waypoint, true, KeepDepth);
            }
            PlayEffect(SoundMoveSide);
        }
        if (!shown || (phaseTimer.Stoped && (!clip || clip->waypoints.empty())))
            PhaseDone();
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

void Drop::PhaseDone()
{
    switch (state) {
    case Born:
        SetState(Landing);
        break;
    case Vanishing:
    case Bursting:
        state = Done;
        break;
    case Landing:
        mistTimer.Set(20000 + rnd::Next() % 40001, false);
        SetState(Idle);
        if (scene)
            scene->MarkNeedsSort();
        break;
    case FlyingToTree:
        SetState(Idle);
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
