/*
 * Runs a real game object through a scripted driver and checks its rules, screen elements and
 * pools. The usual path is to create a game or start it at a level, advance it by steps, ticks or
 * timed runs, then compare the outcome. State is arranged by writing through Stage(game) and read
 * back from there or from Snapshot(). Level, field and score must be set before the call under
 * test, because StartLevel, UpdatePercent and RefreshNumbers derive their results from them.
 */
#include "support/GameDriver.h"

#include <gtest/gtest.h>

using gamedriver::GameDriver;
using gamedriver::PutDrop;
using gamedriver::StackColumn;

namespace {

class GameObjectTest : public ::testing::Test {
protected:
    // A fatal assertion in SetUp makes GoogleTest skip the test body, so no test touches a driver
    // that failed to load.
    void SetUp() override { ASSERT_TRUE(driver.ready); }

    // n drops of colour 0 in the field, bottom rows first.
    void FillDrops(Game &game, int n)
    {
        // The column count comes from the current round, so the round must be set before this
        // call. Setting up again also clears the previous fill, which lets one test try several
        // drop counts in a row.
        Stage(game).field.Setup(&game, Levels.Row(Stage(game).rules.round).FieldW());
        for (int i = 0; i < n; ++i) {
            const int c = i % Stage(game).field.FieldW;
            // Row 9 is the bottom. With 10 columns, i = 44 lands in column 4 of row 5. More than
            // ten full rows would make the row negative, so n must not exceed 10 * FieldW.
            const int r = 9 - i / Stage(game).field.FieldW;
            // Colours cycle through 0 to 6.
            PutDrop(game, c, r, i % 7);
        }
    }

    int ClipsInScene() const
    {
        int n = 0;
        // The list can hold null entries, which must not count as clips.
        for (const LClip *clip : driver.host->clips)
            if (clip)
                ++n;
        return n;
    }

