// Saving and resuming the running game.

#include "game/Game.h"

bool Game::Load()
{
    // No saved game is resumed yet: a new game starts.
    return false;
}

void Game::Save()
{
}

bool Game::CanStopNow()
{
    if (demo)
        return true;
    if (iGameState == PRE_END_LEVEL_BAD || iGameState == END_LEVEL_BAD) {
        // A lost level is never resumed.
        NeedNewGame = true;
        return true;
    }
    return stopPending && (iGameState == WAIT_PLAYER || iGameState == IDLE);
}
