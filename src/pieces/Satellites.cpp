/*
 * Moves the small balls that surround a drop, borrowing their records from SatellitesPool and
 * handing them back when they burst, are thinned out or are cleared. The state operations record a
 * state, usually with its spring stiffness and damping; Step then does the work once per tick,
 * choosing a ring for each ball (RingFor) and pulling the ball toward its place there
 * (MoveToward). The dirty flag lets Step skip a swarm that has settled around a drop standing
 * still. A swarm bound for the rainbow leaves the springs and follows clip waypoints instead.
 */
#include "pieces/Satellites.h"

#include "base/Globals.h"
#include "base/Random.h"
#include "base/StartupTables.h"
#include "clips/LClip.h"
#include "pieces/Drop.h"
#include "pieces/PlayContext.h"
#include "pieces/Sparks.h"
#include "scene/LEngine.h"

#include <algorithm>
#include <cmath>

namespace {

// Rings of ScatterOffsets used by the swarm.
constexpr int NearRing = 0; // radius 6
constexpr int CoreRing = 1; // radius 1
constexpr int WideRing = 2; // radius 11

constexpr int HueCount = 14;
constexpr double BaseStiffness = 0.02;
constexpr double BaseDamping = 0.1;

// Takes off one turn at most, so the argument must be non-negative and below two full turns: 35 +
// 1 gives 0, 35 + 9 gives 8.
int WrapAngle(int angle)
{
    return angle >= ScatterDirections ? angle - ScatterDirections : angle;
}

// Hues below 0 (the shades of colour 0 lie partly below the strip) are shown,
// flown and burst as shade 0.
int ShownHue(int hue)
{
    return std::max(hue, 0);
}

bool IsOdd(int value)
{
    return (value & 1) != 0;
}

} // namespace

DropSatellites::DropSatellites(LEngine *scene, PlayContext *play)
    : scene(scene),
      play(play)
{
    Reset();
}

DropSatellites::~DropSatellites()
{
    // The pool owns the clips, so the swarm hands its records back rather than deleting them;
    // otherwise they would stay lent and visible.
    Clear();
}

int DropSatellites::OwnerColour() const
{
    return owner ? owner->colour : 0;
}

// With three satellites allowed, depths 0 to 3 give 3 (3 * 3 / 10 is 0) and deeper drops give 2,
// the floor at speed 0. The final min keeps that floor from exceeding MaxSatellites.
int DropSatellites::Count(int d)
{
    const int most = MaxSatellites;
    int r = most - (d * most) / 10;
    if (r < 2)
        r = Globals.Speed == 0 ? 2 : 1;
    return std::min(most, r);
}

// Sets dirty so that the next Step runs even if the drop has not moved. The constant true lets the
// state operations return this call as their own success.
bool DropSatellites::SetMotion(SatellitesState next, double stiffness, double damp)
{
    state = next;
    k = stiffness;
    damping = damp;
    dirty = true;
    return true;
}

bool DropSatellites::Gather(Drop *newOwner, double x, double y, int count)
{
    if (state != SatellitesState::Off)
        return false;
    // Owner and target must be set before AddOne, because Place reads both to colour and position
    // a new ball.
    owner = newOwner;
    k = 0.1;
    damping = 0.3;
    targetX = x;
    targetY = y;
    // count is a depth handed to Count, not a number of balls.
    const int n = Count(count == -1 && owner ? owner->stackDepth : count);
    // The test also guards the division. Two balls start from angles 0 and 18, three from 0, 12
    // and 24, before AddOne shifts them.
    if (n > 0) {
        const int spacing = ScatterDirections / n;
        for (int angle = 0; angle < ScatterDirections; angle += spacing)
            AddOne(angle, true);
    }
    respawnTimer.Set(10000 + rnd::Next() % 7499, true);
    state = SatellitesState::Gather;
    dirty = true;
    return true;
}

