/*
 * Supplies the defaults for controls: handlers that decline every event, and the hit test that
 * derived controls build on.
 */
#include "scene/LClipControl.h"

LClipControl::LClipControl()
{
    playState = 2;
}

LClipControl::~LClipControl() = default;

void LClipControl::Clone(const LClip &from, bool deep)
{
    LClip::Clone(from, deep);
    // Runs after the base copy so that the clone starts stopped and unpressed, whatever state the
    // source was in.
    ResetControl();
}

void LClipControl::ResetControl()
{
    playState = 2;
    playClickSound = 0;
    pixelExact = 0;
    takesKeys = 0;
    pressed = 0;
}

bool LClipControl::OnPointerMove(int, int, bool)
{
    return false;
}

bool LClipControl::OnPointerDown(int, int)
{
    return false;
}

bool LClipControl::OnPointerUp(int, int)
{
    return false;
}

bool LClipControl::OnKeyDown(int, int)
{
    return false;
}

void LClipControl::OnKeyNotify(uint8_t, int)
{
}

void LClipControl::SetHighlight(bool)
{
}

void LClipControl::SetClickSound(int id)
{
    clickSound = id;
    playClickSound = 1;
}

bool LClipControl::Hit(int px, int py) const
{
    const double fx = px;
    const double fy = py;
    // Right and bottom edges are exclusive: x 10 with width 20 accepts 10 to 29.
    if (!(fx >= x && fx < x + frameWidth && fy >= y && fy < y + frameHeight))
        return false;
    return !pixelExact || !IsTransparentAt(px, py);
}
