#pragma once

#include "shell/ProgramState.h"

#include <SDL/SDL.h>

// Pressing the stylus in this top strip of the frameless window starts
// dragging the window.
constexpr int DragStripHeight = 16;

// Turns one media-library event into calls on CurrentScene, with pointer
// positions mapped from the display back to the 320x240 screen (presses on
// the border around it are dropped). Alt+Enter switches between full screen
// and a window and is not passed on. The system's quit request (the window
// manager's close; SIGINT and SIGTERM as the media library reports them)
// asks the whole program to end (RequestQuitAll). Returns false for Alt+F4
// and when a mode switch left no display; true otherwise.
bool DispatchEvent(const SDL_Event &event);

// Dispatches the queued events and carries out a request to end the
// program; events queued after the request wait for the next pass. Returns
// false at once when DispatchEvent does, leaving the rest of the queue for
// the next pass (and on every pass once the display is lost); true
// otherwise.
bool PumpEvents();

// Asks the whole program to end, whatever dialogs are open: the next
// PumpEvents closes every dialog and then the root scene, which ends as its
// quit does (the main window lets the game finish its turn hidden and saves
// it); dialogs that open meanwhile are closed too, and no later screen
// opens. The request lasts until the main loop has ended.
void RequestQuitAll();
// True from the PumpEvents that carried out such a request until the main
// loop ends.
bool QuittingAll();
// Forgets the request; the main loop does so when it ends.
void ForgetQuitAll();

// SIGTERM, SIGINT and SIGHUP become requests to end the program: a logout
// or a closed terminal then saves everything as a quit does. Installed
// after the media library's video part started, in place of its own
// handlers.
void CatchQuitSignals();

// True while a key that the media library repeats is held down: any key
// but the modifier and lock keys.
bool RepeatableKeyHeld();

// One window-follow step of a drag: moves the stored window position with
// the pointer and places the window there. Where the window system tells
// the pointer's desktop position, the window keeps the offset it had from
// the pointer at the press; elsewhere it moves by the difference of the
// pointer's relative motion since this step and since the last one.
void FollowPointer();
