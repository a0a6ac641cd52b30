#include "shell/EventPump.h"

#include "audio/LMusic.h"
#include "base/Globals.h"
#include "scene/LEngine.h"
#include "shell/Video.h"

bool AppInactive = false;
bool WindowDrag = false;
int DragRefX = 0;
int DragRefY = 0;

namespace {

constexpr int ButtonLeft = 1;
constexpr int ButtonRight = 3;
constexpr int WheelUp = 4;
constexpr int WheelDown = 5;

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
        if (CurrentScene)
            CurrentScene->OnKeyUp(event.key.keysym.sym, event.key.keysym.mod);
        break;

    case SDL_MOUSEMOTION:
        if (CurrentScene)
            CurrentScene->OnMouseMove(event.motion.x, event.motion.y);
        break;

    case SDL_MOUSEBUTTONDOWN: {
        int x = event.button.x;
        int y = event.button.y;
        switch (event.button.button) {
        case ButtonLeft:
            if (y < DragStripHeight) {
                WindowDrag = true;
                SDL_GetRelativeMouseState(&DragRefX, &DragRefY);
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

    case SDL_MOUSEBUTTONUP:
        if (event.button.button == ButtonLeft) {
            if (CurrentScene)
                CurrentScene->OnLeftUp(event.button.x, event.button.y);
            WindowDrag = false;
        } else if (event.button.button == ButtonRight) {
            if (CurrentScene)
                CurrentScene->OnRightUp(event.button.x, event.button.y);
        }
        break;

    case SDL_VIDEOEXPOSE:
        if (ScreenSurface)
            SDL_Flip(ScreenSurface);
        break;

    case SDL_QUIT:
        // The window manager's close (its Alt+F4) and SIGINT/SIGTERM arrive
        // as this request; it closes the current scene as Alt+F4 does.
        return false;

    default:
        break;
    }
    return true;
}

bool PumpEvents()
{
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (!DispatchEvent(event))
            return false;
    }
    return true;
}

void FollowPointer()
{
    int x = 0;
    int y = 0;
    SDL_GetRelativeMouseState(&x, &y);
    Globals.MainWindowPosX += x - DragRefX;
    Globals.MainWindowPosY += y - DragRefY;
    DragRefX = x;
    DragRefY = y;
    PlaceMainWindow();
}
