#pragma once

#include "scene/LEngine.h"

class LClipButton;
class LClipCheckBox;

// The help picture with the program's version and a check box with which
// the player chooses not to see help when a game starts.
class GWndHelp : public LEngine {
public:
    GWndHelp(SDL_Surface *screen, int x, int y, int w, int h);

    // direction 1: the check box shows value; otherwise value takes the
    // check box's state.
    void SyncDontShow(bool &value, int direction);

    void Show() override;
    void OnControl(LClipControl *control) override;
    int OnKeyDown(int keySymbol, int modifiers) override;

    LClipButton *okButton = nullptr;
    LClipCheckBox *dontShowBox = nullptr; // checked: no help when a game starts
};
