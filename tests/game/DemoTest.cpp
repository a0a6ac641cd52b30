// The self-playing demonstration through the real Game headless: its start,
// the stylus that taps accepted drops (or the cloud), the blinking text, the
// player's tap that brings back the saved game, and the save file it never
// writes.

#include "SavingGameFixture.h"
#include "support/BoardSnapshot.h"
#include "support/GameDriver.h"
#include "support/SaveFiles.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

using gamedriver::GameDriver;

namespace {

// A limit in ticks of 20 ms, so 20 minutes of game time. It only ends a run that would otherwise
// never reach its condition.
constexpr long LevelTicks = 60000;
// The save file is found by this name, so the fixture and PathOf must be given the same one.
const char *const Player = "Demo tester";

using boards::Board;
using boards::BoardOf;

class DemoTest : public SavingGameFixture {
protected:
    DemoTest()
        : SavingGameFixture(Player)
    {
    }

    // The player's game at level after a few moves, saved as the main
    // window saves it before the demonstration starts.
    Game &SavedPlayerGame(int level)
    {
        // The score of at least 3 makes the board differ from a fresh level, and waiting for
        // WAIT_PLAYER means the save is taken while no move is running.
        Game &g = d().StartAtLevel(level);
        EXPECT_TRUE(
            d().PlayUntil([&] { return g.Snapshot().rules.score >= 3 && g.State() == WAIT_PLAYER; }, LevelTicks));
        g.Save();
        return g;
    }

    // Runs the demonstration until it waits for its own next move.
    void RunDemoUntilWaiting(Game &g)
    {
        // The state alone isn't enough, as the stylus may already be on its way to a drop. A
        // failed ASSERT here leaves only this helper, and the calling test carries on.
        ASSERT_TRUE(d().RunUntil([&] { return g.State() == WAIT_PLAYER && !g.Snapshot().demoTapPending; }, 3000))
            << GameStateName(g.State());
    }

    savefiles::KeyedCipher cipher;
};

} // namespace

TEST_F(DemoTest, StartsANewGameOnARandomEarlyLevelWithoutMapOrTips)
{
    Game &g = SavedPlayerGame(3);
    // Counted after the player's own level has started, so that only the demonstration could raise
    // it.
    const size_t maps = d().host->mapRequests.size();
    g.StartDemonstration();
    ASSERT_NE(Stage(g).demoPointer, nullptr);
    EXPECT_TRUE(g.Snapshot().demo);
    EXPECT_TRUE(Stage(g).demoPointer->visible);
    EXPECT_EQ(Stage(g).demoPointer->x, 160);
    EXPECT_EQ(Stage(g).demoPointer->y, 120);
    // The timer between moves signals every 3000 ms and starts again by itself.
    EXPECT_EQ(g.Snapshot().demoStep.SignalVal, 3000);
    EXPECT_TRUE(g.Snapshot().demoStep.loop);
    EXPECT_EQ(g.State(), NEW_GAME);
    EXPECT_FALSE(Stage(g).tips.Show(9, 245, 221, nullptr, true)) << "no tips during the demonstration";

    std::set<int> levels;
    // The first run uses the demonstration started above, and the others restart it while it is
    // running. One step takes NEW_GAME to START_LEVEL, and by then the level has been drawn.
    for (int run = 0; run < 20; ++run) {
        const size_t first = d().transitions.size();
        if (run > 0)
            g.StartDemonstration();
        d().Step();
        ASSERT_TRUE(d().Entered(START_LEVEL, first)) << GameStateName(g.State());
        EXPECT_GE(g.Snapshot().rules.round, 0);
        EXPECT_LE(g.Snapshot().rules.round, 4);
        EXPECT_EQ(Stage(g).field.FieldW, Levels.Row(g.Snapshot().rules.round).FieldW());
        levels.insert(g.Snapshot().rules.round);
    }
    // Twenty draws from the rounds 0 to 4 need to give only three different ones, which leaves
    // room for an uneven draw.
    EXPECT_GE(levels.size(), 3u) << "the level is drawn at random";
    EXPECT_EQ(d().host->mapRequests.size(), maps) << "the demonstration shows no map";
    EXPECT_TRUE(Stage(g).tips.OnScreen().empty());
}

