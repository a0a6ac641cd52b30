// The end of a level: the won level's drops rising into the rainbow, the
// lost level's lightning on every column, and the two end screens that
// wait for a tap or 30 s.

#include "game/Game.h"

#include "audio/LSound.h"
#include "clips/ClipLib.h"
#include "clips/LClip.h"
#include "scene/LEngine.h"

namespace {

constexpr int EndScreenWaitMs = 30000;
constexpr int RiseIntervalMs = 250;

} // namespace

// What both end-of-level screens show on entry.
void Game::ShowEndScreen()
{
    UpdatePercent(0);
    PlaySound(SoundGameOver);
    if (continueText)
        continueText->SetVisible(shown);
    for (LClip *clip : {dropsLabel, dropsBox})
        if (clip)
            clip->SetVisible(false);
}

void Game::EnterPreEndLevelBad()
{
    if (!Enter(PRE_END_LEVEL_BAD))
        return;
    ShowEndScreen();
    rules.StartLosing();
    columnsToStrike.clear();
    for (int c = 0; c < field.FieldW; ++c)
        columnsToStrike.push_back(c);
    ShuffleList(columnsToStrike);
}

// One column struck per visit, until none is left.
void Game::StepPreEndLevelBad()
{
    if (columnsToStrike.empty() || !shown) {
        Finish();
        return;
    }
    Lightning(columnsToStrike.back(), false);
    columnsToStrike.pop_back();
    if (continueText)
        continueText->SetVisible(!continueText->visible);
}

void Game::EnterPreEndLevelGood()
{
    if (!Enter(PRE_END_LEVEL_GOOD))
        return;
    // A loss that had begun is over: the level is won, and is saved as the
    // start of the next one.
    rules.EndLosing();
    columnsToStrike.clear();
    DeleteClip(gameOverClip);
    ShowEndScreen();
    ShowLevelComplete();
    rules.Counters().clearTimer.Set(RiseIntervalMs, true);
    tree.CloseMarkers();
    tree.RiseAll();
    if (cloudHint)
        cloudHint->SetVisible(false);
    if (demoPointer && demoPointer->visible) {
        Waypoint corner;
        corner.speed = shown ? 0.015 : 1.015;
        demoPointer->QueueWaypoint(corner, true, KeepDepth);
    }
}

void Game::StepPreEndLevelGood(int ms)
{
    if (field.IsEmpty() || !shown)
        Finish();
    else if (rules.Counters().clearTimer.Advance(ms))
        field.RaiseRandomTopDrop();
    Blink(continueText, ms);
    UpdatePercent(0);
}

void Game::EnterEndLevelGood()
{
    if (!Enter(END_LEVEL_GOOD))
        return;
    rules.Counters().endWait.Set(EndScreenWaitMs, true);
}

void Game::EnterEndLevelBad()
{
    if (!Enter(END_LEVEL_BAD))
        return;
    rules.Counters().endWait.Set(EndScreenWaitMs, true);
    DeleteClip(gameOverClip);
    gameOverClip = ClipLibrary.Load(ClipRow::GameOver, false);
    if (gameOverClip)
        scene->AddClip(gameOverClip);
    LabelLevelLost();
    sky.ThickenVeil();
}

// Both end screens: the next level or one back after the wait.
void Game::StepEndLevel(int ms)
{
    if (!rules.Counters().endWait.Advance(ms) && shown) {
        Blink(continueText, ms);
        return;
    }
    if (rules.State() == END_LEVEL_GOOD)
        NextLevel();
    else
        LevelLost();
}

bool Game::Blink(LClip *clip, int ms)
{
    if (!clip || !clip->userPointer)
        return false;
    if (!static_cast<Counter *>(clip->userPointer)->Advance(ms))
        return false;
    clip->SetVisible(!clip->visible);
    return true;
}
