#include "screens/GMainWindow.h"

#include "audio/LMusic.h"
#include "audio/LSound.h"
#include "base/Globals.h"
#include "clips/BitmapFont.h"
#include "clips/ClipLib.h"
#include "game/Game.h"
#include "pieces/SatellitePool.h"
#include "scene/LClipButton.h"
#include "screens/GWndHelp.h"
#include "screens/GWndMap.h"
#include "screens/GWndMessage.h"
#include "screens/GWndOptions.h"
#include "screens/ScreenKeys.h"

namespace {

// Steps of the hidden game per frame while quitting: the longest turn ends
// within about ten frames.
constexpr int QuitStepsPerFrame = 16;

} // namespace

const char GMainWindow::NewGameQuestion[] = "Start new game?";

GMainWindow::GMainWindow(SDL_Surface *screen, int x, int y, int w, int h)
    : LEngine(screen, x, y, w, h, false)
{
    for (ClipRow row : FramePieces)
        AddClip(ClipLibrary.Load(row, false));

    pauseText = ClipLibrary.Load(ClipRow::PauseText, false);
    if (pauseText) {
        AddClip(pauseText);
        pauseText->SetVisible(false);
    }

    // The cached strip; a font of its own when the intro was closed before
    // the library reached the row.
    windowFont = std::make_unique<BitmapFont>();
    if (const LClip *strip = ClipLibrary.Get(ClipRow::WindowFont))
        windowFont->FromSurface(strip->Surface(), GlyphOrderAscii);
    else
        windowFont->FromRow(ClipRow::WindowFont, GlyphOrderAscii);

    optionsWindow = std::make_unique<GWndOptions>(screen, windowFont.get(), 0, 0, Places.optionsW, Places.optionsH,
                                                  ClipRow::OptionsOk, ClipRow::OptionsCancel);
    optionsWindow->CentreOn(&Places.fieldArea);
    helpWindow = std::make_unique<GWndHelp>(screen, 0, 0, w, h);
    mapWindow = std::make_unique<GWndMap>(screen, 0, 0, w, h);
    messageWindow = std::make_unique<GWndMessage>(screen, windowFont.get(), Places.messageW, Places.messageH);
    helpWindow->CentreOn(nullptr);
    mapWindow->CentreOn(nullptr);
    messageWindow->CentreOn(nullptr);

    logoButton = MakeButton(ClipRow::LogoButton, SoundClick, this, false);
    logoButton2 = MakeButton(ClipRow::LogoBelowButton, SoundClick, this, false);
    newGameButton = MakeButton(ClipRow::NewGameButton, SoundClick, this, false);
    optionsButton = MakeButton(ClipRow::OptionsButton, SoundClick, this, false);
    demoButton = MakeButton(ClipRow::DemoButton, SoundClick, this, false);
    helpButton = MakeButton(ClipRow::HelpButton, SoundClick, this, false);
    quitButton = MakeButton(ClipRow::QuitButton, SoundClick, this, false);
    MarkNeedsSort();
}

GMainWindow::~GMainWindow()
{
    for (LClipButton *button :
         {logoButton, logoButton2, newGameButton, optionsButton, demoButton, helpButton, quitButton}) {
        if (button)
            RemoveClip(button, true);
    }
    // A dialog still up leaves no current scene as it goes.
    mapWindow.reset();
    optionsWindow.reset();
    messageWindow.reset();
    helpWindow.reset();
    // The game's clips live in this scene: it goes before the scene does.
    if (game) {
        game->Save();
        game.reset();
    }
    // The pool's clips were made for this scene.
    SatellitesPool.ReleaseAll();
    windowFont.reset();
}

// ---------------------------------------------------------------------------
// Pause and the windows

void GMainWindow::SetPaused(bool on)
{
    const uint8_t value = on ? 1 : 0;
    if (value == paused || !game || game->StopPending())
        return;
    paused = value;
    if (pauseText)
        pauseText->SetVisible(on);
    if (on) {
        game->Pause();
    } else {
        game->Resume();
        Music.Hold(false);
    }
}

void GMainWindow::PauseWithMusic()
{
    SetPaused(true);
    if (paused)
        Music.Hold(true);
}

