/*
 * Checks the grid of drops: its geometry, where new drops land, which drops can be taken, and how
 * columns are struck, sunk, levelled, cut off and saved. A test starts from an empty field of 11
 * columns, builds stacks with StackColumn, whose first colour is the top drop, calls an operation
 * of the field and looks at the cells. An operation moves a drop to its new cell at once, and the
 * fall on screen follows later, with phaseTimer holding its delay. Row 9 is the bottom. Where the
 * field draws at random, a test fixes the seed or checks what holds for each draw.
 */
#include "support/GameDriver.h"

#include "storage/LProperties.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using gamedriver::GameDriver;
using gamedriver::PutDrop;
using gamedriver::StackColumn;

namespace {

class FieldTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(driver.ready);
        game = &driver.Create();
        // Setup replaces the grid that came with the new game by an empty one, so the counts below
        // begin at zero.
        field().Setup(game, 11);
        rnd::Reset();
    }

    GameField &field() { return Stage(game).field; }

    // Every cell of the field full except the listed columns, left empty.
    void FillAllBut(const std::set<int> &emptyColumns)
    {
        // The colours c % 7 stay within 0 to 6, so the filling holds no bonus. Listed columns are
        // skipped, not cleared: a test may stack drops there before or after.
        for (int c = 0; c < field().FieldW; ++c)
            if (!emptyColumns.count(c))
                StackColumn(*game, c, std::vector<int>(GameField::FieldRows, c % 7));
    }

    // The driver keeps the game, so the pointer below is not deleted here.
    GameDriver driver{GameDriver::Data::Fixtures};
    Game *game = nullptr;
};

TEST_F(FieldTest, CentresTheGridAndMapsPointsToCells)
{
    struct Case {
        int columns;
        int leftX;
    };
    // A cell is 18 wide, and each column fewer than 11 moves the left side 9 to the right: 15 + 10
    // * 9 = 105 for a single column.
    for (const Case &c : {Case{11, 15}, Case{10, 24}, Case{1, 105}}) {
        field().Setup(game, c.columns);
        EXPECT_EQ(field().Field_LeftX, c.leftX) << c.columns;
        const int right = c.leftX + 18 * c.columns; // first x outside
        EXPECT_TRUE(field().Contains(c.leftX, 84));
        // Ten rows of 14 end at 84 + 140 = 224, so 223 is the last y inside.
        EXPECT_TRUE(field().Contains(right - 1, 223));
        EXPECT_FALSE(field().Contains(c.leftX - 1, 100));
        EXPECT_FALSE(field().Contains(right, 100));
        EXPECT_FALSE(field().Contains(c.leftX, 83));
        EXPECT_FALSE(field().Contains(c.leftX, 224));
    }
    field().Setup(game, 11);
    int column = -1;
    int row = -1;
    // The point is the last pixel of column 3 across and the first of row 5 down, so a rounding
    // mistake on either side would give a neighbouring cell.
    ASSERT_TRUE(field().CellAt(15 + 18 * 3 + 17, 84 + 14 * 5, column, row));
    EXPECT_EQ(column, 3);
    EXPECT_EQ(row, 5);
    EXPECT_FALSE(field().CellAt(-100, -100, column, row));
    // Cells outside the grid read as empty, which lets callers ask for a neighbour without
    // checking the border.
    EXPECT_EQ(field().At(-1, 0), nullptr);
    EXPECT_EQ(field().At(11, 0), nullptr);
    EXPECT_EQ(field().At(0, 10), nullptr);
}

TEST_F(FieldTest, LandingAndTopRowsFollowTheStack)
{
    StackColumn(*game, 1, {2, 3, 4});
    StackColumn(*game, 2, std::vector<int>(10, 5));
    // TopRow is the row of the highest drop, or 10 in an empty column, and LandingRow is the one
    // above it. A full column therefore gives 0 and -1, and a column that does not exist also
    // gives -1.
    EXPECT_EQ(field().LandingRow(0), 9);
    EXPECT_EQ(field().TopRow(0), 10);
    EXPECT_EQ(field().LandingRow(1), 6);
    EXPECT_EQ(field().TopRow(1), 7);
    EXPECT_EQ(field().LandingRow(2), -1);
    EXPECT_EQ(field().TopRow(2), 0);
    EXPECT_EQ(field().LandingRow(99), -1);

    // Depths in their columns, counted from the top drop.
    EXPECT_EQ(field().CountDrops(), 13);
    EXPECT_EQ(field().At(1, 7)->stackDepth, 0);
    EXPECT_EQ(field().At(1, 9)->stackDepth, 2);
    EXPECT_EQ(field().At(2, 9)->stackDepth, 9);
}

