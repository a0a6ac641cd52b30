#pragma once

#include "game/GameState.h"
#include "pieces/BonusTable.h"
#include "pieces/Counter.h"

#include <array>
#include <cstdint>
#include <functional>
#include <utility>

struct LevelRow;

// The rules of one game apart from the pieces they move: the state machine
// with its observer, the round, the score, the percent and the counters of
// play. Game owns one and asks it; nothing here touches a piece or the
// screen, so the rules can be tried on their own.
class GameRules {
public:
    // The score of a level stops here.
    static constexpr int32_t MaxScore = 999999;

    // The state machine.
    int State() const { return state; }
    int Previous() const { return previous; }
    // The state a modal window (the map, the help) returns to.
    int ReturnState() const { return returnState; }
    // True when next may not be entered from the current state: the begin
    // help when it is to be skipped, and a lightning or a cloud wave while
    // one of them runs.
    bool Refuses(int next) const;
    // Moves to next and remembers the state left.
    void Change(int next);
    // Sets the state without remembering the one left (a load, a return
    // from a window, a sub-state of lightning).
    void SetStateDirect(int next);
    // A modal window opens: it will return to the state left, unless that
    // state was a window of its own.
    void KeepReturnState();
    // Called with (old, new) at every change of state; for logs and tests.
    void ObserveStates(std::function<void(int, int)> observer) { onStateChange = std::move(observer); }

    // The level row of the current round (limited to the table).
    const LevelRow &Level() const;
    // base scaled down by the colours the ring holds.
    static int ScaledDropCount(int base, int ringColours);
    // Drops one cloud tap adds; advances the wave counters.
    int DropsPerCloudTap();
    // Adds points to the score, which stops at MaxScore.
    void AddScore(int points);
    // Percent from the drops in the field against the level's initial
    // drops; returns the sign of the change (+1, 0, -1).
    int TakePercent(int dropsInField);

    // The rule values a saved game holds besides the counters.
    struct SavedValues {
        int32_t state = IDLE;
        int32_t round = 0;
        bool needNewGame = true;
        int32_t percent = 0;
        int32_t beginDrops = 0;
        int32_t score = 0;
    };
    // Holds values read from a file to what play can reach.
    static void HoldToReach(SavedValues &values);
    // Takes the values of a resumed game (its state is set by the caller).
    void TakeSaved(const SavedValues &values);

    // The rule values, read and written by the game's actions and its save.
    int32_t round = 0;
    int32_t score = 0;
    int32_t percent = 0;
    int32_t beginDrops = 0;
    bool needNewGame = true;
    bool skipBeginHelp = false;
    // Sub-states of LIGHT: the running lightning removes a column, or the
    // level is being lost and each lightning returns to PRE_END_LEVEL_BAD.
    bool columnRemovalLight = false;
    bool losingLevel = false;
    // The edge the next removed column is taken from.
    bool removeLeftColumn = true;

    // The counters of play, stopped until set; the first eight are saved
    // under their names.
    Counter CounterAddDropWave{0, true};
    Counter CounterAddDropWaveNumber{0, true};
    Counter CounterAddDrop{100, true};
    Counter CounterRotateSkipDrops{0, true};
    Counter CounterNumberAddDrop{0, true};
    Counter CounterClickOnCloudBlink{0, true};
    Counter CounterClickOnCloudWait{0, true};
    Counter CounterWaitFirstOnTree{0, true};
    // The period of each bonus among the initial drops, one counter for each
    // row of BonusTable; saved among the counters above.
    std::array<Counter, BonusCount> bonusCounters = [] {
        std::array<Counter, BonusCount> counters;
        counters.fill(Counter{0, true});
        return counters;
    }();
    Counter &BonusCounter(const BonusRow &bonus) { return bonusCounters[static_cast<size_t>(BonusIndex(bonus))]; }
    const Counter &BonusCounter(const BonusRow &bonus) const
    {
        return bonusCounters[static_cast<size_t>(BonusIndex(bonus))];
    }
    // The bonus counters by their saved names.
    Counter &CounterAddBonusLight() { return BonusCounter(*FindBonus(BonusLightKind)); }
    Counter &CounterAddBonusLightGor() { return BonusCounter(*FindBonus(BonusLightGorKind)); }
    Counter &CounterAddBonusDrops() { return BonusCounter(*FindBonus(BonusDropKind)); }
    const Counter &CounterAddBonusLight() const { return BonusCounter(*FindBonus(BonusLightKind)); }
    const Counter &CounterAddBonusLightGor() const { return BonusCounter(*FindBonus(BonusLightGorKind)); }
    const Counter &CounterAddBonusDrops() const { return BonusCounter(*FindBonus(BonusDropKind)); }
    // When the batch of tips is offered while the game waits for the player.
    Counter tipsTimer{0, true};
    // The end screens' wait for a tap.
    Counter endWait{0, true};
    // The won level's drops rise one per firing.
    Counter clearTimer{0, true};

private:
    // Tests set the state through tests/support/GameStage.h.
    friend class GameStage;

    int32_t state = IDLE;
    int32_t previous = IDLE;
    int32_t returnState = IDLE;
    std::function<void(int, int)> onStateChange;
};