void GMainWindow::OpenMap(int level)
{
    SetPaused(true);
    mapWindow->ShowLevels(level);
}

void GMainWindow::OpenHelp()
{
    SetPaused(true);
    helpWindow->SyncDontShow(Globals.DontShowBeginHelp, 1);
    helpWindow->Show();
}

void GMainWindow::OpenOptions()
{
    SetPaused(true);
    optionsWindow->LoadSettings(Globals);
    optionsWindow->Show();
}

void GMainWindow::AskNewGame()
{
    SetPaused(true);
    messageWindow->Ask(ClipRow::NewGameYes, ClipRow::NewGameNo, ClipRow::NewGameHeader, NewGameQuestion, nullptr);
}

void GMainWindow::StopGame()
{
    // A paused game would never finish its turn (and a stopping one cannot
    // be resumed): it goes on, hidden.
    SetPaused(false);
    game->StopAfterTurn();
}

void GMainWindow::RequestDemo()
{
    if (!game)
        return;
    StopGame();
    demoRequested = 1;
}

void GMainWindow::QuitRequest(int result)
{
    if (!game) {
        Close(result, 0);
        return;
    }
    StopGame();
    quitRequested = 1;
}

void GMainWindow::Close(int result, int detail)
{
    // A close from outside (Alt+F4, the window manager) quits like the quit
    // button: the game finishes its turn hidden and is saved whole, so a
    // won level is not lost. Once the game is gone the window really closes.
    if (game && !quitRequested) {
        QuitRequest(result);
        return;
    }
    LEngine::Close(result, detail);
}

bool GMainWindow::SaveAsItStands()
{
    if (!game || game->StopPending())
        return false;
    // The player's own game was saved when the demonstration began.
    if (game->InDemonstration())
        return true;
    const int state = game->State();
    if (state != WAIT_PLAYER && state != WAIT_CLOUD && state != NEW_GAME && !game->Snapshot().rules.needNewGame)
        return false;
    game->Save();
    return true;
}

GameHost::Window GMainWindow::KindOf(const LEngine *window) const
{
    if (window && window == mapWindow.get())
        return Window::Map;
    if (window && window == helpWindow.get())
        return Window::Help;
    return Window::Other;
}

bool GMainWindow::HelpDontShowAgain() const
{
    bool value = Globals.DontShowBeginHelp;
    helpWindow->SyncDontShow(value, 0);
    return value;
}

bool GMainWindow::PointerPosition(int &px, int &py) const
{
    if (!pointerKnown)
        return false;
    px = pointerX;
    py = pointerY;
    return true;
}

void GMainWindow::NotePointer(int sx, int sy)
{
    pointerKnown = true;
    pointerX = sx - x;
    pointerY = sy - y;
}

// ---------------------------------------------------------------------------
// Showing, ticking and closing

void GMainWindow::Show()
{
    LEngine::Show();
    if (game) {
        game->Save();
        game.reset();
    }
    // The satellite pool's clips are made for this scene: the window sets
    // the pool up for every game and empties it when it goes.
    SatellitesPool.SetUp(this, Globals.Speed);
    game = std::make_unique<Game>(*this);
    game->Begin();
}

void GMainWindow::Update(int elapsedMs, int frameMs)
{
    // Once quitting, the hidden game runs several steps of the same length
    // in one frame, so that its turn ends (and the program with it) well
    // within a second even when a logout sends SIGKILL soon after.
    const int steps = quitRequested ? QuitStepsPerFrame : 1;
    for (int i = 0; i < steps && (i == 0 || (game && shown)); ++i)
        Step(elapsedMs, frameMs);
}

void GMainWindow::Step(int elapsedMs, int frameMs)
{
    if (!paused)
        LEngine::Update(elapsedMs, frameMs);

    // Quitting during the demonstration: the player's own game was saved
    // when the demonstration began.
    if (quitRequested && game && game->InDemonstration()) {
        game->Save();
        game.reset();
        Close(DialogAccepted, 0);
        return;
    }

    if ((demoRequested || quitRequested) && game && game->CanStopNow()) {
        game->Save();
        if (demoRequested) {
            game->StartDemonstration();
            demoRequested = 0;
        } else {
            game.reset();
            // Closing the root scene ends the main-window stage.
            Close(DialogAccepted, 0);
            return;
        }
    }

    if (!paused && game)
        game->Tick(elapsedMs);
}

