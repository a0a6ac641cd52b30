/*
 * Checks the states a level runs through: what entering one does, what ends it and which one
 * follows. A test builds a situation through Stage, which reaches into the game's inner fields,
 * and places it in a state with Put. Then it drives the game: Enter asks for a state and may be
 * refused, Finish ends the current one, Tap plays for the user, and Tick, StepState or the driver
 * let time pass. The outcome is read from Snapshot, from the drops and from the driver's records
 * of transitions and window requests. The last test starts a whole game with a host that closes
 * its windows at once.
 */
#include "support/GameDriver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>

using gamedriver::FillTreeSlots;
using gamedriver::GameDriver;
using gamedriver::PutDrop;
using gamedriver::StackColumn;

namespace {

class StateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(driver.ready);
        game = &driver.Create();
        Level(0);
    }

    // A level set up as START_LEVEL does, the game resting in IDLE.
    void Level(int round)
    {
        // The round has to be set first, because StartLevel sets the field and the sky up for it.
        Stage(game).rules.round = round;
        game->StartLevel();
        // Resting in IDLE makes the next Enter a real change, as entering the current state does
        // nothing.
        Stage(game).Put(IDLE);
        rnd::Reset();
    }

    // Every column holds the seven colours except those left out.
    void FillWithout(const std::set<int> &left)
    {
        // Column c gets the colours c, c + 1 and c + 2, counted round at 7, so eleven columns show
        // all seven between them. Without 3, column 1 gets just 1 and 2. At most three rows are
        // used, which leaves room for drops to come.
        for (int c = 0; c < Stage(game).field.FieldW; ++c) {
            std::vector<int> stack;
            for (int k = 0; k < 3; ++k) {
                const int colour = (c + k) % 7;
                if (!left.count(colour))
                    stack.push_back(colour);
            }
            StackColumn(*game, c, stack);
        }
    }

    // Puts a bonus at the end of its flight without flying it there. The list takes it over, and x
    // decides which column a lightning strikes.
    Drop *InSkyBonus(int kind, int x)
    {
        Drop *bonus = new Drop(Stage(game).scene, game, true);
        bonus->PlaceIdle(x, 40, kind, false);
        bonus->state = Drop::InSky;
        Stage(game).flying.push_back(bonus);
        return bonus;
    }

    GameDriver driver{GameDriver::Data::Fixtures};
    Game *game = nullptr;
};

TEST_F(StateTest, EnteringTheSameStateRepeatsNoEntryAction)
{
    EXPECT_TRUE(game->Enter(WAIT_CLOUD));
    EXPECT_EQ(game->Snapshot().rules.previousState, IDLE);
    // The counter is moved on as a marker: a second run of the entry action would start it again
    // and lose the 3000.
    Stage(game).rules.counters.CounterClickOnCloudWait.Advance(3000);
    EXPECT_FALSE(game->Enter(WAIT_CLOUD));
    EXPECT_EQ(game->Snapshot().rules.counters.CounterClickOnCloudWait.Count, 3000);
    EXPECT_EQ(game->Snapshot().rules.previousState, IDLE);
}

TEST_F(StateTest, LightsAndCloudAdditionsRefuseEachOther)
{
    const int busy[] = {LIGHT, LIGHT_GOR, ADD_DROPS_CLOUD};
    for (int from : busy) {
        for (int to : busy) {
            // Put sets the starting state even where Enter would refuse it, so all nine pairs can
            // be tried.
            Stage(game).Put(from);
            EXPECT_FALSE(game->Enter(to)) << GameStateName(from) << " -> " << GameStateName(to);
            EXPECT_EQ(game->State(), from);
        }
        // From CHOOSE_NEXT the same three states are accepted, so the refusal comes from the state
        // being left.
        Stage(game).Put(CHOOSE_NEXT);
        EXPECT_TRUE(game->Enter(from));
    }
}

TEST_F(StateTest, BeginHelpIsSkippedOnceWhenTheSettingSaysSo)
{
    Stage(game).rules.skipBeginHelp = true;
    Stage(game).Put(NEW_GAME);
    game->ShowBeginHelp();
    EXPECT_EQ(game->State(), NEW_GAME);
    EXPECT_EQ(driver.host->helpRequests, 0);
    // The setting is used up by the first request, and the next one opens the window.
    EXPECT_FALSE(game->Snapshot().rules.skipBeginHelp);

    game->ShowBeginHelp();
    EXPECT_EQ(game->State(), BEGIN_HELP);
    // The state the help was asked from is kept, and closing the window leads back to it.
    EXPECT_EQ(game->Snapshot().rules.returnState, NEW_GAME);
    EXPECT_EQ(driver.host->helpRequests, 1);
    EXPECT_TRUE(driver.host->paused);

    driver.host->dontShowAgain = true;
    // Set to false first, so that the true found below can only come from the closing window.
    Globals.DontShowBeginHelp = false;
    ASSERT_TRUE(driver.host->CloseTopWindow());
    EXPECT_TRUE(Globals.DontShowBeginHelp) << "the check box is taken over";
    EXPECT_EQ(game->State(), NEW_GAME);
    EXPECT_FALSE(driver.host->paused);
}

