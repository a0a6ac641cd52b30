/*
 * Exercises the hint boxes shown during play: when a tip may appear, where its box and arrow go,
 * how it fades, and how its history is saved. Show first applies the setting, demo mode and level
 * parity, then the waiting times, counts and ranks unless it is forced, and finally replaces
 * whatever tip is on screen. Time moves only through Run, which passes each step of the play
 * fixture on to Tick. The tips draw into that fixture's scene, so they must be destroyed before
 * it.
 */
#include "pieces/Tips.h"

#include "base/Globals.h"
#include "clips/LClip.h"
#include "storage/LProperties.h"
#include "support/PlayFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

class TipsTest : public ::testing::Test {
protected:
    // ShowTips is switched on here because Show refuses everything without it. Level 0 is even,
    // which rules out tip 0 until a test starts an odd level. If the play fixture is not ready,
    // the assertion ends the setup before tips exists.
    void SetUp() override
    {
        ASSERT_TRUE(play.ready);
        Globals.ShowTips = true;
        tips = std::make_unique<Tips>(play.scene.get());
        tips->StartLevel(0);
    }

    // Removes the tips while their scene is still alive and turns the global setting back on,
    // since a test may have left it off.
    void TearDown() override
    {
        tips.reset();
        Globals.ShowTips = true;
    }

    // Moves the scene and the tips by the same steps, so a tip's age and its box's movement stay
    // together. The argument is in milliseconds of play time.
    void Run(int ms)
    {
        play.Run(ms, [this](int step) { tips->Tick(step); });
    }

    // Returns null when the tip is not showing. The pointer refers to the entry inside the tips'
    // own list, so look it up again after any call that shows, hides or ticks.
    const ShownTip *OnScreen(int id) const
    {
        for (const ShownTip &t : tips->OnScreen())
            if (t.id == id)
                return &t;
        return nullptr;
    }

    fixtures::PlayScene play;
    std::unique_ptr<Tips> tips;
};

TEST_F(TipsTest, TableHoldsTheTextsAndLimits)
{
    EXPECT_STREQ("A pulsating cloud shows that you can place the drop of the proper colour on it.", TipTable[1].text);
    EXPECT_STREQ("This drop may be sent to the tree. Click or tap it.", TipTable[2].text);
    EXPECT_STREQ("        SPACE - pause game.", TipTable[13].text);
    EXPECT_STREQ("Click to play current level.", TipTable[18].text);
    EXPECT_EQ(nullptr, TipTable[0].text);
    EXPECT_EQ(nullptr, TipTable[17].text);
    // A parity of -1 allows a tip on every level. Only tip 0 has 1, which limits it to odd levels.
    for (int i = 0; i < TipCount; ++i) {
        EXPECT_EQ(i, TipTable[i].id);
        EXPECT_EQ(i == 0 ? 1 : -1, TipTable[i].parity) << "tip " << i;
        EXPECT_EQ(NeverShown, TipTable[i].lastShown);
    }
    // Rank 0 frees a tip from the waiting times and counts, so these two may come up again and
    // again.
    EXPECT_EQ(0, TipTable[11].rank);
    EXPECT_EQ(0, TipTable[12].rank);
}

TEST_F(TipsTest, AnyTipWaitsSeventeenSecondsAfterTheLast)
{
    ASSERT_TRUE(tips->Show(15, TipNoPoint, TipNoPoint, nullptr, false));
    Run(5000);
    EXPECT_FALSE(tips->Show(16, TipNoPoint, TipNoPoint, nullptr, false)); // on screen and too soon
    // At 12 s the screen is empty, yet 17 s have not passed since the first tip was shown. The
    // refusal therefore comes from the pause alone, and at exactly 17 s the tip is allowed.
    Run(7000);
    EXPECT_TRUE(tips->OnScreen().empty()) << "the first tip has faded by 12 s";
    EXPECT_FALSE(tips->CanShow(16, false));
    Run(5000);
    EXPECT_TRUE(tips->Show(16, TipNoPoint, TipNoPoint, nullptr, false));
}

TEST_F(TipsTest, SameTipWaitsOneHundredSeconds)
{
    ASSERT_TRUE(tips->Show(1, 100, 100, nullptr, false));
    Run(60000);
    // After 60 s the general pause of 17 s is long over, as tip 2 shows. Tip 1 is held back only
    // by its own 100 s, which end exactly with the next run.
    EXPECT_FALSE(tips->CanShow(1, false));
    EXPECT_TRUE(tips->CanShow(2, false));
    Run(40000);
    EXPECT_TRUE(tips->CanShow(1, false));
}

