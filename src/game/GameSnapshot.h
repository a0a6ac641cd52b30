#pragma once

#include "game/GameState.h"
#include "pieces/Counter.h"

#include <cstdint>
#include <vector>

// A copy of the rule values of a game at one moment, for logs, tools and
// tests: reading it changes nothing, and it does not follow the game after
// it was taken.
struct GameSnapshot {
    int32_t state = IDLE;
    int32_t previousState = IDLE;
    // The state a modal window (help) returns to.
    int32_t returnState = IDLE;
    int32_t round = 0;
    int32_t score = 0;
    int32_t percent = 0;
    int32_t beginDrops = 0;
    bool needNewGame = true;

    bool paused = false;
    bool shown = true;
    bool stopPending = false;
    bool skipBeginHelp = false;
    bool saveResumable = true;

    // The running lightning is the one that removes a column (saved as
    // "SetREMOVE_COLUMN").
    bool columnRemovalLight = false;
    // The level is being lost: each lightning returns to PRE_END_LEVEL_BAD
    // (saved as "SetPRE_END_LEVEL_BAD_AfterLIGHT").
    bool losingLevel = false;
    std::vector<int32_t> columnsToStrike;
    bool rainbowPending = false;
    bool ringNeedsRotation = false;
    bool removeLeftColumn = true;
    int32_t struckColumn = 0;
    int32_t missingColour = 0;
    int32_t badTaps = 0;
    int32_t ringCountShown = -1;
    size_t flyingBonuses = 0;

    bool demo = false;
    bool demoTapPending = false;
    int32_t demoTapX = 0;
    int32_t demoTapY = 0;

    // The saved counters, under their own names.
    Counter addDropWave;
    Counter addDropWaveNumber;
    Counter addDrop;
    Counter rotateRing;
    Counter bonusLight;
    Counter bonusLightGor;
    Counter bonusDrops;
    Counter numberAddDrop;
    Counter cloudBlink;
    Counter cloudWait;
    Counter waitFirstOnTree;
    // Timers that are not saved.
    Counter tipsTimer;
    Counter endWait;
    Counter demoStep;
    Counter clearTimer;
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
