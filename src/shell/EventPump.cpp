#include "shell/EventPump.h"

#include "audio/LMusic.h"
#include "base/Globals.h"
#include "scene/LEngine.h"
#include "shell/Video.h"

#include <csignal>

namespace {

constexpr int ButtonLeft = 1;
constexpr int ButtonRight = 3;
constexpr int WheelUp = 4;
constexpr int WheelDown = 5;

// What the event code keeps from one event to the next.
struct EventContext {
    // Set from Alt+Enter until a key is released: key repeat sends the same
    // key again, and one press must switch the mode only once.
    bool enterSwitched = false;

    // A drag follows the pointer on the desktop where its position there can
    // be read: the window keeps the offset it had from the pointer at the
    // press.
    bool dragOnDesktop = false;
    int dragPointerX = 0;
    int dragPointerY = 0;
    int dragWindowX = 0;
    int dragWindowY = 0;

    // A request to end not yet carried out, and one carried out in this run.
    bool quitAllAsked = false;
    bool quittingAll = false;
};

EventContext events;

// Set by the signal handler; the pump turns it into a request. Kept out of
// the context, as a signal handler may only write such a flag.
volatile std::sig_atomic_t quitSignal = 0;

bool IsEnter(SDLKey key)
{
    return key == SDLK_RETURN || key == SDLK_KP_ENTER;
}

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

void HandleActivation(const SDL_ActiveEvent &active)
{
    if (active.state == SDL_APPMOUSEFOCUS)
        return;
    if (CurrentScene)
        CurrentScene->OnActivate(active.gain != 0);
    if (active.gain != 0)
        Music.Resume();
    else
        Music.Pause();
    Program.appInactive = active.gain == 0;
}

// False for Alt+F4 and when a mode switch left no display.
bool HandleKeyDown(const SDL_KeyboardEvent &key)
{
    if (IsEnter(key.keysym.sym) && (key.keysym.mod & KMOD_ALT)) {
        // Never reaches the scene: a dialog would take it for OK.
        if (events.enterSwitched)
            return true;
        events.enterSwitched = true;
        return ToggleFullScreen();
    }
    if (key.keysym.sym == SDLK_F4) {
        if (key.keysym.mod & KMOD_ALT)
            return false;
        // Only the stored choice changes; the mode is kept until the next
        // start.
        Globals.FullScreen = !Globals.FullScreen;
    }
    if (CurrentScene)
        CurrentScene->OnKeyDown(key.keysym.sym, key.keysym.mod);
    return true;
}

void HandleKeyUp(const SDL_KeyboardEvent &key)
{
    if (events.enterSwitched) {
        // Enter's own release may be lost to the window that the switch
        // replaced; Alt's release ends the press as well.
        events.enterSwitched = false;
        if (IsEnter(key.keysym.sym))
            return;
    }
    if (CurrentScene)
        CurrentScene->OnKeyUp(key.keysym.sym, key.keysym.mod);
}

void HandleMotion(const SDL_MouseMotionEvent &motion)
{
    int x = 0;
    int y = 0;
    DisplayToScreenClamped(CurrentDisplayGeometry(), motion.x, motion.y, x, y);
    if (CurrentScene)
        CurrentScene->OnMouseMove(x, y);
}

void StartWindowDrag()
{
    Program.windowDrag = true;
    SDL_GetRelativeMouseState(&Program.dragRefX, &Program.dragRefY);
    events.dragOnDesktop = DesktopPointer(events.dragPointerX, events.dragPointerY);
    events.dragWindowX = Globals.MainWindowPosX;
    events.dragWindowY = Globals.MainWindowPosY;
}

void HandleButtonDown(const SDL_MouseButtonEvent &button)
{
    int x = 0;
    int y = 0;
    // A press on the border around the enlarged screen touches nothing.
    if (!DisplayToScreen(CurrentDisplayGeometry(), button.x, button.y, x, y))
        return;
    if (button.button == ButtonLeft && y < DragStripHeight)
        StartWindowDrag();
    if (!CurrentScene)
        return;
    switch (button.button) {
    case ButtonLeft:
        CurrentScene->OnLeftDown(x, y);
        break;
    case ButtonRight:
        CurrentScene->OnRightDown(x, y);
        break;
    case WheelDown:
        CurrentScene->OnWheelDown(x, y);
        break;
    case WheelUp:
        CurrentScene->OnWheelUp(x, y);
        break;
    default:
        break;
    }
}

void HandleButtonUp(const SDL_MouseButtonEvent &button)
{
    // A release on the border still ends the press, at the screen's edge.
    int x = 0;
    int y = 0;
    DisplayToScreenClamped(CurrentDisplayGeometry(), button.x, button.y, x, y);
    if (button.button == ButtonLeft) {
        if (CurrentScene)
            CurrentScene->OnLeftUp(x, y);
        Program.windowDrag = false;
    } else if (button.button == ButtonRight) {
        if (CurrentScene)
            CurrentScene->OnRightUp(x, y);
    }
}

} // namespace

bool DispatchEvent(const SDL_Event &event)
{
    switch (event.type) {
    case SDL_ACTIVEEVENT:
        HandleActivation(event.active);
        break;
    case SDL_KEYDOWN:
        return HandleKeyDown(event.key);
    case SDL_KEYUP:
        HandleKeyUp(event.key);
        break;
    case SDL_MOUSEMOTION:
        HandleMotion(event.motion);
        break;
    case SDL_MOUSEBUTTONDOWN:
        HandleButtonDown(event.button);
        break;
    case SDL_MOUSEBUTTONUP:
        HandleButtonUp(event.button);
        break;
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
    while (!events.quitAllAsked && SDL_PollEvent(&event)) {
        if (!DispatchEvent(event))
            return false;
    }
    if (quitSignal != 0) {
        quitSignal = 0;
        RequestQuitAll();
    }
    if (events.quitAllAsked) {
        events.quitAllAsked = false;
        // Once only: a second close would end the main window before its
        // game has finished its turn.
        const bool rootAlreadyAsked = events.quittingAll;
        events.quittingAll = true;
        CloseDialogs();
        if (CurrentScene && !rootAlreadyAsked)
            CurrentScene->Close(0, 0);
    } else if (events.quittingAll) {
        CloseDialogs();
    }
    return true;
}

void RequestQuitAll()
{
    events.quitAllAsked = true;
}

bool QuittingAll()
{
    return events.quittingAll;
}

void ForgetQuitAll()
{
    events.quitAllAsked = false;
    events.quittingAll = false;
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
    if (events.dragOnDesktop && DesktopPointer(x, y)) {
        Globals.MainWindowPosX = events.dragWindowX + x - events.dragPointerX;
        Globals.MainWindowPosY = events.dragWindowY + y - events.dragPointerY;
        PlaceMainWindow();
        return;
    }
    SDL_GetRelativeMouseState(&x, &y);
    Globals.MainWindowPosX += x - Program.dragRefX;
    Globals.MainWindowPosY += y - Program.dragRefY;
    Program.dragRefX = x;
    Program.dragRefY = y;
    PlaceMainWindow();
}
