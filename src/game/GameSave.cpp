// Saving and resuming the running game: one property file per player name,
// the game's keys under "Game." followed by each component's own.

#include "game/Game.h"

#include "base/Globals.h"
#include "base/Log.h"
#include "base/Random.h"
#include "BuildConfig.h"
#include "clips/LClip.h"
#include "game/LevelTable.h"
#include "pieces/Drop.h"
#include "scene/LEngine.h"
#include "storage/AtomicFile.h"
#include "storage/LProperties.h"

#include <cstdio>
#include <iterator>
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

// The rows of GameRules::SavedValues that the first saved-game format
// holds. A row added after them is read without refusing a file that lacks
// it (one of an earlier format), which keeps the value of a new game.
constexpr size_t FirstFormatValues = 10;
static_assert(std::size(GameRules::SavedValues) >= FirstFormatValues, "the first format's rows stay");

// Reads (direction 0) or writes (1) the rule values a saved game holds.
void ExchangeRuleValues(const char *prefix, RuleValues &values, int direction)
{
    size_t row = 0;
    for (const GameRules::SavedValue &saved : GameRules::SavedValues) {
        const bool addedLater = row++ >= FirstFormatValues;
        if (saved.number)
            Properties.ExchangeInt(prefix, saved.key, values.*saved.number, direction, addedLater);
        else
            Properties.ExchangeBool(prefix, saved.key, values.*saved.flag, direction, addedLater);
    }
}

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