bool DropSatellites::Calm()
{
    // A swarm that is splitting, or spinning toward a split, refuses to calm down and keeps its
    // course.
    switch (state) {
    case SatellitesState::Off:
    case SatellitesState::Calm:
    case SatellitesState::SpinThenSplit:
    case SatellitesState::Split:
        return false;
    default:
        return SetMotion(SatellitesState::Calm, BaseStiffness * 2, BaseDamping);
    }
}

bool DropSatellites::Huddle(int drawnFrames)
{
    if (state == SatellitesState::Off || state == SatellitesState::Huddle)
        return false;
    frames = drawnFrames;
    return SetMotion(SatellitesState::Huddle, BaseStiffness, BaseDamping);
}

bool DropSatellites::Eager(int drawnFrames)
{
    if (state == SatellitesState::Off || state == SatellitesState::Eager)
        return false;
    frames = drawnFrames;
    return SetMotion(SatellitesState::Eager, BaseStiffness, BaseDamping);
}

bool DropSatellites::Spin()
{
    if (state == SatellitesState::Off || state == SatellitesState::Spin)
        return false;
    spinCount = 0;
    return SetMotion(SatellitesState::Spin, BaseStiffness * 3, BaseDamping);
}

bool DropSatellites::SpinThenSplit()
{
    if (state == SatellitesState::Off || state == SatellitesState::SpinThenSplit)
        return false;
    spinCount = 0;
    return SetMotion(SatellitesState::SpinThenSplit, BaseStiffness * 3, BaseDamping);
}

bool DropSatellites::Split()
{
    if (state == SatellitesState::Off || state == SatellitesState::Split)
        return false;
    state = SatellitesState::Split;

    // Top up: the bound is read again after every addition.
    for (int i = 0; i < MaxSatellites - static_cast<int>(list.size()) + 1; ++i) {
        Satellite *satellite = SatellitesPool.Acquire();
        if (!satellite)
            continue;
        satellite->vx = satellite->vy = 0;
        satellite->angle = rnd::Next() % ScatterDirections;
        satellite->kind = rnd::Next() % 2;
        Place(*satellite);
        list.push_back(satellite);
    }

    // Two sides: the right one near angle 0, the left one near angle 25.
    const int colour = OwnerColour();
    // Released balls must leave the swarm's list, so the ones that stay are collected here and
    // swapped in afterwards.
    SatelliteList kept;
    for (Satellite *satellite : list) {
        // Kinds above 1 carry a free hue. Turning them into kind 0 or 1 makes Place derive the hue
        // from the owner's colour.
        if (satellite->kind > 1) {
            satellite->kind = rnd::Next() % 2;
            Place(*satellite);
        }
        // The depth of a front ball (dir -1), now given to both sides; the scene is told to sort
        // again after the loop.
        satellite->clip->z = -11;
        // A ball of kind 0 goes left on an odd draw whatever its hue; other kinds draw no number
        // here.
        const bool right = !(satellite->kind == 0 && IsOdd(rnd::Next())) && satellite->hue >= colour;
        if (right) {
            // The end colours keep one side only: the last colour gives up its right-hand balls,
            // colour 0 its left-hand ones.
            if (colour == LastDropColour) {
                SatellitesPool.Release(satellite);
                continue;
            }
            satellite->angle = rnd::Next() % 6;
        } else {
            if (colour == 0) {
                SatellitesPool.Release(satellite);
                continue;
            }
            satellite->angle = 23 + rnd::Next() % 5;
        }
        // Shifts the higher shades by three rows, so the right side covers 3 to 8 instead of 0 to
        // 5 and the left 26 to 30 instead of 23 to 27.
        if (satellite->hue > 6)
            satellite->angle = WrapAngle(satellite->angle + 3);
        kept.push_back(satellite);
    }
    list.swap(kept);
    if (scene)
        scene->MarkNeedsSort();
    return SetMotion(SatellitesState::Split, BaseStiffness, BaseDamping);
}

