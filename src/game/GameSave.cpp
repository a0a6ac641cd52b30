// Saving and resuming the running game: one property file per player name,
// the game's keys under "Game." followed by each component's own.

#include "game/Game.h"

#include "BuildConfig.h"
#include "base/Globals.h"
#include "base/Log.h"
#include "base/Random.h"
#include "clips/LClip.h"
#include "game/LevelTable.h"
#include "pieces/Drop.h"
#include "storage/LProperties.h"

#include <cstdio>
#include <string>

namespace {

constexpr int HintPeriodMs = 10000;
constexpr int AmbientMaxMs = 120000;

// The player's name becomes part of the file name: a name that could lead
// the path out of the game's folder, or that is no name at all, is refused.
bool UsablePlayerName(const std::string &name)
{
    if (name.empty())
        return false;
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7f || c == '/' || c == '\\')
            return false;
    return true;
}

// The application title, "_", the player's name and ".sav"; empty when the
// name is refused.
std::string SaveFileName()
{
    if (!UsablePlayerName(Globals.PlayerName))
        return std::string();
    return std::string(build::AppTitle) + "_" + Globals.PlayerName + ".sav";
}

// The counters that are saved, in the file's order.
struct SavedCounter {
    const char *name;
    Counter Game::*counter;
};

constexpr SavedCounter SavedCounters[] = {
    {"CounterAddDropWave", &Game::CounterAddDropWave},
    {"CounterAddDropWaveNumber", &Game::CounterAddDropWaveNumber},
    {"CounterAddDrop", &Game::CounterAddDrop},
    {"CounterRotateSkipDrops", &Game::CounterRotateSkipDrops},
    {"CounterAddBonusLight", &Game::CounterAddBonusLight},
    {"CounterAddBonusLightGor", &Game::CounterAddBonusLightGor},
    {"CounterAddBonusDrops", &Game::CounterAddBonusDrops},
    {"CounterNumberAddDrop", &Game::CounterNumberAddDrop},
    {"CounterClickOnCloudBlink", &Game::CounterClickOnCloudBlink},
    {"CounterClickOnCloudWait", &Game::CounterClickOnCloudWait},
    {"CounterWaitFirstOnTree", &Game::CounterWaitFirstOnTree},
};

// The tips read their keys without failing on missing ones; a saved game
// must nevertheless hold them all, or it counts as incomplete.
void RequireTipsKeys(const std::string &prefix)
{
    const std::string base = prefix + "Tips.";
    std::string scratch;
    for (const char *name : {"Time", "TimeLastTip", "CurrLevel"})
        Properties.ExchangeString(base.c_str(), name, scratch, 0);
    for (int i = 0; i < TipCount; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "TipsNumber%d", i);
        Properties.ExchangeString(base.c_str(), name, scratch, 0);
    }
}

// States a loaded game can go on from once the map closes. The modal states
// wait for a window that a loaded game does not have open, and IDLE waits
// for nothing: a file holding one of them (or no state at all) is damaged.
bool ResumableState(int state)
{
    switch (state) {
    case IDLE:
    case SHOW_MAP:
    case SHOW_MAP_AFTER_LOAD:
    case BEGIN_HELP:
        return false;
    default:
        return GameStateName(state)[0] != '?';
    }
}

} // namespace