TEST_F(StateTest, OtherWindowsClosingChangeNothing)
{
    Stage(game).Put(SHOW_MAP);
    // OnWindowClosed goes by the window it is given. A foreign one must not end the map, though
    // the other arguments are the same.
    LEngine other(nullptr, 0, 0, 10, 10, true);
    game->OnWindowClosed(&other, -1, 0);
    EXPECT_EQ(game->State(), SHOW_MAP);
    game->OnWindowClosed(&driver.host->mapWindow, -1, 0);
    EXPECT_EQ(game->State(), START_LEVEL);
}

TEST_F(StateTest, AddingStatesArmTheirCounters)
{
    Level(4);
    ASSERT_TRUE(game->Enter(BEGIN_DROPS));
    EXPECT_EQ(game->Snapshot().rules.beginDrops, 90);
    // The counter of drops added is not a loop, so it signals once, when the last of the 90 drops
    // is due.
    EXPECT_EQ(game->Snapshot().rules.counters.CounterNumberAddDrop.SignalVal, 90);
    EXPECT_FALSE(game->Snapshot().rules.counters.CounterNumberAddDrop.loop);
    EXPECT_EQ(game->Snapshot().rules.counters.CounterAddBonusLight.SignalVal, 20);
    EXPECT_EQ(game->Snapshot().rules.counters.CounterAddBonusDrops.SignalVal, 40);
    EXPECT_EQ(game->Snapshot().rules.counters.CounterAddBonusLightGor.SignalVal, 20);

    Level(5);
    Stage(game).Put(RAINBOW);
    ASSERT_TRUE(game->Enter(ADD_DROPS_RAINBOW));
    EXPECT_EQ(game->Snapshot().rules.counters.CounterNumberAddDrop.SignalVal, 3);

    Level(0);
    // Two colours held in the ring scale the refill of 20 down: 20 * 5 / 7 = 14.3, so 14.
    Stage(game).ring.Put(1, 0, 0);
    Stage(game).ring.Put(5, 0, 0);
    ASSERT_TRUE(game->Enter(ADD_DROPS_COLUMN));
    EXPECT_EQ(game->Snapshot().rules.counters.CounterNumberAddDrop.SignalVal, 14);

    ASSERT_TRUE(game->Enter(WAIT_FIRST_ON_TREE));
    EXPECT_EQ(game->Snapshot().rules.counters.CounterWaitFirstOnTree.SignalVal, 1000);
    game->SetShown(false);
    // The game is already in WAIT_FIRST_ON_TREE and entering it again would not set its counter,
    // so it goes back to IDLE first. A hidden game waits 1 ms instead of a second.
    Stage(game).Put(IDLE);
    ASSERT_TRUE(game->Enter(WAIT_FIRST_ON_TREE));
    EXPECT_EQ(game->Snapshot().rules.counters.CounterWaitFirstOnTree.SignalVal, 1);
}

TEST_F(StateTest, ChooseNextDecidesWhatFollows)
{
    // A bonus on top flies first.
    FillWithout({});
    // The three colours of column 4 fill rows 7 to 9, so row 6 makes the bonus its top drop.
    PutDrop(*game, 4, 6, BonusLightGorKind);
    Stage(game).Put(CHOOSE_NEXT);
    game->Finish();
    EXPECT_EQ(game->State(), BONUS_FLIGHT);
    EXPECT_EQ(Stage(game).flying.size(), 1u);

    // Empty tree: any top drop will do.
    Stage(game).Put(CHOOSE_NEXT);
    game->Finish();
    EXPECT_EQ(game->State(), WAIT_PLAYER);

    // The tree needs 2 or 4, which no top drop has.
    Level(0);
    // The tops are 6 and 0, and 2 and 4 lie covered beneath them. All seven colours are in the
    // field, so none counts as missing and the choice falls on waiting for the cloud.
    for (int c = 0; c < 11; ++c)
        StackColumn(*game, c, {c % 2 ? 0 : 6, 1, 2, 3, 4, 5});
    FillTreeSlots(*game, {3});
    Stage(game).Put(CHOOSE_NEXT);
    game->Finish();
    EXPECT_EQ(game->State(), WAIT_CLOUD);
    EXPECT_TRUE(Stage(game).cloudHint->visible);

    // A colour missing from the field and the ring costs a column.
    Level(0);
    FillWithout({3});
    Stage(game).rules.removeLeftColumn = false;
    Stage(game).Put(CHOOSE_NEXT);
    game->Finish();
    EXPECT_EQ(game->State(), LIGHT);
    // The one call to Finish runs through REMOVE_COLUMN into LIGHT, so the state before is the
    // removal, not CHOOSE_NEXT.
    EXPECT_EQ(game->Snapshot().rules.previousState, REMOVE_COLUMN);
    EXPECT_TRUE(game->Snapshot().rules.columnRemovalLight);
    EXPECT_EQ(game->Snapshot().missingColour, 3);
    EXPECT_EQ(game->Snapshot().struckColumn, 10);
    ASSERT_NE(Stage(game).field.At(10, 9), nullptr);
    EXPECT_EQ(Stage(game).field.At(10, 9)->state, Drop::Vanishing);

    // Held in the ring, it costs nothing.
    Level(0);
    FillWithout({3});
    Stage(game).ring.Put(3, 0, 0);
    Stage(game).Put(CHOOSE_NEXT);
    game->Finish();
    EXPECT_EQ(game->State(), WAIT_PLAYER);
}

