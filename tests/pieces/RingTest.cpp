/*
 * Tests the ring of seven colour places that hands out drops and refills itself. Put launches a
 * drop into the ring, Take gives it to the caller and launches a replacement, and a turn shifts
 * the rotation that maps a colour to its point. The tests advance scene and ring together in small
 * steps, and often set rotation, steps and direction by hand after StartTurning to get a known
 * turn. The last two save the ring through the shared Properties store and load it into a second
 * ring.
 */
#include "pieces/SkipColors.h"

#include "base/StartupTables.h"
#include "clips/LClip.h"
#include "pieces/Drop.h"
#include "storage/LProperties.h"
#include "support/PlayFixtures.h"

#include <gtest/gtest.h>
#include <SDL/SDL.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using fixtures::PlayScene;

class RingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(play.ready);
        ring = std::make_unique<SkipColors>(play.scene.get(), &game, true);
    }

    // The ring goes first, while the scene and the game it was built with still exist.
    void TearDown() override { ring.reset(); }

    void Run(int ms)
    {
        play.Run(ms, [this](int step) { ring->Tick(step); });
    }

    // Runs until the ring is Idle with every drop at rest.
    void Settle()
    {
        for (int i = 0; i < 1000 && ring->state != SkipColors::Idle; ++i)
            Run(20);
        // The state can turn Idle while drops are still gliding to their points, so a little more
        // time is run before positions are compared.
        Run(200);
        ASSERT_EQ(SkipColors::Idle, ring->state);
    }

    void ExpectAtSlot(int colour)
    {
        const Drop *drop = ring->Slot(colour);
        // The slot of a colour that is not held is null, and the assertion leaves the helper
        // before the clip is used.
        ASSERT_NE(nullptr, drop);
        int x, y;
        ring->SlotPoint(colour, x, y);
        EXPECT_DOUBLE_EQ(x, drop->clip->x) << "colour " << colour;
        EXPECT_DOUBLE_EQ(y, drop->clip->y) << "colour " << colour;
    }

    PlayScene play;
    fixtures::FakePlay game;
    std::unique_ptr<SkipColors> ring;
};

TEST_F(RingTest, PointsLieOnACircleAroundTheRingCentre)
{
    // Radius 17: wide enough for the ring's drops to stand apart.
    const IntPoint expected[7] = {{257, 32}, {250, 45}, {237, 48}, {225, 39}, {225, 25}, {237, 16}, {250, 19}};
    for (int j = 0; j < 7; ++j) {
        EXPECT_EQ(expected[j].x, ColourRingPoints[j].x) << "point " << j;
        EXPECT_EQ(expected[j].y, ColourRingPoints[j].y) << "point " << j;
    }
    int x, y;
    ring->rotation = 3;
    ring->SlotPoint(5, x, y);
    EXPECT_EQ(250, x); // point (5 + 3) mod 7 = 1
    EXPECT_EQ(45, y);
}

TEST_F(RingTest, PutLaunchesOnceAndTheRingTurnsAfterTheArrival)
{
    Drop *drop = ring->Put(2, 100, 200);
    ASSERT_NE(nullptr, drop);
    EXPECT_EQ(Drop::Launched, drop->state);
    EXPECT_EQ(SkipColors::Filling, ring->state);
    EXPECT_EQ(drop, ring->Put(2, 50, 50)) << "a held colour returns its drop";
    EXPECT_EQ(Drop::Launched, drop->state);
    EXPECT_EQ(1, ring->CountDrops());
    // Bonus kinds have no place in the ring, so nothing is launched for them.
    EXPECT_EQ(nullptr, ring->Put(BonusDropKind, 50, 50));

    Settle();
    EXPECT_NE(0, ring->rotation) << "a drop's arrival turns the ring";
    EXPECT_EQ(Drop::Settled, ring->Slot(2)->state);
    ExpectAtSlot(2);
}

