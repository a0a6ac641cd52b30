#pragma once

#include "pieces/PlayArea.h"
#include "shell/DisplayGeometry.h"
#include "shell/ProgramState.h"

#include <SDL/SDL.h>

constexpr int ScreenWidth = playarea::ScreenW;
constexpr int ScreenHeight = playarea::ScreenH;

// Names the variable through which a player forces the scale factor.
constexpr const char *ScaleVariable = "RAINBOWDROPS_SCALE";

// The enlargement chosen on the command line, 1..MaxDisplayScale, in place
// of the scale variable's; 0 leaves it to the variable. Taken by the next
// InitVideoMode.
void SetScaleForRun(int scale);

// Called before the media library's video part starts: leaves out what the
// window system would load for text entry, which the game has none of.
void PrepareVideoStart();

// Opens the display once per process: full screen at the desktop's own
// resolution with the screen enlarged by the largest whole factor that
// fits, or, when full screen is not the stored choice or is refused (which
// clears Globals.FullScreen), a frameless window of the screen enlarged.
// Later calls do nothing. Returns false when no mode could be set; the
// caller then ends the program with exit code 1.
bool InitVideoMode();

// Switches between full screen and a window at once and stores the choice
// in Globals.FullScreen. When the other mode is refused the current one is
// set again and true is returned. False when not even that succeeds: no
// display is left, and DisplayLost() tells the event pump to end the run.
bool ToggleFullScreen();

// True after a mode switch left the program without a display.
bool DisplayLost();

// True while the game is shown full screen, whatever the stored choice
// says (F4 changes only that). Without a display of its own (tests that
// set their own video surface), what that surface shows.
bool ShownFullScreen();

// Where the screen sits on the display. Scale 1 at (0, 0) while the screen
// surface is the display itself (before InitVideoMode, and in tests that
// set Program.screenSurface to a video surface of their own).
const DisplayGeometry &CurrentDisplayGeometry();

// The real display surface, or null when there is none of its own.
SDL_Surface *DisplaySurface();

// The desktop size read before the first mode was set; 0 when unknown.
int DesktopWidth();
int DesktopHeight();

// Puts these rectangles of the screen (screen coordinates, inside it) on
// the display, enlarged, and updates them there.
void PresentScreenRects(const SDL_Rect *rects, int count);

// Puts the whole screen on the display with black borders around it and
// flips the display.
void PresentWholeScreen();

// Moves the window to the stored position, or centres it (and stores that)
// when the position is unset or leaves none of the window's top strip on
// the desktop.
void PlaceMainWindow();

// Adds a note to the window caption after the application title ("" for
// none) and sets the caption at once.
void SetCaptionNote(const char *note);

// Sets the window and icon captions to the application title and returns
// the native window (the media library's window-system information, an
// SDL_SysWMinfo), or null where windows cannot be found and moved: drivers
// other than X11.
void *FindMainWindow();

// Moves the window found by FindMainWindow to (x, y) on the desktop; its
// size is the display mode's. Nothing in full screen or without a window.
void MoveMainWindow(int x, int y, int w, int h);

// The pointer's position on the desktop, where the window system tells it
// (X11); false elsewhere.
bool DesktopPointer(int &x, int &y);

// Forgets the mode so that a later InitVideoMode sets it again (tests that
// start and quit the media library more than once), and any desktop size
// given below.
void ResetVideoModeForTests();

// The desktop size the next InitVideoMode works with in place of the one
// the media library reports (headless drivers report none, or one of their
// own); 0 or less for a desktop of unknown size.
void SetDesktopSizeForTests(int w, int h);
