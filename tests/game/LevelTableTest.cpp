/*
 * Checks the level table against a second copy of its numbers written out here, read through the
 * named accessors of a row, and checks that a level number outside the table is held to the
 * nearest row. A change to the table therefore has to be made here as well.
 */
#include "game/LevelTable.h"

#include <gtest/gtest.h>

namespace {

TEST(LevelTable, HoldsTheSixRowsOfReadColumns)
{
    // w0 w1 w3 w4 w5 w6 w7 w8 w9
    const int expected[6][9] = {
        {11, 5, 999, 999, 999, 2, 4, 1, 20}, {10, 6, 999, 20, 999, 3, 4, 1, 22}, {11, 7, 999, 999, 20, 4, 4, 2, 24},
        {11, 8, 30, 30, 30, 5, 4, 2, 26},    {10, 9, 40, 20, 20, 4, 4, 2, 28},   {10, 9, 30, 30, 30, 5, 4, 3, 30},
    };
    ASSERT_EQ(6, Levels.rowCount);
    for (int r = 0; r < 6; ++r) {
        const LevelRow &row = Levels.rows[r];
        const int got[9] = {row.FieldW(),         row.InitialRows(), row.BonusDropPeriod(),
                            row.LightGorPeriod(), row.LightPeriod(), row.DropWave(),
                            row.BonusDropAdds(),  row.RainbowAdds(), row.ColumnAdds()};
        for (int c = 0; c < 9; ++c)
            EXPECT_EQ(expected[r][c], got[c]) << "row " << r << " column " << c;
        // The columns the game never reads keep their stored values.
        EXPECT_EQ(10, row.w[2]);
        const int unread[7] = {5, 20, 100, 5, 5, 1, 0};
        for (int k = 0; k < 7; ++k)
            EXPECT_EQ(unread[k], row.w[10 + k]) << "row " << r;
    }
}

TEST(LevelTable, InitialDropsAreColumnsTimesRows)
{
    // 11 columns of 5 rows make 55, and 10 of 9 make 90.
    EXPECT_EQ(55, Levels.Row(0).BeginDrops());
    EXPECT_EQ(90, Levels.Row(4).BeginDrops());
}

TEST(LevelTable, LevelNumberIsLimitedToTheTable)
{
    const struct {
        int round;
        int limited;
    } cases[] = {
        {-7, 0}, {-1, 0}, {0, 0}, {3, 3}, {5, 5}, {6, 5}, {51, 5},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.limited, Levels.Limit(c.round)) << "level " << c.round;
        // Comparing addresses shows that Row applies the same limit by itself: level 51 must give
        // the very row 5.
        EXPECT_EQ(&Levels.rows[c.limited], &Levels.Row(c.round)) << "level " << c.round;
    }
}

} // namespace
