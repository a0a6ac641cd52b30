#pragma once

#include "clips/ClipRows.h"
#include "scene/LClipControl.h"

class LEngine;

// A six-frame check box: normal, pressed and highlighted frames for unchecked
// and for checked. It never toggles itself; its screen calls Toggle on a click.
class LClipCheckBox : public LClipControl {
public:
    bool OnPointerMove(int x, int y, bool held) override;
    bool OnPointerDown(int x, int y) override;
    bool OnPointerUp(int x, int y) override;
    virtual void SetLook(int look);

    void SetChecked(bool value);
    void Toggle() { SetChecked(!checked); }

    int32_t look = 0; // 0..2 unchecked, 3..5 checked: normal, highlighted, pressed
    uint8_t checked = 0;

private:
    int NormalLook() const { return checked ? 3 : 0; }
    int HighlightLook() const { return checked ? 4 : 1; }
    int PressedLook() const { return checked ? 5 : 2; }
};

// A check box from the clip library's picture for row, unchecked; otherwise
// as MakeButton.
LClipCheckBox *MakeCheckBox(int row, int sound, LEngine *scene, bool pixelExact);
inline LClipCheckBox *MakeCheckBox(ClipRow row, int sound, LEngine *scene, bool pixelExact)
{
    return MakeCheckBox(Index(row), sound, scene, pixelExact);
}
