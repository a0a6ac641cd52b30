#pragma once

// The columns of a level row (game/LevelTable.h) that say every how many
// initial drops a bonus comes, one for each row of BonusTable.
enum class BonusRate : int {
    BonusDrop = 3,
    LightGor = 4,
    Light = 5,
};
