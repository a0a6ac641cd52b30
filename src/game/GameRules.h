#pragma once

#include "game/GameState.h"
#include "pieces/BonusTable.h"
#include "pieces/Counter.h"

#include <array>
#include <cstdint>
#include <functional>
#include <utility>

struct LevelRow;

// Compares two saved keys, also while compiling.
constexpr bool SameKey(const char *a, const char *b)
{
    while (*a != '\0' && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b;
}

// The counters of play, stopped until set; each is set and advanced by the
// states it paces. The saved ones are listed in GameRules::SavedCounters.
struct PlayCounters {
    Counter CounterAddDropWave{0, true};
    Counter CounterAddDropWaveNumber{0, true};
    Counter CounterAddDrop{100, true};
    Counter CounterRotateSkipDrops{0, true};
    Counter CounterAddBonusLight{0, true};
    Counter CounterAddBonusLightGor{0, true};
    Counter CounterAddBonusDrops{0, true};
    Counter CounterNumberAddDrop{0, true};
    Counter CounterClickOnCloudBlink{0, true};
    Counter CounterClickOnCloudWait{0, true};
    Counter CounterWaitFirstOnTree{0, true};
    // When the batch of tips is offered while the game waits for the player.
    Counter tipsTimer{0, true};
    // The end screens' wait for a tap.
    Counter endWait{0, true};
    // The won level's drops rise one per firing.
    Counter clearTimer{0, true};
};

// The rule values at one moment: what GameRules keeps, and what a snapshot
// of the game copies. Plain data.
struct RuleValues {
    int32_t state = IDLE;
    int32_t previousState = IDLE;
    // The state a modal window (the map, the help) returns to.
    int32_t returnState = IDLE;
    // The level number, 0 for the first.
    int32_t round = 0;
    // Drops the player sent to the tree in this level.
    int32_t score = 0;
    // 0..100: how far the field has emptied against the level's initial drops.
    int32_t percent = 0;
    int32_t beginDrops = 0;
    // The game must not be resumed: it is lost, over, or not yet set up.
    bool needNewGame = true;
    bool skipBeginHelp = false;
    // Sub-states of LIGHT: the running lightning removes a column, or the
    // level is being lost and each lightning returns to PRE_END_LEVEL_BAD.
    bool columnRemovalLight = false;
    bool losingLevel = false;
    // The edge the next removed column is taken from.
    bool removeLeftColumn = true;
    // A ring drop went to the tree: the ring turns after the next rainbow.
    bool ringNeedsRotation = false;
    PlayCounters counters;
};

// The rules of one game apart from the pieces they move: the state machine
// with its observer, the round, the score, the percent and the counters of
// play. Game owns one and asks it; nothing here touches a piece or the
// screen, so the rules can be tried on their own. The values change only
// through the operations below; the counters through their own.
class GameRules {
public:
    // The score of a level stops here.
    static constexpr int32_t MaxScore = 999999;

    explicit GameRules(bool skipBeginHelp = false) { values.skipBeginHelp = skipBeginHelp; }

    // What a saved game holds of the rules, in the file's order: each value
    // is a number or a flag of RuleValues under its key (after the game's
    // prefix), each counter four keys under its own.
    struct SavedValue {
        const char *key;
        int32_t RuleValues::*number;
        bool RuleValues::*flag;
    };
    struct SavedCounter {
        const char *key;
        Counter PlayCounters::*counter;
    };
    // clang-format off
    static constexpr SavedValue SavedValues[] = {
        {"CurrentRound",                    &RuleValues::round,       nullptr},
        {"NeedNewGame",                     nullptr,                  &RuleValues::needNewGame},
        {"Percent",                         &RuleValues::percent,     nullptr},
        {"BeginDrops",                      &RuleValues::beginDrops,  nullptr},
        {"Score",                           &RuleValues::score,       nullptr},
        {"SetREMOVE_COLUMN",                nullptr,                  &RuleValues::columnRemovalLight},
        {"NeedRotateSkipColors",            nullptr,                  &RuleValues::ringNeedsRotation},
        {"removeLeftColumn",                nullptr,                  &RuleValues::removeLeftColumn},
        {"SetPRE_END_LEVEL_BAD_AfterLIGHT", nullptr,                  &RuleValues::losingLevel},
        {"iGameState",                      &RuleValues::state,       nullptr},
    };
    static constexpr SavedCounter SavedCounters[] = {
        {"CounterAddDropWave",       &PlayCounters::CounterAddDropWave},
        {"CounterAddDropWaveNumber", &PlayCounters::CounterAddDropWaveNumber},
        {"CounterAddDrop",           &PlayCounters::CounterAddDrop},
        {"CounterRotateSkipDrops",   &PlayCounters::CounterRotateSkipDrops},
        {"CounterAddBonusLight",     &PlayCounters::CounterAddBonusLight},
        {"CounterAddBonusLightGor",  &PlayCounters::CounterAddBonusLightGor},
        {"CounterAddBonusDrops",     &PlayCounters::CounterAddBonusDrops},
        {"CounterNumberAddDrop",     &PlayCounters::CounterNumberAddDrop},
        {"CounterClickOnCloudBlink", &PlayCounters::CounterClickOnCloudBlink},
        {"CounterClickOnCloudWait",  &PlayCounters::CounterClickOnCloudWait},
        {"CounterWaitFirstOnTree",   &PlayCounters::CounterWaitFirstOnTree},
    };
    // clang-format on

    // The counter of each row of BonusTable, by place: the saved counter
    // under the row's key. A row whose key is not saved does not compile.
    static constexpr std::array<Counter PlayCounters::*, BonusCount> BonusCounters = [] {
        std::array<Counter PlayCounters::*, BonusCount> counters{};
        for (size_t row = 0; row < counters.size(); ++row) {
            for (const SavedCounter &saved : SavedCounters)
                if (SameKey(saved.key, BonusTable[row].counterKey))
                    counters[row] = saved.counter;
            if (!counters[row])
                throw "a bonus row's counter key is not among the saved counters";
        }
        return counters;
    }();

    const RuleValues &Values() const { return values; }
    PlayCounters &Counters() { return values.counters; }
    // The counter of a bonus's period among the initial drops.
    Counter &BonusCounter(const BonusRow &bonus)
    {
        return values.counters.*BonusCounters[static_cast<size_t>(BonusIndex(bonus))];
    }

    // The state machine.
    int State() const { return values.state; }
    int Previous() const { return values.previousState; }
    int ReturnState() const { return values.returnState; }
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
    // The begin help was asked for: from now on it is shown.
    void HelpAsked() { values.skipBeginHelp = false; }

    // The levels.
    int Round() const { return values.round; }
    // The level row of the current round (limited to the table).
    const LevelRow &Level() const;
    // A new game: the first level, no score.
    void NewGame();
    // The demonstration plays a level of its choice.
    void ChooseRound(int round) { values.round = round; }
    // The level of the round begins: the round is held to the table, the
    // score and percent start from 0, the cloud taps from the level's wave.
    void StartRound();
    // The initial drops of the level begin to fall; returns their number.
    int TakeBeginDrops();
    // A won level: the next one.
    void NextRound() { values.round += 1; }
    // A lost level goes one back; the first level has none to go back to.
    bool HasRoundBefore() const { return values.round > 0; }
    void LoseRound() { values.round -= 1; }

    int Score() const { return values.score; }
    // Adds points to the score, which stops at MaxScore.
    void AddScore(int points);
    int Percent() const { return values.percent; }
    // Percent from the drops in the field against the level's initial
    // drops; returns the sign of the change (+1, 0, -1).
    int TakePercent(int dropsInField);
    int BeginDrops() const { return values.beginDrops; }

    bool NeedNewGame() const { return values.needNewGame; }
    // The game is not to be resumed (lost, over, or not yet set up).
    void RequireNewGame() { values.needNewGame = true; }
    // The level is set up or resumed: a save may resume it.
    void AllowResume() { values.needNewGame = false; }

    // The rule flags of a level start (also after a load): no lightning
    // sub-state, no turn of the ring pending, and the edge of the first
    // column removal.
    void ResetLevelFlags(bool removeLeft);
    // A column is struck to be removed: its lightning ends in REMOVE_COLUMN.
    void StartColumnRemoval() { values.columnRemovalLight = true; }
    // True once when the lightning that ended was a column removal's.
    bool EndColumnRemovalLight();
    bool RemoveLeftColumn() const { return values.removeLeftColumn; }
    // A column was removed: the next one is taken from the other edge.
    void SwapEdge() { values.removeLeftColumn = !values.removeLeftColumn; }
    // The level is being lost, until it is set up anew or won after all.
    void StartLosing() { values.losingLevel = true; }
    void EndLosing() { values.losingLevel = false; }
    bool Losing() const { return values.losingLevel; }
    // A ring drop went to the tree: the ring turns after the next rainbow.
    void RotateRingLater() { values.ringNeedsRotation = true; }
    // True once when the ring is to turn now.
    bool TakeRingRotation();

    // base scaled down by the colours the ring holds.
    static int ScaledDropCount(int base, int ringColours);
    // Drops one cloud tap adds; advances the wave counters.
    int DropsPerCloudTap();

    // Holds values read from a file to what play can reach.
    static void HoldToReach(RuleValues &read);
    // Takes the values of a resumed game (its state is set by the caller;
    // the flags are reset with the level).
    void TakeSaved(const RuleValues &read);

private:
    // Tests set the values through tests/support/GameStage.h.
    friend class GameStage;

    RuleValues values;
    std::function<void(int, int)> onStateChange;
};
