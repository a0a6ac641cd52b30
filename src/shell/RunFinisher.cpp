/*
 * Pushes one quit event per current scene, remembering that scene so repeated calls add none.
 */
#include "shell/RunFinisher.h"

#include "scene/LEngine.h"

#include <SDL/SDL.h>

void RunFinisher::Step()
{
    if (!CurrentScene || CurrentScene == closing)
        return;
    closing = CurrentScene;
    SDL_Event quit;
    SDL_memset(&quit, 0, sizeof quit);
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
}
