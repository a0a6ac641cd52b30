#pragma once

#include "clips/ClipRows.h"
#include "scene/LEngine.h"

#include <optional>

class BitmapFont;
class LClipButton;

// A yes/no question: a header picture, one or two lines of text and the
// buttons. It closes with DialogAccepted (yes, Enter) or DialogCancelled
// (no, Escape); its owner tells questions apart by Question().
class GWndMessage : public LEngine {
public:
    // The font stays its lender's.
    GWndMessage(SDL_Surface *screen, BitmapFont *font, int w, int h);

    // Shows the question over the current scene. no noRow: a yes
    // button only. secondLine may be null. firstLine must outlive the
    // dialog's showing: it is the question's identity.
    virtual void Ask(ClipRow yesRow, std::optional<ClipRow> noRow, ClipRow headerRow, const char *firstLine,
                     const char *secondLine);

    void OnControl(LClipControl *control) override;
    int OnKeyDown(int keySymbol, int modifiers) override;

    // The text of the question asked last (the very pointer given to Ask).
    const char *Question() const { return question; }

    BitmapFont *font = nullptr;
    LClipButton *yesButton = nullptr;
    LClipButton *noButton = nullptr;
    const char *question = nullptr;
};