bool DropSatellites::Swirl()
{
    // A swarm that never gathered may still carry adopted satellites (the
    // rain carrier); those swirl too.
    if ((state == SatellitesState::Off && list.empty()) || state == SatellitesState::Swirl)
        return false;
    // Depths -14 to -12, all in front of the -11 of an ordinary front ball.
    for (Satellite *satellite : list)
        satellite->clip->z = rnd::Next() % 3 - 14;
    if (scene)
        scene->MarkNeedsSort();
    return SetMotion(SatellitesState::Swirl, BaseStiffness * 3, BaseDamping);
}

bool DropSatellites::IntoRainbow(BandQuad &points)
{
    if (state == SatellitesState::IntoRainbow)
        return false;
    // Only the state changes: Step no longer uses stiffness and damping once it is IntoRainbow.
    state = SatellitesState::IntoRainbow;
    // These writes reach the caller's array, so each further swarm given the same array narrows
    // the band by another 10 pixels.
    points[0].y += 5;
    points[1].y -= 5;
    points[2].y += 5;
    points[3].y -= 5;
    const BandPoint &p1 = points[0];
    const BandPoint &p2 = points[1];
    const BandPoint &p3 = points[2];
    const BandPoint &p4 = points[3];
    const int w = p3.x - p1.x;
    for (Satellite *satellite : list) {
        const int hue = ShownHue(satellite->hue);
        // A band without positive width would break the modulo, so its balls all aim at the left
        // edge.
        const int o = w > 0 ? rnd::Next() % w : 0;
        // Height of the hue on the left edge, and below it on the right. From 100 to 170, hue 7
        // lies at 100 + 70 * 7 / 14 = 135. Multiplying first keeps the integer division from
        // losing the fraction.
        const int yl = p1.y + (p2.y - p1.y) * hue / HueCount;
        const int yr = p3.y + (p4.y - p3.y) * hue / HueCount;
        Waypoint flight;
        flight.x = p1.x + o;
        // Interpolates between the two edges: left height 135, right height 155 and o halfway
        // across give 145.
        flight.y = w != 0 ? yl + (yr - yl) * o / w : yl;
        flight.speed = rnd::Uniform(BaseStiffness / 3, BaseStiffness);
        satellite->clip->QueueWaypoint(flight, true, KeepDepth);
    }
    return true;
}

void DropSatellites::Place(Satellite &satellite)
{
    const int colour = OwnerColour();
    // Kinds 0 and 1 take shades near the owner's colour: colour 3 gives 4 to 6 for kind 0, and 5
    // or 7 for kind 1. Other kinds keep the hue they came with.
    if (satellite.kind == 0)
        satellite.hue = 2 * colour + rnd::Next() % 3 - 2;
    else if (satellite.kind == 1)
        satellite.hue = IsOdd(rnd::Next()) ? 2 * colour - 1 : 2 * colour + 1;
    LClip &clip = *satellite.clip;
    // The clip's steps are grouped by hue, with the kind as offset inside the group. In a clip of
    // 84 steps, hue 5 and kind 1 show step 5 * 84 / 14 + 1 = 31.
    clip.SetStep(ShownHue(satellite.hue) * clip.StepCount() / HueCount + satellite.kind);
    double x = targetX;
    double y = targetY;
    if (owner)
        owner->GetPosition(x, y);
    clip.SetPosition(x + 8, y + 8);
    clip.z = satellite.dir - 10;
}

void DropSatellites::AddOne(int angle, bool front)
{
    if (angle == -1)
        angle = rnd::Next() % ScatterDirections;
    Satellite *satellite = SatellitesPool.Acquire();
    // An exhausted pool is no error: the swarm stays smaller, and Respawn may try again later.
    if (!satellite)
        return;
    // Records are reused, so speed left from an earlier loan is cleared.
    satellite->vx = satellite->vy = 0;
    // Shifts the angle by -3 to 2 rows; a result off the table is drawn anew from the whole circle
    // instead of being wrapped.
    angle = angle + rnd::Next() % 6 - 3;
    if (angle < 0 || angle >= ScatterDirections)
        angle = rnd::Next() % ScatterDirections;
    satellite->angle = angle;
    satellite->dir = front ? -1 : (IsOdd(rnd::Next()) ? -1 : 1);
    // Drawn before Place, which replaces it for kinds 0 and 1 and keeps it for the rest.
    satellite->hue = rnd::Next() % HueCount;
    satellite->kind = rnd::Next() % 5;
    Place(*satellite);
    list.push_back(satellite);
}

