#pragma once

#include "clips/ClipRows.h"
#include "scene/LClipControl.h"

class LEngine;

// A three-frame button: normal, pressed, highlighted.
class LClipButton : public LClipControl {
public:
    enum Look { Normal = 0, Highlighted = 1, Pressed = 2 };

    bool OnPointerMove(int x, int y, bool held) override;
    bool OnPointerDown(int x, int y) override;
    bool OnPointerUp(int x, int y) override;
    void SetHighlight(bool on) override;
    virtual void SetLook(int look);

    uint8_t highlightedByRequest = 0;
    int32_t look = Normal;

private:
    bool Inside(int px, int py) const { return visible && Hit(px, py); }
};

// A button showing the clip library's picture for row, placed at the row's
// position and depth. sound -1 = silent. Added to scene as a control when a
// scene is given; the scene then owns it.
LClipButton *MakeButton(int row, int sound, LEngine *scene, bool pixelExact);
inline LClipButton *MakeButton(ClipRow row, int sound, LEngine *scene, bool pixelExact)
{
    return MakeButton(Index(row), sound, scene, pixelExact);
}