TEST_F(RingTest, TakeGivesTheDropAwayAndLaunchesAReplacementHalfwayIn)
{
    ring->Put(3, 100, 200);
    ring->Put(5, 120, 200);
    Settle();
    // Arrivals have turned the ring by an unknown amount. Resetting the rotation and moving both
    // clips to the matching points by hand gives the fixed coordinates used below; clearing the
    // waypoints keeps old paths from pulling them away.
    ring->rotation = 0;
    for (int c : {3, 5}) {
        int x, y;
        ring->SlotPoint(c, x, y);
        ring->Slot(c)->clip->SetPosition(x, y);
        ring->Slot(c)->clip->waypoints.clear();
    }
    Drop *held = ring->Slot(3);

    // The caller owns the drop that Take returns, while the ring keeps the replacement under the
    // same colour.
    std::unique_ptr<Drop> given(ring->Take(3, 40));
    EXPECT_EQ(held, given.get());
    Drop *replacement = ring->Slot(3);
    ASSERT_NE(nullptr, replacement);
    ASSERT_NE(held, replacement);
    EXPECT_EQ(Drop::Launched, replacement->state);
    EXPECT_DOUBLE_EQ(225, replacement->clip->x) << "starts where the given drop stood";
    EXPECT_DOUBLE_EQ(39, replacement->clip->y);
    EXPECT_EQ(nullptr, ring->Take(4, 0));

    const int stateBefore = ring->state;
    Run(3000);
    EXPECT_EQ(Drop::Settled, replacement->state);
    // The replacement stops halfway between its point (225, 39) and the centre (240, 32): 232.5
    // and 35.5, cut to 232 and 35.
    EXPECT_DOUBLE_EQ(232, replacement->clip->x);
    EXPECT_DOUBLE_EQ(35, replacement->clip->y);
    EXPECT_EQ(stateBefore, ring->state) << "a take starts no turn";

    // It reaches its slot point with the next turn.
    ring->StartTurning();
    Settle();
    ExpectAtSlot(3);
    ExpectAtSlot(5);
}

struct TurnCase {
    int from;
    int direction;
    int to;
};

TEST_F(RingTest, OneStepTurnsWrapAroundTheRing)
{
    ring->Put(0, 100, 200);
    Settle();
    // Direction 1 counts up and 0 counts down, modulo 7: 6 goes on to 0, and 0 goes back to 6.
    const TurnCase cases[] = {{6, 1, 0}, {0, 0, 6}, {3, 1, 4}, {3, 0, 2}};
    for (const TurnCase &c : cases) {
        ring->rotation = c.from;
        ring->StartTurning();
        // StartTurning has already chosen steps and direction, so the fixed values must be set
        // after it and before the next tick.
        ring->stepsLeft = 1;
        ring->direction = c.direction;
        Run(20);
        EXPECT_EQ(c.to, ring->rotation) << "from " << c.from << " direction " << c.direction;
        Settle();
        ExpectAtSlot(0);
    }
}

TEST_F(RingTest, TwoStepTurnMovesTwoPlaces)
{
    ring->Put(1, 100, 200);
    Settle();
    ring->rotation = 2;
    ring->StartTurning();
    ring->stepsLeft = 2;
    ring->direction = 1;
    Settle();
    EXPECT_EQ(4, ring->rotation);
    ExpectAtSlot(1);
}

TEST_F(RingTest, StartTurningWhileStartingChangesNothing)
{
    ring->StartTurning();
    // The choice is 1 or 2 steps, so the values are remembered rather than expected. If each
    // further call chose afresh, twenty unchanged results in a row would be unlikely.
    const int steps = ring->stepsLeft;
    const int direction = ring->direction;
    ASSERT_GE(steps, 1);
    ASSERT_LE(steps, 2);
    for (int i = 0; i < 20; ++i) {
        ring->StartTurning();
        EXPECT_EQ(steps, ring->stepsLeft);
        EXPECT_EQ(direction, ring->direction);
    }
}

TEST_F(RingTest, TurnStartedDuringAFlightLosesItsFirstStep)
{
    ring->Put(4, 100, 200);
    ring->state = SkipColors::Idle; // as if the arrival turn were already over
    ring->StartTurning();
    ring->stepsLeft = 1;
    ring->direction = 1;
    Run(20);
    // The step is used up while the launched drop is still in the air, but the rotation stays put.
    // It is not made up for after the landing either.
    EXPECT_EQ(0, ring->rotation);
    Settle();
    EXPECT_EQ(0, ring->rotation);
}

// The clip library row a clip shows: the fixture pictures carry it in the
// blue channel.
int RowShown(const LClip *clip)
{
    // A missing clip or surface gives -1, which no look row equals.
    SDL_Surface *s = clip ? clip->Surface() : nullptr;
    if (!s)
        return -1;
    SDL_LockSurface(s);
    Uint8 r, g, b, a;
    SDL_GetRGBA(static_cast<const Uint32 *>(s->pixels)[0], s->format, &r, &g, &b, &a);
    SDL_UnlockSurface(s);
    return b;
}