TEST_F(FieldTest, NewDropFallsIntoTheDeepestHole)
{
    FillAllBut({4, 7});
    StackColumn(*game, 7, {1});
    // The arguments are the start height, the spread between columns from which the field is
    // levelled, the colour or -1 to leave it open, and the colours to avoid. Column 4 lands in row
    // 9 and column 7 in row 8, so column 4 is the deepest hole.
    ASSERT_TRUE(field().AddDrop(40, 1, -1, {}));
    Drop *drop = field().At(4, 9);
    ASSERT_NE(drop, nullptr);
    // The drop owns its cell from the moment it is born, so later drops already count it, while
    // its picture still has to fall from y 40 to 210.
    EXPECT_EQ(drop->state, Drop::Born);
    EXPECT_EQ(drop->landingY, 84 + 14 * 9);
    EXPECT_EQ(drop->startY, 40);
    EXPECT_EQ(field().At(7, 8), nullptr);
}

TEST_F(FieldTest, FullColumnPassesTheDropToTheNearestColumnLeftFirst)
{
    // Find a seed whose first choice of column has columns two to each side.
    unsigned seed = 1;
    int chosen = 0;
    // The loop makes the draw that AddDrop will make for its column, and a choice of 2 to 8 keeps
    // both empty columns inside the field. With 5 chosen, columns 3 and 7 are equally near and the
    // left one must win.
    for (;; ++seed) {
        rnd::Reset(seed);
        chosen = rnd::Next() % 11;
        if (chosen >= 2 && chosen <= 8)
            break;
    }
    FillAllBut({chosen - 2, chosen + 2});
    // The seed is set again so that AddDrop gets the number just tried. The colour is given as 3
    // and needs no draw.
    rnd::Reset(seed);
    // A spread no field reaches: the column is drawn at random.
    ASSERT_TRUE(field().AddDrop(40, 100, 3, {}));
    EXPECT_NE(field().At(chosen - 2, 9), nullptr);
    EXPECT_EQ(field().At(chosen + 2, 9), nullptr);
}

TEST_F(FieldTest, NoFreeCellSetsFullAndAddsNothing)
{
    FillAllBut({});
    const int before = field().CountDrops();
    EXPECT_FALSE(field().AddDrop(40, 1, -1, {}));
    // The flag outlives the failed call: it tells the game later that a drop found no room. Setup
    // clears it.
    EXPECT_TRUE(field().full);
    EXPECT_EQ(field().CountDrops(), before);
    field().Setup(game, 11);
    EXPECT_FALSE(field().full);
}

