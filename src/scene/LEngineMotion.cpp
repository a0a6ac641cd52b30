// Motion of a scene's clips: movers at constant velocity, clips following
// their waypoints, and each clip's own tick.
#include "scene/LEngineParts.h"

#include <algorithm>
#include <cmath>

namespace {

// Stand-in for a zero velocity component, so the direction needs no division
// by zero.
constexpr double TinySpeed = 0.00001;

double Sign(double v)
{
    return v > 0 ? 1.0 : (v < 0 ? -1.0 : 0.0);
}

// The velocity toward an offset of dx, dy at the waypoint's speed.
void VelocityToward(double dx, double dy, double speed, double &vx, double &vy)
{
    const bool noDx = std::fabs(dx) < TinySpeed;
    const bool noDy = std::fabs(dy) < TinySpeed;
    if (noDx) {
        vx = TinySpeed;
        vy = Sign(dy) * speed;
    }
    if (noDy) {
        vy = TinySpeed;
        vx = Sign(dx) * speed;
    }
    if (!noDx && !noDy) {
        const double t = std::fabs(dy / dx);
        const double m = std::sqrt(speed * speed / (t * t + 1));
        vx = Sign(dx) * m;
        vy = Sign(dy) * m * t;
    }
}

// Moves the clip one step toward the waypoint, onto it when the step
// reaches it; true then. The waypoint is a copy: SetPosition may change the
// clip's path.
bool StepToward(LClip &clip, const Waypoint wp, double scaleX, double scaleY)
{
    const double dx = wp.x - clip.x;
    const double dy = wp.y - clip.y;
    double vx = 0;
    double vy = 0;
    VelocityToward(dx, dy, wp.speed, vx, vy);
    const double sx = vx * scaleX;
    const double sy = vy * scaleY;
    if (sx * sx + sy * sy >= dx * dx + dy * dy) {
        clip.SetPosition(wp.x, wp.y);
        return true;
    }
    clip.SetPosition(clip.x + sx, clip.y + sy);
    return false;
}

} // namespace

void LEngine::Update(int elapsedMs, int)
{
    double f = timeUnit > 0 ? static_cast<double>(elapsedMs) / timeUnit : 5.0;
    f = std::min(f, 5.0);
    const double scaleX = w * f;
    const double scaleY = h * f;

    Guard guard(*this, true);
    if (!MoveMovers(scaleX, scaleY, guard))
        return;

    for (auto it = clips.begin(); it != clips.end(); ++it) {
        LClip *clip = *it;
        if (!clip)
            continue;
        if (clip->removeRequest) {
            DiscardAt(it, clip);
            continue;
        }
        if (!clip->waypoints.empty()) {
            const Step step = FollowPath(it, elapsedMs, scaleX, scaleY, guard);
            if (step == Step::Stop)
                return;
            if (step == Step::Skip)
                continue;
        }
        clip->Tick(elapsedMs);
        if (guard.gone)
            return;
    }
}

bool LEngine::MoveMovers(double scaleX, double scaleY, const Guard &guard)
{
    for (auto it = movers.begin(); it != movers.end(); ++it) {
        auto *mover = dynamic_cast<LMovingClip *>(*it);
        if (!mover)
            continue;
        mover->SetPosition(mover->x + mover->vx * scaleX, mover->y + mover->vy * scaleY);
        if (guard.gone)
            return false;
    }
    return true;
}

LEngine::Step LEngine::AfterCall(ClipEntry it, const LClip *clip, const Guard &guard)
{
    if (guard.gone)
        return Step::Stop;
    return *it != clip ? Step::Skip : Step::Go;
}

// One step along a path: the clip has waypoints.
LEngine::Step LEngine::FollowPath(ClipEntry it, int elapsedMs, double scaleX, double scaleY, const Guard &guard)
{
    LClip *clip = *it;
    Waypoint &front = clip->waypoints.front();
    bool done = false;
    if (front.speed == 0) {
        // A pause: x is its length, y the time waited so far.
        front.y += elapsedMs;
        done = front.y >= front.x;
    } else {
        done = StepToward(*clip, front, scaleX, scaleY);
        const Step step = AfterCall(it, clip, guard);
        if (step != Step::Go)
            return step;
    }
    if (!done || clip->waypoints.empty())
        return Step::Go;
    return ReachWaypoint(it, guard);
}

LEngine::Step LEngine::ReachWaypoint(ClipEntry it, const Guard &guard)
{
    LClip *clip = *it;
    const Waypoint wp = clip->waypoints.front();
    clip->waypoints.pop_front();
    if (!clip->waypoints.empty()) {
        clip->OnWaypointReached(wp);
        const Step step = AfterCall(it, clip, guard);
        if (step != Step::Go)
            return step;
        OnClipWaypoint(clip, wp);
        return AfterCall(it, clip, guard);
    }
    clip->OnPathFinished(wp);
    Step step = AfterCall(it, clip, guard);
    if (step != Step::Go)
        return step;
    OnClipPathDone(clip, wp);
    step = AfterCall(it, clip, guard);
    if (step == Step::Go && wp.removeWhenDone) {
        DiscardAt(it, clip);
        return Step::Skip;
    }
    return step;
}

void LEngine::Tick(int elapsedMs, int frameMs)
{
    LEngine *below = nullptr;
    {
        Guard guard(*this, false);
        Update(elapsedMs, frameMs);
        if (guard.gone)
            return;
        below = parent;
    }
    if (below)
        below->Tick(elapsedMs, frameMs);
}
