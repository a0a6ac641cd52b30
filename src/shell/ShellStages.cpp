#include "shell/ShellStages.h"

#include "scene/LEngine.h"
#include "screens/GMainWindow.h"
#include "screens/GWndIntro.h"
#include "shell/Video.h"

StageFactories GameStages()
{
    StageFactories stages;
    stages.createIntro = CreateIntroScene;
    stages.createMainWindow = CreateMainWindowScene;
    return stages;
}

LEngine *CreateIntroScene(SDL_Surface *screen)
{
    return new GWndIntro(screen, 0, 0, ScreenWidth, ScreenHeight);
}

LEngine *CreateMainWindowScene(SDL_Surface *screen, bool appInactive)
{
    auto *window = new GMainWindow(screen, 0, 0, ScreenWidth, ScreenHeight);
    // The focus state at creation: with no game yet this pauses nothing;
    // later focus losses pause the game.
    window->SetPaused(appInactive);
    return window;
}
