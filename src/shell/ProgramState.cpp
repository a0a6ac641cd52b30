#include "shell/ProgramState.h"

ProgramState Program;

SDL_Surface *&ScreenSurface = Program.screenSurface;
bool &RedrawAll = Program.redrawAll;
bool &AppInactive = Program.appInactive;
bool &WindowDrag = Program.windowDrag;
int &DragRefX = Program.dragRefX;
int &DragRefY = Program.dragRefY;
