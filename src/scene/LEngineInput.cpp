// Input of a scene: pointer and keys offered to its controls.
#include "scene/LClipControl.h"
#include "scene/LEngineParts.h"

// Offers an event to every visible control in order; the last one that
// took it, unless it is being deleted. Nothing when a handler deleted the
// scene itself.
template <class Offer> LClipControl *LEngine::LastVisibleTaker(Offer offer)
{
    LClipControl *result = nullptr;
    // A handler may add, remove or delete controls, or delete the scene. The walk guard keeps the
    // iterator usable and reports through gone when the scene no longer exists.
    Guard guard(*this, true);
    for (auto it = controls.begin(); it != controls.end(); ++it) {
        LClipControl *control = *it;
        if (!control || !control->visible)
            continue;
        const bool took = offer(control);
        // From here on neither the list nor any other member may be touched, so this test comes
        // before everything else after the call.
        if (guard.gone)
            return nullptr;
        if (took)
            result = control;
    }
    return result && !IsDoomed(result) ? result : nullptr;
}

LClipControl *LEngine::OnMouseMove(int px, int py)
{
    // While a press is held on some control, the move is offered to nobody and HoverClaimed keeps
    // its value.
    if (leftDown) {
        for (LClipControl *control : controls) {
            if (control && control->pressed)
                return nullptr;
        }
    }
    HoverClaimed = false;
    // Controls work in scene coordinates: with the scene at x = 100, a pointer at 130 becomes 30.
    const int lx = px - x;
    const int ly = py - y;
    return LastVisibleTaker([&](LClipControl *control) { return control->OnPointerMove(lx, ly, leftDown); });
}

LClipControl *LEngine::OnLeftDown(int px, int py)
{
    leftDown = true;
    const int lx = px - x;
    const int ly = py - y;
    return LastVisibleTaker([&](LClipControl *control) { return control->OnPointerDown(lx, ly); });
}

LClipControl *LEngine::OnLeftUp(int px, int py)
{
    leftDown = false;
    const int lx = px - x;
    const int ly = py - y;
    LClipControl *last = nullptr;
    Guard guard(*this, true);
    for (auto it = controls.begin(); it != controls.end(); ++it) {
        LClipControl *control = *it;
        if (!control)
            continue;
        if (!control->visible) {
            // The release ends the press wherever it happens; a control
            // hidden meanwhile is not offered it but must not stay pressed.
            control->pressed = 0;
            continue;
        }
        // Without a click the result is the last visible control, whether or not it was pressed.
        last = control;
        if (!control->pressed)
            continue;
        const bool clicked = control->OnPointerUp(lx, ly);
        if (guard.gone)
            return nullptr;
        // The handler may have taken the control out of the list, so the click is reported only if
        // its entry still holds it. The first click ends the walk.
        if (clicked && *it == control) {
            OnControl(control);
            return control;
        }
    }
    return last && !IsDoomed(last) ? last : nullptr;
}

int LEngine::OnKeyDown(int keySymbol, int modifiers)
{
    Guard guard(*this, true);
    for (auto it = controls.begin(); it != controls.end(); ++it) {
        LClipControl *control = *it;
        // Visibility is not tested here: a hidden control with takesKeys still gets the key.
        if (!control || !control->takesKeys)
            continue;
        control->OnKeyDown(keySymbol, modifiers);
        if (guard.gone)
            return 0;
    }
    return 0;
}

void LEngine::ForwardToKeyControls(uint8_t byteValue, int intValue)
{
    Guard guard(*this, true);
    for (auto it = controls.begin(); it != controls.end(); ++it) {
        LClipControl *control = *it;
        if (!control || !control->takesKeys)
            continue;
        control->OnKeyNotify(byteValue, intValue);
        if (guard.gone)
            return;
    }
}

int LEngine::OnRightDown(int, int)
{
    return 0;
}

int LEngine::OnRightUp(int, int)
{
    return 0;
}

int LEngine::OnKeyUp(int, int)
{
    return 0;
}

int LEngine::OnWheelDown(int, int)
{
    return 0;
}

int LEngine::OnWheelUp(int, int)
{
    return 0;
}

void LEngine::OnActivate(bool)
{
}

void LEngine::OnControl(LClipControl *)
{
}

// ReachWaypoint calls this after the clip's own handler, while further waypoints remain; the one
// passed has already left the path.
void LEngine::OnClipWaypoint(LClip *, const Waypoint &)
{
}

// Called once the path is empty. If the waypoint has removeWhenDone set, the clip is discarded
// after this returns, provided its entry still holds it.
void LEngine::OnClipPathDone(LClip *, const Waypoint &)
{
}

void LEngine::OnChildClosed(LEngine *, int, int)
{
}