void DropSatellites::Step(int ms, double x, double y, int position)
{
    // Runs before the early return below because it may set dirty.
    Respawn(ms);
    if (state == SatellitesState::IntoRainbow) {
        StepIntoRainbow();
        return;
    }
    if (x == targetX && y == targetY && !dirty)
        return;
    targetX = x;
    targetY = y;
    // Cleared before the balls move, since MoveToward sets it again for each ball that has not
    // come to rest.
    dirty = false;

    // Must precede RingFor: when a spin ends in a split, this same tick already uses the Split
    // rings.
    const bool spinOver = AdvanceSpin();
    const int colour = OwnerColour();
    for (Satellite *satellite : list) {
        const int ring = RingFor(*satellite, colour, position);
        MoveToward(*satellite, ring);
    }
    // The last spinning step is still carried out in full; only then does the swarm calm down.
    if (spinOver && state == SatellitesState::Spin) {
        Calm();
        spinCount = 0;
    }
}

// Brings the swarm toward its limit, or thins it out, now and then; never
// while it spins or splits.
void DropSatellites::Respawn(int ms)
{
    // The timer test comes last, so the timer does not advance while the swarm spins or splits.
    if (state == SatellitesState::Spin || state == SatellitesState::SpinThenSplit || state == SatellitesState::Split
        || !respawnTimer.Advance(ms))
        return;
    respawnTimer.Set(10000 + rnd::Next() % 4999, true);
    const int n = static_cast<int>(list.size());
    // A swarm without an owner is treated as one at depth 10. One expiry adds or removes a single
    // ball.
    const int want = Count(owner ? owner->stackDepth : 10);
    if (n < want) {
        AddOne(-1, false);
        dirty = true;
    } else if (n >= 3 && n > want) {
        const int index = rnd::Next() % n;
        Satellite *gone = list[index];
        list.erase(list.begin() + index);
        SatellitesPool.Release(gone);
        // A quarter turn for the balls that remain.
        for (Satellite *satellite : list)
            satellite->angle = WrapAngle(satellite->angle + 9);
        dirty = true;
    }
}

// Each satellite that reached the band bursts there; the others fly on.
void DropSatellites::StepIntoRainbow()
{
    SatelliteList flying;
    for (Satellite *satellite : list) {
        if (satellite->clip->waypoints.empty())
            BurstOne(*satellite);
        else
            flying.push_back(satellite);
    }
    list.swap(flying);
}

// Counts a spinning swarm's turns; true once the spin is over. A spin that
// ends in a split splits here.
bool DropSatellites::AdvanceSpin()
{
    if (state != SatellitesState::SpinThenSplit && state != SatellitesState::Spin)
        return false;
    // Counts 0 to 35 pass, so the 37th call reports the end. With one row per step a ball has then
    // turned a full circle and one row more.
    const bool spinOver = spinCount > 35;
    ++spinCount;
    if (spinOver && state == SatellitesState::SpinThenSplit) {
        state = SatellitesState::Split;
        spinCount = 0;
    }
    return spinOver;
}