TEST_F(StateTest, MissingColourCostsAnEdgeColumnAndEntersTheRing)
{
    struct Case {
        bool left;
        int struck;
        int leftXAfter;
    };
    for (const Case &c : {Case{true, 0, 33}, Case{false, 10, 15}}) {
        Level(0);
        FillWithout({3});
        // The neighbour of the struck column must survive as the same object. It becomes column 0
        // after a removal on the left and stays column 9 after one on the right.
        const Drop *survivor = Stage(game).field.At(c.left ? 1 : 9, 9);
        Stage(game).rules.removeLeftColumn = c.left;
        Stage(game).Put(CHOOSE_NEXT);
        game->Finish();
        ASSERT_EQ(game->Snapshot().struckColumn, c.struck);
        // The lightning has to run its course first, as the column is cut off when it ends. The
        // left side then moves by one column to 33, or stays at 15.
        ASSERT_TRUE(driver.RunUntil([&] { return game->State() != LIGHT; }, 200));
        EXPECT_EQ(game->State(), ADD_DROPS_COLUMN);
        EXPECT_EQ(Stage(game).field.FieldW, 10);
        EXPECT_EQ(Stage(game).field.Field_LeftX, c.leftXAfter);
        EXPECT_EQ(Stage(game).field.At(c.left ? 0 : 9, 9), survivor);
        EXPECT_EQ(Stage(game).ring.HeldColours(), std::vector<int>{3});
        EXPECT_EQ(Stage(game).ring.Slot(3)->state, Drop::Launched);
        EXPECT_NE(game->Snapshot().rules.removeLeftColumn, c.left) << "the sides alternate";
        EXPECT_EQ(game->Snapshot().rules.counters.CounterNumberAddDrop.SignalVal, 17) << "20 scaled by one colour held";
        EXPECT_FALSE(game->Snapshot().rules.columnRemovalLight);
    }
}

TEST_F(StateTest, RingColourFliesOnToTheTreeWhenNeeded)
{
    FillWithout({3});
    // With 2 on the tree the needed colours are 1 and 3: one waits in the ring, the other is
    // missing and comes with the removed column.
    FillTreeSlots(*game, {2});
    Stage(game).ring.Put(1, 0, 0);
    Stage(game).Put(CHOOSE_NEXT);
    game->Finish();
    // Remembers how many transitions were recorded so far, so that the checks below look at later
    // ones alone.
    const size_t first = driver.transitions.size();
    ASSERT_TRUE(driver.RunUntil([&] { return game->State() != LIGHT; }, 200));
    EXPECT_TRUE(driver.Saw(REMOVE_COLUMN, DROP_TO_TREE, first));
    EXPECT_FALSE(driver.Entered(ADD_DROPS_COLUMN, first));
    EXPECT_TRUE(game->Snapshot().rules.ringNeedsRotation);
    // Both ring colours went: 1 first (the lower end), then 3.
    for (int c : {1, 3}) {
        const Drop *d = Stage(game).tree.Slot(c);
        ASSERT_NE(d, nullptr) << c;
        EXPECT_EQ(d->state, Drop::FlyingToTree);
        ASSERT_FALSE(d->clip->waypoints.empty());
        // A waypoint of speed 0 is a pause, with its length in x. The second drop waits 200 ms
        // longer, so the two leave one after the other.
        EXPECT_EQ(d->clip->waypoints.front().speed, 0.0);
        EXPECT_EQ(d->clip->waypoints.front().x, c == 1 ? 1500.0 : 1700.0) << "the pause before take-off";
    }
    EXPECT_EQ(Stage(game).ring.HeldColours(), (std::vector<int>{1, 3})) << "replacements take their places";
    // The tree now holds 1, 2 and 3, so its open ends are 0 and 4.
    EXPECT_EQ(Stage(game).tree.NeededColours().needA, 0);
    EXPECT_EQ(Stage(game).tree.NeededColours().needB, 4);
}