// Play time accumulates over every session; long before it would overflow,
// it moves back together with the time stamps, and the pauses still hold.
TEST_F(TipsTest, PausesHoldWhenPlayTimeReachesItsLimit)
{
    // Play time starts 1000 ms below its limit, so the limit is crossed one second into the run,
    // while tip 1 is still on screen. If only the time moved back and not the stamps, the
    // differences of 60 s and 100 s would be wrong.
    tips->Time = Tips::MaxTime - 1000;
    ASSERT_TRUE(tips->Show(1, 100, 100, nullptr, false));
    Run(60000);
    EXPECT_LT(tips->Time, Tips::MaxTime);
    EXPECT_GE(tips->Time, 0);
    EXPECT_FALSE(tips->CanShow(1, false)) << "the same tip within 100 s";
    EXPECT_TRUE(tips->CanShow(2, false)) << "another tip, 60 s after the last";
    Run(40000);
    EXPECT_TRUE(tips->CanShow(1, false));
}

TEST_F(TipsTest, LimitsPerLevelAndPerGame)
{
    // Tip 8: once per level, once per game.
    ASSERT_TRUE(tips->Show(8, 100, 50, nullptr, false));
    // Starting a level takes the tip off the screen and leaves its count for the game alone. No
    // time has run since tip 8, so the new level must not keep tip 9 waiting either.
    tips->StartLevel(1);
    EXPECT_TRUE(tips->OnScreen().empty());
    EXPECT_FALSE(tips->CanShow(8, false)) << "per-game count survives the level";
    EXPECT_TRUE(tips->CanShow(9, false));
    // Only a new game clears the count that blocks tip 8, and it must lift the 100 s wait too,
    // since the clock has not moved.
    tips->NewGame();
    EXPECT_TRUE(tips->CanShow(8, false));
}

TEST_F(TipsTest, ForceSkipsLimitsButNotParityOrTheSetting)
{
    ASSERT_TRUE(tips->Show(15, TipNoPoint, TipNoPoint, nullptr, false));
    // Tip 1 follows tip 15 with no time between them, which only force permits.
    EXPECT_TRUE(tips->Show(1, 100, 100, nullptr, true));

    tips->StartLevel(0);
    EXPECT_FALSE(tips->Show(0, 100, 100, nullptr, true)) << "tip 0 only on odd levels";
    tips->StartLevel(3);
    EXPECT_TRUE(tips->Show(0, 100, 100, nullptr, true));

    tips->StartLevel(0);
    // The player's setting and demo mode outrank force, and even tip 11 with its rank 0 is
    // refused.
    Globals.ShowTips = false;
    EXPECT_FALSE(tips->Show(11, 100, 100, nullptr, true));
    Globals.ShowTips = true;
    tips->SetDemo(true);
    EXPECT_FALSE(tips->Show(11, 100, 100, nullptr, true));
    tips->SetDemo(false);
    // An id past the end of the table must be turned down, not used as an index.
    EXPECT_FALSE(tips->Show(99, 100, 100, nullptr, true)) << "no such record";
}

TEST_F(TipsTest, ANewTipTakesThePlaceOfTheOneOnScreen)
{
    ASSERT_TRUE(tips->Show(15, TipNoPoint, TipNoPoint, nullptr, false));
    ASSERT_TRUE(tips->Show(1, 100, 100, nullptr, true));
    ASSERT_EQ(1u, tips->OnScreen().size());
    EXPECT_NE(nullptr, OnScreen(1));
    // Being replaced has to clear the old record's flag as well as remove its box, or tip 15 would
    // still count as showing.
    EXPECT_FALSE(tips->Record(15)->showing);

    // Rank 0 tips ignore every limit, yet still show one at a time.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(tips->Show(11, 50, 100, nullptr, false)) << "showing " << i;
    EXPECT_TRUE(tips->Show(12, 150, 100, nullptr, false));
    ASSERT_EQ(1u, tips->OnScreen().size());
    EXPECT_NE(nullptr, OnScreen(12));

    // A fading tip goes as well.
    ASSERT_TRUE(tips->Tap(150, 130));
    EXPECT_TRUE(tips->Show(11, 50, 100, nullptr, false));
    ASSERT_EQ(1u, tips->OnScreen().size());
    // The new tip starts with its own fade at 0 and does not take over the progress of the one it
    // replaced.
    EXPECT_EQ(0, OnScreen(11)->fade);
}

