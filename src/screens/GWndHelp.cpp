/*
 * Shows the help picture with the version line and carries the player's choice between the
 * settings and a check box. GMainWindow::OpenHelp fills the box from the setting before Show, and
 * clicks then change only the box. OK and Enter write it back before closing; Escape leaves the
 * setting alone.
 */
#include "screens/GWndHelp.h"

#include "audio/LSound.h"
#include "base/Globals.h"
#include "clips/BitmapFont.h"
#include "clips/ClipLib.h"
#include "scene/LClipButton.h"
#include "scene/LClipCheckBox.h"
#include "screens/ScreenKeys.h"

#include <string>

namespace {

// Where the help window writes on its picture, in its own pixels.
constexpr struct {
    int versionY; // the centred version line
} Layout = {230};

} // namespace

GWndHelp::GWndHelp(SDL_Surface *screen, int x, int y, int w, int h)
    : LEngine(screen, x, y, w, h, false)
{
    okButton = MakeButton(ClipRow::HelpOk, SoundClick, this, false);
    dontShowBox = MakeCheckBox(ClipRow::HelpDontShowBox, SoundClick, this, false);
}

void GWndHelp::SyncDontShow(bool &value, int direction)
{
    // Without a box, value stays as the caller passed it, in either direction.
    if (!dontShowBox)
        return;
    if (direction == 1)
        dontShowBox->SetChecked(value);
    else
        value = dontShowBox->checked != 0;
}

void GWndHelp::Show()
{
    LEngine::Show();
    StampClip(ClipLibrary.Load(ClipRow::HelpBackground, false));

    const LClip *smallFont = ClipLibrary.Get(ClipRow::SmallFont);
    // Lacking the font strip or a surface, the window still opens, only without its version line.
    if (!smallFont || !surface)
        return;
    BitmapFont font;
    if (font.FromSurface(smallFont->Surface(), GlyphOrderAscii)) {
        const std::string version = "V. " + Globals.ver;
        font.DrawCentered(surface, Layout.versionY, version.c_str(), 0);
    }
}

void GWndHelp::OnControl(LClipControl *control)
{
    if (!control)
        return;
    if (control == okButton) {
        SyncDontShow(Globals.DontShowBeginHelp, 0);
        Close(0, 0);
    } else if (control == dontShowBox) {
        dontShowBox->Toggle();
    }
}

int GWndHelp::OnKeyDown(int keySymbol, int modifiers)
{
    if (keySymbol == keys::Enter || keySymbol == keys::PadEnter) {
        SyncDontShow(Globals.DontShowBeginHelp, 0);
        Close(DialogAccepted, 0);
    } else if (keySymbol == keys::Escape) {
        // A toggled box now differs from the setting until OpenHelp loads it again.
        Close(DialogCancelled, 0);
    }
    return LEngine::OnKeyDown(keySymbol, modifiers);
}
