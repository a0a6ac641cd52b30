/*
 * Exercises the small balls that circle a drop: how many a drop gets, where they rest, how they
 * change formation and how they are borrowed from a shared pool. Each test places a drop through
 * the fixture, which makes the swarm gather or split at once, then either ticks the scene or calls
 * the swarm's transitions directly. The swarm limit comes from the globals Speed and
 * MaxSatellites, and the balls from the global SatellitesPool, so those have to be set before a
 * drop is placed. Transitions report by their return value whether the current state let them
 * start.
 */
#include "pieces/Satellites.h"

#include "support/PieceFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using piecetest::PieceScene;

namespace {

// Turns a row of the field into the y a drop is placed at: row 0 is at 84 and row 9 at 84 + 14 * 9
// = 210. Rows also decide the swarm size in these tests, since deeper drops get fewer satellites.
int RowY(int row)
{
    return 84 + 14 * row;
}

class SatellitesTest : public PieceScene {
protected:
    // Takes a fresh drop from the fixture and places it, so its satellites already exist on
    // return. With inCollection false the swarm starts in Gather, with true it starts in Split.
    Drop &IdleDrop(int colour, int x, int row, bool inCollection = false)
    {
        Drop &drop = NewDrop();
        drop.PlaceIdle(x, RowY(row), colour, inCollection);
        return drop;
    }

    // Runs a fixed number of ticks and does not check that anything came to rest. Callers pick a
    // count long enough for the movement to end, or a short one to prove that nothing moves.
    void Settle(int ticks = 300)
    {
        for (int i = 0; i < ticks; ++i)
            Tick();
    }