TEST_F(TipsTest, HigherRankWaitsForEveryLowerRankInTheLevel)
{
    // A small table of its own isolates the rank rule. The fifth value is the rank (1, 2 and 0),
    // and the limits of 5 are high enough not to interfere.
    const TipRecord table[] = {
        {0, 6, 5, 5, 1, "first", 0, 0, -1, false, NeverShown},
        {1, 6, 5, 5, 2, "second", 0, 0, -1, false, NeverShown},
        {2, 6, 5, 5, 0, "free", 0, 0, -1, false, NeverShown},
    };
    tips = std::make_unique<Tips>(play.scene.get(), table, 3);
    EXPECT_FALSE(tips->CanShow(1, false));
    ASSERT_TRUE(tips->Show(0, TipNoPoint, TipNoPoint, nullptr, false));
    // 20 s is more than the 17 s pause, so from here on only the rank could still hold tip 1 back.
    Run(20000);
    EXPECT_TRUE(tips->CanShow(1, false));
    tips->StartLevel(1);
    EXPECT_FALSE(tips->CanShow(1, false)) << "the lower rank must be shown again in the new level";
}

// One row holds the tip, the point it is asked to show at, and the top left corner of the box and
// the side expected from that. The side is where the box lies as seen from the arrow.
struct PlaceCase {
    int id; // its kind in the table
    int x;
    int y;
    double boxX;
    double boxY;
    TipSide side;
};

// The arrow's anchor (its point) for a box on each side, with the
// fixture's 10 x 8 arrows.
void ExpectAnchor(const LClip &arrow, TipSide side, const std::string &where)
{
    // The anchor is the end that touches the point. With the box below, the arrow points up and
    // its anchor is the middle of its top edge, (5, 0); with the box to the right it is the middle
    // of the left edge, (0, 4). The rows follow the numeric order of TipSide, and Free has no row,
    // so callers must leave it out.
    const int expected[4][2] = {{5, 0}, {5, 8}, {0, 4}, {10, 4}}; // Below, Above, Right, Left
    const int i = static_cast<int>(side);
    EXPECT_EQ(expected[i][0], arrow.anchorX) << where;
    EXPECT_EQ(expected[i][1], arrow.anchorY) << where;
}

TEST_F(TipsTest, KindsPlaceBoxAndArrowAroundThePoint)
{
    // Box 180 x 60, arrows 10 x 8; the play area is x 6..234, y 0..240.
    const PlaceCase cases[] = {
        {11, 100, 100, 10, 108, TipSide::Below},             // kind 0, point high: box below the arrow
        {11, 100, 150, 10, 82, TipSide::Above},              // kind 0, point low: box above
        {11, 300, 150, 54, 82, TipSide::Above},              // kept inside on the right
        {11, 20, 150, 6, 82, TipSide::Above},                // and on the left
        {9, 217, 226, 54, 158, TipSide::Above},              // kind 1: above the drops counter
        {9, 100, 40, 10, 48, TipSide::Below},                // kind 1 near the top: no room above
        {5, 100, 40, 10, 48, TipSide::Below},                // kind 2: below
        {5, 100, 220, 10, 152, TipSide::Above},              // kind 2 near the bottom: no room below
        {1, 30, 50, 40, 20, TipSide::Right},                 // kind 3, left half: right of the arrow
        {1, 223, 72, 33, 42, TipSide::Left},                 // kind 3 at the tree's first slot
        {1, 224, 10, 34, 0, TipSide::Left},                  // moved down to the top of the area
        {1, 100, 50, 10, 58, TipSide::Below},                // no room beside: below instead
        {1, 100, 200, 10, 132, TipSide::Above},              // or above
        {10, 238, 56, 48, 26, TipSide::Left},                // kind 5
        {16, TipNoPoint, TipNoPoint, 30, 45, TipSide::Free}, // kind 6 centred on the play area
        {16, 100, 40, 54, 40, TipSide::Free},                // kind 6 kept inside the play area
        {16, 0, 230, 6, 180, TipSide::Free},
        {5, 60, -9, 6, 8, TipSide::Below}, // a point above the screen: from its top edge
    };
    for (const PlaceCase &c : cases) {
        const std::string where =
            "tip " + std::to_string(c.id) + " at " + std::to_string(c.x) + "," + std::to_string(c.y);
        // Force is needed because the same few tips are shown many times with no time passing.
        // Each call also replaces the box of the case before.
        ASSERT_TRUE(tips->Show(c.id, c.x, c.y, nullptr, true)) << where;
        const ShownTip *tip = OnScreen(c.id);
        ASSERT_NE(nullptr, tip);
        EXPECT_EQ(180, tip->box->frameWidth);
        EXPECT_DOUBLE_EQ(c.boxX, tip->box->x) << where;
        EXPECT_DOUBLE_EQ(c.boxY, tip->box->y) << where;
        EXPECT_EQ(c.side != TipSide::Free, tip->arrow->visible != 0) << where;
        if (c.side != TipSide::Free) {
            EXPECT_DOUBLE_EQ(c.x, tip->arrow->x) << where;
            // A point above the screen is drawn from y 0, as in the last row, where -9 puts the
            // box at 0 + 8.
            EXPECT_DOUBLE_EQ(std::max(c.y, 0), tip->arrow->y) << where;
            EXPECT_EQ(tip->arrow->z, tip->box->z);
            ExpectAnchor(*tip->arrow, c.side, where);
        } else {
            // A box without an arrow has a fixed depth of its own instead of sharing one with the
            // arrow.
            EXPECT_EQ(-3000, tip->box->z);
        }
        EXPECT_TRUE(play.Contains(tip->box));
        // The arrow's clip belongs to the scene even for a free box, where it is merely invisible.
        EXPECT_TRUE(play.Contains(tip->arrow));
    }
}

