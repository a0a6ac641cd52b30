/*
 * Keeps one game's state, round, score, percent and play counters in a single RuleValues and
 * answers questions about them without moving a piece. State changes end in SetStateDirect, which
 * reports them to the observer. StartRound prepares a level from its table row, and values read
 * from a file go through HoldToReach before TakeSaved copies them in.
 */
#include "game/GameRules.h"

#include "game/GameField.h"
#include "game/LevelTable.h"

#include <algorithm>
#include <utility>

namespace {

bool IsLightOrCloud(int state)
{
    return state == LIGHT_GOR || state == LIGHT || state == ADD_DROPS_CLOUD;
}

bool IsWindow(int state)
{
    return state == BEGIN_HELP || state == SHOW_MAP || state == SHOW_MAP_AFTER_LOAD;
}

// Colours in the ring beyond which a refill is a single drop.
constexpr int MaxScaledRing = 4;
// Every this many cloud taps the wave grows by one drop.
constexpr int TapsPerWave = 4;

} // namespace

// Only answers; Change does not consult it, so a caller must ask before moving.
bool GameRules::Refuses(int next) const
{
    switch (next) {
    case BEGIN_HELP:
        return values.skipBeginHelp;
    case LIGHT_GOR:
    case LIGHT:
    case ADD_DROPS_CLOUD:
        return IsLightOrCloud(values.state);
    default:
        return false;
    }
}

void GameRules::Change(int next)
{
    values.previousState = values.state;
    SetStateDirect(next);
}

void GameRules::SetStateDirect(int next)
{
    const int old = values.state;
    values.state = next;
    // The new state is already stored when the observer runs, and re-entering the same state is
    // not reported.
    if (onStateChange && old != next)
        onStateChange(old, next);
}

void GameRules::KeepReturnState()
{
    // Reads the state Change has just remembered, so it must follow the move into the window. A
    // map opened from the help keeps the earlier return state.
    if (!IsWindow(values.previousState))
        values.returnState = values.previousState;
}

const LevelRow &GameRules::Level() const
{
    return Levels.Row(values.round);
}

void GameRules::NewGame()
{
    values.round = 0;
    values.score = 0;
}

void GameRules::StartRound()
{
    values.percent = 0;
    values.score = 0;
    values.round = Levels.Limit(values.round);
    // The cloud-tap waves of the level actually played (set after the
    // demonstration's pick and the limit).
    values.counters.CounterAddDropWave.Set(Level().DropWave(), true);
    values.counters.CounterAddDropWaveNumber.Set(TapsPerWave, true);
}

int GameRules::TakeBeginDrops()
{
    values.beginDrops = Level().BeginDrops();
    return values.beginDrops;
}

void GameRules::ResetLevelFlags(bool removeLeft)
{
    values.columnRemovalLight = false;
    values.losingLevel = false;
    values.ringNeedsRotation = false;
    values.removeLeftColumn = removeLeft;
}

bool GameRules::EndColumnRemovalLight()
{
    // Reading clears the flag; left set, the next ordinary lightning would also end in a column
    // removal.
    return std::exchange(values.columnRemovalLight, false);
}

bool GameRules::TakeRingRotation()
{
    return std::exchange(values.ringNeedsRotation, false);
}

int GameRules::ScaledDropCount(int base, int ringColours)
{
    if (ringColours > MaxScaledRing)
        return 1;
    // With base 10 and 2 ring colours, 5/7 * 10 + 0.5 = 7.64 gives 7 drops.
    const double m = (7 - ringColours) * (1.0 / 7) * base + 0.5;
    return m < 1 ? 1 : static_cast<int>(m);
}

int GameRules::DropsPerCloudTap()
{
    PlayCounters &c = values.counters;
    if (c.CounterAddDropWaveNumber.Advance(1))
        c.CounterAddDropWave.Advance(1);
    return c.CounterAddDropWave.Count + 1;
}

void GameRules::AddScore(int points)
{
    values.score = std::min(values.score + points, MaxScore);
}

void GameRules::HoldToReach(RuleValues &read)
{
    read.round = Levels.Limit(read.round);
    read.percent = std::clamp(read.percent, 0, 100);
    // The round is limited first because the field's width, and so its cell count, depends on it.
    const int cells = GameField::FieldRows * Levels.Row(read.round).FieldW();
    read.beginDrops = std::clamp(read.beginDrops, 0, cells);
    read.score = std::clamp(read.score, 0, MaxScore);
}

void GameRules::TakeSaved(const RuleValues &read)
{
    values.round = read.round;
    values.percent = read.percent;
    values.beginDrops = read.beginDrops;
    values.score = read.score;
}

int GameRules::TakePercent(int dropsInField)
{
    const int base = Level().BeginDrops();
    const int old = values.percent;
    // With base 40, 30 drops give 100 - 75 = 25. A field at or above base gives 0, and a zero base
    // never divides.
    if (dropsInField < base && base > 0)
        values.percent = std::clamp(100 - (dropsInField * 100) / base, 0, 100);
    else
        values.percent = 0;
    return (values.percent > old) - (values.percent < old);
}