TEST_F(StateTest, AddedDropsTakeANeededColourWhileNoMoveExists)
{
    struct Case {
        std::vector<int> slots;
        std::set<int> allowed;
    };
    // A needed colour lies next to the ends of the row on the tree. Below 0 and above 6 there is
    // none, so the second and third case have a single answer.
    for (const Case &c : {Case{{3}, {2, 4}}, Case{{0}, {1}}, Case{{4, 5, 6}, {3}}}) {
        std::set<int> seen;
        for (unsigned seed = 1; seed <= 16; ++seed) {
            Level(0);
            for (int col = 0; col < 11; ++col)
                StackColumn(*game, col, {5});
            // Each column is a 6 over a 5. Neither is needed in these cases, so no move exists and
            // an added drop has to bring one.
            for (int col = 0; col < 11; ++col)
                PutDrop(*game, col, 8, 6);
            Stage(game).tree.Clear();
            Stage(game).tree.Build();
            FillTreeSlots(*game, c.slots);
            // Passes over a case that needs 5 or 6, since the field would then already offer that
            // colour. The table has none.
            if (c.allowed.count(5) || c.allowed.count(6))
                continue;
            Stage(game).Put(CHOOSE_NEXT);
            ASSERT_TRUE(game->Enter(ADD_DROPS_CLOUD));
            // Cuts the wave to one drop, so that what is checked below is a single choice of
            // colour.
            Stage(game).rules.counters.CounterNumberAddDrop.Set(1, false);
            rnd::Reset(seed);
            // A copy of the cell pointers: a cell that differs after the step holds the new drop.
            const std::vector<Drop *> before = Stage(game).field.cells;
            game->StepState(100);
            int added = 0;
            for (size_t i = 0; i < before.size(); ++i) {
                const Drop *d = Stage(game).field.cells[i];
                if (d && d != before[i]) {
                    ++added;
                    EXPECT_TRUE(c.allowed.count(d->colour)) << d->colour;
                    seen.insert(d->colour);
                }
            }
            EXPECT_EQ(added, 1);
        }
        // Sixteen seeds must bring out both sides where there are two, so a choice that always
        // takes the same side fails.
        EXPECT_EQ(seen, c.allowed) << "chosen at random between the two sides";
    }
}

TEST_F(StateTest, InitialDropsCarryBonusesOnlyOutsideTheLastTwoRows)
{
    struct Case {
        int level;
        std::set<int> kinds;
    };
    for (const Case &c : {Case{0, {}}, Case{1, {BonusLightGorKind}}, Case{2, {BonusLightKind}},
                          Case{4, {BonusLightKind, BonusDropKind, BonusLightGorKind}}}) {
        Level(c.level);
        const int w0 = Stage(game).field.FieldW;
        Stage(game).Put(START_LEVEL);
        game->Finish();
        ASSERT_EQ(game->State(), BEGIN_DROPS);
        std::vector<Drop *> seen;
        std::vector<int> colours;
        std::vector<bool> onBonus;
        // Each new pointer is noted in the step in which it appears, with its colour, so the index
        // in the list is the order of the drops.
        while (game->State() == BEGIN_DROPS) {
            driver.Step();
            for (int i = 0; i < static_cast<int>(Stage(game).field.cells.size()); ++i) {
                Drop *d = Stage(game).field.cells[static_cast<size_t>(i)];
                if (d && std::find(seen.begin(), seen.end(), d) == seen.end()) {
                    seen.push_back(d);
                    colours.push_back(d->colour);
                    // The drop beneath is looked up at once, because one that lands on a bonus
                    // takes a drawn colour and cannot show the kind that was planned.
                    const Drop *below = Stage(game).field.At(i % w0, i / w0 + 1);
                    onBonus.push_back(below && IsBonusKind(below->colour));
                }
            }
            ASSERT_LT(driver.ticks, 100000);
        }
        const int total = game->Snapshot().rules.beginDrops;
        ASSERT_EQ(static_cast<int>(colours.size()), total);
        std::set<int> kinds;
        for (int i = 0; i < total; ++i) {
            if (!IsBonusKind(colours[static_cast<size_t>(i)]))
                continue;
            kinds.insert(colours[static_cast<size_t>(i)]);
            // The last drops of the wave end up on top, so they carry no bonus. Level 4 has 90
            // drops and 11 columns: 90 - 22 = 68, and from index 68 on plain colours must come.
            EXPECT_LT(i, total - 2 * w0) << "level " << c.level << " drop " << i + 1;
        }
        EXPECT_EQ(kinds, c.kinds) << "level " << c.level;
        // The counter for the light stands at 20 in this level, which is index 19. The check is
        // left out if that drop fell on a bonus and lost its kind.
        if (c.level == 4 && !onBonus[19]) {
            EXPECT_EQ(colours[19], BonusLightKind) << "the 20th initial drop is a light";
        }
    }
}