    // A satellite at rest sits exactly on its ring point around the drop.
    static bool OnRing(const Drop &drop, const Satellite &s, int ring)
    {
        // The first index is the angle step and the second the ring: 0 is the near ring, 1 the
        // core ring. The comparison is exact, so a satellite still a fraction of a pixel away
        // fails.
        const IntPoint p = ScatterOffsets[s.angle][ring];
        return s.clip->x == drop.clip->x + p.x && s.clip->y == drop.clip->y + p.y;
    }
};

TEST_F(SatellitesTest, CountFollowsTheDepthAndTheSpeedSetting)
{
    // With a limit of 3 the count falls to 2 between depth 3 and depth 4 and stays there down to
    // depth 10. Negative depths count like the top row, and a limit of 1 gives 1 at every depth
    // tried.
    struct Case {
        int speed;
        int most;
        int depth;
        int expected;
    };
    const Case cases[] = {
        {0, 3, -4, 3}, {0, 3, 0, 3},  {0, 3, 3, 3}, {0, 3, 4, 2}, {0, 3, 6, 2},  {0, 3, 7, 2},
        {0, 3, 9, 2},  {0, 3, 10, 2}, {1, 1, 0, 1}, {1, 1, 9, 1}, {2, 1, -1, 1},
    };
    for (const Case &c : cases) {
        // Both globals are written for each case, because the test does not rely on a change of
        // Speed to update MaxSatellites.
        Globals.Speed = c.speed;
        MaxSatellites = c.most;
        EXPECT_EQ(DropSatellites::Count(c.depth), c.expected) << "speed " << c.speed << " depth " << c.depth;
    }
}

TEST_F(SatellitesTest, GatherSpreadsTheSatellitesAroundTheDrop)
{
    // Row 5 is deep enough for two satellites instead of three, so the second one should start
    // roughly opposite the first, near half of the 36 angle steps.
    Drop &drop = IdleDrop(3, 60, 5);
    ASSERT_EQ(drop.satellites.state, SatellitesState::Gather);
    ASSERT_EQ(drop.satellites.list.size(), 2u);
    EXPECT_GE(drop.satellites.list[1]->angle, 15);
    EXPECT_LE(drop.satellites.list[1]->angle, 20);
    for (const Satellite *s : drop.satellites.list) {
        EXPECT_EQ(s->dir, -1);
        EXPECT_EQ(s->clip->z, -11) << "in front of the drop";
        EXPECT_TRUE(s->clip->visible);
        EXPECT_TRUE(InScene(s->clip));
        if (s->kind == 0) {
            EXPECT_GE(s->hue, 4);
            EXPECT_LE(s->hue, 6);
        } else if (s->kind == 1) {
            EXPECT_TRUE(s->hue == 5 || s->hue == 7);
        }
        // The frame combines both values with six frames per hue, so hue 5 with kind 1 shows frame
        // 5 * 6 + 1 = 31.
        EXPECT_EQ(s->clip->position, s->hue * 6 + s->kind);
    }
    // Placing the drop has already left Off, so another Gather must be refused and must not add to
    // the list.
    EXPECT_FALSE(drop.satellites.Gather(&drop, 0, 0, 0)) << "only from Off";
    EXPECT_EQ(drop.satellites.list.size(), 2u);

    Globals.Speed = 1;
    MaxSatellites = 1;
    Drop &fast = IdleDrop(3, 80, 0);
    EXPECT_EQ(fast.satellites.list.size(), 1u);
}

TEST_F(SatellitesTest, RestingSatellitesStayPutUntilTheDropMoves)
{
    // Row 1 gives a full swarm. A cleared dirty flag marks it as at rest, which is why the test
    // insists on it before comparing positions.
    Drop &drop = IdleDrop(2, 60, 1);
    Settle();
    ASSERT_FALSE(drop.satellites.dirty);
    for (const Satellite *s : drop.satellites.list)
        EXPECT_TRUE(OnRing(drop, *s, 0)) << "the near ring while calm";
    std::vector<std::pair<double, double>> before;
    for (const Satellite *s : drop.satellites.list)
        before.push_back({s->clip->x, s->clip->y});
    // Twenty further ticks must leave each coordinate exactly as it was, so resting satellites may
    // not jitter or creep.
    Settle(20);
    for (size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(drop.satellites.list[i]->clip->x, before[i].first);
        EXPECT_EQ(drop.satellites.list[i]->clip->y, before[i].second);
    }

    // Only the drop's clip is moved. The next tick has to notice the new position by itself, set
    // dirty again and start the satellites after the drop.
    drop.clip->SetPosition(drop.clip->x + 30, drop.clip->y);
    Tick();
    EXPECT_TRUE(drop.satellites.dirty);
    EXPECT_NE(drop.satellites.list[0]->clip->x, before[0].first);
    Settle();
    for (const Satellite *s : drop.satellites.list)
        EXPECT_TRUE(OnRing(drop, *s, 0));
}

TEST_F(SatellitesTest, HuddledSatellitesGatherOnTheCoreRing)
{
    Drop &drop = IdleDrop(4, 60, 1);
    ASSERT_EQ(drop.satellites.list.size(), 3u);
    // The drop's state is replaced before Huddle, so that the drop's own idle step does not take
    // part while the satellites travel.
    drop.state = Drop::Settled; // a state without a step of its own
    drop.satellites.Huddle(5);
    Settle();
    for (const Satellite *s : drop.satellites.list) {
        EXPECT_TRUE(OnRing(drop, *s, 1));
        // A tolerance of 4 around 5.5 means each core ring point lies between 1.5 and 9.5 pixels
        // right of the drop's position, and the next line asks the same downwards.
        EXPECT_NEAR(s->clip->x, drop.clip->x + 5.5, 4.0);
        EXPECT_NEAR(s->clip->y, drop.clip->y + 5.5, 4.0);
    }
}

TEST_F(SatellitesTest, SplitKeepsOnlyTheSidesThatEdgeColoursAllow)
{
    // The angle bounds are inclusive and already contain the three extra steps for the higher
    // shades: 27 + 3 = 30 for colour 6 and 5 + 3 = 8 for colour 0.
    struct Case {
        int colour;
        int lowAngle;
        int highAngle;
    };
    // Colour 6 keeps only the left side (23..27), colour 0 only the right
    // side (0..5); shades above 6 sit three steps further round.
    const Case cases[] = {{6, 23, 30}, {0, 0, 8}};
    for (const Case &c : cases) {
        // Angles and kinds are only known as ranges, so each colour is tried on eight drops
        // instead of one.
        for (int round = 0; round < 8; ++round) {
            // The last argument places the drop as part of the collection, which enters Split
            // straight away, with no Swirl or Gather to wait for.
            Drop &drop = IdleDrop(c.colour, 230, 0, true);
            ASSERT_EQ(drop.satellites.state, SatellitesState::Split);
            EXPECT_LE(drop.satellites.list.size(), 4u);
            for (const Satellite *s : drop.satellites.list) {
                EXPECT_GE(s->angle, c.lowAngle) << "colour " << c.colour;
                EXPECT_LE(s->angle, c.highAngle) << "colour " << c.colour;
                EXPECT_LE(s->kind, 1);
                EXPECT_EQ(s->clip->z, -11);
            }
        }
    }
    // Released satellites went back to the pool.
    int lent = 0;
    for (const auto &drop : drops)
        lent += static_cast<int>(drop->satellites.list.size());
    // Compares the pool's own count with the sum over every drop's list. A satellite dropped from
    // a list by Split but not handed back would make the pool's count the larger one.
    EXPECT_EQ(SatellitesPool.LentCount(), lent);
}

TEST_F(SatellitesTest, SplitTopsUpAMiddleColourSwarm)
{
    // Row 9 limits the swarm to two, which leaves Split room to add a third.
    Drop &drop = IdleDrop(3, 60, 9);
    ASSERT_EQ(drop.satellites.list.size(), 2u);
    drop.state = Drop::FlyingToTree;
    // Swirl puts the swarm into a state that Split accepts. The second Split below is refused
    // because the swarm is split already.
    drop.satellites.Swirl();
    ASSERT_TRUE(drop.satellites.Split());
    EXPECT_EQ(drop.satellites.list.size(), 3u) << "from 2 one more";
    EXPECT_FALSE(drop.satellites.Split());
}

TEST_F(SatellitesTest, SpinThenSplitTurns37StepsThenLinesUp)
{
    Drop &drop = IdleDrop(2, 60, 1);
    Settle();
    // Regroup starts the spin. The drop then goes through one step and is idle again, yet the
    // satellites must go on spinning.
    ASSERT_TRUE(drop.Regroup());
    Tick();
    ASSERT_EQ(drop.state, Drop::Idle);
    ASSERT_EQ(drop.satellites.state, SatellitesState::SpinThenSplit) << "Calm does not stop the spin";
    const size_t count = drop.satellites.list.size();
    // The Tick above was the first step of the spin, so counting starts at 1. The bound of 100
    // only keeps a spin that never ends from hanging the test.
    int steps = 1;
    while (drop.satellites.state == SatellitesState::SpinThenSplit && steps < 100) {
        Tick();
        ++steps;
    }
    EXPECT_EQ(steps, 37);
    EXPECT_EQ(drop.satellites.state, SatellitesState::Split);
    // Split called as an action may add or release satellites. Here the state is reached when the
    // spin runs out, so the number must not change.
    EXPECT_EQ(drop.satellites.list.size(), count) << "entered directly, without Split's actions";
}

TEST_F(SatellitesTest, IntoRainbowSendsEachBallToItsHueInTheBand)
{
    Drop &drop = IdleDrop(5, 120, 1);
    BandQuad points = band::Quad(140);
    // IntoRainbow alters the caller's points in place, so a copy is kept to measure the change.
    // The checks below expect a single shift of 5, which also shows that the refused second call
    // leaves the points alone.
    const BandQuad original = points;
    ASSERT_TRUE(drop.satellites.IntoRainbow(points));
    EXPECT_FALSE(drop.satellites.IntoRainbow(points));
    EXPECT_EQ(points[0].y, original[0].y + 5);
    EXPECT_EQ(points[1].y, original[1].y - 5);
    EXPECT_EQ(points[2].y, original[2].y + 5);
    EXPECT_EQ(points[3].y, original[3].y - 5);
    for (const Satellite *s : drop.satellites.list) {
        ASSERT_EQ(s->clip->waypoints.size(), 1u);
        const Waypoint &w = s->clip->waypoints.front();
        // The horizontal place inside the band, 0 to 39, counted from its left edge at points[0].
        const int o = static_cast<int>(w.x) - points[0].x;
        EXPECT_GE(o, 0);
        EXPECT_LT(o, 40);
        // The hue picks a height on the left and on the right edge, and the offset blends between
        // them. Hue 7 lies halfway down each edge, and o = 20 then gives the middle of the two
        // heights. Multiplying before the integer division by 40 keeps the slope.
        const int yl = points[0].y + (points[1].y - points[0].y) * s->hue / 14;
        const int yr = points[2].y + (points[3].y - points[2].y) * s->hue / 14;
        EXPECT_EQ(w.y, yl + (yr - yl) * o / 40);
        EXPECT_GE(w.speed, 0.02 / 3);
        EXPECT_LE(w.speed, 0.02);
    }

    // A swarm that never gathered has no satellites to send, but the transition still has to
    // succeed so that the caller can carry on.
    DropSatellites empty(scene, &play);
    BandQuad q = band::Quad(100);
    EXPECT_TRUE(empty.IntoRainbow(q)) << "may start from Off";
    EXPECT_TRUE(empty.list.empty());
}

TEST_F(SatellitesTest, DropWithoutSatellitesEndsItsBurstAtOnce)
{
    // Passing false yields a drop whose list stays empty even after PlaceIdle, as the assertion
    // below confirms.
    Drop &drop = NewDrop(false);
    drop.PlaceIdle(60, RowY(1), 3, false);
    drop.SetShown(true);
    ASSERT_TRUE(drop.satellites.list.empty());
    // The state is set by hand and the path emptied, so the drop has nowhere left to fly and no
    // satellites to wait for. One tick must then finish it.
    drop.state = Drop::RisingToRainbow;
    drop.clip->waypoints.clear();
    Tick();
    EXPECT_EQ(drop.state, Drop::Done);
}

TEST_F(SatellitesTest, PoolLendsItsClipsAndRunsDry)
{
    // Four balls are one more than a full swarm needs, so a second drop finds the pool nearly
    // empty.
    SatellitesPool.Init(scene, 4);
    ASSERT_EQ(SatellitesPool.Size(), 4);
    const Satellite *firstRecord = SatellitesPool.records[0];
    SatellitesPool.Init(scene, 4);
    EXPECT_EQ(SatellitesPool.records[0], firstRecord) << "the same size keeps the pool";
    std::vector<LClip *> pooled;
    for (const Satellite *s : SatellitesPool.records) {
        pooled.push_back(s->clip);
        EXPECT_FALSE(s->clip->visible);
        EXPECT_EQ(s->clip->playState, 2);
    }

    Drop &first = IdleDrop(2, 60, 0);
    // Row 0 asks for three satellites, but the first drop already holds three of the four. The
    // second must accept the one left over.
    Drop &second = IdleDrop(3, 80, 0);
    EXPECT_EQ(first.satellites.list.size(), 3u);
    EXPECT_EQ(second.satellites.list.size(), 1u) << "the pool ran dry";
    // With nothing left to borrow, AddOne must leave the list as it is and not create a ball.
    second.satellites.AddOne(-1, false);
    EXPECT_EQ(second.satellites.list.size(), 1u);
    for (const Satellite *s : second.satellites.list)
        EXPECT_NE(std::find(pooled.begin(), pooled.end(), s->clip), pooled.end());

    first.ReleaseClips(false);
    EXPECT_EQ(SatellitesPool.LentCount(), 1);
    for (LClip *clip : pooled) {
        // The second drop still holds this clip, so it is the one pooled clip that may stay
        // visible and in the scene.
        if (clip != second.satellites.list[0]->clip) {
            EXPECT_FALSE(clip->visible);
            EXPECT_FALSE(InScene(clip));
        }
    }
    EXPECT_EQ(SatellitesPool.Size(), 4) << "playing creates and deletes no ball";
}

TEST_F(SatellitesTest, ShrinkingThePoolWhileBallsAreLentIsSafe)
{
    Drop &drop = IdleDrop(2, 60, 0);
    ASSERT_EQ(drop.satellites.list.size(), 3u);
    // Counted while the drop's three balls are in the scene, so clearing the swarm later must
    // bring the number down by exactly three.
    const size_t clipsBefore = scene->clips.size();

    // The speed setting goes from 0 to 1.
    Globals.Speed = 1;
    MaxSatellites = 1;
    SatellitesPool.Init(scene, 20);
    EXPECT_EQ(SatellitesPool.Size(), 20);
    // The new pool counts only its own records. The drop still holds three balls from before the
    // resize, and those are no longer counted as lent.
    EXPECT_EQ(SatellitesPool.LentCount(), 0);
    EXPECT_EQ(drop.satellites.list.size(), 3u) << "the swarm keeps its balls until cleared";
    Tick();

    drop.ClearSatellites();
    EXPECT_EQ(scene->clips.size(), clipsBefore - 3) << "the old balls left the scene";
    // A long run gives the respawn timer time to refill the cleared swarm, which must stop at the
    // new limit of one.
    Tick(20000);
    EXPECT_EQ(drop.satellites.list.size(), 1u) << "the swarm grows back to the new limit";
}

TEST_F(SatellitesTest, RespawnThinsASwarmThatGotDeeper)
{
    Drop &drop = IdleDrop(1, 60, 0);
    ASSERT_EQ(drop.satellites.list.size(), 3u);
    std::vector<int> angles;
    // Depth 9 allows two satellites, but the third does not go at once: it is removed at the next
    // respawn.
    drop.SetStackDepth(9);
    // Read after the depth change, so that the Tick below covers the period then in force and
    // brings one respawn.
    const int period = drop.satellites.respawnTimer.SignalVal;
    for (const Satellite *s : drop.satellites.list)
        angles.push_back(s->angle);
    Tick(period);
    ASSERT_EQ(drop.satellites.list.size(), 2u);
    EXPECT_EQ(SatellitesPool.LentCount(), 2);
    for (const Satellite *s : drop.satellites.list) {
        bool advanced = false;
        // A quarter of 36 steps is 9, and the modulo wraps the end round: angle 30 becomes 39 % 36
        // = 3. Each survivor is compared with all old angles because the test does not know which
        // satellite was removed.
        for (int a : angles)
            advanced = advanced || s->angle == (a + 9) % 36;
        EXPECT_TRUE(advanced) << "a quarter turn";
    }
}

} // namespace
