#pragma once

#include "pieces/BonusRate.h"

#include <cstdint>

// One level: seventeen numbers w0 .. w16. The game reads w0, w1 and
// w3 .. w9; the others are kept as stored.
struct LevelRow {
    static constexpr int ColumnCount = 17;
    int32_t w[ColumnCount];

    int FieldW() const { return w[0]; }            // columns of the field
    int InitialRows() const { return w[1]; }       // rows of initial drops
    int DropWave() const { return w[6]; }          // a cloud tap adds 1 .. n drops
    int BonusDropAdds() const { return w[7]; }     // drops added by a bonus drop in the sky
    int RainbowAdds() const { return w[8]; }       // drops added after a rainbow, before scaling
    int ColumnAdds() const { return w[9]; }        // drops added after a removed column, before scaling
    int BeginDrops() const { return w[0] * w[1]; } // initial drops; also the base of Percent

    // Every n-th initial drop is a bonus of the given column (w3 .. w5),
    // which its row of BonusTable names.
    int Period(BonusRate rate) const { return w[static_cast<int>(rate)]; }
    int BonusDropPeriod() const { return Period(BonusRate::BonusDrop); }
    int LightGorPeriod() const { return Period(BonusRate::LightGor); }
    int LightPeriod() const { return Period(BonusRate::Light); }
};

// The levels compiled into the program, indexed by the level number.
struct LevelTable {
    int32_t rowCount;
    const LevelRow *rows;

    // The level number limited to the table: below 0 gives 0, rowCount or
    // more gives the last row.
    int Limit(int round) const;
    // The row of a level number after the limit.
    const LevelRow &Row(int round) const { return rows[Limit(round)]; }
};

extern const LevelTable Levels;
