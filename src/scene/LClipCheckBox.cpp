/*
 * Keeps a look from 0 to 5 in step with the pointer and the checked state, where checked looks lie
 * three above unchecked ones. Pointer events change only the look and pressed; the checked state
 * changes through SetChecked.
 */
#include "scene/LClipCheckBox.h"

#include "scene/LEngine.h"

namespace {

// Frame shown for each look: unchecked normal, highlighted, pressed, then
// the same for checked.
constexpr int CheckBoxFrames[6] = {0, 2, 1, 3, 5, 4};

} // namespace

void LClipCheckBox::SetLook(int newLook)
{
    if (newLook < 0 || newLook > 5)
        return;
    look = newLook;
    // Look 4, checked and highlighted, selects frame 5.
    SetStep(CheckBoxFrames[newLook]);
}

void LClipCheckBox::SetChecked(bool value)
{
    checked = value ? 1 : 0;
    SetLook(value ? 3 : 0);
}

bool LClipCheckBox::OnPointerMove(int px, int py, bool held)
{
    if (!Hit(px, py)) {
        // Leaving shows the normal look even during a press, but pressed stays set, so moving back
        // with the pointer held shows the pressed look again.
        SetLook(NormalLook());
        return false;
    }
    if (pressed && held) {
        if (look != 5 && look != 2)
            SetLook(PressedLook());
        return true;
    }
    if (!HoverClaimed) {
        HoverClaimed = true;
        if (look != 4 && look != 1)
            SetLook(HighlightLook());
    } else if (look == 4 || look == 1) {
        SetLook(NormalLook());
    }
    return true;
}

bool LClipCheckBox::OnPointerDown(int px, int py)
{
    if (!Hit(px, py)) {
        SetLook(NormalLook());
        return false;
    }
    SetLook(PressedLook());
    pressed = 1;
    return true;
}

bool LClipCheckBox::OnPointerUp(int px, int py)
{
    pressed = 0;
    SetLook(NormalLook());
    return Hit(px, py);
}