// The ring of ScatterOffsets the satellite heads for in the swarm's state;
// spinning and swirling satellites also turn.
int DropSatellites::RingFor(Satellite &satellite, int colour, int position) const
{
    // Though the method is const, the ball passed in may have its angle changed, so it should be
    // called once per ball and tick.
    switch (state) {
    case SatellitesState::Huddle:
        return CoreRing;
    case SatellitesState::Eager:
        // With frames at 10, positions 0 to 4 use the wide ring and later ones the core.
        return position < frames / 2 ? WideRing : CoreRing;
    case SatellitesState::Spin:
    case SatellitesState::SpinThenSplit:
        satellite.angle = WrapAngle(satellite.angle + 1);
        return WideRing;
    case SatellitesState::Split:
        return satellite.hue == colour ? NearRing : WideRing;
    case SatellitesState::Swirl:
        if (IsOdd(rnd::Next()))
            satellite.angle = WrapAngle(satellite.angle + 1);
        return rnd::Next() % 3;
    default: // Off (adopted satellites), Gather, Calm
        return NearRing;
    }
}

// One spring step of the satellite toward its place on ring around the
// target, with a little noise and damping; it snaps onto the place once
// close and slow.
void DropSatellites::MoveToward(Satellite &satellite, int ring)
{
    // Keeps the table index in range whatever angle the record carries.
    const int angle = std::clamp(satellite.angle, 0, ScatterDirections - 1);
    const IntPoint offset = ScatterOffsets[angle][ring];
    LClip &clip = *satellite.clip;
    const double tx = offset.x + targetX;
    const double ty = offset.y + targetY;
    const double dx = clip.x - tx;
    const double dy = clip.y - ty;
    // With k 0.04, damping 0.1 and a ball at rest 10 pixels to the right, ax is -0.4 and the step
    // is -0.36 before noise.
    const double ax = -(k * dx);
    const double ay = -(k * dy);
    double vx = satellite.vx + ax;
    double vy = satellite.vy + ay;
    const double s = ax > 0 ? 1.0 : (ax < 0 ? -1.0 : 0.0);
    vx += rnd::Uniform(0, std::fabs(0.2 * vx)) * s;
    vy += rnd::Uniform(0, std::fabs(0.2 * vy)) * s;
    vx -= damping * vx;
    vy -= damping * vy;
    satellite.vx = vx;
    satellite.vy = vy;
    // Snapping leaves dirty alone, which is what lets a settled swarm stop costing work; any other
    // ball requests another Step.
    if (std::fabs(vx) < 0.005 && std::fabs(vy) < 0.005 && std::fabs(dx) < 1.0 && std::fabs(dy) < 1.0) {
        clip.SetPosition(tx, ty);
    } else {
        clip.SetPosition(clip.x + vx, clip.y + vy);
        dirty = true;
    }
}

void DropSatellites::BurstOne(Satellite &satellite)
{
    Sparks *sparks = play ? play->GameSparks() : nullptr;
    if (sparks)
        sparks->Spawn(ShownHue(satellite.hue), static_cast<int>(satellite.clip->x), static_cast<int>(satellite.clip->y),
                      0, true, 3);
    // Happens with or without sparks, and after the clip's position has been read. The record
    // stays in list, so the caller must drop the reference.
    SatellitesPool.Release(&satellite);
}

void DropSatellites::Clear()
{
    for (Satellite *satellite : list)
        SatellitesPool.Release(satellite);
    list.clear();
}

void DropSatellites::Burst()
{
    SatelliteList bursting;
    bursting.swap(list);
    for (Satellite *satellite : bursting)
        BurstOne(*satellite);
}

void DropSatellites::Reset()
{
    Clear();
    // A far-off target together with dirty makes the next Step run in full.
    targetX = -1000;
    targetY = -1000;
    dirty = true;
}

void DropSatellites::TakeAll(SatelliteList &out)
{
    // The receiver now has to release these records. out must not be this swarm's own list, as
    // insert would read from the vector it grows.
    out.insert(out.end(), list.begin(), list.end());
    list.clear();
}

void DropSatellites::Adopt(SatelliteList &other)
{
    // Adopted balls keep their angle, hue and speed but follow this swarm's state; under Off that
    // means the near ring.
    list.insert(list.end(), other.begin(), other.end());
    other.clear();
}
