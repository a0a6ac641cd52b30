// Setting up: a new game, the level map and the begin help, and moving
// from one level to the next.

#include "game/Game.h"

#include "clips/LClip.h"
#include "pieces/Drop.h"

void Game::EnterNewGame()
{
    tips.NewGame();
    if (savingText)
        savingText->SetVisible(false);
    stopPending = false;
    DeleteClip(gameOverClip);
    rainCarrier->SetState(Drop::Resting);
    rules.NewGame();
}

void Game::NextLevel()
{
    if (Enter(NEXT_LEVEL))
        rules.NextRound();
}

void Game::LevelLost()
{
    // One level back, or a new game from the first level; the level number
    // changes only when the game really moves on, so a second tap before
    // the next tick cannot take it back twice.
    if (rules.HasRoundBefore()) {
        if (Enter(NEXT_LEVEL))
            rules.LoseRound();
    } else {
        Enter(NEW_GAME);
    }
}

void Game::ShowMapAfterLoad()
{
    if (!Enter(SHOW_MAP_AFTER_LOAD))
        return;
    rules.KeepReturnState();
    if (shown && !demo)
        host.OpenMap(rules.Round());
}

void Game::ShowBeginHelp()
{
    const bool entered = Enter(BEGIN_HELP);
    rules.HelpAsked();
    if (!entered)
        return;
    rules.KeepReturnState();
    host.OpenHelp();
}
