#pragma once

#include "game/GameRules.h"
#include "pieces/Counter.h"

#include <cstdint>
#include <vector>

// A copy of the rule values of a game at one moment, for logs, tools and
// tests: reading it changes nothing, and it does not follow the game after
// it was taken.
struct GameSnapshot {
    // The state, the round, the score, the flags and the counters of play.
    RuleValues rules;

    bool paused = false;
    bool shown = true;
    bool stopPending = false;
    bool saveResumable = true;

    std::vector<int32_t> columnsToStrike;
    bool rainbowPending = false;
    int32_t struckColumn = 0;
    int32_t missingColour = 0;
    int32_t badTaps = 0;
    int32_t ringCountShown = -1;
    size_t flyingBonuses = 0;

    bool demo = false;
    bool demoTapPending = false;
    int32_t demoTapX = 0;
    int32_t demoTapY = 0;

    // Timers of the game's own, not saved.
    Counter demoStep;
    Counter ambientTimer;
    Counter hintTimer;
};

class Drop;
class GameBackground;
class GameField;
class GameTarget;
class LClip;
class SkipColors;
class Sparks;
class Tips;

// The parts of a game, to look at: the live objects, read-only.
struct GameParts {
    const GameField &field;
    const GameTarget &tree;
    const SkipColors &ring;
    const Tips &tips;
    const GameBackground &sky;
    const Sparks &sparks;
    const std::vector<Drop *> &flying;
    const Drop *rainCarrier;
};