// Every point a tip is asked to show at: each cell of a wide, a narrow and
// a shrunken field, where bonuses rise from them, the tree's slots and
// centre, the ring and its count, the counters, the cloud and the corners
// of the play area and of the screen.
std::vector<std::pair<int, int>> TipTargets()
{
    std::vector<std::pair<int, int>> points;
    for (int columns : {11, 10, 4}) {
        // Centres the field in the width of 228: 11 columns of 18 take 198 and leave 15 on the
        // left, while 4 columns leave 78.
        const int left = (228 - 18 * columns) / 2;
        for (int c = 0; c < columns; ++c)
            for (int r = 0; r < 10; ++r) {
                points.push_back({left + 18 * c + 9, 84 + 14 * r + 7});
                // The same cell 100 pixels higher. For the top row this gives 84 + 7 - 100 = -9,
                // so points above the screen are covered too.
                points.push_back({left + 18 * c + 9, 84 + 14 * r + 7 - 100});
            }
    }
    const int more[][2] = {{223, 72},  {232, 90}, {240, 108}, {244, 124}, {248, 142}, {250, 160}, {254, 178},
                           {224, 132}, {238, 56}, {249, 40},  {217, 226}, {134, 226}, {54, 226},  {144, 42},
                           {6, 0},     {233, 0},  {6, 239},   {233, 239}, {0, 0},     {319, 239}};
    for (const auto &p : more)
        points.push_back({p[0], p[1]});
    return points;
}