TEST_F(RingTest, RingDropsShowTheSmallLookAndLeaveWithTheFieldsLook)
{
    Drop *launched = ring->Put(3, 100, 200);
    EXPECT_EQ(Drop::LookRing + 3, RowShown(launched->clip)) << "on its way in";
    Settle();
    // Regroup brings the drop back to Idle, so this checks that the idle look is also chosen from
    // the ring's rows.
    ring->Slot(3)->Regroup();
    Run(40);
    EXPECT_EQ(Drop::Idle, ring->Slot(3)->state);
    EXPECT_EQ(Drop::LookRing + 3, RowShown(ring->Slot(3)->clip)) << "at rest";

    std::unique_ptr<Drop> given(ring->Take(3, 0));
    EXPECT_FALSE(given->ringLook);
    EXPECT_EQ(Drop::LookNone + 3, RowShown(given->clip)) << "off to the tree";
    EXPECT_TRUE(ring->Slot(3)->ringLook);
    EXPECT_EQ(Drop::LookRing + 3, RowShown(ring->Slot(3)->clip)) << "the replacement";
}

TEST_F(RingTest, HeldColoursInIncreasingOrder)
{
    ring->Put(5, 100, 200);
    ring->Put(1, 100, 200);
    ring->Put(3, 100, 200);
    EXPECT_EQ((std::vector<int>{1, 3, 5}), ring->HeldColours());
    ring->Reset();
    EXPECT_TRUE(ring->HeldColours().empty());
    EXPECT_EQ(0, ring->rotation);
    EXPECT_EQ(SkipColors::Idle, ring->state);
}

class RingFile : public RingTest {
protected:
    void TearDown() override
    {
        Properties.Close();
        RingTest::TearDown();
    }
};

TEST_F(RingFile, LoadedRingRestsOnTheUnrotatedPointsAndStillTurns)
{
    ring->Put(2, 100, 200);
    ring->Put(6, 100, 200);
    Settle();
    ASSERT_TRUE(Properties.Create("ring_test.sav"));
    ring->Save("Game.");
    for (int c = 0; c < 7; ++c) {
        // Starts as the opposite of the expected answer, so a read that changes nothing cannot
        // pass.
        bool held = !(c == 2 || c == 6);
        const std::string name = "DropNumber" + std::to_string(c);
        EXPECT_TRUE(Properties.ExchangeBool("Game.SkipColors.", name.c_str(), held, 0, true)) << name;
        EXPECT_EQ(c == 2 || c == 6, held) << name;
    }

    SkipColors loaded(play.scene.get(), &game, true);
    // A rotation other than 0 shows that Load resets it, putting each drop on the point with its
    // own colour's number.
    loaded.rotation = 4;
    ASSERT_TRUE(loaded.Load("Game."));
    EXPECT_EQ(1, Properties.ok);
    EXPECT_EQ(0, loaded.rotation);
    EXPECT_EQ(SkipColors::Idle, loaded.state);
    EXPECT_EQ((std::vector<int>{2, 6}), loaded.HeldColours());
    for (int c : {2, 6}) {
        const Drop *drop = loaded.Slot(c);
        EXPECT_EQ(Drop::Idle, drop->state);
        EXPECT_DOUBLE_EQ(ColourRingPoints[c].x, drop->clip->x);
        EXPECT_DOUBLE_EQ(ColourRingPoints[c].y, drop->clip->y);
        EXPECT_EQ(Drop::LookRing + c, RowShown(drop->clip));
        EXPECT_EQ(nullptr, drop->mistClip);
    }

    // Drops at rest after loading turn with the ring like settled ones.
    loaded.StartTurning();
    loaded.stepsLeft = 1;
    loaded.direction = 1;
    for (int i = 0; i < 1000 && loaded.state != SkipColors::Idle; ++i)
        play.Run(20, [&loaded](int step) { loaded.Tick(step); });
    // With rotation 1, colour 2 belongs at point 2 + 1 = 3.
    EXPECT_EQ(1, loaded.rotation);
    EXPECT_DOUBLE_EQ(ColourRingPoints[3].x, loaded.Slot(2)->clip->x);
    EXPECT_DOUBLE_EQ(ColourRingPoints[3].y, loaded.Slot(2)->clip->y);
}

TEST_F(RingFile, LoadFailsAtAMissingKey)
{
    ASSERT_TRUE(Properties.Create("ring_test.sav"));
    bool held = true;
    // Only the first of the seven keys is written. Load takes colour 0, fails at colour 1, and
    // leaves the drop it already made in the ring.
    Properties.ExchangeBool("Game.SkipColors.", "DropNumber0", held, 1, false);
    SkipColors loaded(play.scene.get(), &game, true);
    EXPECT_FALSE(loaded.Load("Game."));
    EXPECT_EQ(0, Properties.ok);
    EXPECT_EQ(1, loaded.CountDrops());
}

} // namespace