TEST_F(FieldTest, FreeColourAvoidsTheRingColours)
{
    // With 0 to 5 held in the ring, 6 is the one colour left, so eight drops in a row must have it
    // whatever is drawn.
    for (int i = 0; i < 8; ++i) {
        ASSERT_TRUE(field().AddDrop(40, 1, -1, {0, 1, 2, 3, 4, 5}));
    }
    int count = 0;
    for (const Drop *d : field().cells)
        if (d) {
            EXPECT_EQ(d->colour, 6);
            ++count;
        }
    EXPECT_EQ(count, 8);
    // Every colour in the ring: nothing is added, yet it is no overflow.
    EXPECT_TRUE(field().AddDrop(40, 1, -1, {0, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(field().CountDrops(), 8);
    EXPECT_FALSE(field().full);
}

TEST_F(FieldTest, DropLandingOnABonusTakesARandomColour)
{
    std::set<int> colours;
    for (unsigned seed = 1; seed <= 30; ++seed) {
        field().Setup(game, 11);
        // Column 0 is the one column with room and holds a single bonus, so the new drop must land
        // on it, in row 8.
        FillAllBut({0});
        StackColumn(*game, 0, {BonusLightKind});
        rnd::Reset(seed);
        // Odd seeds ask for colour 3 and even ones for a bonus. Either request must give way to a
        // drawn plain colour, so no bonus ends up stacked on a bonus this way.
        const int requested = seed % 2 ? 3 : BonusDropKind;
        ASSERT_TRUE(field().AddDrop(40, 1, requested, {}));
        const Drop *drop = field().At(0, 8);
        ASSERT_NE(drop, nullptr);
        EXPECT_LE(drop->colour, LastDropColour) << seed;
        colours.insert(drop->colour);
    }
    EXPECT_GT(colours.size(), 3u) << "the colour is drawn, not kept";
}

TEST_F(FieldTest, NewDropCoversItsColumnUntilRefreshed)
{
    StackColumn(*game, 0, {2, 5});
    field().RefreshCovered(AnyColour, AnyColour);
    EXPECT_FALSE(field().At(0, 8)->covered);
    ASSERT_TRUE(field().AddDropOfColour(40, 1, 4));
    // The only column lower than the rest is not column 0; find the new drop.
    int covered = 0;
    for (const Drop *d : field().cells)
        if (d && d->covered)
            ++covered;
    // The 5 beneath the 2 is covered in any case, so the count is at least one wherever the new
    // drop went.
    EXPECT_GE(covered, 1);
    EXPECT_TRUE(field().At(0, 9)->covered);

    struct Case {
        int needA;
        int needB;
        bool movable;
    };
    // Tops: column 0 colour 2, plus wherever the 4 landed; covered: 5.
    for (const Case &c : {Case{AnyColour, AnyColour, true}, Case{2, 6, true}, Case{-1, 4, true}, Case{5, -1, false},
                          Case{NoColour, NoColour, false}}) {
        // RefreshCovered sets the covered marks anew and tells whether an uncovered drop has a
        // needed colour. The need 2 is met by the top of column 0 and the need 4 by the new drop,
        // but 5 lies covered, so {5, -1} gives false. A -1 matches no drop, and NoColour rules out
        // a move even with tops present, while the marks are still refreshed.
        EXPECT_EQ(field().RefreshCovered(c.needA, c.needB), c.movable) << c.needA << "," << c.needB;
        EXPECT_FALSE(field().At(0, 8)->covered);
        EXPECT_TRUE(field().At(0, 9)->covered);
    }
}

TEST_F(FieldTest, HoverShowsWhetherADropCanGo)
{
    StackColumn(*game, 0, {2, 5});
    StackColumn(*game, 1, {3});
    // A drop shows ActiveOk when it is uncovered and its colour is one of the two needed. Being
    // covered outweighs the right colour.
    field().HoverAt(0, 9, 5, -1);
    EXPECT_EQ(field().At(0, 9)->state, Drop::ActiveBad) << "covered, though needed";
    field().HoverAt(0, 8, 2, -1);
    EXPECT_EQ(field().At(0, 8)->state, Drop::ActiveOk);
    field().HoverAt(1, 9, 2, 4);
    EXPECT_EQ(field().At(1, 9)->state, Drop::ActiveBad);
    field().HoverAt(1, 9, AnyColour, AnyColour);
    EXPECT_EQ(field().At(1, 9)->state, Drop::ActiveOk);
    field().HoverAt(5, 5, AnyColour, AnyColour); // empty cell: nothing

    // A drop still being born must keep its state under the pointer, or its fall would be broken
    // off.
    ASSERT_TRUE(field().AddDropOfColour(40, 1, 1));
    Drop *born = nullptr;
    int bornColumn = 0;
    int bornRow = 0;
    // The field picks the column itself, so the new drop is found by its state.
    for (int c = 0; c < field().FieldW; ++c)
        for (int r = 0; r < 10; ++r)
            if (field().At(c, r) && field().At(c, r)->state == Drop::Born) {
                born = field().At(c, r);
                bornColumn = c;
                bornRow = r;
            }
    ASSERT_NE(born, nullptr);
    field().HoverAt(bornColumn, bornRow, AnyColour, AnyColour);
    EXPECT_EQ(born->state, Drop::Born);
}

TEST_F(FieldTest, TapTakesOnlyAnAcceptedTopDrop)
{
    StackColumn(*game, 0, {2, 5});
    int badTaps = 0;
    // Empty tree: any colour goes, but only from the top.
    field().At(0, 9)->SetState(Drop::ActiveOk);
    // PickDrop looks at the cover as well as the state: ActiveOk, set here by hand, does not free
    // the lower drop.
    EXPECT_EQ(field().PickDrop(0, 9, badTaps), nullptr);
    EXPECT_EQ(badTaps, 0) << "a covered drop that is not ActiveBad counts no refused tap";
    EXPECT_EQ(field().PickDrop(0, 8, badTaps), nullptr) << "an Idle top drop is not taken";
    field().At(0, 8)->SetState(Drop::ActiveOk);
    // A taken drop leaves its cell and belongs to the caller, which is why it is deleted below.
    Drop *taken = field().PickDrop(0, 8, badTaps);
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(taken->colour, 2);
    EXPECT_EQ(field().At(0, 8), nullptr);
    delete taken;
    // An empty cell and a cell outside the grid both give null.
    EXPECT_EQ(field().PickDrop(4, 4, badTaps), nullptr);
    EXPECT_EQ(field().PickDrop(-1, 40, badTaps), nullptr);
}

TEST_F(FieldTest, HintsBeginWithTheThirdRefusedTap)
{
    // Let the tree finish building so that it can point at its slots.
    ASSERT_TRUE(driver.RunUntil([&] { return Stage(game).tree.state == GameTarget::Ready; }, 200));
    // With colour 3 on the tree the needed colours are 2 and 4. The 6 is then an unneeded top
    // drop, and the 4 under the 5 is needed but covered, so the taps alternate between the two
    // reasons for refusal.
    gamedriver::FillTreeSlots(*game, {3});
    Stage(game).tree.Tick(20);
    StackColumn(*game, 0, {6});
    StackColumn(*game, 1, {5, 4});
    int badTaps = 0;
    for (int tap = 1; tap <= 6; ++tap) {
        // Hiding the tips and letting 20 seconds pass clears those of the tap before, so a tip
        // found with fade 0 belongs to this tap.
        Stage(game).tips.HideAll();
        Stage(game).tips.Tick(20000);
        const bool covered = tap % 2 == 0;
        Drop *d = covered ? field().At(1, 9) : field().At(0, 9);
        // The state is set by hand on each round, as a refused tap is counted for a drop that
        // shows ActiveBad.
        d->SetState(Drop::ActiveBad);
        EXPECT_EQ(field().PickDrop(covered ? 1 : 0, 9, badTaps), nullptr);
        EXPECT_EQ(badTaps, tap);
        bool hinted = false;
        for (const ShownTip &t : Stage(game).tips.OnScreen())
            hinted = hinted || (t.fade == 0 && (t.id == 12 || t.id == 1 || t.id == 4 || t.id == 11));
        EXPECT_EQ(hinted, tap >= 3) << "tap " << tap;
        d->SetState(Drop::Idle);
    }
}

TEST_F(FieldTest, OnlyBonusesAboveTheFirstDropFlyToTheSky)
{
    StackColumn(*game, 0, {BonusLightKind, BonusDropKind, 3, BonusLightGorKind});
    StackColumn(*game, 1, {5, BonusLightKind});
    std::vector<Drop *> flying;
    // The search in a column goes down from the top and ends at the first plain drop. The two
    // bonuses above the 3 leave, the one below it stays, and so does the bonus under the 5.
    EXPECT_TRUE(field().LaunchTopBonuses(flying));
    ASSERT_EQ(flying.size(), 2u);
    EXPECT_EQ(flying[0]->colour, BonusLightKind);
    EXPECT_EQ(flying[1]->colour, BonusDropKind);
    for (Drop *d : flying)
        EXPECT_EQ(d->state, Drop::FlyingToSky);
    EXPECT_EQ(field().At(0, 6), nullptr);
    EXPECT_EQ(field().At(0, 7), nullptr);
    EXPECT_EQ(field().At(0, 9)->colour, BonusLightGorKind);
    // The second call finds no bonus on top and adds nothing. The bonuses already launched left
    // the cells and now belong to the list, so the test deletes them.
    EXPECT_FALSE(field().LaunchTopBonuses(flying));
    for (Drop *d : flying)
        delete d;
}

TEST_F(FieldTest, StruckColumnVanishesFromTheTopDown)
{
    StackColumn(*game, 2, {1, 2, 3});
    StackColumn(*game, 3, {4});
    field().StrikeColumn(2);
    // The delay grows by 200 ms for each drop downwards, so three drops need 600 ms before the
    // last one goes.
    EXPECT_EQ(field().At(2, 7)->phaseTimer.SignalVal, 200);
    EXPECT_EQ(field().At(2, 8)->phaseTimer.SignalVal, 400);
    EXPECT_EQ(field().At(2, 9)->phaseTimer.SignalVal, 600);
    EXPECT_EQ(field().At(3, 9)->state, Drop::Idle);
    EXPECT_FALSE(field().RemoveVanished());
    int ms = 0;
    // RemoveVanished clears the cells and returns true once the strike is over, not after the
    // first drop, as the 600 ms below require. The limit of 2000 keeps a failure from looping for
    // ever.
    while (!field().RemoveVanished() && ms < 2000) {
        // The drops are ticked directly, without the game, so that no state of the game touches
        // the field meanwhile.
        for (Drop *d : field().cells)
            if (d)
                d->Tick(20);
        ms += 20;
    }
    EXPECT_GE(ms, 600);
    EXPECT_LE(ms, 700);
    EXPECT_EQ(field().TopRow(2), 10);
    EXPECT_NE(field().At(3, 9), nullptr);
}

TEST_F(FieldTest, BottomRowSinksAndTheColumnsFall)
{
    StackColumn(*game, 0, {1, 2});
    StackColumn(*game, 1, {3});
    field().AbsorbBottomRow();
    // One column starts after 1 ms and the other 300 ms later. Which goes first is left open,
    // hence the comparison as a multiset.
    std::multiset<int> delays{field().At(0, 9)->phaseTimer.SignalVal, field().At(1, 9)->phaseTimer.SignalVal};
    EXPECT_EQ(delays, (std::multiset<int>{1, 301}));
    EXPECT_FALSE(field().AllSettled());
    for (int ms = 0; ms < 5000 && !field().AllSettled(); ms += 20)
        driver.Step();
    EXPECT_TRUE(field().AllSettled());
    ASSERT_NE(field().At(0, 9), nullptr);
    // Column 0 lost its 2 and the 1 above it came down to row 9. Column 1 had a single drop and
    // ends empty.
    EXPECT_EQ(field().At(0, 9)->colour, 1);
    EXPECT_EQ(field().At(0, 8), nullptr);
    EXPECT_EQ(field().At(1, 9), nullptr);
}

TEST_F(FieldTest, ClosingAGapLetsTheDropsAboveFallOneRow)
{
    StackColumn(*game, 4, {1, 2, 3, 4});
    // CloseGap expects the cell to be empty already, so the drop is deleted and its cell cleared
    // first.
    delete field().cells[static_cast<size_t>(field().Index(4, 9))];
    field().cells[static_cast<size_t>(field().Index(4, 9))] = nullptr;
    field().CloseGap(field().Index(4, 9));
    EXPECT_EQ(field().At(4, 6), nullptr);
    struct Case {
        int row;
        int colour;
        int delay;
    };
    // The nearest drop above the gap starts first and each higher one 100 ms later, so they do not
    // fall as one block.
    for (const Case &c : {Case{9, 3, 1}, Case{8, 2, 101}, Case{7, 1, 201}}) {
        const Drop *d = field().At(4, c.row);
        ASSERT_NE(d, nullptr) << c.row;
        EXPECT_EQ(d->colour, c.colour);
        EXPECT_EQ(d->state, Drop::Falling);
        EXPECT_EQ(d->phaseTimer.SignalVal, c.delay);
    }
    // An index outside the grid must be ignored, not used to reach into the cells.
    field().CloseGap(-5);
    field().CloseGap(100000);
}

TEST_F(FieldTest, SlideLevelsNeighbouringColumns)
{
    field().Setup(game, 2);
    StackColumn(*game, 0, {6});
    StackColumn(*game, 1, {1, 2, 3, 4});
    EXPECT_TRUE(field().IsUnbalanced());
    // Column 0 can take a drop in row 8, so the drop beside that cell, colour 3, slides across.
    // The 2 and the 1 above it then close the gap with delays of 1 and 11 ms, and the heights go
    // from 1 and 4 to 2 and 3.
    field().SlideOne();
    const Drop *slid = field().At(0, 8);
    ASSERT_NE(slid, nullptr);
    EXPECT_EQ(slid->colour, 3);
    EXPECT_EQ(slid->state, Drop::Sliding);
    EXPECT_EQ(field().At(1, 8)->colour, 2);
    EXPECT_EQ(field().At(1, 8)->phaseTimer.SignalVal, 1);
    EXPECT_EQ(field().At(1, 7)->colour, 1);
    EXPECT_EQ(field().At(1, 7)->phaseTimer.SignalVal, 11);
    EXPECT_EQ(field().At(1, 6), nullptr);
    EXPECT_FALSE(field().IsUnbalanced());
    field().SlideOne(); // balanced: nothing
    EXPECT_EQ(field().At(0, 7), nullptr);
}

TEST_F(FieldTest, RemovedEdgeColumnsKeepTheDropsOnScreen)
{
    StackColumn(*game, 0, {1});
    StackColumn(*game, 1, {2});
    StackColumn(*game, 10, {3});
    Drop *second = field().At(1, 9);
    double x = 0;
    double y = 0;
    ASSERT_TRUE(second->GetPosition(x, y));
    // The left side moves from 15 to 33 as the column goes, so column 1 becomes column 0 with the
    // same drop objects at the same x on screen.
    field().RemoveEdgeColumn(true);
    EXPECT_EQ(field().FieldW, 10);
    EXPECT_EQ(field().Field_LeftX, 33);
    EXPECT_EQ(field().At(0, 9), second);
    EXPECT_EQ(field().CellX(0), static_cast<int>(x));
    EXPECT_EQ(field().At(9, 9)->colour, 3);
    // Removing the right column leaves the left side where it is. The 3 goes with it, as the 1
    // went with the left column, and 9 * 10 cells remain.
    field().RemoveEdgeColumn(false);
    EXPECT_EQ(field().FieldW, 9);
    EXPECT_EQ(field().Field_LeftX, 33);
    EXPECT_EQ(field().CountDrops(), 1);
    EXPECT_EQ(field().cells.size(), 90u);
}

TEST_F(FieldTest, SavedGridComesBackWithItsPosition)
{
    StackColumn(*game, 0, {1});
    StackColumn(*game, 3, {BonusDropKind, 5, 6});
    // After a removal on the left, ten columns begin at 33, whereas Setup would centre them at 24.
    // The position must therefore come from the file.
    field().RemoveEdgeColumn(true);
    ASSERT_TRUE(Properties.Create("fieldtest.sav"));
    field().Save("Game.");
    Properties.Close();

    // A different grid is set up in between, so that what is found after loading was really read.
    field().Setup(game, 4);
    ASSERT_TRUE(Properties.Load("fieldtest.sav"));
    EXPECT_TRUE(field().Load("Game."));
    EXPECT_EQ(Properties.ok, 1);
    Properties.Close();
    EXPECT_EQ(field().FieldW, 10);
    EXPECT_EQ(field().Field_LeftX, 33);
    EXPECT_EQ(field().CountDrops(), 3);
    EXPECT_EQ(field().At(2, 7)->colour, BonusDropKind);
    EXPECT_FALSE(field().At(2, 7)->covered);
    // The cover marks agree with the stack after loading: the bonus is on top in row 7, the 6 lies
    // at the bottom in row 9.
    EXPECT_TRUE(field().At(2, 9)->covered);
    double x = 0;
    double y = 0;
    field().At(2, 9)->GetPosition(x, y);
    EXPECT_EQ(static_cast<int>(x), 33 + 36);
    EXPECT_EQ(static_cast<int>(y), 84 + 126);
}

TEST_F(FieldTest, DamagedSavedGridIsRefused)
{
    struct Case {
        int width;
        int colour;
    };
    // The first two cases have a width no field can have, the other two a colour that is neither a
    // drop nor a bonus.
    for (const Case &c : {Case{-3, 1}, Case{100000, 1}, Case{2, 1000}, Case{2, -7}}) {
        ASSERT_TRUE(Properties.Create("badfield.sav"));
        int width = c.width;
        int leftX = 10;
        Properties.ExchangeInt("Game.GameField.", "FieldW", width, 1);
        Properties.ExchangeInt("Game.GameField.", "Field_LeftX", leftX, 1);
        int cell[2] = {1, c.colour};
        Properties.ExchangeIntPair("Game.GameField.", "DropNumber0", cell, 1);
        Properties.Close();
        ASSERT_TRUE(Properties.Load("badfield.sav"));
        EXPECT_FALSE(field().Load("Game.")) << c.width << " " << c.colour;
        // The refusal is also noted in Properties, so whoever reads the rest of the file can see
        // that it failed.
        EXPECT_EQ(Properties.ok, 0);
        Properties.Close();
        EXPECT_LE(field().CountDrops(), 0);
    }
    // A missing cell ends the load; the cells read so far stay.
    ASSERT_TRUE(Properties.Create("shortfield.sav"));
    int width = 2;
    int leftX = 10;
    int cell[2] = {1, 4};
    Properties.ExchangeInt("Game.GameField.", "FieldW", width, 1);
    Properties.ExchangeInt("Game.GameField.", "Field_LeftX", leftX, 1);
    Properties.ExchangeIntPair("Game.GameField.", "DropNumber0", cell, 1);
    Properties.Close();
    ASSERT_TRUE(Properties.Load("shortfield.sav"));
    // Two columns need twenty cells and the file has one. The load reports failure but does not
    // take back the drop it has read.
    EXPECT_FALSE(field().Load("Game."));
    Properties.Close();
    EXPECT_EQ(field().CountDrops(), 1);
}

TEST_F(FieldTest, EmptyFieldOffersNothing)
{
    EXPECT_TRUE(field().IsEmpty());
    // The point (-100, -100) stands for no move, and CellAt refuses it, so a tap there would hit
    // no cell.
    EXPECT_EQ(field().FindMovablePoint(true), std::make_pair(-100, -100));
    EXPECT_EQ(field().HintDrop(), nullptr);
    field().RaiseRandomTopDrop();
    EXPECT_FALSE(field().IsUnbalanced());
    EXPECT_EQ(field().MissingColours(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
}

TEST_F(FieldTest, MovablePointLiesOnAnAcceptedTopDrop)
{
    gamedriver::FillTreeSlots(*game, {3});
    StackColumn(*game, 5, {4, 2});
    StackColumn(*game, 6, {0});
    StackColumn(*game, 7, {BonusLightKind});
    // The point is drawn within the drop, so twenty draws have to stay in the same cell. Column 5
    // is the one answer: the tree needs 2 or 4, and the other tops are a 0 and a bonus.
    for (int i = 0; i < 20; ++i) {
        const std::pair<int, int> p = field().FindMovablePoint(true);
        int column = 0;
        int row = 0;
        ASSERT_TRUE(field().CellAt(p.first, p.second, column, row));
        EXPECT_EQ(column, 5);
        EXPECT_EQ(row, 8);
    }
    // Without the draw the result is the middle of the cell, 9 across and 7 down from its corner.
    EXPECT_EQ(field().FindMovablePoint(false), std::make_pair(15 + 90 + 9, 84 + 112 + 7));
    EXPECT_EQ(field().HintDrop(), field().At(5, 8));
    // The covered 2 counts as present in the field, the bonus counts for no colour, and the 3 on
    // the tree does not make up for one missing here.
    EXPECT_EQ(field().MissingColours(), (std::vector<int>{1, 3, 5, 6}));
}

TEST_F(FieldTest, WonLevelRaisesTopDropsOneAtATime)
{
    StackColumn(*game, 0, {1, 2});
    StackColumn(*game, 1, {3});
    field().RaiseRandomTopDrop();
    int rising = 0;
    for (const Drop *d : field().cells)
        if (d && d->state == Drop::RisingToRainbow)
            ++rising;
    EXPECT_EQ(rising, 1);
    EXPECT_TRUE(field().At(0, 9)->state != Drop::RisingToRainbow);
}

} // namespace
