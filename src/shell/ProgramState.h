#pragma once

#include <SDL/SDL.h>

// The values the whole program shares while it runs, owned by the shell:
// the screen every root scene draws into and the state of the window.
// The lower layers keep their own, as they cannot reach up to the shell:
// the scene's CurrentScene, FrameDirtyList and HoverClaimed, the settings
// (Globals), the data file, the sound and music banks and the clip library.
struct ProgramState {
    // The game's 320x240 screen in the display's pixel format; root scenes
    // draw into it. Once InitVideoMode has run it is a surface of its own
    // that keeps its address for the whole run: the present step enlarges
    // it onto the real display, whatever mode that display is in. Null
    // until the mode is set.
    SDL_Surface *screenSurface = nullptr;
    // Set when the video mode has been established: the main loop then
    // re-targets and repaints every shell scene and flips the screen once.
    bool redrawAll = false;
    // False while the program has the input focus; handed to the main
    // window when it is created.
    bool appInactive = false;
    // The window follows the pointer while set; the reference point is the
    // relative pointer motion read when the drag started or last followed.
    bool windowDrag = false;
    int dragRefX = 0;
    int dragRefY = 0;
};

extern ProgramState Program;
