// The paths a drop flies: born from the cloud, sliding, falling, to the
// tree, to the sky, into the rainbow, launched to the ring and parked.

#include "pieces/Drop.h"

#include "base/Random.h"
#include "clips/ClipLib.h"
#include "clips/Surface.h"
#include "pieces/BonusTable.h"
#include "pieces/DropParts.h"
#include "pieces/PlayContext.h"
#include "pieces/RainbowBand.h"

#include <deque>

using namespace dropparts;

int Drop::Curve(int x) const
{
    if (!play)
        return clip ? static_cast<int>(clip->y) : 0;
    // The band's height is cut into seven lines, with colour 3 in the middle. With upper edges at
    // 100, lower edges at 170 and a frame 32 high, a line is 10 high and the middle is 135, so
    // colour 3 gives 135 - 16 = 119, colour 0 gives 89 and colour 6 gives 149.
    const BandQuad p = band::Quad(x);
    const int u1 = p[0].y;
    const int l1 = p[1].y;
    const int u2 = p[2].y;
    const int l2 = p[3].y;
    const int height = clip ? clip->frameHeight : 0;
    return ((l1 - u1) / 7) * (colour - 3) + (u1 + l1 + u2 + l2) / 4 - height / 2;
}

void Drop::Spawn(int newColour, int x, int newStartY, int newLandingY, bool newShown)
{
    shown = newShown;
    // Besides the clips this clears the satellites and lookRow, so the drop can be used again and
    // its next SetLook is sure to load.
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
        // The clip does not play by itself; StepBorn picks its frame from the height reached.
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
    // The look was loaded after the old clip had gone, so it stands at 0, 0 until now. It must be
    // placed before SetMist and Gather, which both read its position.
    if (clip)
        PlaceClip(*clip, x, y, MainDepth);
    if (!inCollection)
        SetMist(ClipRow::Mist);
    // The mist is already settled here, so a timer left from an earlier landing must not bring the
    // appearing one.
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
    // A slide also moves the height the drop counts as its start.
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
        // A pause travels as a waypoint of speed 0 with the time in x; no pause adds no entry.
        if (pause != 0)
            path.push_back(MakeWaypoint(pause, 0, 0));
        const int c = static_cast<int>(clip->x);
        waypoint = MakeWaypoint(c, Curve(c), Speed(TreeSpeed * 0.5));
        path.push_back(waypoint);
        // The mist gets only this first leg, up to the colour's line, and does not follow the drop
        // along the band.
        if (mistClip)
            mistClip->QueueWaypoint(waypoint, true, FlightDepth);
        if (tx > c) {
            // The way along the band is cut into at most five points. For a distance of 100 the
            // step is 21, giving points at 0, 21, 42, 63 and 84 before the target; the added 1
            // keeps the step above 0 for distances under 5, where the loop would never end. A
            // target at or left of the drop is flown to straight from the line.
            const int step = (tx - c) / 5 + 1;
            for (int m = c; m < tx; m += step)
                path.push_back(MakeWaypoint(m, Curve(m), Speed(TreeSpeed)));
        }
        path.push_back(MakeWaypoint(tx, ty, Speed(TreeSpeed)));
        clip->QueueWaypoints(path, true, FlightDepth);
    }
    startY = ty;
    // On arrival SetState(Idle) picks the look from this flag, so it has to be set before the
    // flight ends.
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
        if (play)
            play->ShowTip(BonusOf(colour).tip, cx, cy - 100, false);
        // The height at the start of the rise is what StepFlyingToSky measures the fade from.
        startY = static_cast<int>(clip->y);
        // A flight to its own height never rises far enough to fade.
        const double legs = (startY - target.y) / 20.0;
        // The fade is shared out over the rise in units of 20 pixels: from 400 to -100 there are
        // 25 of them, so the step is 4.
        fadeStep = legs != 0 ? static_cast<int>(100.0 / legs) : 0;
        clip->MakeUnique();
        clip->z = SkyDepth;
        if (scene)
            scene->MarkNeedsSort();
        DeleteClip(mistClip);
    }
    waypoint = MakeWaypoint(target.x, target.y, Speed(target.speed));
    // MakeWaypoint takes no tag, so the target's own is carried over by hand.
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
        // A bonus has no line of its own on the band, as its colour lies outside 0 to 6, so it
        // gets a fixed height instead.
        const int ty = IsBonusKind(colour) ? -50 : Curve(static_cast<int>(clip->x));
        waypoint = MakeWaypoint(clip->x, ty, Speed(RiseSpeed));
        clip->QueueWaypoint(waypoint, true, KeepDepth);
    }
    // Entering the state has just hidden the clips; a shown drop has to be made visible again for
    // the flight.
    SetClipsVisible(shown);
    satellites.Swirl();
    // The dissolving mist is stored again, so the drop goes on owning it and deletes it with its
    // other clips.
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
        // Loaded directly and not through SetLook, so lookRow stays 0 and the first look asked for
        // later is loaded anew.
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
        // Kept inside the test because SatelliteRow reads the clip.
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
    clip = ClipLibrary.Load(ClipRow::RainCarrier, false);
    if (!clip)
        return;
    // The carrier waits far outside the scene until CarryToRainbow places it.
    PlaceClip(*clip, -1000, -1000, FlightDepth);
    if (scene)
        scene->AddClip(clip);
}

void Drop::CarryToRainbow(int x, int y, int tx, int ty)
{
    if (clip)
        PlaceClip(*clip, x, y, FlightDepth);
    // The result is not tested: a carrier that is still in this state is given its new path all
    // the same.
    SetState(RisingToRainbow);
    if (clip) {
        // The target is meant for the centre of the frame: with tx 300 and a frame 32 wide, the
        // clip flies to x 284.
        waypoint = MakeWaypoint(tx - clip->frameWidth / 2, ty - clip->frameHeight / 2, Speed(RiseSpeed));
        clip->QueueWaypoint(waypoint, true, KeepDepth);
    }
    SetClipsVisible(shown);
    satellites.Swirl();
    if (scene)
        scene->MarkNeedsSort();
}