TEST_F(DemoTest, StylusMovesEveryThreeSecondsAndTapsDropsTheTreeAccepts)
{
    Game &g = d().Create();
    g.StartDemonstration();

    struct Move {
        long pickedAt;
        int state;
        bool onAcceptedDrop;
    };
    std::vector<Move> moves;
    int deliveredOnDrops = 0;
    int scoredOnDrops = 0;
    int textChanges = 0;
    // Holds demoTapPending as it was after the previous tick. A change to true is a newly chosen
    // move, and a change to false is the end of one.
    bool pending = false;
    bool textVisible = Stage(g).demoText->visible;
    const int wantMoves = 12;
    while (static_cast<int>(moves.size()) < wantMoves && d().ticks < 20000) {
        // Score and state are read before the step, since the step itself may tap, score and
        // change the state.
        const int scoreBefore = g.Snapshot().rules.score;
        const int stateBefore = g.State();
        d().Step();
        if (Stage(g).demoText->visible != textVisible) {
            textVisible = Stage(g).demoText->visible;
            ++textChanges;
        }
        if (!pending && g.Snapshot().demoTapPending) {
            // A new move: where does the stylus go?
            int column = 0;
            int row = 0;
            bool accepted = false;
            // The target counts as accepted if its cell holds the top drop of the column and the
            // tree takes that drop.
            if (Stage(g).field.CellAt(g.Snapshot().demoTapX, g.Snapshot().demoTapY, column, row)) {
                const Drop *drop = Stage(g).field.At(column, row);
                accepted = drop && row == Stage(g).field.TopRow(column) && Stage(g).tree.Accepts(*drop);
            }
            moves.push_back({d().ticks, stateBefore, accepted});
            // An accepted drop is demanded only if the game was waiting for the player and the
            // field had a movable one. In other states the stylus may go elsewhere.
            if (stateBefore == WAIT_PLAYER && Stage(g).field.FindMovablePoint(false).first != GameField::NoPoint) {
                EXPECT_TRUE(accepted) << "move " << moves.size() << " at (" << g.Snapshot().demoTapX << ", "
                                      << g.Snapshot().demoTapY << ")";
            }
        }
        // A move is always recorded before pending becomes true, so moves.back() exists here and
        // is the move just ended.
        if (pending && !g.Snapshot().demoTapPending && moves.back().onAcceptedDrop) {
            // Tapped where it arrived.
            ++deliveredOnDrops;
            EXPECT_EQ(static_cast<int>(Stage(g).demoPointer->x), g.Snapshot().demoTapX);
            EXPECT_EQ(static_cast<int>(Stage(g).demoPointer->y), g.Snapshot().demoTapY);
            // A drop sent to the tree adds exactly one point within the same tick as the tap.
            if (g.Snapshot().rules.score == scoreBefore + 1)
                ++scoredOnDrops;
        }
        pending = g.Snapshot().demoTapPending;
    }
    ASSERT_EQ(static_cast<int>(moves.size()), wantMoves);
    // 3000 / 20 = 150 ticks is the least time between two choices.
    for (size_t i = 1; i < moves.size(); ++i)
        EXPECT_GE(moves[i].pickedAt - moves[i - 1].pickedAt, 3000 / 20) << "move " << i;
    EXPECT_GE(deliveredOnDrops, wantMoves / 2);
    EXPECT_EQ(scoredOnDrops, deliveredOnDrops) << "every tap on an accepted drop sent it to the tree";
    // Twelve moves span at least 11 x 3 = 33 seconds, so even one change a second gives more than
    // the 24 asked for.
    EXPECT_GE(textChanges, 2 * wantMoves) << "\"Demo\" blinks once a second";
}

TEST_F(DemoTest, StylusGoesToTheCloudWhenTheGameWaitsForIt)
{
    Game &g = d().Create();
    g.StartDemonstration();
    RunDemoUntilWaiting(g);
    ASSERT_TRUE(g.Enter(WAIT_CLOUD));
    // Sets the timer 20 ms short of its signal, so the next step makes the stylus choose its
    // target in the state just entered.
    Stage(g).demoStep.Count = g.Snapshot().demoStep.SignalVal - 20;
    d().Step();
    ASSERT_TRUE(g.Snapshot().demoTapPending);
    int cx = 0;
    int cy = 0;
    ASSERT_TRUE(d().CloudPoint(cx, cy));
    EXPECT_EQ(g.Snapshot().demoTapX, cx);
    EXPECT_EQ(g.Snapshot().demoTapY, cy);

    // Its tap ends the wait before the cloud hint's own seven seconds.
    const long from = d().ticks;
    const size_t seen = d().transitions.size();
    ASSERT_TRUE(d().RunUntil([&] { return !g.Snapshot().demoTapPending; }, 7000 / 20));
    EXPECT_TRUE(d().Saw(WAIT_CLOUD, ADD_DROPS_CLOUD, seen));
    EXPECT_LT(d().ticks - from, 7000 / 20);
}

