/*
 * Turns pointer events into one of three looks, each shown by choosing a clip frame. Moves share
 * HoverClaimed with other controls, so a button reached after the hover is claimed gives up its
 * highlight.
 */
#include "scene/LClipButton.h"

#include "audio/LSound.h"
#include "scene/LEngine.h"

namespace {

// Frame shown for each look: normal, highlighted, pressed.
constexpr int ButtonFrames[3] = {0, 2, 1};

} // namespace

void LClipButton::SetLook(int newLook)
{
    // Keeps the table index in range; Highlighted (1) selects frame 2.
    if (newLook < 0 || newLook > 2)
        return;
    look = newLook;
    SetStep(ButtonFrames[newLook]);
}

bool LClipButton::OnPointerMove(int px, int py, bool held)
{
    if (!Inside(px, py)) {
        SetHighlight(false);
        return false;
    }
    if (pressed && held) {
        if (look != Pressed)
            SetLook(Pressed);
        return true;
    }
    if (!HoverClaimed) {
        HoverClaimed = true;
        if (look != Highlighted)
            SetLook(Highlighted);
    } else if (look == Highlighted) {
        SetLook(Normal);
    }
    return true;
}

bool LClipButton::OnPointerDown(int px, int py)
{
    if (!Inside(px, py)) {
        SetLook(Normal);
        return false;
    }
    SetLook(Pressed);
    if (playClickSound)
        Sound.Play(clickSound, 0);
    pressed = 1;
    // With held false this call skips the pressed branch and tries to claim the hover instead.
    OnPointerMove(px, py, false);
    return true;
}

bool LClipButton::OnPointerUp(int px, int py)
{
    SetLook(Normal);
    pressed = 0;
    return Inside(px, py);
}

void LClipButton::SetHighlight(bool on)
{
    if (on) {
        if (takesKeys)
            return;
        if (look != Highlighted && !HoverClaimed)
            SetLook(Highlighted);
        highlightedByRequest = 1;
    } else {
        // A button still pressed when the pointer leaves it keeps the pressed look, since
        // OnPointerMove also ends up here.
        SetLook(pressed ? Pressed : Normal);
        highlightedByRequest = 0;
    }
}
