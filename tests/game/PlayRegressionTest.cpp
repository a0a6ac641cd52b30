// Faults that long seeded play through the real main window (the soak
// driver, tools/driver) found, each pinned down on the headless game.

#include "support/GameDriver.h"
#include "support/GameInvariants.h"

#include "game/Game.h"
#include "game/GameField.h"
#include "game/GameState.h"
#include "pieces/Drop.h"
#include "support/GameStage.h"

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
    Stage(g).field.Setup(&g, 1);
    ASSERT_TRUE(Stage(g).field.AddDropOfColour(g.CloudY(), 1, 3));
    Drop *falling = g.Parts().field.At(0, GameField::FieldRows - 1);
    ASSERT_NE(falling, nullptr);
    ASSERT_EQ(falling->state, Drop::Born);
    // The hint is due in every tick while the drop is in the air.
    Stage(g).hintTimer.Set(20, true);
    d.Step();
    ASSERT_EQ(g.Parts().field.At(0, GameField::FieldRows - 1), falling);
    EXPECT_NE(falling->state, Drop::Hinting);
    ASSERT_TRUE(d.RunUntil([&] { return falling->state != Drop::Born && !falling->IsMoving(); }, 500));
    ASSERT_NE(falling->clip, nullptr);
    EXPECT_EQ(static_cast<int>(falling->clip->x), g.Parts().field.CellX(0));
    EXPECT_EQ(static_cast<int>(falling->clip->y), GameField::CellY(GameField::FieldRows - 1))
        << "the drop stopped in the air";
}

TEST(PlayRegression, ClosingAHelpWindowLeftOverFromAStopEndsNoOtherState)
{
    GameDriver d;
    ASSERT_TRUE(d.ready);
    Game &g = d.StartAtLevel(0);
    ASSERT_TRUE(d.RunUntilState(WAIT_PLAYER, 3000));
    // A full tree collecting its drops for the rainbow.
    gamedriver::FillTreeSlots(g, {0, 1, 2, 3, 4, 5, 6});
    ASSERT_TRUE(g.Enter(RAINBOW));
    ASSERT_EQ(g.Parts().tree.state, GameTarget::Collecting);
    // The player asks for help while the game is stopping: hidden, the game
    // ends BEGIN_HELP at once and goes back to the rainbow, while the help
    // window stays up until the player closes it.
    Stage(g).stopPending = true;
    g.SetShown(false);
    g.ShowBeginHelp();
    ASSERT_TRUE(d.host->AnyWindowOpen());
    d.autoClose = false;
    d.Step();
    ASSERT_EQ(g.State(), RAINBOW);
    const GameTarget::TreeState treeState = static_cast<GameTarget::TreeState>(g.Parts().tree.state);
    const int carrierState = g.Parts().rainCarrier->state;
    ASSERT_TRUE(d.host->CloseTopWindow());
    EXPECT_EQ(g.State(), RAINBOW) << "the rainbow ended before the tree had collected its drops";
    EXPECT_EQ(g.Parts().tree.state, treeState);
    EXPECT_EQ(g.Parts().rainCarrier->state, carrierState);
    std::vector<std::string> broken;
    invariants::CheckPools(g, broken);
    EXPECT_TRUE(broken.empty()) << broken.front();
}

TEST(PlayRegression, ResumedGameGoesOnOnceTheHelpOverItsMapAndTheMapAreClosed)
{
    GameDriver d;
    ASSERT_TRUE(d.ready);
    d.StartAtLevel(0);
    ASSERT_TRUE(d.RunUntilState(WAIT_PLAYER, 3000));
    d.game->Save();

    // The next start: the map of the saved level, the help over it.
    Globals.DontShowBeginHelp = false;
    d.autoClose = false;
    Game &g = d.Create();
    g.Begin();
    ASSERT_EQ(d.host->open.size(), 2u);
    ASSERT_EQ(g.State(), BEGIN_HELP);
    // The help closes over the map, which is told and not the host; then
    // the map closes.
    d.host->open.pop_back();
    ASSERT_TRUE(d.host->CloseTopWindow());
    ASSERT_FALSE(d.host->AnyWindowOpen());
    d.Run(5);
    EXPECT_EQ(g.State(), WAIT_PLAYER) << GameStateName(g.State());
}

TEST(PlayRegression, SatellitesKeptForARainbowThatNeverCameGoBackToThePool)
{
    GameDriver d;
    ASSERT_TRUE(d.ready);
    Game &g = d.StartAtLevel(0);
    ASSERT_TRUE(d.RunUntilState(WAIT_PLAYER, 3000));
    gamedriver::FillTreeSlots(g, {0, 1, 2, 3, 4, 5, 6});
    ASSERT_TRUE(g.Enter(RAINBOW));
    // The drops reach the tree's centre in the very tick in which the
    // player's new game begins: the tree keeps their satellites for a rain
    // carrier that never comes.
    for (Drop *drop : g.Parts().tree.slots) {
        ASSERT_NE(drop, nullptr);
        if (drop->clip)
            drop->clip->waypoints.clear();
        if (drop->mistClip)
            drop->mistClip->waypoints.clear();
    }
    g.NewGameCommand();
    d.Step();
    ASSERT_EQ(g.Parts().tree.state, GameTarget::Returning);
    ASSERT_FALSE(g.Parts().tree.satellites.empty());
    ASSERT_TRUE(d.RunUntilState(BEGIN_DROPS, 3000));
    std::vector<std::string> broken;
    invariants::CheckPools(g, broken);
    EXPECT_TRUE(broken.empty()) << broken.size() << " broken, the first: " << broken.front();
}

// A refill after a rainbow found the field full; play goes on, as it may.
// The next cloud tap adds one drop into the cell a move emptied: the level
// goes on too, where the overflow left over from the refill lost it.
TEST(PlayRegression, CloudTapAfterARefillThatOverflowedLosesNothing)
{
    GameDriver d;
    ASSERT_TRUE(d.ready);
    Game &g = d.StartAtLevel(0);
    ASSERT_TRUE(d.RunUntilState(WAIT_PLAYER, 3000));
    for (int c = 0; c < g.Parts().field.FieldW; ++c) {
        std::vector<int> column;
        for (int r = 0; r < GameField::FieldRows; ++r)
            column.push_back((c + r) % 7);
        gamedriver::StackColumn(g, c, column);
    }
    ASSERT_TRUE(g.Enter(ADD_DROPS_RAINBOW));
    ASSERT_TRUE(d.RunUntilState(WAIT_PLAYER, 500)) << GameStateName(g.State());
    ASSERT_TRUE(g.Parts().field.full) << "the refill found no room";

    const std::pair<int, int> cell = d.AcceptedTopDrop();
    ASSERT_GE(cell.first, 0);
    d.TapCell(cell.first, cell.second);
    ASSERT_TRUE(d.RunUntilState(WAIT_PLAYER, 500)) << GameStateName(g.State());
    ASSERT_EQ(Stage(g).field.CountDrops(), Stage(g).field.FieldW * GameField::FieldRows - 1);
    ASSERT_TRUE(d.TapCloud());
    ASSERT_EQ(g.State(), ADD_DROPS_CLOUD);
    ASSERT_TRUE(d.RunUntil([&] { return g.State() != ADD_DROPS_CLOUD; }, 500));
    EXPECT_EQ(Stage(g).field.CountDrops(), Stage(g).field.FieldW * GameField::FieldRows);
    EXPECT_FALSE(g.Snapshot().rules.losingLevel) << GameStateName(g.State());
    EXPECT_NE(g.State(), PRE_END_LEVEL_BAD);
}

} // namespace