TEST_F(DemoTest, DemoTextAlternatesWithTheContinueTextOnEndScreens)
{
    Game &g = d().Create();
    g.StartDemonstration();
    RunDemoUntilWaiting(g);
    g.Enter(PRE_END_LEVEL_BAD);
    for (bool continueShown : {true, false}) {
        Stage(g).continueText->SetVisible(continueShown);
        // A tick of 0 ms lets no time pass, so the change can't come from the text's own blinking;
        // it follows the continue text.
        g.Tick(0);
        EXPECT_EQ(Stage(g).demoText->visible, !continueShown);
    }
}

TEST_F(DemoTest, PlayersTapStopsItAndResumesTheSavedGame)
{
    Game &g = SavedPlayerGame(3);
    // Taken before the demonstration replaces the field, for comparison with the board that is
    // loaded back.
    const Board saved = BoardOf(g);
    g.StartDemonstration();
    RunDemoUntilWaiting(g);

    // Catch the stylus on its way, with a bonus of the demonstration's level
    // still flying to the sky.
    ASSERT_TRUE(
        d().RunUntil([&] { return g.Snapshot().demoTapPending && !Stage(g).demoPointer->waypoints.empty(); }, 400));
    // Placed by hand because a bonus in flight can't be counted on at this moment. Left in the
    // list, it would fly on over the player's restored game.
    Drop *bonus = new Drop(Stage(g).scene, &g, true);
    bonus->PlaceIdle(Stage(g).field.CellX(0), GameField::CellY(0), BonusLightKind, false);
    Stage(g).flying.push_back(bonus);

    // Emptied so that the comparison below sees only what the tap caused: one map request, for the
    // saved level 3.
    d().host->mapRequests.clear();
    d().Tap(100, 200);
    EXPECT_FALSE(g.Snapshot().demo);
    EXPECT_FALSE(Stage(g).demoPointer->visible);
    EXPECT_FALSE(Stage(g).demoText->visible);
    EXPECT_FALSE(g.Snapshot().demoTapPending) << "the demonstration's tap is never delivered";
    EXPECT_TRUE(Stage(g).flying.empty());
    ASSERT_EQ(g.State(), SHOW_MAP_AFTER_LOAD);
    EXPECT_EQ(d().host->mapRequests, std::vector<int>{3});
    EXPECT_EQ(BoardOf(g), saved);

    d().Step();
    EXPECT_EQ(g.State(), WAIT_PLAYER);
    // 400 ticks are 8 seconds, more than two of the stylus's intervals, so a timer still running
    // would have changed the board.
    d().Run(400);
    EXPECT_EQ(BoardOf(g), saved) << "nothing plays by itself any more";
    EXPECT_TRUE(Stage(g).tips.Show(9, 245, 221, nullptr, true)) << "tips are back";
}

TEST_F(DemoTest, PlayersTapWithoutASavedGameStartsANewGame)
{
    Game &g = d().Create();
    g.StartDemonstration();
    RunDemoUntilWaiting(g);
    // With nothing to load the game starts over, and neither the level nor the score of the
    // demonstration is carried along.
    d().Tap(100, 200);
    EXPECT_FALSE(g.Snapshot().demo);
    EXPECT_EQ(g.State(), NEW_GAME);
    EXPECT_EQ(g.Snapshot().rules.round, 0);
    EXPECT_EQ(g.Snapshot().rules.score, 0);
}

TEST_F(DemoTest, NeverWritesTheSaveFile)
{
    Game &g = SavedPlayerGame(2);
    const std::string path = savefiles::PathOf(Player);
    const std::string before = savefiles::ReadBytes(path);
    // Without this check, two failed reads giving empty strings would compare equal at the end.
    ASSERT_FALSE(before.empty());

    g.StartDemonstration();
    while (d().ticks < 3000) {
        d().Step();
        // Tries every 5 seconds of game time, so that stopping, saving and loading are met in
        // different states.
        if (d().ticks % 250 == 0) {
            EXPECT_TRUE(g.CanStopNow()) << GameStateName(g.State());
            // Save is really called, and it must leave the player's file byte for byte as it was.
            // The refused Load after it must not end the demonstration either.
            g.Save();
            EXPECT_FALSE(g.Load()) << "nothing is loaded during the demonstration";
            EXPECT_TRUE(g.Snapshot().demo);
        }
    }
    EXPECT_EQ(savefiles::ReadBytes(path), before);
}
