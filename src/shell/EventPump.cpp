#include "shell/EventPump.h"

#include "audio/LMusic.h"
#include "base/Globals.h"
#include "scene/LEngine.h"
#include "shell/Video.h"

#include <csignal>

bool AppInactive = false;
bool WindowDrag = false;
int DragRefX = 0;
int DragRefY = 0;

namespace {

constexpr int ButtonLeft = 1;
constexpr int ButtonRight = 3;
constexpr int WheelUp = 4;
constexpr int WheelDown = 5;

// Set from Alt+Enter until a key is released: key repeat sends the same
// key again, and one press must switch the mode only once.
bool enterSwitched = false;

// A drag follows the pointer on the desktop where its position there can be
// read: the window keeps the offset it had from the pointer at the press.
bool dragOnDesktop = false;
int dragPointerX = 0;
int dragPointerY = 0;
int dragWindowX = 0;
int dragWindowY = 0;

bool IsEnter(SDLKey key)
{
    return key == SDLK_RETURN || key == SDLK_KP_ENTER;
}

// Set by the signal handler; the pump turns it into a request.
volatile std::sig_atomic_t quitSignal = 0;
// A request not yet carried out, and one carried out in this run.
bool quitAllAsked = false;
bool quittingAll = false;

void NoteQuitSignal(int)
{
    quitSignal = 1;
}

// Closes the scenes shown over the root, the top one first; each close
// hands the input back to the scene below, as a cancelled dialog does.
void CloseDialogs()
{
    while (CurrentScene && CurrentScene->parent) {
        LEngine *top = CurrentScene;
        top->Close(0, 0);
        if (CurrentScene == top)
            break;
    }
}

}

bool DispatchEvent(const SDL_Event &event)
{
    switch (event.type) {
    case SDL_ACTIVEEVENT:
        if (event.active.state == SDL_APPMOUSEFOCUS)
            break;
        if (CurrentScene)
            CurrentScene->OnActivate(event.active.gain != 0);
        if (event.active.gain != 0)
            Music.Resume();
        else
            Music.Pause();
        AppInactive = event.active.gain == 0;
        break;

    case SDL_KEYDOWN:
        if (IsEnter(event.key.keysym.sym) && (event.key.keysym.mod & KMOD_ALT)) {
            // Never reaches the scene: a dialog would take it for OK.
            if (enterSwitched)
                break;
            enterSwitched = true;
            return ToggleFullScreen();
        }
        if (event.key.keysym.sym == SDLK_F4) {
            if (event.key.keysym.mod & KMOD_ALT)
                return false;
            // Only the stored choice changes; the mode is kept until the
            // next start.
            Globals.FullScreen = !Globals.FullScreen;
        }
        if (CurrentScene)
            CurrentScene->OnKeyDown(event.key.keysym.sym, event.key.keysym.mod);
        break;

    case SDL_KEYUP:
        if (enterSwitched) {
            // Enter's own release may be lost to the window that the switch
            // replaced; Alt's release ends the press as well.
            enterSwitched = false;
            if (IsEnter(event.key.keysym.sym))
                break;
        }
        if (CurrentScene)
            CurrentScene->OnKeyUp(event.key.keysym.sym, event.key.keysym.mod);
        break;

    case SDL_MOUSEMOTION: {
        int x = 0;
        int y = 0;
        DisplayToScreenClamped(CurrentDisplayGeometry(), event.motion.x, event.motion.y, x, y);
        if (CurrentScene)
            CurrentScene->OnMouseMove(x, y);
        break;
    }

    case SDL_MOUSEBUTTONDOWN: {
        int x = 0;
        int y = 0;
        // A press on the border around the enlarged screen touches nothing.
        if (!DisplayToScreen(CurrentDisplayGeometry(), event.button.x, event.button.y, x, y))
            break;
        switch (event.button.button) {
        case ButtonLeft:
            if (y < DragStripHeight) {
                WindowDrag = true;
                SDL_GetRelativeMouseState(&DragRefX, &DragRefY);
                dragOnDesktop = DesktopPointer(dragPointerX, dragPointerY);
                dragWindowX = Globals.MainWindowPosX;
                dragWindowY = Globals.MainWindowPosY;
            }
            if (CurrentScene)
                CurrentScene->OnLeftDown(x, y);
            break;
        case ButtonRight:
            if (CurrentScene)
                CurrentScene->OnRightDown(x, y);
            break;
        case WheelDown:
            if (CurrentScene)
                CurrentScene->OnWheelDown(x, y);
            break;
        case WheelUp:
            if (CurrentScene)
                CurrentScene->OnWheelUp(x, y);
            break;
        default:
            break;
        }
        break;
    }

    case SDL_MOUSEBUTTONUP: {
        // A release on the border still ends the press, at the screen's edge.
        int x = 0;
        int y = 0;
        DisplayToScreenClamped(CurrentDisplayGeometry(), event.button.x, event.button.y, x, y);
        if (event.button.button == ButtonLeft) {
            if (CurrentScene)
                CurrentScene->OnLeftUp(x, y);
            WindowDrag = false;
        } else if (event.button.button == ButtonRight) {
            if (CurrentScene)
                CurrentScene->OnRightUp(x, y);
        }
        break;
    }

    case SDL_VIDEOEXPOSE:
        PresentWholeScreen();
        break;

    case SDL_QUIT:
        RequestQuitAll();
        break;

    default:
        break;
    }
    return true;
}

bool PumpEvents()
{
    // Without a display the run ends, one scene after another.
    if (DisplayLost())
        return false;
    // A request to end is carried out before the input queued after it.
    SDL_Event event;
    while (!quitAllAsked && SDL_PollEvent(&event)) {
        if (!DispatchEvent(event))
            return false;
    }
    if (quitSignal != 0) {
        quitSignal = 0;
        RequestQuitAll();
    }
    if (quitAllAsked) {
        quitAllAsked = false;
        // Once only: a second close would end the main window before its
        // game has finished its turn.
        const bool rootAlreadyAsked = quittingAll;
        quittingAll = true;
        CloseDialogs();
        if (CurrentScene && !rootAlreadyAsked)
            CurrentScene->Close(0, 0);
    } else if (quittingAll) {
        CloseDialogs();
    }
    return true;
}

void RequestQuitAll()
{
    quitAllAsked = true;
}

bool QuittingAll()
{
    return quittingAll;
}

void ForgetQuitAll()
{
    quitAllAsked = false;
    quittingAll = false;
}

void CatchQuitSignals()
{
    struct sigaction action = {};
    action.sa_handler = NoteQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
        sigaction(signal, &action, nullptr);
}

bool RepeatableKeyHeld()
{
    int count = 0;
    const Uint8 *keys = SDL_GetKeyState(&count);
    for (int key = 0; keys && key < count; ++key) {
        if (keys[key] && (key < SDLK_NUMLOCK || key > SDLK_COMPOSE))
            return true;
    }
    return false;
}

void FollowPointer()
{
    int x = 0;
    int y = 0;
    // The pointer's motion inside the window also counts the window's own
    // moves, so the window would swing back and forth on it; the desktop
    // position does not.
    if (dragOnDesktop && DesktopPointer(x, y)) {
        Globals.MainWindowPosX = dragWindowX + x - dragPointerX;
        Globals.MainWindowPosY = dragWindowY + y - dragPointerY;
        PlaceMainWindow();
        return;
    }
    SDL_GetRelativeMouseState(&x, &y);
    Globals.MainWindowPosX += x - DragRefX;
    Globals.MainWindowPosY += y - DragRefY;
    DragRefX = x;
    DragRefY = y;
    PlaceMainWindow();
}
