/*
 * Runs one slot's marker clip as a small state machine. SetState, Shrink, Fade and Move set up the
 * clip's frame sequence and record the new state; Tick then reads the clip's step or waypoints and
 * moves on from born to pulsing and from shrinking to off. The clip stays in the scene's list from
 * Create to Release. Without a clip, requests still change the state but ticking does nothing.
 */
#include "pieces/DropTarget.h"

#include "clips/ClipLib.h"
#include "clips/LClip.h"
#include "scene/LEngine.h"

#include <algorithm>

DropTarget::DropTarget(LEngine *scene, bool shown)
    : scene(scene),
      shown(shown)
{
}

DropTarget::~DropTarget()
{
    Release();
}

void DropTarget::Release()
{
    // The scene takes the clip out and, with true, disposes of it too, so the pointer is cleared
    // here and not deleted.
    if (clip)
        scene->RemoveClip(clip, true);
    clip = nullptr;
}

void DropTarget::Restart(int delay, const char *sequence)
{
    if (!clip)
        return;
    clip->SetDelay(delay);
    clip->SetVisible(shown);
    clip->SetSequence(sequence);
    clip->SetStep(0);
    clip->playState = 0;
}

void DropTarget::Create(int colour, int x, int y, bool shown)
{
    this->shown = shown;
    Release();
    this->x = x;
    startY = y;
    clip = ClipLibrary.Load(ClipRow::MarkerBornFirst + colour, false);
    if (clip) {
        scene->AddClip(clip);
        clip->SetVisible(shown);
        clip->SetPosition(x, y);
        clip->z = Depth;
        scene->MarkNeedsSort();
    }
    if (state != MarkerBorn) {
        Restart(StepDelayMs, "");
        state = MarkerBorn;
    }
}

bool DropTarget::SetState(int s)
{
    // Repeating the current state must leave the clip alone, or a marker told to pulse again would
    // jump back to step 0.
    if (s == state)
        return false;
    switch (s) {
    case MarkerBorn:
    case MarkerMoving:
        Restart(StepDelayMs, "");
        break;
    case MarkerPulsing:
        Restart(StepDelayMs, "7,6,5,4,5,6");
        break;
    case MarkerStill:
        if (clip) {
            clip->SetVisible(shown);
            clip->SetSequence("");
            clip->SetStep(clip->StepCount() - 1);
            clip->playState = 2;
        }
        break;
    default:
        break;
    }
    state = s;
    return true;
}

void DropTarget::Shrink()
{
    if (clip) {
        clip->SetSequence("7,6,5,4,3,2,1,0,s0");
        clip->SetStep(0);
        clip->SetDelay(ShrinkDelayMs);
        clip->playState = 0;
    }
    state = MarkerShrinking;
}

void DropTarget::Fade()
{
    if (state == MarkerFading)
        return;
    // Plays backward and hides the clip at the end.
    Restart(StepDelayMs, "7,6,5,4,3,2,1,0,i");
    state = MarkerFading;
}

void DropTarget::Move(int tx, int ty, double speed)
{
    if (clip) {
        clip->SetSequence("");
        clip->SetStep(0);
        clip->playState = 0;
    }
    targetX = tx;
    targetY = ty;
    if (clip) {
        // The clip may have been repositioned since Create, so the flight is measured from where
        // it is now; TickOnce works out the frame from this height and targetY.
        startY = static_cast<int32_t>(clip->y);
        Waypoint w;
        w.x = tx;
        w.y = ty;
        w.speed = shown ? speed : speed + 1.0;
        clip->QueueWaypoint(w, true, KeepDepth);
        clip->playState = 2;
    }
    SetState(MarkerMoving);
}

void DropTarget::SetPosition(double px, double py)
{
    if (clip)
        clip->SetPosition(px, py);
}

void DropTarget::SetShown(bool v)
{
    shown = v;
    if (clip)
        clip->SetVisible(v);
}

void DropTarget::PhaseDone()
{
    switch (state) {
    case MarkerBorn:
        Pulse();
        break;
    case MarkerShrinking:
        state = MarkerOff;
        break;
    default:
        Still();
        break;
    }
}

bool DropTarget::TickOnce()
{
    if (!clip)
        return false;
    const int before = state;
    const int last = clip->StepCount() - 1;
    switch (state) {
    case MarkerBorn:
        if (clip->position == last)
            PhaseDone();
        break;
    case MarkerShrinking:
        if (clip->position == last) {
            clip->SetVisible(false);
            PhaseDone();
        }
        break;
    case MarkerMoving: {
        const int n = clip->StepCount();
        if (!clip->waypoints.empty()) {
            // A flight that starts at its target's height has no distance
            // to follow: it shows the last frame, as on arrival.
            int step = n - 1;
            if (targetY != startY) {
                // Despite its name this is the part still to go, counted in frames. With 8 frames
                // and a flight from y 132 to 72, y 132 gives 8 and step -1, clamped to 0; y 102
                // gives 4 and step 3; y 72 gives 0 and step 7.
                const double covered = (targetY - clip->y) * n / (targetY - startY);
                step = n - static_cast<int>(covered) - 1;
            }
            clip->SetStep(std::clamp(step, 0, n - 1));
        } else {
            // The state stays MarkerMoving on arrival: the tree sees the empty waypoint list while
            // it is Returning and then calls Pulse.
            clip->playState = 2;
            clip->SetStep(n - 1);
        }
        break;
    }
    default:
        break;
    }
    return state != before;
}

void DropTarget::Tick()
{
    while (TickOnce()) {
    }
}