// Earlier versions saved the game in whatever state the main window found
// it when it went (a second close request while a quit's turn was still
// finishing): any state of play, though never a game that was not to be
// resumed.
bool IsStateOfPlay(int state)
{
    switch (state) {
    case IDLE:
    case SHOW_MAP:
    case SHOW_MAP_AFTER_LOAD:
    case NEW_GAME:
    case BEGIN_HELP:
        return false;
    default:
        return GameStateName(state)[0] != '?';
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
    const bool read = Properties.Load(name.c_str()) && Properties.problem.empty();
    const int format = read ? ReadFormat() : 0;
    if (format > 0) {
        const RuleValues header = ReadHeader();
        if (header.needNewGame && Properties.ok)
            logs::Outf("A new game starts: %s holds no game to resume\n", name.c_str());
        if (!header.needNewGame && Properties.ok) {
            if (header.state == WAIT_PLAYER)
                loaded = LoadPlay(header);
            else if (format == 1 && IsStateOfPlay(header.state))
                loaded = LoadPlay(header) && FinishLoadedTurn(header.state);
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

int Game::ReadFormat()
{
    std::string text;
    if (!Properties.ExchangeString(SavePrefix, "Format", text, 0, true))
        return 1;
    const bool number = !text.empty() && text.size() <= 9 && text.find_first_not_of("0123456789") == std::string::npos;
    const int format = number ? std::stoi(text) : 0;
    if (format < 1)
        Properties.Refuse("names an unknown saved-game format [" + text.substr(0, 32) + "]");
    else if (format > SaveFormat)
        Properties.Refuse("is of saved-game format " + text + ", newer than this version's "
                          + std::to_string(SaveFormat));
    return format >= 1 && format <= SaveFormat ? format : 0;
}

bool Game::FinishLoadedTurn(int state)
{
    rules.SetStateDirect(state);
    const bool finished = FinishTurn();
    stopPending = false;
    if (!finished || rules.NeedNewGame()) {
        if (!finished)
            Properties.Refuse("holds the state " + std::to_string(state) + " (" + GameStateName(state)
                              + "), whose turn did not finish");
        else
            logs::Outf("A new game starts: %s holds a level that was being lost\n", Properties.LoadedPath().c_str());
        DropLoadedPlay();
        return false;
    }
    logs::Outf("%s was saved in the middle of a turn (state %d, %s); the turn is finished\n",
               Properties.LoadedPath().c_str(), state, GameStateName(state));
    // Shown again, with the level visuals of the state reached.
    ResetLevelVisuals();
    RefreshNumbers(-1);
    return true;
}

RuleValues Game::ReadHeader()
{
    // A missing key leaves the value the game has; NeedNewGame defaults to
    // a new game.
    RuleValues h = rules.Values();
    h.needNewGame = true;
    ExchangeRuleValues(SavePrefix, h, 0);
    GameRules::HoldToReach(h);
    return h;
}

bool Game::LoadPlay(const RuleValues &header)
{
    const std::string prefix = SavePrefix;
    rules.TakeSaved(header);
    for (const GameRules::SavedCounter &saved : GameRules::SavedCounters)
        (rules.Counters().*saved.counter).Load(prefix, saved.key);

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
        DropLoadedPlay();
        return false;
    }
    rainCarrier->SetState(Drop::Resting);
    // The sky is rebuilt from the level and Percent even while the game is
    // hidden for a stop: the sky stays on the screen.
    sky.SetShown(true);
    sky.PrepareLevel(rules.Round());
    sky.FollowPercent(rules.Percent());
    tips.Load(prefix);
    RequireTipsKeys(prefix);
    if (!Properties.ok)
        return false;

    hintTimer.Set(HintPeriodMs, true);
    ambientTimer.Set(rnd::Next() % AmbientMaxMs, true);
    rules.SetStateDirect(WAIT_PLAYER);
    rules.AllowResume();
    // Shows the game (unless it is stopping) and resets the level visuals.
    ResetLevelVisuals();
    RefreshNumbers(-1);
    return true;
}

void Game::DropLoadedPlay()
{
    // The caller starts a new game: nothing of the refused file stays on
    // the screen until then, and no state of it refuses the new game.
    rules.SetStateDirect(IDLE);
    field.Setup(this, rules.Level().FieldW());
    tree.Build();
    ring.Reset();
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
                          + std::to_string(rules.Round()) + " has " + std::to_string(levelColumns));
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
        rules.RequireNewGame();
    // A game that must not be resumed only needs to replace a file that would
    // be: a missing, unreadable or already refused file gives a new game as it
    // is, and a damaged one stays for the player until a game worth keeping
    // replaces it.
    if (rules.NeedNewGame() && !saveResumable)
        return;
    const std::string name = SaveFileName();
    if (name.empty()) {
        logs::Log("Error(Game::Save):  The player's name cannot name a saved game\n");
        return;
    }
    if (!Properties.Create(name.c_str()))
        return;

    const std::string prefix = SavePrefix;
    int32_t format = SaveFormat;
    Properties.ExchangeInt(SavePrefix, "Format", format, 1);
    RuleValues values = rules.Values();
    // Waiting for a tap on the cloud resumes as waiting for the player.
    if (values.state == WAIT_CLOUD)
        values.state = WAIT_PLAYER;
    ExchangeRuleValues(SavePrefix, values, 1);
    for (const GameRules::SavedCounter &saved : GameRules::SavedCounters)
        (values.counters.*saved.counter).Save(prefix, saved.key);
    field.Save(prefix);
    tree.Save(prefix);
    ring.Save(prefix);
    sky.Save(prefix);
    tips.Save(prefix);
    Properties.Close();
    saveResumable = !rules.NeedNewGame();
}

bool Game::CanStopNow()
{
    if (demo)
        return true;
    // While a lost level's columns are struck the game is mostly in LIGHT
    // with the loss flag set; hidden, it would finish the loss and start the
    // level before within one tick. A lost level is never resumed.
    if (rules.State() == PRE_END_LEVEL_BAD || rules.State() == END_LEVEL_BAD || rules.Losing()) {
        rules.RequireNewGame();
        return true;
    }
    return stopPending && (rules.State() == WAIT_PLAYER || rules.State() == IDLE);
}

bool Game::FinishTurn()
{
    // A game that is not to be resumed is saved as it is; so is one that
    // waits for the player, also for a tap on the cloud.
    if (rules.NeedNewGame() || rules.State() == WAIT_PLAYER || rules.State() == WAIT_CLOUD || rules.State() == NEW_GAME)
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
