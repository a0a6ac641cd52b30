#include "screens/GWndMessage.h"

#include "audio/LSound.h"
#include "clips/BitmapFont.h"
#include "clips/ClipLib.h"
#include "scene/LClipButton.h"
#include "screens/ScreenKeys.h"

namespace {

constexpr int RowMessageBackground = 127;
constexpr int FirstLineY = 32;
constexpr int SecondLineY = 52;
constexpr int SingleLineY = 42; // halfway between the two lines
constexpr int TextSpacing = -1;

}

GWndMessage::GWndMessage(SDL_Surface *screen, BitmapFont *font, int w, int h)
    : LEngine(screen, 0, 0, w, h, false), font(font)
{
}

void GWndMessage::Ask(LEngine **newHolder, int yesRow, int noRow, int headerRow, const char *firstLine,
                      const char *secondLine)
{
    Show(newHolder);
    question = firstLine;

    StampClip(ClipLibrary.Load(RowMessageBackground, false));
    // The header and the buttons of an earlier question go.
    RemoveAllClips(true);
    yesButton = nullptr;
    noButton = nullptr;
    AddClip(ClipLibrary.Load(headerRow, false));

    if (font && font->IsReady() && surface) {
        if (secondLine) {
            font->DrawCentered(surface, SecondLineY, secondLine, TextSpacing);
            if (firstLine)
                font->DrawCentered(surface, FirstLineY, firstLine, TextSpacing);
        } else if (firstLine) {
            font->DrawCentered(surface, SingleLineY, firstLine, TextSpacing);
        }
    }

    yesButton = MakeButton(yesRow, SoundClick, this, false);
    if (noRow != 0)
        noButton = MakeButton(noRow, SoundClick, this, false);
}

void GWndMessage::OnControl(LClipControl *control)
{
    if (!control)
        return;
    if (control == yesButton)
        Close(DialogAccepted, 0);
    else if (control == noButton)
        Close(DialogCancelled, 0);
}

int GWndMessage::OnKeyDown(int keySymbol, int modifiers)
{
    if (keySymbol == keys::Enter || keySymbol == keys::PadEnter)
        Close(DialogAccepted, 0);
    else if (keySymbol == keys::Escape)
        Close(DialogCancelled, 0);
    return LEngine::OnKeyDown(keySymbol, modifiers);
}