TEST_F(StateTest, NeededDropsKeepComingUntilAMoveExists)
{
    // Every top is a bonus, so a needed drop that lands on one loses its
    // colour; the addition must go on rather than stall.
    for (unsigned seed = 1; seed <= 12; ++seed) {
        Level(0);
        // Below the bonuses are 6 and 0, while the tree needs 2 or 4, so no move exists at the
        // start for any seed.
        for (int col = 0; col < 11; ++col)
            StackColumn(*game, col, {BonusLightKind, col % 2 ? 0 : 6});
        FillTreeSlots(*game, {3});
        rnd::Reset(seed);
        Stage(game).Put(ADD_DROPS_RAINBOW);
        ASSERT_TRUE(game->Enter(ADD_NEEDED_DROP));
        // Up to 400 steps of 100 ms, so a state that stalls fails the test instead of hanging it.
        for (int i = 0; i < 400 && game->State() == ADD_NEEDED_DROP; ++i)
            game->StepState(100);
        EXPECT_NE(game->State(), ADD_NEEDED_DROP) << "seed " << seed;
    }
}

TEST_F(StateTest, BonusesTakeEffectInTheSky)
{
    FillWithout({});
    Stage(game).Put(BONUS_FLIGHT);
    // The x is 90, which lies in column 4, whose cells reach from 87 to 104. The top of that
    // column is in row 7.
    InSkyBonus(BonusLightKind, 15 + 18 * 4 + 3);
    // One tick applies the bonus and takes it out of the list, whether it has an effect or not.
    game->Tick(20);
    EXPECT_EQ(game->State(), LIGHT);
    EXPECT_TRUE(Stage(game).flying.empty());
    EXPECT_EQ(Stage(game).field.At(4, 7)->state, Drop::Vanishing);
    EXPECT_EQ(Stage(game).field.At(3, 7)->state, Drop::Idle);

    // Another light while one is running has no effect.
    InSkyBonus(BonusLightGorKind, 50);
    InSkyBonus(BonusDropKind, 50);
    game->Tick(20);
    EXPECT_EQ(game->State(), LIGHT);
    EXPECT_TRUE(Stage(game).flying.empty());

    // A level of its own, because the size of the wave a bonus brings depends on the level: 4
    // drops here.
    Level(3);
    FillWithout({});
    Stage(game).Put(BONUS_FLIGHT);
    InSkyBonus(BonusDropKind, 50);
    game->Tick(20);
    EXPECT_EQ(game->State(), ADD_DROPS_CLOUD);
    EXPECT_EQ(game->Snapshot().rules.counters.CounterNumberAddDrop.SignalVal, 4);

    Stage(game).Put(BONUS_FLIGHT);
    InSkyBonus(BonusLightGorKind, 50);
    game->Tick(20);
    EXPECT_EQ(game->State(), LIGHT_GOR);
    // This lightning takes the bottom row, so the drop in row 9 sinks instead of vanishing like a
    // struck one.
    EXPECT_EQ(Stage(game).field.At(0, 9)->state, Drop::Sinking);
}

TEST_F(StateTest, BonusArrivingAfterTheLevelIsWonHasNoEffect)
{
    FillWithout({});
    for (int c = 0; c < 6; ++c)
        Stage(game).ring.Put(c, 0, 0);
    // Six colours in the ring and a carrier that is Done are what Tick needs to declare the level
    // won.
    Stage(game).rainCarrier->state = Drop::Done;
    Stage(game).Put(BONUS_FLIGHT);
    game->Tick(20);
    ASSERT_EQ(game->State(), PRE_END_LEVEL_GOOD);
    // The late bonus must be cleared away without starting a lightning, which would take the game
    // out of its end state.
    InSkyBonus(BonusLightKind, 60);
    game->Tick(20);
    EXPECT_EQ(game->State(), PRE_END_LEVEL_GOOD);
    EXPECT_TRUE(Stage(game).flying.empty());
}

TEST_F(StateTest, RainCarrierWinsWithSixRingColoursButOnlyOnce)
{
    FillWithout({});
    for (int c = 0; c < 5; ++c)
        Stage(game).ring.Put(c, 0, 0);
    Stage(game).Put(WAIT_PLAYER);
    Stage(game).rainCarrier->state = Drop::Done;
    Stage(game).rules.ringNeedsRotation = true;
    game->Tick(20);
    EXPECT_EQ(game->State(), WAIT_PLAYER) << "five colours are not enough";
    // With five colours the carrier goes back to rest, and this is also when a rotation put off
    // earlier is carried out and its flag cleared.
    EXPECT_EQ(Stage(game).rainCarrier->state, Drop::Resting);
    EXPECT_FALSE(game->Snapshot().rules.ringNeedsRotation);
    EXPECT_EQ(Stage(game).ring.state, SkipColors::Turning);

    Stage(game).ring.Put(5, 0, 0);
    Stage(game).rainCarrier->state = Drop::Done;
    game->Tick(20);
    EXPECT_EQ(game->State(), PRE_END_LEVEL_GOOD);
    EXPECT_TRUE(Stage(game).continueText->visible);
    EXPECT_FALSE(Stage(game).dropsBox->visible);

    Stage(game).Put(END_LEVEL_GOOD);
    // Same ring and carrier as in the winning case, but the level is already over, so it must not
    // be sent back to the start of its ending.
    Stage(game).rainCarrier->state = Drop::Done;
    game->Tick(20);
    EXPECT_EQ(game->State(), END_LEVEL_GOOD);
}