    // GoogleTest builds a new fixture for each test, so every test gets its own driver.
    GameDriver driver{GameDriver::Data::Fixtures};
};

TEST_F(GameObjectTest, ConstructionSetsUpThePlayScreen)
{
    Game &game = driver.Create();
    // The parts must point back to the very game that owns them, hence the address comparison.
    for (const PlayContext *handed : {Stage(game).tree.play, Stage(game).ring.play, Stage(game).field.play,
                                      Stage(game).rainCarrier->play, Stage(game).rainCarrier->satellites.play})
        EXPECT_EQ(handed, &game);
    EXPECT_EQ(game.GameSparks(), &Stage(game).sparks);
    EXPECT_EQ(game.State(), IDLE);
    EXPECT_TRUE(game.Snapshot().rules.needNewGame);
    EXPECT_TRUE(game.Snapshot().rules.removeLeftColumn);
    EXPECT_TRUE(game.Snapshot().shown);
    EXPECT_EQ(game.Snapshot().rules.counters.CounterAddDrop.SignalVal, 100);
    EXPECT_TRUE(game.Snapshot().rules.counters.CounterAddDrop.loop);
    EXPECT_EQ(game.Snapshot().hintTimer.SignalVal, 10000);
    EXPECT_EQ(game.Snapshot().rules.counters.tipsTimer.SignalVal, 20000);
    // Only an upper bound is checked here, unlike the exact values of the timers above.
    EXPECT_LT(game.Snapshot().ambientTimer.SignalVal, 120000);
    // The bar below the field: level, score and drops, clear of the drops'
    // bottom row (y 210 .. 225).
    EXPECT_EQ(static_cast<int>(Stage(game).levelBox->x), 20);
    EXPECT_EQ(static_cast<int>(Stage(game).scoreBox->x), 94);
    EXPECT_EQ(static_cast<int>(Stage(game).dropsBox->x), 166);
    for (const LClip *bar : {Stage(game).levelBox, Stage(game).scoreBox, Stage(game).dropsBox, Stage(game).levelLabel,
                             Stage(game).scoreLabel, Stage(game).dropsLabel}) {
        EXPECT_EQ(static_cast<int>(bar->y), 226);
        EXPECT_TRUE(bar->visible);
    }
    EXPECT_EQ(Stage(game).scoreBox->z, -30);
    EXPECT_EQ(Stage(game).scoreBox->frameWidth, Stage(game).scoreFrames->frameWidth);
    for (const LClip *hidden :
         {Stage(game).lightClip, Stage(game).lightGorClip, Stage(game).cloudHint, Stage(game).demoPointer,
          Stage(game).continueText, Stage(game).demoText, Stage(game).savingText, Stage(game).levelComplete})
        EXPECT_FALSE(hidden->visible);
    EXPECT_EQ(Stage(game).continueText->userPointer, &Stage(game).continueBlink);
    EXPECT_EQ(Stage(game).rainCarrier->state, Drop::Resting);
    EXPECT_EQ(MaxSatellites, 3);
    EXPECT_EQ(SatellitesPool.Size(), SatellitePoolFull);
    EXPECT_EQ(Stage(game).sparks.Size(), SparkPoolFull);
    EXPECT_EQ(Stage(game).tree.markers.size(), 7u);
}

TEST_F(GameObjectTest, DeletedGameLeavesNothingInTheScene)
{
    // Taken before the game exists, so the baseline holds only clips that do not belong to it.
    const int before = ClipsInScene();
    Game &game = driver.StartAtLevel(2);
    // Scoring first means the deletion is tested after real play and not on an untouched field.
    driver.PlayUntil([&] { return game.Snapshot().rules.score >= 3; }, 3000);
    EXPECT_GE(game.Snapshot().rules.score, 3);
    driver.DeleteGame();
    EXPECT_EQ(ClipsInScene(), before);
    EXPECT_EQ(SatellitesPool.LentCount(), 0);
}

TEST_F(GameObjectTest, PercentFollowsTheFieldOneWayAtATime)
{
    Game &game = driver.Create();
    Stage(game).rules.round = 4; // 10 x 9 = 90 initial drops
    game.StartLevel();
    struct Case {
        int drops;
        int percent;
    };
    // The percentage is the cleared share of the 90 initial drops: 45 left gives 50. It stops at 0
    // when the field holds more than it began with (100 drops), and fractions round up: 89 left is
    // 1.1 percent cleared and gives 2. Direction 0 lets the sky target follow both up and down.
    for (const Case &c : {Case{45, 50}, Case{90, 0}, Case{100, 0}, Case{0, 100}, Case{89, 2}}) {
        FillDrops(game, c.drops);
        game.UpdatePercent(0);
        EXPECT_EQ(game.Snapshot().rules.percent, c.percent) << c.drops;
        EXPECT_EQ(Stage(game).sky.rainbowTarget, c.percent);
    }

    // The direction compares the new Percent with the previous one.
    struct Step {
        int drops;
        int direction;
        int percent;
        int skyTarget;
    };
    // Puts both the percentage and the sky target at 50, the starting point for the chained steps
    // below.
    FillDrops(game, 45);
    game.UpdatePercent(0);
    // Each step depends on the one before. The percentage always updates, but the sky target moves
    // only if the change agrees with the direction. Going from 50 to 70 with -1 keeps the target
    // at 50, and falling from 70 to 30 with +1 keeps it too. Rising from 30 to 70 with +1 finally
    // moves it to 70.
    for (const Step &s : {Step{27, -1, 70, 50}, Step{63, +1, 30, 50}, Step{27, +1, 70, 70}, Step{63, -1, 30, 30},
                          Step{63, 0, 30, 30}, Step{45, -1, 50, 30}}) {
        FillDrops(game, s.drops);
        game.UpdatePercent(s.direction);
        EXPECT_EQ(game.Snapshot().rules.percent, s.percent);
        EXPECT_EQ(Stage(game).sky.rainbowTarget, s.skyTarget) << s.drops << " drops, direction " << s.direction;
    }
}

TEST_F(GameObjectTest, ScoreBoxWidensWithTheScore)
{
    Game &game = driver.Create();
    struct Case {
        int score;
        int frame;
    };
    // The frame is the number of digits minus one, capped at 5: 999 gives 2, while both 123456 and
    // 99999999 give 5.
    for (const Case &c : {Case{0, 0}, Case{9, 0}, Case{10, 1}, Case{999, 2}, Case{123456, 5}, Case{99999999, 5}}) {
        Stage(game).rules.score = c.score;
        Stage(game).scoreBox->changed = 0;
        Stage(game).dropsBox->changed = 0;
        // The argument is the drop count. Passing the score here gives both boxes the same number
        // of digits, so the shared frame position fits either one.
        game.RefreshNumbers(c.score);
        EXPECT_EQ(Stage(game).scoreFrames->position, c.frame) << c.score;
        EXPECT_EQ(Stage(game).scoreBox->changed, 1);
        EXPECT_EQ(Stage(game).dropsBox->changed, 1);
    }
    // The drops box, drawn last, takes the frame of its own digits.
    Stage(game).rules.score = 0;
    game.RefreshNumbers(110);
    EXPECT_EQ(Stage(game).scoreFrames->position, 2) << "110 drops need the three-digit box";
    game.SetShown(false);
    // Cleared after hiding, so that only a redraw by the next call could set it.
    Stage(game).scoreBox->changed = 0;
    game.RefreshNumbers(-1);
    EXPECT_EQ(Stage(game).scoreBox->changed, 0) << "a hidden game draws nothing";
}

TEST_F(GameObjectTest, FasterSpeedClearsEverySwarmAtOnce)
{
    Game &game = driver.StartAtLevel(0);
    ASSERT_TRUE(driver.RunUntilState(WAIT_PLAYER, 2000));
    driver.Run(50);
    int withSatellites = 0;
    for (const Drop *d : Stage(game).field.cells)
        if (d && !d->satellites.list.empty())
            ++withSatellites;
    // Without satellites at this point, the emptiness check after the speed change would prove
    // nothing.
    ASSERT_GT(withSatellites, 0);

    driver.ChangeSpeed(1);
    EXPECT_EQ(MaxSatellites, 1);
    EXPECT_EQ(SatellitesPool.Size(), SatellitePoolFast);
    EXPECT_EQ(Stage(game).sparks.Size(), SparkPoolFast);
    // Checked before the game runs on, so the swarms must be emptied by the speed change itself.
    for (const Drop *d : Stage(game).field.cells) {
        if (d) {
            EXPECT_TRUE(d->satellites.list.empty());
        }
    }

    driver.Run(500);
    withSatellites = 0;
    for (const Drop *d : Stage(game).field.cells)
        if (d && !d->satellites.list.empty())
            ++withSatellites;
    EXPECT_GT(withSatellites, 0) << "the swarms grow back";

    driver.ChangeSpeed(0);
    EXPECT_EQ(MaxSatellites, 3);
    EXPECT_EQ(SatellitesPool.Size(), SatellitePoolFull);
}

TEST_F(GameObjectTest, HiddenGameKeepsItsClipsOffTheScreen)
{
    Game &game = driver.StartAtLevel(0);
    ASSERT_TRUE(driver.RunUntilState(WAIT_PLAYER, 2000));
    game.SetShown(false);
    EXPECT_FALSE(Stage(game).sky.shown);
    EXPECT_EQ(Stage(game).sparks.Size(), 0);
    EXPECT_FALSE(Stage(game).field.shown);
    // Cells may be empty and a drop may have no clip, so both are tested before the visibility is
    // read.
    for (const Drop *d : Stage(game).field.cells) {
        if (d && d->clip) {
            EXPECT_FALSE(d->clip->visible);
        }
    }
    game.SetShown(true);
    EXPECT_EQ(Stage(game).sparks.Size(), SparkPoolFull);
}

TEST_F(GameObjectTest, LevelStartLimitsTheLevelAndResetsTheCounts)
{
    Game &game = driver.Create();
    struct Case {
        int round;
        int limited;
        int columns;
    };
    // Rounds are limited to 0 through 5, so 7 becomes 5 and -3 becomes 0. The expected column
    // count is that of the limited round.
    for (const Case &c : {Case{7, 5, 10}, Case{-3, 0, 11}, Case{2, 2, 11}, Case{1, 1, 10}}) {
        Stage(game).rules.round = c.round;
        // Non-zero values are planted so that the zeros expected afterwards must come from
        // StartLevel.
        Stage(game).rules.percent = 40;
        Stage(game).rules.score = 12;
        Stage(game).badTaps = 4;
        game.StartLevel();
        EXPECT_EQ(game.Snapshot().rules.round, c.limited);
        EXPECT_EQ(Stage(game).field.FieldW, c.columns);
        EXPECT_EQ(game.Snapshot().rules.percent, 0);
        EXPECT_EQ(game.Snapshot().rules.score, 0);
        EXPECT_EQ(game.Snapshot().badTaps, 0);
        EXPECT_EQ(Stage(game).tips.CurrLevel, c.limited);
        EXPECT_EQ(game.Snapshot().rules.counters.CounterAddDropWave.SignalVal, Levels.Row(c.limited).DropWave());
        // The rotation delay is held to a range, from 60000 up to but not including 99999.
        EXPECT_GE(game.Snapshot().rules.counters.CounterRotateSkipDrops.SignalVal, 60000);
        EXPECT_LT(game.Snapshot().rules.counters.CounterRotateSkipDrops.SignalVal, 99999);
        EXPECT_TRUE(Stage(game).dropsBox->visible);
        EXPECT_TRUE(Stage(game).dropsLabel->visible);
    }
}

TEST_F(GameObjectTest, HoverFollowsTheStylus)
{
    Game &game = driver.Create();
    game.StartLevel();
    // The two drops occupy rows 8 and 9 of column 3, with the one in row 9 underneath.
    StackColumn(game, 3, {2, 5});
    Stage(game).field.RefreshCovered(AnyColour, AnyColour);
    driver.Step();
    EXPECT_EQ(Stage(game).field.At(3, 8)->state, Drop::Idle) << "no stylus yet";
    driver.MoveTo(Stage(game).field.CellX(3) + 4, GameField::CellY(8) + 4);
    driver.Step();
    EXPECT_EQ(Stage(game).field.At(3, 8)->state, Drop::ActiveOk);
    // Same column, one row down: the covered drop answers the stylus with ActiveBad, where the top
    // one gave ActiveOk.
    driver.MoveTo(Stage(game).field.CellX(3) + 4, GameField::CellY(9) + 4);
    driver.Step();
    EXPECT_EQ(Stage(game).field.At(3, 9)->state, Drop::ActiveBad);
}

TEST_F(GameObjectTest, TipsAreOfferedOnlyWhileThePlayerIsAwaited)
{
    Game &game = driver.Create();
    game.StartLevel();
    StackColumn(game, 3, {2, 5});
    Stage(game).Put(IDLE);
    // Two ticks add up to 38000, well past the 20000 tip delay, yet the count stays at 0 because
    // the state is IDLE.
    game.Tick(19000);
    game.Tick(19000);
    EXPECT_EQ(game.Snapshot().rules.counters.tipsTimer.Count, 0);
    for (const ShownTip &t : Stage(game).tips.OnScreen())
        ADD_FAILURE() << "tip " << t.id;
    Stage(game).Put(WAIT_PLAYER);
    Stage(game).hintTimer.Set(0, true); // no hint tip in the way
    // 19000 falls just short of the delay and the next 1000 completes 20000, so the tip has to
    // appear exactly there.
    game.Tick(19000);
    EXPECT_TRUE(Stage(game).tips.OnScreen().empty());
    game.Tick(1000);
    EXPECT_FALSE(Stage(game).tips.OnScreen().empty());
}

TEST_F(GameObjectTest, PauseIsRefusedWhileStopping)
{
    Game &game = driver.Create();
    game.Pause();
    EXPECT_TRUE(game.Snapshot().paused);
    game.Resume();
    EXPECT_FALSE(game.Snapshot().paused);
    // The game is running again at this point, so a false paused flag after the next call shows
    // that the request was refused.
    Stage(game).stopPending = true;
    game.Pause();
    EXPECT_FALSE(game.Snapshot().paused);
}

} // namespace
