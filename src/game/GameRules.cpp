#include "game/GameRules.h"

#include "game/GameField.h"
#include "game/LevelTable.h"

#include <algorithm>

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

} // namespace

bool GameRules::Refuses(int next) const
{
    switch (next) {
    case BEGIN_HELP:
        return skipBeginHelp;
    case LIGHT_GOR:
    case LIGHT:
    case ADD_DROPS_CLOUD:
        return IsLightOrCloud(state);
    default:
        return false;
    }
}

void GameRules::Change(int next)
{
    previous = state;
    SetStateDirect(next);
}

void GameRules::SetStateDirect(int next)
{
    const int old = state;
    state = next;
    if (onStateChange && old != next)
        onStateChange(old, next);
}

void GameRules::KeepReturnState()
{
    if (!IsWindow(previous))
        returnState = previous;
}

const LevelRow &GameRules::Level() const
{
    return Levels.Row(round);
}

int GameRules::ScaledDropCount(int base, int ringColours)
{
    if (ringColours > MaxScaledRing)
        return 1;
    const double m = (7 - ringColours) * (1.0 / 7) * base + 0.5;
    return m < 1 ? 1 : static_cast<int>(m);
}

int GameRules::DropsPerCloudTap()
{
    if (CounterAddDropWaveNumber.Advance(1))
        CounterAddDropWave.Advance(1);
    return CounterAddDropWave.Count + 1;
}

void GameRules::AddScore(int points)
{
    score = std::min(score + points, MaxScore);
}

void GameRules::HoldToReach(SavedValues &values)
{
    values.round = Levels.Limit(values.round);
    values.percent = std::clamp(values.percent, 0, 100);
    const int cells = GameField::FieldRows * Levels.Row(values.round).FieldW();
    values.beginDrops = std::clamp(values.beginDrops, 0, cells);
    values.score = std::clamp(values.score, 0, MaxScore);
}

void GameRules::TakeSaved(const SavedValues &values)
{
    round = values.round;
    percent = values.percent;
    beginDrops = values.beginDrops;
    score = values.score;
}

int GameRules::TakePercent(int dropsInField)
{
    const int base = Level().BeginDrops();
    const int old = percent;
    if (dropsInField < base && base > 0)
        percent = std::clamp(100 - (dropsInField * 100) / base, 0, 100);
    else
        percent = 0;
    return (percent > old) - (percent < old);
}
