#pragma once

#include <SDL/SDL.h>

constexpr int ScreenWidth = 320;
constexpr int ScreenHeight = 240;

// The display surface; root scenes draw into it. Null until the video mode
// is set.
extern SDL_Surface *ScreenSurface;
// Set when the video mode has been established: the main loop then
// re-targets and repaints every shell scene and flips the screen once.
extern bool RedrawAll;

// Sets the 320x240 mode once per process: full screen at the display's
// depth, or a frameless window when full screen is refused (which clears
// Globals.FullScreen). Later calls do nothing. Returns false when no mode
// could be set; the caller then ends the program with exit code 1.
bool InitVideoMode();

// Moves the window to the stored position, or centres it when the position
// is unset or off the display.
void PlaceMainWindow();

// Sets the window and icon captions to the application title and returns
// the native window, or null where windows cannot be found and moved
// (always, on this platform).
void *FindMainWindow();

// Places the window found by FindMainWindow; nothing when there is none.
void MoveMainWindow(int x, int y, int w, int h);

// Forgets the mode so that a later InitVideoMode sets it again (tests that
// start and quit the media library more than once).
void ResetVideoModeForTests();
