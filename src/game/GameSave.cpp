// Saving and resuming the running game: one property file per player name,
// the game's keys under "Game." followed by each component's own.

#include "game/Game.h"

#include "base/Globals.h"
#include "base/Log.h"
#include "base/Random.h"
#include "BuildConfig.h"
#include "clips/LClip.h"
#include "game/LevelTable.h"
#include "pieces/BonusTable.h"
#include "pieces/Drop.h"
#include "scene/LEngine.h"
#include "storage/AtomicFile.h"
#include "storage/LProperties.h"

#include <cstdio>
#include <string>

namespace {

constexpr int HintPeriodMs = 10000;
constexpr int AmbientMaxMs = 120000;
// A hidden game reaches the end of its turn within a few dozen ticks; a
// save waits at most this long for it.
constexpr int FinishTurnTicks = 5000;
constexpr int FinishTurnTickMs = 20;
const char *const NewGameOutcome = "a new game starts";

// The application title, "_", the player's name and ".sav"; empty when the
// name is refused.
std::string SaveFileName()
{
    if (!IsUsablePlayerName(Globals.PlayerName))
        return std::string();
    return std::string(build::AppTitle) + "_" + Globals.PlayerName + ".sav";
}

} // namespace

const Game::SavedCounter Game::SavedCounters[Game::SavedCounterCount] = {
    {"CounterAddDropWave", &GameRules::CounterAddDropWave, 0},
    {"CounterAddDropWaveNumber", &GameRules::CounterAddDropWaveNumber, 0},
    {"CounterAddDrop", &GameRules::CounterAddDrop, 0},
    {"CounterRotateSkipDrops", &GameRules::CounterRotateSkipDrops, 0},
    {nullptr, nullptr, BonusLightKind},
    {nullptr, nullptr, BonusLightGorKind},
    {nullptr, nullptr, BonusDropKind},
    {"CounterNumberAddDrop", &GameRules::CounterNumberAddDrop, 0},
    {"CounterClickOnCloudBlink", &GameRules::CounterClickOnCloudBlink, 0},
    {"CounterClickOnCloudWait", &GameRules::CounterClickOnCloudWait, 0},
    {"CounterWaitFirstOnTree", &GameRules::CounterWaitFirstOnTree, 0},
};

const char *Game::SavedKey(const SavedCounter &saved)
{
    return saved.name ? saved.name : BonusTable[BonusIndex(saved.bonusKind)].counterKey;
}

Counter &Game::SavedValue(const SavedCounter &saved)
{
    return saved.counter ? rules.*saved.counter : rules.BonusCounter(BonusTable[BonusIndex(saved.bonusKind)]);
}