TEST_F(TipsTest, EveryBoxLiesInsideThePlayAreaWithItsArrowOnThePoint)
{
    // Tip 0 is left out because level 0 refuses it by parity even when forced. The range ends at
    // 16 because record 17 has no text.
    for (int id = 1; id <= 16; ++id) {
        for (const auto &p : TipTargets()) {
            const std::string where =
                "tip " + std::to_string(id) + " at " + std::to_string(p.first) + "," + std::to_string(p.second);
            ASSERT_TRUE(tips->Show(id, p.first, p.second, nullptr, true)) << where;
            ASSERT_EQ(1u, tips->OnScreen().size()) << where;
            // These references hold only until the next Show, which replaces the tip, so they are
            // taken afresh for each point.
            const LClip &box = *tips->OnScreen().front().box;
            const LClip &arrow = *tips->OnScreen().front().arrow;
            EXPECT_GE(box.x, Tips::AreaX) << where;
            EXPECT_GE(box.y, Tips::AreaY) << where;
            EXPECT_LE(box.x + box.frameWidth, Tips::AreaX + Tips::AreaW) << where;
            EXPECT_LE(box.y + box.frameHeight, Tips::AreaY + Tips::AreaH) << where;
            // Without a visible arrow the box is free, and only its place inside the area matters.
            if (!arrow.visible)
                continue;
            // A point above or below the screen is pointed at from its edge.
            EXPECT_DOUBLE_EQ(p.first, arrow.x) << where;
            EXPECT_DOUBLE_EQ(std::clamp(p.second, 0, 239), arrow.y) << where;
            // For a point beside the play area the arrow stays on the point while the box is held
            // inside, so the two may be apart and the touch check does not apply.
            if (p.first < Tips::AreaX || p.first >= Tips::AreaX + Tips::AreaW)
                continue;
            // The arrow's far end touches the box.
            const double left = arrow.x - arrow.anchorX;
            const double top = arrow.y - arrow.anchorY;
            // Compares the arrow's edges with all four sides of the box. Tip 11 at 100,100 has its
            // arrow from y 100 to 108 and its box starting at 108, so the first test holds. The
            // edges must meet exactly, with no gap or overlap.
            const bool touches = top + arrow.frameHeight == box.y || top == box.y + box.frameHeight
                || left + arrow.frameWidth == box.x || left == box.x + box.frameWidth;
            EXPECT_TRUE(touches) << where;
        }
    }
}

TEST_F(TipsTest, TextIsDrawnIntoTheTipsOwnBox)
{
    ASSERT_TRUE(tips->Show(15, TipNoPoint, TipNoPoint, nullptr, false));
    const LClip *box = OnScreen(15)->box;
    const LClip *prototype = ClipLibrary.Get(Tips::BackgroundRow);
    ASSERT_NE(nullptr, prototype);
    // The library's prototype is shared, so text written into its surface would show up in every
    // later box.
    ASSERT_NE(prototype->Surface(), box->Surface()) << "the box must not draw into shared pixels";
    SDL_Surface *s = box->Surface();
    int white = 0;
    SDL_LockSurface(s);
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x) {
            Uint8 r, g, b, a;
            // The pitch is in bytes and may be larger than the row's pixels need, so it is divided
            // by the 4 bytes of a pixel to get the row's start.
            SDL_GetRGBA(static_cast<Uint32 *>(s->pixels)[y * s->pitch / 4 + x], s->format, &r, &g, &b, &a);
            if (r == 255 && g == 255 && b == 255) {
                ++white;
                // The text area leaves 6 pixels free left and right and 12 above and below in the
                // 180 x 60 box. Only pure white counts as text, so blended edge pixels are not
                // examined.
                EXPECT_TRUE(x >= 6 && x < 174 && y >= 12 && y < 48)
                    << "glyph outside the text area at " << x << "," << y;
            }
        }
    SDL_UnlockSurface(s);
    // Without this the loop would pass on a box that has no text at all.
    EXPECT_GT(white, 0);
}

TEST_F(TipsTest, TipStaysSevenSecondsThenFadesUpAndLeaves)
{
    ASSERT_TRUE(tips->Show(15, TipNoPoint, TipNoPoint, nullptr, false));
    const LClip *box = OnScreen(15)->box;
    const double startY = box->y;
    Run(7000);
    ASSERT_NE(nullptr, OnScreen(15));
    // The fade begins in the very step that completes 7000 ms, not in the one after it.
    EXPECT_EQ(1, OnScreen(15)->fade);
    int fadingTicks = 0;
    while (OnScreen(15) && fadingTicks < 200) {
        Run(20);
        ++fadingTicks;
        if (OnScreen(15)) {
            EXPECT_LT(OnScreen(15)->box->y, startY);
        }
    }
    // 85 ticks of 20 ms are 1700 ms, so the tip is gone 8.7 s after it appeared. The loop's limit
    // of 200 only matters if it never leaves.
    EXPECT_EQ(85, fadingTicks);
    EXPECT_FALSE(play.Contains(box));
    EXPECT_FALSE(tips->Record(15)->showing);
}

TEST_F(TipsTest, TappingABoxStartsItsFadeOnce)
{
    ASSERT_TRUE(tips->Show(11, 100, 100, nullptr, false));
    EXPECT_FALSE(tips->Tap(5, 5));
    // Tip 11 at 100,100 has its box from 10,108 to 190,168, so this tap hits it while the one at
    // 5,5 misses.
    EXPECT_TRUE(tips->Tap(100, 130));
    EXPECT_EQ(1, OnScreen(11)->fade);
    EXPECT_FALSE(tips->Tap(100, 130)) << "a fading box takes no tap";
}

