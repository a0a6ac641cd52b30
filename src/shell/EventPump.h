#pragma once

#include <SDL/SDL.h>

// Pressing the stylus in this top strip of the frameless window starts
// dragging the window.
constexpr int DragStripHeight = 16;

// False while the program has the input focus; handed to the main window
// when it is created.
extern bool AppInactive;
// The window follows the pointer while set; the reference point is the
// relative pointer motion read when the drag started or last followed.
extern bool WindowDrag;
extern int DragRefX;
extern int DragRefY;

// Turns one media-library event into calls on CurrentScene, with pointer
// positions mapped from the display back to the 320x240 screen (presses on
// the border around it are dropped). Alt+Enter switches between full screen
// and a window and is not passed on. Returns false for Alt+F4, for the
// system's quit request and when a mode switch left no display; true
// otherwise.
bool DispatchEvent(const SDL_Event &event);

// Dispatches every queued event. Returns false at once when DispatchEvent
// does, leaving the rest of the queue for the next pass (and on every pass
// once the display is lost); true once the queue is empty.
bool PumpEvents();

// True while a key that the media library repeats is held down: any key
// but the modifier and lock keys.
bool RepeatableKeyHeld();

// One window-follow step of a drag: moves the stored window position with
// the pointer and places the window there. Where the window system tells
// the pointer's desktop position, the window keeps the offset it had from
// the pointer at the press; elsewhere it moves by the difference of the
// pointer's relative motion since this step and since the last one.
void FollowPointer();
