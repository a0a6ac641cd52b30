#pragma once

#include "clips/LClip.h"

#include <cstdint>

// A clip that reacts to the stylus. Pointer coordinates are the scene's own
// (its screen offset already taken off). Controls keep anchor (0, 0) and stay
// stopped; their looks are frames chosen with SetStep.
class LClipControl : public LClip {
public:
    LClipControl();
    ~LClipControl() override;

    // Copies the clip, then resets the control part.
    void Clone(const LClip &from, bool deep) override;

    virtual bool OnPointerMove(int x, int y, bool held);
    virtual bool OnPointerDown(int x, int y);
    // True when the release counts as a click on this control.
    virtual bool OnPointerUp(int x, int y);
    virtual bool OnKeyDown(int key, int modifiers);
    virtual void OnKeyNotify(uint8_t code, int value);
    virtual void SetHighlight(bool on);

    void SetClickSound(int id);
    // Stopped, no click sound, not pixel exact, no keys, not pressed.
    void ResetControl();

    int32_t clickSound = 0;
    uint8_t playClickSound = 0;
    uint8_t pixelExact = 0; // a point counts only on a non-transparent pixel
    uint8_t takesKeys = 0;  // never set in this game
    uint8_t pressed = 0;    // from a press on the control until the release

protected:
    // The frame rectangle at (x, y) without anchor, and the pixel when
    // pixel exact is set.
    bool Hit(int px, int py) const;
};