void GMainWindow::OnChildClosed(LEngine *child, int result, int detail)
{
    SetPaused(false);
    if (game)
        game->OnWindowClosed(child, result, detail);

    if (child == optionsWindow.get()) {
        if (result == DialogAccepted) {
            ApplyOptions();
        } else {
            // The dialog may have switched the music for its preview.
            ApplyMusicSettings();
        }
    } else if (child == messageWindow.get()) {
        // Once the player has asked to quit (or for the demonstration) the
        // game is on its way out: a new game would cancel its stop.
        if (messageWindow->Question() == NewGameQuestion && result == DialogAccepted && game && !quitRequested
            && !demoRequested)
            game->NewGameCommand();
    }
}

void GMainWindow::ApplyOptions()
{
    const int oldSpeed = Globals.Speed;
    optionsWindow->StoreSettings(Globals);
    // The video mode is chosen once at start-up; a changed full-screen
    // setting takes effect at the next start.
    if (game && Globals.Speed != oldSpeed) {
        SatellitesPool.SetUp(this, Globals.Speed);
        game->ApplySpeed();
    }
    Sound.SetVolume(Globals.SoundVolume, -1);
    Sound.enabled = Globals.SoundOn;
    ApplyMusicSettings();
}

void GMainWindow::ApplyMusicSettings()
{
    Music.SetVolume(Globals.MusicVolume);
    Music.SetOn(Globals.MusicOn);
}

void GMainWindow::ToggleMusic()
{
    Globals.MusicOn = !Globals.MusicOn;
    // Music switched off by its slider has no volume left to come back at.
    if (Globals.MusicOn && Globals.MusicVolume < GWndOptions::OffThreshold)
        Globals.MusicVolume = GlobalSettings().MusicVolume;
    ApplyMusicSettings();
}

// ---------------------------------------------------------------------------
// Input

int GMainWindow::OnKeyDown(int keySymbol, int modifiers)
{
    if (paused) {
        // While paused a key only resumes.
        SetPaused(false);
        return 0;
    }
    LEngine::OnKeyDown(keySymbol, modifiers);
    if (keySymbol == keys::Space)
        PauseWithMusic();
    if (keySymbol == keys::M)
        ToggleMusic();
    if (!game)
        return 0;
    if (keySymbol == keys::F1)
        game->ShowBeginHelp();
    return 0;
}

LClipControl *GMainWindow::OnLeftDown(int sx, int sy)
{
    NotePointer(sx, sy);
    // A button under the stylus is pressed even when the press resumes.
    LClipControl *control = LEngine::OnLeftDown(sx, sy);
    if (paused) {
        SetPaused(false);
        return nullptr;
    }
    if (control)
        return control;
    if (game)
        game->OnLeftDown(sx, sy);
    return nullptr;
}

LClipControl *GMainWindow::OnLeftUp(int sx, int sy)
{
    NotePointer(sx, sy);
    LEngine::OnLeftUp(sx, sy);
    return nullptr;
}

LClipControl *GMainWindow::OnMouseMove(int sx, int sy)
{
    NotePointer(sx, sy);
    return LEngine::OnMouseMove(sx, sy);
}

int GMainWindow::OnRightDown(int, int)
{
    if (paused)
        SetPaused(false);
    return 0;
}

void GMainWindow::OnActivate(bool gained)
{
    if (!gained)
        PauseWithMusic();
}

void GMainWindow::OnControl(LClipControl *control)
{
    if (!control)
        return;
    if (control == newGameButton) {
        AskNewGame();
    } else if (control == optionsButton) {
        OpenOptions();
    } else if (control == demoButton) {
        RequestDemo();
    } else if (control == helpButton) {
        if (game)
            game->ShowBeginHelp();
    } else if (control == quitButton) {
        QuitRequest(0);
    }
    // The logo buttons do nothing.
}
