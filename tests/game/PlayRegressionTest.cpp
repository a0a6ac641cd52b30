// Faults that long seeded play through the real main window (the soak
// driver, tools/driver) found, each pinned down on the headless game.

#include "support/GameDriver.h"

#include "game/Game.h"
#include "game/GameField.h"
#include "game/GameState.h"
#include "pieces/Drop.h"

#include <gtest/gtest.h>

using gamedriver::GameDriver;

namespace {

TEST(PlayRegression, HintNeverStopsADropThatIsStillFalling)
{
    GameDriver d;
    ASSERT_TRUE(d.ready);
    Game &g = d.StartAtLevel(0);
    ASSERT_TRUE(d.RunUntilState(WAIT_PLAYER, 3000));
    // A field of one column whose only drop has just left the cloud, as
    // after the last drop of ADD_NEEDED_DROP; the empty tree takes it.
    g.field.Setup(&g, 1);
    ASSERT_TRUE(g.field.AddDropOfColour(g.CloudY(), 1, 3));
    Drop *falling = g.field.At(0, GameField::FieldRows - 1);
    ASSERT_NE(falling, nullptr);
    ASSERT_EQ(falling->state, Drop::Born);
    // The hint is due in every tick while the drop is in the air.
    g.hintTimer.Set(20, true);
    d.Step();
    ASSERT_EQ(g.field.At(0, GameField::FieldRows - 1), falling);
    EXPECT_NE(falling->state, Drop::Hinting);
    ASSERT_TRUE(d.RunUntil([&] { return falling->state != Drop::Born && !falling->IsMoving(); }, 500));
    ASSERT_NE(falling->clip, nullptr);
    EXPECT_EQ(static_cast<int>(falling->clip->x), g.field.CellX(0));
    EXPECT_EQ(static_cast<int>(falling->clip->y), GameField::CellY(GameField::FieldRows - 1))
        << "the drop stopped in the air";
}

}