namespace {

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

// Where a left edge of the field can lie: the level's centred edge, moved
// right by one column for every column removed on the left.
bool IsReachableLeftEdge(int leftX, int columns, int levelColumns)
{
    const int centred = playarea::FieldLeft(levelColumns);
    const int offset = leftX - centred;
    return offset >= 0 && offset % GameField::CellWidth == 0 && offset / GameField::CellWidth <= levelColumns - columns;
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
    bool loaded = false;
    // A file whose pairs run past its end is damaged even where the keys
    // read before the damage would do.
    if (Properties.Load(name.c_str()) && Properties.problem.empty()) {
        const SavedHeader header = ReadHeader();
        if (header.needNewGame && Properties.ok)
            logs::Outf("A new game starts: %s holds no game to resume\n", name.c_str());
        if (!header.needNewGame && Properties.ok) {
            if (header.state == WAIT_PLAYER)
                loaded = LoadPlay(header);
            else
                Properties.Refuse("holds the state " + std::to_string(header.state) + " (" + GameStateName(header.state)
                                  + "), which no finished turn leaves");
        }
    }
    if (!Properties.problem.empty())
        KeepDamagedFile("Game::Load", Properties.LoadedPath(), Properties.problem, NewGameOutcome);
    Properties.Close();
    if (loaded)
        logs::Outf("Resumed the saved game %s\n", name.c_str());
    saveResumable = loaded;
    return loaded;
}

Game::SavedHeader Game::ReadHeader()
{
    const char *p = SavePrefix;
    SavedHeader h;
    h.state = rules.State();
    h.round = rules.round;
    h.percent = rules.percent;
    h.beginDrops = rules.beginDrops;
    h.score = rules.score;
    Properties.ExchangeInt(p, "iGameState", h.state, 0);
    Properties.ExchangeInt(p, "CurrentRound", h.round, 0);
    Properties.ExchangeBool(p, "NeedNewGame", h.needNewGame, 0);
    Properties.ExchangeInt(p, "Percent", h.percent, 0);
    Properties.ExchangeInt(p, "BeginDrops", h.beginDrops, 0);
    // The flags are reset with the level visuals of a load; their keys must
    // exist all the same.
    bool flag = false;
    Properties.ExchangeBool(p, "NeedRotateSkipColors", flag, 0);
    Properties.ExchangeInt(p, "Score", h.score, 0);
    for (const char *name : {"removeLeftColumn", "SetREMOVE_COLUMN", "SetPRE_END_LEVEL_BAD_AfterLIGHT"})
        Properties.ExchangeBool(p, name, flag, 0);
    GameRules::HoldToReach(h);
    return h;
}

bool Game::LoadPlay(const SavedHeader &header)
{
    const std::string prefix = SavePrefix;
    rules.TakeSaved(header);
    for (const SavedCounter &saved : SavedCounters)
        SavedValue(saved).Load(prefix, SavedKey(saved));

    // Whatever the game was showing (the demonstration's level) is dropped:
    // a bonus on its way to the sky would strike the loaded field.
    for (Drop *bonus : flying)
        delete bonus;
    flying.clear();
    columnsToStrike.clear();
    rainbowPending = false;
    if (cloudHint)
        cloudHint->SetVisible(false);

    field.Setup(this, rules.Level().FieldW());
    if (field.Load(prefix) && tree.Load(prefix) && ring.Load(prefix))
        CheckLoadedGeometry();
    if (!Properties.ok) {
        // The caller starts a new game: nothing of the refused file stays
        // on the screen until then.
        field.Setup(this, rules.Level().FieldW());
        tree.Build();
        ring.Reset();
        return false;
    }
    rainCarrier->SetState(Drop::Resting);
    // The sky is rebuilt from the level and Percent even while the game is
    // hidden for a stop: the sky stays on the screen.
    sky.SetShown(true);
    sky.PrepareLevel(rules.round);
    sky.FollowPercent(rules.percent);
    tips.Load(prefix);
    RequireTipsKeys(prefix);
    if (!Properties.ok)
        return false;

    hintTimer.Set(HintPeriodMs, true);
    ambientTimer.Set(rnd::Next() % AmbientMaxMs, true);
    rules.SetStateDirect(WAIT_PLAYER);
    rules.needNewGame = false;
    // Shows the game (unless it is stopping) and resets the level visuals.
    ResetLevelVisuals();
    RefreshNumbers(-1);
    return true;
}

void Game::CheckLoadedGeometry()
{
    // Every removed column gave the ring its colour: the level's width less
    // the colours in the ring is the width of the field.
    const int levelColumns = rules.Level().FieldW();
    const int columns = field.FieldW;
    if (columns + ring.CountDrops() != levelColumns) {
        Properties.Refuse("holds a field of " + std::to_string(columns) + " columns with "
                          + std::to_string(ring.CountDrops()) + " colours in the ring, where level "
                          + std::to_string(rules.round) + " has " + std::to_string(levelColumns));
    } else if (!IsReachableLeftEdge(field.Field_LeftX, columns, levelColumns)) {
        Properties.Refuse("holds a field whose left edge " + std::to_string(field.Field_LeftX)
                          + " no removal of columns reaches");
    }
}

void Game::Save()
{
    if (demo)
        return;
    if (!FinishTurn()) {
        logs::Logf("Error(Game::Save):  The game did not finish its turn in %s; nothing was saved\n",
                   GameStateName(rules.State()));
        return;
    }
    if (rules.State() == NEW_GAME || rules.State() == END_LEVEL_GOOD || rules.State() == END_LEVEL_BAD)
        rules.needNewGame = true;
    // A game that must not be resumed only needs to replace a file that would
    // be: a missing, unreadable or already refused file gives a new game as it
    // is, and a damaged one stays for the player until a game worth keeping
    // replaces it.
    if (rules.needNewGame && !saveResumable)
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
    Properties.ExchangeInt(p, "CurrentRound", rules.round, 1);
    Properties.ExchangeBool(p, "NeedNewGame", rules.needNewGame, 1);
    Properties.ExchangeInt(p, "Percent", rules.percent, 1);
    Properties.ExchangeInt(p, "BeginDrops", rules.beginDrops, 1);
    Properties.ExchangeInt(p, "Score", rules.score, 1);
    Properties.ExchangeBool(p, "SetREMOVE_COLUMN", rules.columnRemovalLight, 1);
    Properties.ExchangeBool(p, "NeedRotateSkipColors", ringNeedsRotation, 1);
    Properties.ExchangeBool(p, "removeLeftColumn", rules.removeLeftColumn, 1);
    Properties.ExchangeBool(p, "SetPRE_END_LEVEL_BAD_AfterLIGHT", rules.losingLevel, 1);
    int32_t state = rules.State();
    Properties.ExchangeInt(p, "iGameState", state, 1);
    for (const SavedCounter &saved : SavedCounters)
        SavedValue(saved).Save(prefix, SavedKey(saved));
    field.Save(prefix);
    tree.Save(prefix);
    ring.Save(prefix);
    sky.Save(prefix);
    tips.Save(prefix);
    Properties.Close();
    saveResumable = !rules.needNewGame;
}

bool Game::CanStopNow()
{
    if (demo)
        return true;
    // While a lost level's columns are struck the game is mostly in LIGHT
    // with the loss flag set; hidden, it would finish the loss and start the
    // level before within one tick. A lost level is never resumed.
    if (rules.State() == PRE_END_LEVEL_BAD || rules.State() == END_LEVEL_BAD || rules.losingLevel) {
        rules.needNewGame = true;
        return true;
    }
    return stopPending && (rules.State() == WAIT_PLAYER || rules.State() == IDLE);
}

bool Game::FinishTurn()
{
    // A game that is not to be resumed is saved as it is; so is one that
    // waits for the player.
    if (rules.needNewGame || rules.State() == WAIT_PLAYER || rules.State() == NEW_GAME)
        return true;
    // Otherwise the turn is finished hidden, as a quit does, so that the file
    // holds a state that a load takes: a won level gives the next one, and
    // a level being lost is marked at once as not to be resumed.
    stopPending = true;
    SetShown(false);
    for (int tick = 0; tick < FinishTurnTicks && !CanStopNow(); ++tick) {
        // As the host ticks a stopping game: the play scene moves the clips
        // (the drops' paths end there), then the game ticks. Only the scene's
        // own motion runs, none of the host's reactions to the tick.
        scene->LEngine::Update(FinishTurnTickMs, FinishTurnTickMs);
        Tick(FinishTurnTickMs);
    }
    return CanStopNow();
}
