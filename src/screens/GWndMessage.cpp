/*
 * Lays out a question and turns the player's answer into one of two dialog results. Ask rebuilds
 * the whole window each time: background, header, text, then buttons. The button pointers it
 * leaves behind are what OnControl compares a pressed control with, while OnKeyDown reaches the
 * same results without them.
 */
#include "screens/GWndMessage.h"

#include "audio/LSound.h"
#include "clips/BitmapFont.h"
#include "clips/ClipLib.h"
#include "scene/LClipButton.h"
#include "screens/ScreenKeys.h"

namespace {

// Where the question's text goes on the background, in the window's pixels.
constexpr struct {
    int firstLineY;
    int secondLineY;
    int singleLineY; // halfway between the two lines
    int textSpacing;
} Layout = {32, 52, 42, -1};

} // namespace

GWndMessage::GWndMessage(SDL_Surface *screen, BitmapFont *font, int w, int h)
    : LEngine(screen, 0, 0, w, h, false),
      font(font)
{
}

void GWndMessage::Ask(ClipRow yesRow, std::optional<ClipRow> noRow, ClipRow headerRow, const char *firstLine,
                      const char *secondLine)
{
    Show();
    question = firstLine;

    StampClip(ClipLibrary.Load(ClipRow::MessageBackground, false));
    // The header and the buttons of an earlier question go.
    RemoveAllClips(true);
    // Cleared along with the clips they pointed to; noButton then stays null for a question
    // without noRow.
    yesButton = nullptr;
    noButton = nullptr;
    AddClip(ClipLibrary.Load(headerRow, false));

    if (font && font->IsReady() && surface) {
        if (secondLine) {
            font->DrawCentered(surface, Layout.secondLineY, secondLine, Layout.textSpacing);
            if (firstLine)
                font->DrawCentered(surface, Layout.firstLineY, firstLine, Layout.textSpacing);
        } else if (firstLine) {
            font->DrawCentered(surface, Layout.singleLineY, firstLine, Layout.textSpacing);
        }
    }

    yesButton = MakeButton(yesRow, SoundClick, this, false);
    if (noRow)
        noButton = MakeButton(*noRow, SoundClick, this, false);
}

void GWndMessage::OnControl(LClipControl *control)
{
    // With a yes button only, noButton is null, so a null control would match it and close the
    // dialog as cancelled.
    if (!control)
        return;
    if (control == yesButton)
        Close(DialogAccepted, 0);
    else if (control == noButton)
        Close(DialogCancelled, 0);
}

int GWndMessage::OnKeyDown(int keySymbol, int modifiers)
{
    // Escape cancels even when the question shows no second button.
    if (keySymbol == keys::Enter || keySymbol == keys::PadEnter)
        Close(DialogAccepted, 0);
    else if (keySymbol == keys::Escape)
        Close(DialogCancelled, 0);
    return LEngine::OnKeyDown(keySymbol, modifiers);
}
