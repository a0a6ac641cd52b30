#include "shell/ShellStages.h"

#include "scene/LEngine.h"
#include "shell/Video.h"

namespace {

// A plain full-screen scene standing in for a screen that is not built
// yet: the intro one closes itself on its first tick, the main window one
// stays until it is closed (Alt+F4).
class PlaceholderScene : public LEngine {
public:
    PlaceholderScene(SDL_Surface *screen, bool closeOnFirstTick, Uint8 r, Uint8 g, Uint8 b)
        : LEngine(screen, 0, 0, ScreenWidth, ScreenHeight, false),
          closeOnFirstTick(closeOnFirstTick), r(r), g(g), b(b)
    {
    }

    void Show(LEngine **holder) override
    {
        LEngine::Show(holder);
        if (surface)
            SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, r, g, b));
    }

    void Tick(int elapsedMs, int frameMs) override
    {
        LEngine::Tick(elapsedMs, frameMs);
        if (closeOnFirstTick && CurrentScene == this)
            Close(0, 0);
    }

private:
    bool closeOnFirstTick;
    Uint8 r, g, b;
};

}

StageFactories GameStages()
{
    StageFactories stages;
    stages.createIntro = CreateIntroScene;
    stages.createMainWindow = CreateMainWindowScene;
    return stages;
}

LEngine *CreateIntroScene(SDL_Surface *screen)
{
    return new PlaceholderScene(screen, true, 0, 0, 0);
}

LEngine *CreateMainWindowScene(SDL_Surface *screen, bool)
{
    return new PlaceholderScene(screen, false, 40, 90, 160);
}