TEST_F(StateTest, TapsOnTheEndScreensMoveTheLevel)
{
    struct Case {
        int state;
        int round;
        int nextState;
        int nextRound;
    };
    // A won level leads one round up and a lost one a round down. A loss in round 0 has no round
    // before it, so it starts a new game and is the case that clears the score. A tap in IDLE
    // changes nothing.
    const Case cases[] = {
        {PRE_END_LEVEL_GOOD, 2, NEXT_LEVEL, 3},
        {END_LEVEL_GOOD, 5, NEXT_LEVEL, 6},
        {PRE_END_LEVEL_BAD, 0, NEW_GAME, 0},
        {PRE_END_LEVEL_BAD, 3, NEXT_LEVEL, 2},
        {END_LEVEL_BAD, 1, NEXT_LEVEL, 0},
        {END_LEVEL_BAD, 0, NEW_GAME, 0},
        {IDLE, 2, IDLE, 2},
    };
    for (const Case &c : cases) {
        Stage(game).rules.round = c.round;
        Stage(game).rules.score = 7;
        Stage(game).Put(c.state);
        game->Tap(5, 5);
        EXPECT_EQ(game->State(), c.nextState) << GameStateName(c.state) << " at " << c.round;
        EXPECT_EQ(game->Snapshot().rules.round, c.nextRound) << GameStateName(c.state) << " at " << c.round;
        EXPECT_EQ(game->Snapshot().rules.score, c.nextState == NEW_GAME ? 0 : 7);
    }
}

TEST_F(StateTest, SecondTapOnALostLevelGoesBackOnlyOnce)
{
    for (int round : {3, 0}) {
        Stage(game).rules.round = round;
        Stage(game).Put(END_LEVEL_BAD);
        Stage(game).rules.losingLevel = true;
        game->Tap(5, 5);
        // The first tap has already left the end screen, so the second must not take another
        // round. Round 3 gives 2, and round 0 stays at 0.
        game->Tap(6, 6);
        EXPECT_EQ(game->Snapshot().rules.round, std::max(round - 1, 0));
        // A lightning of the loss still running takes the tap as well.
        Stage(game).rules.round = round;
        Stage(game).Put(LIGHT);
        game->Tap(5, 5);
        game->Tap(5, 5);
        EXPECT_EQ(game->Snapshot().rules.round, std::max(round - 1, 0));
    }
}

TEST_F(StateTest, WaitingForTheCloudEndsWithAnyTapOrAfterSevenSeconds)
{
    FillWithout({});
    Stage(game).Put(CHOOSE_NEXT);
    ASSERT_TRUE(game->Enter(WAIT_CLOUD));
    // The tap is not on the cloud, yet while the game waits for the cloud a tap anywhere will do.
    game->Tap(5, 5);
    EXPECT_EQ(game->State(), ADD_DROPS_CLOUD);
    EXPECT_FALSE(Stage(game).cloudHint->visible);
    EXPECT_EQ(game->Snapshot().rules.counters.CounterNumberAddDrop.SignalVal, 1);

    Stage(game).Put(CHOOSE_NEXT);
    ASSERT_TRUE(game->Enter(WAIT_CLOUD));
    int ms = 0;
    while (game->State() == WAIT_CLOUD && ms < 10000) {
        game->StepState(20);
        ms += 20;
    }
    // The state is stepped by 20 ms, so 7000 means exactly 350 steps. The loop itself would run to
    // 10000, so a late end shows as a wrong number.
    EXPECT_EQ(ms, 7000);
    EXPECT_EQ(game->State(), ADD_DROPS_CLOUD);
}

TEST_F(StateTest, CloudTapWhileWaitingAddsDrops)
{
    FillWithout({});
    Stage(game).Put(WAIT_PLAYER);
    int x = 0;
    int y = 0;
    // While the player has a move the tap must really hit the cloud, so the driver is asked for a
    // point on it.
    ASSERT_TRUE(driver.CloudPoint(x, y));
    game->Tap(x, y);
    EXPECT_EQ(game->State(), ADD_DROPS_CLOUD);
    EXPECT_EQ(game->Snapshot().rules.counters.CounterNumberAddDrop.SignalVal, 1);
}

