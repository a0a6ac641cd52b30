/*
 * Exercises the pool of sparks thrown when something bursts. Spawn takes free sparks from a fixed
 * list, chained ones play their image steps backwards and later throw small unchained groups, and
 * unchained ones play forwards and end. Ticking the scene moves the sparks, releases those that
 * are finished or gone and keeps the list sorted by burst time. A time of 0 marks a free spark,
 * which the sorting, the reuse and several checks depend on.
 */
#include "pieces/Sparks.h"

#include "support/PieceFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using piecetest::PieceScene;

namespace {

class SparksTest : public PieceScene {
protected:
    // Gathers pointers to the pool's own entries, taking a visible clip as the sign of life. The
    // tests call it anew after a Tick, since the list may have been sorted by then.
    std::vector<Spark *> Live()
    {
        std::vector<Spark *> live;
        for (Spark &s : sparks.list)
            if (s.clip->visible)
                live.push_back(&s);
        return live;
    }
};

TEST_F(SparksTest, ChainedSparksShrinkAndUnchainedOnesGrow)
{
    // Each shade has six steps from shade * 6. Shade 4 covers 24 to 29: chained it starts at 29
    // and ends at 23, unchained it starts at 24 and ends at 30. With 84 steps in all, -1 wraps to
    // 83 and 84 wraps to 0.
    struct Case {
        int shade;
        bool chained;
        int firstStep;
        int endStep;
        int playState;
    };
    const Case cases[] = {
        {4, true, 29, 23, 1},  {4, false, 24, 30, 0}, {0, true, 5, 83, 1}, // the end wraps below step 0
        {13, false, 78, 0, 0},                                             // and above the last step
        {14, false, 0, 6, 0},                                              // beyond the image: shows step 0
    };
    for (const Case &c : cases) {
        // Sparks of the previous case would still be visible and would spoil the count of three.
        sparks.HideAll();
        sparks.Spawn(c.shade, 100, 150, 0, c.chained, 3);
        const std::vector<Spark *> live = Live();
        ASSERT_EQ(live.size(), 3u) << "every caller's n of 3 throws 3";
        for (const Spark *s : live) {
            EXPECT_EQ(s->shade, c.shade);
            EXPECT_EQ(s->clip->position, c.firstStep) << "shade " << c.shade;
            EXPECT_EQ(s->endStep, c.endStep) << "shade " << c.shade;
            EXPECT_EQ(s->clip->playState, c.playState);
            EXPECT_EQ(s->clip->z, -100);
            EXPECT_GE(s->clip->delay, 100);
            EXPECT_LE(s->clip->delay, 200);
            EXPECT_GE(s->vx, -0.6);
            EXPECT_LE(s->vx, 0.6);
            EXPECT_GE(s->vy, 0);
            EXPECT_LE(s->vy, 0.6);
            EXPECT_TRUE(InScene(s->clip));
        }
    }
}

TEST_F(SparksTest, ChainedSparkOfShadeZeroThrowsGroupsOfItsNeighbours)
{
    sparks.Spawn(0, 100, 180, 0, true, 3);
    // The burst's time is kept because the groups thrown later must carry the same stamp. Zero
    // would mean a free spark.
    const uint32_t burst = Live().front()->time;
    ASSERT_NE(burst, 0u);
    std::set<int> shades;
    // Groups appear only after a while, so the loop runs until the first unchained spark, known by
    // playState 0, turns up. The limit of 200 ticks stops it if none does.
    for (int i = 0; i < 200 && shades.empty(); ++i) {
        Tick();
        for (const Spark *s : Live()) {
            if (s->clip->playState == 0) {
                shades.insert(s->shade);
                EXPECT_EQ(s->time, burst) << "groups keep the burst's time";
            }
        }
    }
    ASSERT_FALSE(shades.empty());
    // The 14 shades form a circle, so the neighbours of 0 are 1 and 13.
    for (int shade : shades)
        EXPECT_TRUE(shade == 1 || shade == 13) << shade;
}

TEST_F(SparksTest, SparksLeavingTheTopAreReleasedWithoutThrowing)
{
    // The burst starts 3 pixels below the top edge, and an upward speed of 2 carries it out within
    // two ticks, well before its steps are over.
    sparks.Spawn(6, 100, 3, 0, true, 3);
    for (Spark *s : Live())
        s->vy = -2.0;
    Tick();
    Tick();
    EXPECT_EQ(sparks.LiveCount(), 0);
    for (const Spark &s : sparks.list) {
        EXPECT_FALSE(InScene(s.clip));
        EXPECT_EQ(s.time, 0u);
    }
    // Keeps running long enough for a delayed group to show itself, had one been thrown on
    // release.
    for (int i = 0; i < 100; ++i)
        Tick();
    EXPECT_EQ(sparks.LiveCount(), 0) << "no groups thrown";
}

TEST_F(SparksTest, EverySparkEndsAfterItsSixSteps)
{
    sparks.Spawn(9, 150, 200, 0, false, 3);
    int ticks = 0;
    while (sparks.LiveCount() > 0 && ticks < 200) {
        Tick();
        ++ticks;
    }
    EXPECT_EQ(sparks.LiveCount(), 0);
    // Six steps of at most 200 each, at 20 per tick, make 60 ticks, and two more are allowed for
    // rounding.
    EXPECT_LE(ticks, 6 * 200 / 20 + 2);
}

TEST_F(SparksTest, AFullPoolTakesOverTheNewestSpark)
{
    sparks.Init(scene, 3);
    ASSERT_EQ(sparks.Size(), 3);
    sparks.Spawn(2, 100, 150, 0, true, 3);
    ASSERT_EQ(sparks.LiveCount(), 3);
    // One tick lets the list settle into burst order, so that back() is the newest spark.
    Tick();
    const LClip *newest = sparks.list.back().clip;
    // Three sparks are asked for while none is free. Each request takes over the newest entry,
    // which is the one just reused, so a single spark changes and two of the old burst survive.
    sparks.Spawn(11, 50, 120, 0, false, 3);
    EXPECT_EQ(sparks.Size(), 3) << "a burst never allocates";
    EXPECT_EQ(sparks.LiveCount(), 3);
    EXPECT_EQ(sparks.list.back().clip, newest);
    EXPECT_EQ(sparks.list.back().shade, 11);
    EXPECT_EQ(sparks.list.back().clip->x, 50);
    int stillChained = 0;
    for (const Spark &s : sparks.list)
        stillChained += s.shade == 2;
    EXPECT_EQ(stillChained, 2);
}

TEST_F(SparksTest, ListIsKeptInBurstOrder)
{
    sparks.Spawn(3, 100, 150, 0, false, 3);
    sparks.Spawn(5, 100, 150, 0, false, 3);
    // Sorting is left to the tick: Spawn alone does not promise the order checked here.
    Tick();
    uint32_t last = 0;
    for (const Spark &s : sparks.list) {
        EXPECT_GE(s.time, last);
        last = s.time;
    }
    EXPECT_EQ(sparks.list.front().time, 0u) << "free sparks first";
    EXPECT_FALSE(sparks.needsSort);
}

TEST_F(SparksTest, HideAllKeepsThePoolAndReleaseAllEmptiesIt)
{
    sparks.Spawn(3, 100, 150, 0, true, 3);
    // HideAll frees the sparks but keeps all 30 entries, so the next burst can use them without
    // another Init.
    sparks.HideAll();
    EXPECT_EQ(sparks.LiveCount(), 0);
    EXPECT_EQ(sparks.Size(), 30);
    sparks.Spawn(3, 100, 150, 0, true, 3);
    EXPECT_EQ(sparks.LiveCount(), 3) << "thrown again at once";

    sparks.ReleaseAll();
    EXPECT_EQ(sparks.Size(), 0);
    EXPECT_FALSE(sparks.active);
    // An emptied pool answers with a null pointer, and Spawn has to cope with that by throwing
    // nothing. Only a new Init makes bursts possible again.
    EXPECT_EQ(sparks.Acquire(0), nullptr);
    sparks.Spawn(3, 100, 150, 0, true, 3);
    EXPECT_EQ(sparks.LiveCount(), 0);

    sparks.Init(scene, 10);
    EXPECT_TRUE(sparks.active);
    EXPECT_EQ(sparks.Size(), 10);
}

} // namespace