bool Game::Load()
{
    if (demo)
        return false;
    const std::string name = SaveFileName();
    if (name.empty()) {
        logs::Log("Error(Game::Load):  The player's name cannot name a saved game\n");
        saveResumable = false;
        return false;
    }
    if (!Properties.Load(name.c_str())) {
        Properties.Close();
        saveResumable = false;
        return false;
    }

    const std::string prefix = SavePrefix;
    const char *p = prefix.c_str();
    const int stateBefore = iGameState;
    int state = iGameState;
    Properties.ExchangeInt(p, "iGameState", state, 0);
    SetStateDirect(state);
    Properties.ExchangeInt(p, "CurrentRound", CurrentRound, 0);
    Properties.ExchangeBool(p, "NeedNewGame", NeedNewGame, 0);
    Properties.ExchangeInt(p, "Percent", Percent, 0);
    Properties.ExchangeInt(p, "BeginDrops", BeginDrops, 0);
    Properties.ExchangeBool(p, "NeedRotateSkipColors", NeedRotateSkipColors, 0);
    Properties.ExchangeInt(p, "Score", Score, 0);
    Properties.ExchangeBool(p, "removeLeftColumn", removeLeftColumn, 0);
    Properties.ExchangeBool(p, "SetREMOVE_COLUMN", SetREMOVE_COLUMN, 0);
    Properties.ExchangeBool(p, "SetPRE_END_LEVEL_BAD_AfterLIGHT", SetPRE_END_LEVEL_BAD_AfterLIGHT, 0);

    bool refused = NeedNewGame;
    if (!refused && !ResumableState(iGameState)) {
        logs::Logf("Error(Game::Load):  %s holds no state to resume from\n", name.c_str());
        refused = true;
    }
    if (refused) {
        // The caller starts a new game; here and on any other failure the
        // state goes back to the one it left, so that entering NEW_GAME is
        // not refused by a file that holds NEW_GAME itself.
        SetStateDirect(stateBefore);
        Properties.Close();
        saveResumable = false;
        return false;
    }

    for (const SavedCounter &saved : SavedCounters)
        (this->*saved.counter).Load(prefix, saved.name);

    CurrentRound = Levels.Limit(CurrentRound);

    // Whatever the game was showing (the demonstration's level) is dropped:
    // a bonus on its way to the sky would strike the loaded field.
    for (Drop *bonus : flying)
        delete bonus;
    flying.clear();
    columnsToStrike.clear();
    rainbowPending = false;
    if (cloudHint)
        cloudHint->SetVisible(false);

    field.Setup(this, Level().FieldW());
    field.Load(prefix);
    tree.Load(prefix);
    ring.Load(prefix);
    rainCarrier->SetState(Drop::Resting);
    // The sky is rebuilt from the level and Percent even while the game is
    // hidden for a stop: the sky stays on the screen.
    sky.SetShown(true);
    sky.PrepareLevel(CurrentRound);
    sky.FollowPercent(Percent);
    const bool tipsLoaded = tips.Load(prefix);
    RequireTipsKeys(prefix);
    Properties.ok = Properties.ok && tipsLoaded ? 1 : 0;

    hintTimer.Set(HintPeriodMs, true);
    ambientTimer.Set(rnd::Next() % AmbientMaxMs, true);

    // Shows the game (unless it is stopping) and resets the level visuals,
    // which also resets the flags read above (their keys must exist all the
    // same).
    ResetLevelVisuals();
    RefreshNumbers(-1);

    const bool loaded = Properties.ok != 0;
    Properties.Close();
    if (!loaded)
        SetStateDirect(stateBefore);
    saveResumable = loaded;
    return loaded;
}

void Game::Save()
{
    if (demo)
        return;
    if (iGameState == NEW_GAME || iGameState == END_LEVEL_GOOD || iGameState == END_LEVEL_BAD)
        NeedNewGame = true;
    // A game that must not be resumed only needs to replace a file that would
    // be: a missing, unreadable or already refused file gives a new game as it
    // is, and a damaged one stays for the player until a game worth keeping
    // replaces it.
    if (NeedNewGame && !saveResumable)
        return;
    const std::string name = SaveFileName();
    if (name.empty()) {
        logs::Log("Error(Game::Save):  The player's name cannot name a saved game\n");
        return;
    }
    if (!Properties.Create(name.c_str()))
        return;

    const std::string prefix = SavePrefix;
    const char *p = prefix.c_str();
    Properties.ExchangeInt(p, "CurrentRound", CurrentRound, 1);
    Properties.ExchangeBool(p, "NeedNewGame", NeedNewGame, 1);
    Properties.ExchangeInt(p, "Percent", Percent, 1);
    Properties.ExchangeInt(p, "BeginDrops", BeginDrops, 1);
    Properties.ExchangeInt(p, "Score", Score, 1);
    Properties.ExchangeBool(p, "SetREMOVE_COLUMN", SetREMOVE_COLUMN, 1);
    Properties.ExchangeBool(p, "NeedRotateSkipColors", NeedRotateSkipColors, 1);
    Properties.ExchangeBool(p, "removeLeftColumn", removeLeftColumn, 1);
    Properties.ExchangeBool(p, "SetPRE_END_LEVEL_BAD_AfterLIGHT", SetPRE_END_LEVEL_BAD_AfterLIGHT, 1);
    Properties.ExchangeInt(p, "iGameState", iGameState, 1);
    for (const SavedCounter &saved : SavedCounters)
        (this->*saved.counter).Save(prefix, saved.name);
    field.Save(prefix);
    tree.Save(prefix);
    ring.Save(prefix);
    sky.Save(prefix);
    tips.Save(prefix);
    Properties.Close();
    saveResumable = !NeedNewGame;
}

bool Game::CanStopNow()
{
    if (demo)
        return true;
    // While a lost level's columns are struck the game is mostly in LIGHT
    // with the loss flag set; hidden, it would finish the loss and start the
    // level before within one tick. A lost level is never resumed.
    if (iGameState == PRE_END_LEVEL_BAD || iGameState == END_LEVEL_BAD || SetPRE_END_LEVEL_BAD_AfterLIGHT) {
        NeedNewGame = true;
        return true;
    }
    return stopPending && (iGameState == WAIT_PLAYER || iGameState == IDLE);
}
