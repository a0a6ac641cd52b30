// What others see of the game and ask of it: the snapshot of its rule
// values and its clips for tools and tests, and the answers to the pieces
// and the field.

#include "game/Game.h"

#include "clips/LClip.h"
#include "pieces/Drop.h"

std::vector<const LClip *> Game::SceneClips() const
{
    return {savingText, lightClip, lightGorClip, cloudHint,  demoPointer, continueText, demoText,  dropsLabel,
            scoreBox,   dropsBox,  gameOverClip, scoreLabel, levelLabel,  levelBox,     ringCount, levelComplete};
}

GameSnapshot Game::Snapshot() const
{
    GameSnapshot v;
    v.rules = rules.Values();
    v.paused = paused;
    v.shown = shown;
    v.stopPending = stopPending;
    v.saveResumable = saveResumable;
    v.columnsToStrike = columnsToStrike;
    v.rainbowPending = rainbowPending;
    v.struckColumn = struckColumn;
    v.missingColour = missingColour;
    v.badTaps = badTaps;
    v.ringCountShown = ringCountShown;
    v.flyingBonuses = flying.size();
    v.demo = demo;
    v.demoTapPending = demoTapPending;
    v.demoTapX = demoTapX;
    v.demoTapY = demoTapY;
    v.demoStep = demoStep;
    v.ambientTimer = ambientTimer;
    v.hintTimer = hintTimer;
    return v;
}

// ---------------------------------------------------------------------------
// What the pieces and the field ask of the game

bool Game::ShowTip(TipId id, int x, int y, bool force)
{
    return tips.Show(id, x, y, nullptr, force);
}

bool Game::HideTip(TipId id)
{
    return tips.Hide(id);
}

Sparks *Game::GameSparks()
{
    return &sparks;
}

NeededPair Game::NeededColours() const
{
    return tree.NeededColours();
}

bool Game::TreeAccepts(const Drop &drop) const
{
    return tree.Accepts(drop);
}

void Game::ForceTip(TipId id, int x, int y)
{
    tips.Show(id, x, y, nullptr, true);
}

void Game::ShowTreeNeeds()
{
    tree.ShowNeeded(true);
}

int Game::BandMiddle(int x) const
{
    return sky.BandMiddle(x);
}
