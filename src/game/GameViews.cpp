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
    v.state = rules.State();
    v.previousState = rules.Previous();
    v.returnState = rules.ReturnState();
    v.round = rules.round;
    v.score = rules.score;
    v.percent = rules.percent;
    v.beginDrops = rules.beginDrops;
    v.needNewGame = rules.needNewGame;
    v.paused = paused;
    v.shown = shown;
    v.stopPending = stopPending;
    v.skipBeginHelp = rules.skipBeginHelp;
    v.saveResumable = saveResumable;
    v.columnRemovalLight = rules.columnRemovalLight;
    v.losingLevel = rules.losingLevel;
    v.columnsToStrike = columnsToStrike;
    v.rainbowPending = rainbowPending;
    v.ringNeedsRotation = ringNeedsRotation;
    v.removeLeftColumn = rules.removeLeftColumn;
    v.struckColumn = struckColumn;
    v.missingColour = missingColour;
    v.badTaps = badTaps;
    v.ringCountShown = ringCountShown;
    v.flyingBonuses = flying.size();
    v.demo = demo;
    v.demoTapPending = demoTapPending;
    v.demoTapX = demoTapX;
    v.demoTapY = demoTapY;
    v.addDropWave = rules.CounterAddDropWave;
    v.addDropWaveNumber = rules.CounterAddDropWaveNumber;
    v.addDrop = rules.CounterAddDrop;
    v.rotateRing = rules.CounterRotateSkipDrops;
    v.bonusLight = rules.CounterAddBonusLight();
    v.bonusLightGor = rules.CounterAddBonusLightGor();
    v.bonusDrops = rules.CounterAddBonusDrops();
    v.numberAddDrop = rules.CounterNumberAddDrop;
    v.cloudBlink = rules.CounterClickOnCloudBlink;
    v.cloudWait = rules.CounterClickOnCloudWait;
    v.waitFirstOnTree = rules.CounterWaitFirstOnTree;
    v.tipsTimer = rules.tipsTimer;
    v.endWait = rules.endWait;
    v.demoStep = demoStep;
    v.clearTimer = rules.clearTimer;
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