TEST_F(TipsTest, HideTakesTheTipOffAndClearsItsFlag)
{
    ASSERT_TRUE(tips->Show(2, 100, 100, nullptr, false));
    const LClip *box = OnScreen(2)->box;
    EXPECT_TRUE(tips->Record(2)->showing);
    EXPECT_TRUE(tips->Hide(2));
    // Hiding a tip that is no longer on screen changes nothing and reports false.
    EXPECT_FALSE(tips->Hide(2));
    EXPECT_FALSE(play.Contains(box));
    EXPECT_FALSE(tips->Record(2)->showing);
}

// For tests that open the global Properties. It is closed before the shared teardown, so that no
// open file carries over into the next test, and the base teardown has to be called by hand
// because this one overrides it.
class TipsFile : public TipsTest {
protected:
    void TearDown() override
    {
        Properties.Close();
        TipsTest::TearDown();
    }
};

TEST_F(TipsFile, SaveAndLoadRoundTripUnderTheirKeys)
{
    // A level other than 0 and a time of 1000 ms make the saved values differ from those of a new
    // object, so a load that did nothing would be noticed.
    tips->StartLevel(3);
    Run(1000);
    ASSERT_TRUE(tips->Show(1, 100, 100, nullptr, false));
    ASSERT_TRUE(Properties.Create("tips_test.sav"));
    tips->Save("Game.");

    int time = 0;
    std::string record;
    // The Exchange calls work in both directions: 0 and true read a value here, while 1 and false
    // write one in the next test.
    EXPECT_TRUE(Properties.ExchangeInt("Game.Tips.", "Time", time, 0, true));
    EXPECT_EQ(1000, time);
    EXPECT_TRUE(Properties.ExchangeString("Game.Tips.", "TipsNumber1", record, 0, true));
    EXPECT_EQ("1 1 1000", record);
    EXPECT_TRUE(Properties.ExchangeString("Game.Tips.", "TipsNumber0", record, 0, true));
    // A tip that was never shown is stored with the NeverShown stamp, so its waiting time counts
    // as over after loading.
    EXPECT_EQ("0 0 -9999999", record);

    Tips loaded(play.scene.get());
    EXPECT_TRUE(loaded.Load("Game."));
    EXPECT_EQ(1000, loaded.Time);
    EXPECT_EQ(1000, loaded.TimeLastTip);
    EXPECT_EQ(3, loaded.CurrLevel);
    EXPECT_EQ(1, loaded.Record(1)->perGame);
    EXPECT_EQ(1, loaded.Record(1)->perLevel);
    EXPECT_EQ(1000, loaded.Record(1)->lastShown);
    // Tip 1 was on screen when it was saved, but the loaded object has no box for it, so the flag
    // must come back cleared.
    EXPECT_FALSE(loaded.Record(1)->showing);
    EXPECT_EQ(1, Properties.ok);
}

TEST_F(TipsFile, MissingKeysNeverFailTheLoad)
{
    ASSERT_TRUE(Properties.Create("tips_test.sav"));
    // Holds just the first of the three numbers in a record. It must land in perGame, which also
    // fixes the order: count per game, count per level, time last shown.
    const std::string partial = "4";
    std::string value = partial;
    Properties.ExchangeString("Game.Tips.", "TipsNumber2", value, 1, false);

    Tips loaded(play.scene.get());
    // A value no fresh object would hold, to show that a missing key leaves the field untouched
    // instead of setting it to zero.
    loaded.Time = 777;
    EXPECT_TRUE(loaded.Load("Game."));
    EXPECT_EQ(1, Properties.ok);
    EXPECT_EQ(777, loaded.Time) << "a missing integer keeps its value";
    EXPECT_EQ(4, loaded.Record(2)->perGame);
    EXPECT_EQ(0, loaded.Record(2)->perLevel);
    EXPECT_EQ(NeverShown, loaded.Record(2)->lastShown);
    // Tip 5 has no key at all and must end up like a tip that was never shown.
    EXPECT_EQ(0, loaded.Record(5)->perGame);
    EXPECT_EQ(NeverShown, loaded.Record(5)->lastShown);
}

} // namespace