TEST_F(StateTest, PlayerMoveScoresAndSendsTheDropToTheTree)
{
    StackColumn(*game, 2, {4, 1});
    Stage(game).Put(WAIT_PLAYER);
    // Refused taps from before are set by hand: a good move must bring the count back to 0, so
    // that hints start afresh.
    Stage(game).badTaps = 5;
    // Row 8 holds the 4, on top of the 1. The tree is empty, so its colour is accepted.
    driver.TapCell(2, 8);
    EXPECT_EQ(game->State(), DROP_TO_TREE);
    EXPECT_EQ(game->Snapshot().rules.score, 1);
    EXPECT_EQ(game->Snapshot().badTaps, 0);
    ASSERT_NE(Stage(game).tree.Slot(4), nullptr);
    EXPECT_EQ(Stage(game).tree.Slot(4)->state, Drop::FlyingToTree);
    EXPECT_EQ(Stage(game).field.At(2, 8), nullptr);
    EXPECT_FALSE(Stage(game).field.fadingMists.empty());
}

TEST_F(StateTest, EndScreensWaitThirtySecondsUnlessHidden)
{
    Stage(game).rules.round = 2;
    Stage(game).Put(PRE_END_LEVEL_GOOD);
    game->Finish();
    ASSERT_EQ(game->State(), END_LEVEL_GOOD);
    // Stops 20 ms short of the 30 seconds, and the next step reaches them exactly.
    game->StepState(29980);
    EXPECT_EQ(game->State(), END_LEVEL_GOOD);
    game->StepState(20);
    EXPECT_EQ(game->Snapshot().rules.round, 3);
    EXPECT_EQ(game->Snapshot().rules.previousState, NEXT_LEVEL) << "then the map";
    EXPECT_EQ(game->State(), SHOW_MAP);
    EXPECT_EQ(driver.host->mapRequests.back(), 3);

    // The map asked for above is still open and has to be closed before the next case.
    driver.host->CloseTopWindow();
    Stage(game).rules.round = 2;
    // The overflow flag is what makes the end of the drop wave a loss.
    Stage(game).field.full = true;
    Stage(game).Put(BEGIN_DROPS);
    game->Finish();
    ASSERT_EQ(game->State(), PRE_END_LEVEL_BAD);
    Stage(game).Put(PRE_END_LEVEL_BAD);
    // With no columns left to strike the ending has no lightnings to play, and Finish goes
    // straight to the end screen.
    Stage(game).columnsToStrike.clear();
    game->Finish();
    ASSERT_EQ(game->State(), END_LEVEL_BAD);
    ASSERT_NE(Stage(game).gameOverClip, nullptr);
    const size_t maps = driver.host->mapRequests.size();
    // A hidden game does not sit out the 30 seconds: a single step of 20 ms must lead on to round
    // 1.
    game->SetShown(false);
    game->StepState(20);
    EXPECT_EQ(game->Snapshot().rules.round, 1);
    EXPECT_EQ(game->State(), BEGIN_DROPS) << "hidden: no map, straight on";
    EXPECT_EQ(driver.host->mapRequests.size(), maps);
}

TEST_F(StateTest, StoppingOnAnEndScreenMovesOnAtOnce)
{
    Stage(game).rules.round = 2;
    Stage(game).Put(END_LEVEL_GOOD);
    Stage(game).stopPending = true;
    game->SetShown(false);
    // A pending stop must not leave the game on an end screen, so the won level moves on within
    // this one tick.
    game->Tick(20);
    EXPECT_EQ(game->Snapshot().rules.round, 3);
    EXPECT_NE(game->State(), END_LEVEL_GOOD);

    Stage(game).Put(PRE_END_LEVEL_BAD);
    Stage(game).stopPending = true;
    // The question has an effect of its own: on a lost level it marks that a new game is needed,
    // and the next tick carries that out. The round is then 0, not the one before the lost round.
    EXPECT_TRUE(game->CanStopNow());
    EXPECT_TRUE(game->Snapshot().rules.needNewGame);
    game->Tick(20);
    EXPECT_EQ(game->Snapshot().rules.round, 0);
    EXPECT_FALSE(game->Snapshot().stopPending);
}

TEST_F(StateTest, GameMayStopOnlyWhileWaiting)
{
    struct Case {
        int state;
        bool pending;
        bool demo;
        bool canStop;
    };
    // While waiting the game may stop if a stop is pending, and in the middle of a move it may not
    // even then. A lost level and a demo may stop without one.
    const Case cases[] = {
        {WAIT_PLAYER, true, false, true},   {IDLE, true, false, true},           {WAIT_PLAYER, false, false, false},
        {DROP_TO_TREE, true, false, false}, {END_LEVEL_BAD, false, false, true}, {LIGHT, false, true, true},
    };
    for (const Case &c : cases) {
        Stage(game).Put(c.state);
        Stage(game).stopPending = c.pending;
        Stage(game).demo = c.demo;
        // Cleared for each case, since CanStopNow itself may set it. It does so for the lost
        // level, unless a demo is running.
        Stage(game).rules.needNewGame = false;
        EXPECT_EQ(game->CanStopNow(), c.canStop) << GameStateName(c.state);
        EXPECT_EQ(game->Snapshot().rules.needNewGame, c.state == END_LEVEL_BAD && !c.demo);
    }
    // Put back so that the game is not taken down as a demo.
    Stage(game).demo = false;
}

