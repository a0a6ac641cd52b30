#pragma once

#include <SDL/SDL.h>

#include <functional>

class LEngine;

// The shell's screens, in the order they follow one another.
enum class ShellStage { Intro, MainWindow, Ended };

// Makes the root scene of each stage on the screen surface. A stage whose
// factory is empty or returns null is passed over. The shell shows the
// scene, deletes it once it has closed and goes on to the next stage.
struct StageFactories {
    std::function<LEngine *(SDL_Surface *screen)> createIntro;
    std::function<LEngine *(SDL_Surface *screen, bool appInactive)> createMainWindow;
};

// The game's own screens.
StageFactories GameStages();

LEngine *CreateIntroScene(SDL_Surface *screen);
LEngine *CreateMainWindowScene(SDL_Surface *screen, bool appInactive);
