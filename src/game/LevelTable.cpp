#include "game/LevelTable.h"

namespace {

// w2 and w10 .. w16 are not read by the game.
const LevelRow LevelRows[] = {
    //   w0  w1  w2   w3   w4   w5  w6  w7  w8  w9 w10 w11  w12 w13 w14 w15 w16
    {{11, 5, 10, 999, 999, 999, 2, 4, 1, 20, 5, 20, 100, 5, 5, 1, 0}},
    {{10, 6, 10, 999, 20, 999, 3, 4, 1, 22, 5, 20, 100, 5, 5, 1, 0}},
    {{11, 7, 10, 999, 999, 20, 4, 4, 2, 24, 5, 20, 100, 5, 5, 1, 0}},
    {{11, 8, 10, 30, 30, 30, 5, 4, 2, 26, 5, 20, 100, 5, 5, 1, 0}},
    {{10, 9, 10, 40, 20, 20, 4, 4, 2, 28, 5, 20, 100, 5, 5, 1, 0}},
    {{10, 9, 10, 30, 30, 30, 5, 4, 3, 30, 5, 20, 100, 5, 5, 1, 0}},
};

} // namespace

const LevelTable Levels = {
    static_cast<int32_t>(sizeof(LevelRows) / sizeof(LevelRows[0])),
    LevelRows,
};

int LevelTable::Limit(int round) const
{
    if (round >= rowCount)
        round = rowCount - 1;
    if (round < 0)
        round = 0;
    return round;
}