// The field's overflow flag may be left over from a refill after a rainbow
// or a removed column, which play goes on from: a later wave that finds a
// cell for every drop must not lose the level, and one that finds no room
// must. Every wave that ends in a loss is in the table.
TEST_F(StateTest, OnlyTheWaveThatFindsNoRoomLosesTheLevel)
{
    // Each row names a wave, the state it runs in and the way into that state. The cloud wave is
    // reached by ending WAIT_CLOUD, the others by Enter.
    const struct {
        const char *wave;
        int state;
        std::function<void()> start;
    } waves[] = {
        {"cloud tap", ADD_DROPS_CLOUD,
         [this] {
             Stage(game).Put(WAIT_CLOUD);
             game->Finish();
         }},
        {"needed drop", ADD_NEEDED_DROP, [this] { game->Enter(ADD_NEEDED_DROP); }},
        {"initial drops", BEGIN_DROPS, [this] { game->Enter(BEGIN_DROPS); }},
    };
    for (const auto &w : waves) {
        for (const bool room : {true, false}) {
            Level(0);
            FillWithout({});
            // Ten drops in each column leave no free cell. With room, the columns hold three drops
            // of ten.
            if (!room)
                for (int c = 0; c < Stage(game).field.FieldW; ++c)
                    StackColumn(*game, c, {0, 1, 2, 3, 4, 5, 6, 0, 1, 2});
            Stage(game).field.full = true; // left by an earlier refill
            w.start();
            ASSERT_EQ(game->State(), w.state) << w.wave;
            // The wave has to run to its end, because the loss is decided then and not when it
            // starts. The limit of 1000 ends a wave that stalls.
            EXPECT_TRUE(driver.RunUntil([&] { return game->State() != w.state; }, 1000)) << w.wave;
            EXPECT_EQ(game->Snapshot().rules.losingLevel, !room)
                << w.wave << (room ? " with room" : " without") << " went on to " << GameStateName(game->State());
        }
    }
}

TEST_F(StateTest, LostLevelStrikesEveryColumnThenShowsTheGameOver)
{
    FillWithout({});
    Stage(game).field.full = true;
    // The field has plenty of room here. The flag alone, set during the wave, makes Finish choose
    // the loss.
    Stage(game).Put(ADD_DROPS_CLOUD);
    game->Finish();
    ASSERT_EQ(game->State(), PRE_END_LEVEL_BAD);
    // A sorted copy, because what matters is that each column is listed once, not the order in
    // which they are struck.
    std::vector<int> order = game->Snapshot().columnsToStrike;
    std::sort(order.begin(), order.end());
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_TRUE(game->Snapshot().rules.losingLevel);
    const int veil = Stage(game).sky.veilAlpha;
    const size_t first = driver.transitions.size();
    ASSERT_TRUE(driver.RunUntilState(END_LEVEL_BAD, 3000));
    int lights = 0;
    for (size_t i = first; i < driver.transitions.size(); ++i)
        if (driver.transitions[i].to == LIGHT)
            ++lights;
    // One lightning for each of the eleven columns, and none after the field is empty.
    EXPECT_EQ(lights, 11);
    EXPECT_TRUE(Stage(game).field.IsEmpty());
    // ThickenVeil adds 5: eleven strikes and the end make 12 * 5 = 60.
    EXPECT_EQ(Stage(game).sky.veilAlpha, veil + 12 * 5) << "thicker after each strike and at the end";
    EXPECT_NE(Stage(game).gameOverClip, nullptr);
}

} // namespace

namespace {

TEST(GameHostWindows, HostThatClosesItsWindowsAtOnceStillStartsTheLevel)
{
    GameDriver driver{GameDriver::Data::Fixtures};
    ASSERT_TRUE(driver.ready);
    Globals.DontShowBeginHelp = false;
    // The host closes a window within the very request that opens it, so the game hears of the
    // closing before its own call has returned and must already have its return state.
    driver.host->closeAtOnce = true;
    // The driver's own closing of windows is turned off, so that nothing but the host closes them.
    driver.autoClose = false;
    Game &game = driver.Start();
    EXPECT_EQ(driver.host->helpRequests, 1);
    EXPECT_EQ(game.State(), NEW_GAME) << "back where the help was asked for";
    // A single step asks for the map, has it closed at once and must still end up in the level
    // with the drops falling.
    driver.Step();
    EXPECT_EQ(driver.host->mapRequests, std::vector<int>{0});
    EXPECT_EQ(game.State(), BEGIN_DROPS);
    EXPECT_FALSE(driver.host->paused);
    EXPECT_FALSE(game.Snapshot().rules.needNewGame);
}

} // namespace
