/*
 * Checks the tree that gathers coloured drops in seven slots, one per colour, together with the
 * markers that show which slots may be filled next. Drops are either planted directly in the slots
 * or handed over with PlaceDrop and flown in while a simulated clock ticks both the scene and the
 * tree. The held colours form one unbroken run, and only the colours next to its ends are wanted.
 * A full tree goes on through Collecting and Returning back to Ready, empty again. Further tests
 * save and load a tree through the shared Properties file and drive single markers without a tree.
 */
#include "pieces/GameTarget.h"

#include "clips/LClip.h"
#include "pieces/Drop.h"
#include "pieces/DropTarget.h"
#include "storage/LProperties.h"
#include "support/PlayFixtures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

using fixtures::PlayScene;

class TreeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(play.ready);
        tree = std::make_unique<GameTarget>(play.scene.get(), &game, true);
        tree->Build();
    }

    void TearDown() override { tree.reset(); }

    // Advances the scene by ms and passes each of its steps to the tree, so clip animation and
    // tree state move on together.
    void Run(int ms)
    {
        play.Run(ms, [this](int step) { tree->Tick(step); });
    }

    // Fills the slots marked '1' with bare drops, as if they had arrived.
    void Occupy(const char *pattern)
    {
        // Each position in the pattern is both slot and colour: "0011000" plants colours 2 and 3.
        // This goes around PlaceDrop, so the tree's state and markers are not brought up to date.
        // Old drops are deleted first, which lets a test call this repeatedly. The pattern needs
        // at least SlotCount characters.
        for (int c = 0; c < GameTarget::SlotCount; ++c) {
            delete tree->slots[c];
            tree->slots[c] = pattern[c] == '1' ? new Drop(play.scene.get(), &game, true) : nullptr;
            if (tree->slots[c])
                tree->slots[c]->colour = c;
        }
    }

    // A drop of colour resting in the field.
    Drop *FieldDrop(int colour, int x = 60, int y = 200)
    {
        // The caller owns the result until PlaceDrop accepts it. Tests that expect a refusal
        // therefore hold it in a unique_ptr, while accepted drops are passed on as plain pointers.
        Drop *drop = new Drop(play.scene.get(), &game, true);
        drop->PlaceIdle(x, y, colour, false);
        return drop;
    }

    int MarkerState(int c) const { return tree->Marker(c)->state; }

    PlayScene play;
    fixtures::FakePlay game;
    std::unique_ptr<GameTarget> tree;
};

// One slot pattern with the colours wanted below (needA) and above (needB) the held run.
struct NeedCase {
    const char *slots;
    int needA;
    int needB;
};

TEST_F(TreeTest, NeededColoursExtendTheRunAtEitherEnd)
{
    // "0011000" holds 2 and 3, so 1 and 4 extend it. "1110000" already begins at slot 0, which
    // leaves nothing below (-1) and 3 above. An empty and a full tree have no ends to extend and
    // answer with AnyColour and NoColour.
    const NeedCase cases[] = {
        {"0000000", AnyColour, AnyColour},
        {"0011000", 1, 4},
        {"1110000", -1, 3},
        {"0000111", 3, -1},
        {"0111111", 0, -1},
        {"1111110", -1, 6},
        {"1000000", -1, 1},
        {"0000001", 5, -1},
        {"1111111", NoColour, NoColour},
    };
    for (const NeedCase &c : cases) {
        Occupy(c.slots);
        const NeededPair need = tree->NeededColours();
        EXPECT_EQ(c.needA, need.needA) << c.slots;
        EXPECT_EQ(c.needB, need.needB) << c.slots;
        EXPECT_EQ(static_cast<int>(std::count(c.slots, c.slots + 7, '1')), tree->CountDrops());
        EXPECT_EQ(std::strcmp(c.slots, "1111111") == 0, tree->IsFull());
    }
}

TEST_F(TreeTest, RefusesColoursItDoesNotNeed)
{
    Occupy("0011000");
    // With 2 and 3 held only 1 and 4 fit. The refusal must leave both the slot and the drop's own
    // state untouched, because the drop still belongs to the test.
    std::unique_ptr<Drop> five(FieldDrop(5));
    EXPECT_FALSE(tree->Accepts(*five));
    EXPECT_FALSE(tree->PlaceDrop(five.get(), 0));
    EXPECT_EQ(nullptr, tree->Slot(5));
    EXPECT_EQ(Drop::Idle, five->state);

    Occupy("0000000");
    // Accepts and PlaceDrop can disagree: an empty tree wants any colour, but placing also needs a
    // slot that matches the drop's colour.
    std::unique_ptr<Drop> bonus(FieldDrop(BonusLightKind));
    EXPECT_TRUE(tree->Accepts(*bonus)) << "an empty tree accepts anything";
    EXPECT_FALSE(tree->PlaceDrop(bonus.get(), 0)) << "but a bonus names no slot";
    EXPECT_EQ(0, tree->CountDrops());
}

TEST_F(TreeTest, MarkersAppearThenPulse)
{
    // No time has passed since Build, so every marker is still being born, though already at its
    // final place.
    EXPECT_EQ(GameTarget::Building, tree->state);
    for (int c = 0; c < 7; ++c) {
        const LClip *clip = tree->Marker(c)->clip;
        ASSERT_NE(nullptr, clip);
        EXPECT_DOUBLE_EQ(GameTarget::SlotX[c], clip->x);
        EXPECT_DOUBLE_EQ(GameTarget::SlotY[c], clip->y);
        EXPECT_EQ(-9, clip->z);
        EXPECT_EQ(DropTarget::MarkerBorn, MarkerState(c));
    }
    // Two seconds are enough for all markers to finish appearing. Tests that fly drops in start
    // with the same wait, so that the tree is Ready.
    Run(2000);
    EXPECT_EQ(GameTarget::Ready, tree->state);
    for (int c = 0; c < 7; ++c)
        EXPECT_EQ(DropTarget::MarkerPulsing, MarkerState(c)) << "marker " << c;
}

TEST_F(TreeTest, PlacedDropFliesToItsSlotAndTheMarkersShowTheNextSlots)
{
    Run(2000);
    Drop *drop = FieldDrop(4);
    ASSERT_TRUE(tree->PlaceDrop(drop, 0));
    // The slot is taken as soon as the drop is accepted, while it is still in flight. A filled
    // slot therefore does not mean that the drop has arrived; the states tell that.
    EXPECT_EQ(drop, tree->Slot(4));
    EXPECT_EQ(GameTarget::Arriving, tree->state);
    EXPECT_EQ(Drop::FlyingToTree, drop->state);
    Run(6000);
    EXPECT_EQ(Drop::Idle, drop->state);
    EXPECT_DOUBLE_EQ(248, drop->clip->x);
    EXPECT_DOUBLE_EQ(142, drop->clip->y);
    EXPECT_EQ(GameTarget::Ready, tree->state);
    // Only 4 is held, so its neighbours 3 and 5 pulse, the marker under the drop itself fades and
    // the others stand still.
    const int expected[7] = {DropTarget::MarkerStill,   DropTarget::MarkerStill,  DropTarget::MarkerStill,
                             DropTarget::MarkerPulsing, DropTarget::MarkerFading, DropTarget::MarkerPulsing,
                             DropTarget::MarkerStill};
    for (int c = 0; c < 7; ++c)
        EXPECT_EQ(expected[c], MarkerState(c)) << "marker " << c;
    EXPECT_TRUE(game.shown.empty()) << "an arrival offers no tip";
}

TEST_F(TreeTest, ShowNeededPointsTipOneAtTheNeededMarkers)
{
    Run(2000);
    tree->ShowNeeded(false);
    ASSERT_EQ(1u, game.shown.size()) << "empty tree: one random marker";
    // An empty tree may pick any marker, so the tip is compared with all seven. The expected point
    // is the middle of the marker, with the position cut to whole pixels before half the frame
    // size is added.
    bool atAMarker = false;
    for (int c = 0; c < 7; ++c) {
        const LClip *m = tree->Marker(c)->clip;
        atAMarker = atAMarker
            || (game.shown[0].x == static_cast<int>(m->x) + m->frameWidth / 2
                && game.shown[0].y == static_cast<int>(m->y) + m->frameHeight / 2);
    }
    EXPECT_TRUE(atAMarker);
    EXPECT_EQ(1, game.shown[0].id);

    game.shown.clear();
    // Holding 3 makes 2 and 4 the wanted colours. The tip for the lower end comes first, so
    // shown[0] belongs to marker 2 and shown[1] to marker 4.
    ASSERT_TRUE(tree->PlaceDrop(FieldDrop(3), 0));
    Run(6000);
    tree->ShowNeeded(true);
    ASSERT_EQ(2u, game.shown.size()) << "both ends are offered";
    const LClip *m2 = tree->Marker(2)->clip;
    const LClip *m4 = tree->Marker(4)->clip;
    EXPECT_EQ(static_cast<int>(m2->x) + m2->frameWidth / 2, game.shown[0].x);
    EXPECT_EQ(static_cast<int>(m4->y) + m4->frameHeight / 2, game.shown[1].y);
    EXPECT_TRUE(game.shown[0].force);
    EXPECT_FALSE(game.hidden.empty());
}

TEST_F(TreeTest, TreeOutsideAGamePulsesItsMarkersWithoutTips)
{
    // This tree has no play to report to and must still build, tick and handle ShowNeeded. The
    // fixture's own tree is not ticked here.
    GameTarget alone(play.scene.get(), nullptr, true);
    alone.Build();
    play.Run(2000, [&alone](int step) { alone.Tick(step); });
    alone.ShowNeeded(true);
    for (int c = 0; c < GameTarget::SlotCount; ++c)
        EXPECT_EQ(alone.Marker(c)->state, DropTarget::MarkerPulsing) << "marker " << c;
    EXPECT_TRUE(game.shown.empty());
    EXPECT_TRUE(game.hidden.empty());
}

TEST_F(TreeTest, FullTreeCollectsItsDropsAndKeepsTheirSatellitesForTheRainCarrier)
{
    Run(2000);
    // Each colour must touch the run held so far, or PlaceDrop refuses it. After 3, 4 and 2 the
    // run is 2 to 4, so 5 fits next, then 1, 6 and 0.
    const int order[7] = {3, 4, 2, 5, 1, 6, 0};
    for (int colour : order) {
        ASSERT_TRUE(tree->PlaceDrop(FieldDrop(colour, 40 + 15 * colour), 0)) << "colour " << colour;
        Run(6000);
        ASSERT_EQ(GameTarget::Ready, tree->state);
    }
    ASSERT_TRUE(tree->IsFull());
    int satellitesInTree = 0;
    for (int c = 0; c < 7; ++c)
        satellitesInTree += static_cast<int>(tree->Slot(c)->satellites.list.size());
    // Without this check the later comparisons of satellite counts could pass with nothing but
    // zeros.
    ASSERT_GT(satellitesInTree, 0);

    game.shown.clear();
    tree->StartRainbow();
    EXPECT_EQ(GameTarget::Collecting, tree->state);
    ASSERT_EQ(1u, game.shown.size());
    EXPECT_EQ(3, game.shown[0].id);
    EXPECT_EQ(224, game.shown[0].x);
    EXPECT_EQ(132, game.shown[0].y);
    for (int c = 0; c < 7; ++c)
        EXPECT_EQ(DropTarget::MarkerShrinking, MarkerState(c));

    // The drops meet in the centre at about the same time.
    int ticks = 0;
    // Holds the tick at which the first drop stopped moving, or -1 before that. Ticks are counted
    // from 1, so a recorded arrival is above 0. The limit of 500 ticks, ten seconds of play, ends
    // the loop if collecting never finishes.
    int firstArrival = -1;
    while (tree->state == GameTarget::Collecting && ticks < 500) {
        Run(20);
        ++ticks;
        // Leaving Collecting empties the slots, so Slot(c) must not be followed after the state
        // has changed.
        if (tree->state != GameTarget::Collecting)
            break;
        for (int c = 0; c < 7; ++c)
            if (firstArrival < 0 && !tree->Slot(c)->IsMoving())
                firstArrival = ticks;
    }
    ASSERT_GT(firstArrival, 0);
    // Ten ticks of 20 ms allow 200 ms between the first and the last arrival.
    EXPECT_LE(ticks - firstArrival, 10) << "the last drop arrived long after the first";
    ASSERT_EQ(GameTarget::Returning, tree->state);
    EXPECT_EQ(0, tree->CountDrops());
    EXPECT_EQ(satellitesInTree, static_cast<int>(tree->satellites.size()));

    // The markers fly out from the centre; a marker above the centre shows
    // its frames in the order of the distance covered.
    const LClip *top = tree->Marker(0)->clip;
    EXPECT_NEAR(224, top->x, 1.0);
    EXPECT_NEAR(132, top->y, 1.0);
    int lastStep = -1;
    // The count goes on from the collecting loop, so the limit of 2000 covers both phases
    // together.
    while (tree->state == GameTarget::Returning && ticks < 2000) {
        Run(20);
        ++ticks;
        // Once the tree is Ready the marker pulses, and its frames need no longer rise, so the
        // comparison stops first.
        if (tree->state != GameTarget::Returning)
            break;
        EXPECT_GE(top->position, lastStep);
        lastStep = top->position;
    }
    EXPECT_GE(lastStep, top->StepCount() / 2) << "most frames shown on the way";
    ASSERT_EQ(GameTarget::Ready, tree->state);
    EXPECT_DOUBLE_EQ(GameTarget::SlotX[0], top->x);
    EXPECT_DOUBLE_EQ(GameTarget::SlotY[0], top->y);
    for (int c = 0; c < 7; ++c)
        EXPECT_EQ(DropTarget::MarkerPulsing, MarkerState(c));

    Drop carrier(play.scene.get(), &game, true);
    carrier.InitRainCarrier();
    SatelliteList handed;
    tree->CopySatellites(handed);
    carrier.AdoptSatellites(handed);
    EXPECT_EQ(satellitesInTree, static_cast<int>(carrier.satellites.list.size()));
    EXPECT_EQ(satellitesInTree, static_cast<int>(tree->satellites.size())) << "the tree keeps its list";

    // A new cycle starts empty.
    EXPECT_EQ(AnyColour, tree->NeededColours().needA);
    tree->satellites.clear();
}

TEST_F(TreeTest, ShowNeededDoesNothingWhileCollecting)
{
    Occupy("1111111");
    tree->StartRainbow();
    // StartRainbow shows a tip of its own. Clearing afterwards leaves only what ShowNeeded does to
    // be seen.
    game.shown.clear();
    game.hidden.clear();
    tree->ShowNeeded(true);
    EXPECT_TRUE(game.hidden.empty());
    EXPECT_TRUE(game.shown.empty());
}

// Adds the save file to the tree fixture. Properties is shared between tests, so it is closed in
// TearDown, which also runs when an assertion ends a test early.
class TreeFile : public TreeTest {
protected:
    void TearDown() override
    {
        Properties.Close();
        TreeTest::TearDown();
    }
};

TEST_F(TreeFile, SaveAndLoadRebuildTheTreeAtRest)
{
    Run(2000);
    ASSERT_TRUE(tree->PlaceDrop(FieldDrop(0), 0));
    Run(6000);
    ASSERT_TRUE(tree->PlaceDrop(FieldDrop(1), 0));
    Run(6000);
    ASSERT_TRUE(Properties.Create("tree_test.sav"));
    tree->Save("Game.");
    for (int c = 0; c < 7; ++c) {
        // Starts as the opposite of the expected value, so a key that is not read back shows up as
        // a failure.
        bool held = !(c < 2);
        const std::string name = "DropNumber" + std::to_string(c);
        EXPECT_TRUE(Properties.ExchangeBool("Game.GameTarget.", name.c_str(), held, 0, true)) << name;
        EXPECT_EQ(c < 2, held) << name;
    }

    GameTarget loaded(play.scene.get(), &game, true);
    // Load is called without Build and has to create the markers as well as the drops. The drops
    // lie in their slots at once, although the state is still Arriving.
    ASSERT_TRUE(loaded.Load("Game."));
    EXPECT_EQ(1, Properties.ok);
    EXPECT_EQ(GameTarget::Arriving, loaded.state);
    for (int c = 0; c < 2; ++c) {
        Drop *drop = loaded.Slot(c);
        ASSERT_NE(nullptr, drop);
        EXPECT_EQ(c, drop->colour);
        EXPECT_EQ(Drop::Idle, drop->state);
        EXPECT_EQ(nullptr, drop->mistClip);
        EXPECT_DOUBLE_EQ(GameTarget::SlotX[c], drop->clip->x);
        EXPECT_DOUBLE_EQ(GameTarget::SlotY[c], drop->clip->y);
        EXPECT_EQ(Drop::LookUnder, drop->lookRow) << "rests covered, as a drop that flew in";
    }
    // The run 0 to 1 begins at the lowest slot, so only its upper end is open and marker 2 alone
    // pulses.
    const int expected[7] = {DropTarget::MarkerFading, DropTarget::MarkerFading, DropTarget::MarkerPulsing,
                             DropTarget::MarkerStill,  DropTarget::MarkerStill,  DropTarget::MarkerStill,
                             DropTarget::MarkerStill};
    for (int c = 0; c < 7; ++c)
        EXPECT_EQ(expected[c], loaded.Marker(c)->state) << "marker " << c;
}

TEST_F(TreeFile, LoadStopsAtTheFirstMissingKey)
{
    ASSERT_TRUE(Properties.Create("tree_test.sav"));
    bool held = true;
    // Only the first two of seven keys are written, so loading fails at DropNumber2. The drops
    // read before that stay in their slots.
    Properties.ExchangeBool("Game.GameTarget.", "DropNumber0", held, 1, false);
    Properties.ExchangeBool("Game.GameTarget.", "DropNumber1", held, 1, false);
    GameTarget loaded(play.scene.get(), &game, true);
    EXPECT_FALSE(loaded.Load("Game."));
    EXPECT_EQ(0, Properties.ok);
    EXPECT_NE(nullptr, loaded.Slot(0));
    EXPECT_NE(nullptr, loaded.Slot(1));
    EXPECT_EQ(2, loaded.CountDrops());
}

// Drives a marker without a tree, so its states can be checked one at a time.
class MarkerTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(play.ready); }

    void Run(int ms, DropTarget &marker)
    {
        play.Run(ms, [&marker](int) { marker.Tick(); });
    }

    PlayScene play;
};

TEST_F(MarkerTest, CreatingABornMarkerOnlyReplacesItsClip)
{
    DropTarget marker(play.scene.get(), true);
    marker.Create(2, 240, 108, true);
    Run(400, marker);
    const int step = marker.clip->position;
    // Makes sure the first clip was already part way through its frames when the second Create
    // replaces it.
    ASSERT_GT(step, 0);
    marker.Create(2, 240, 108, true);
    EXPECT_EQ(DropTarget::MarkerBorn, marker.state);
    EXPECT_EQ(1u, static_cast<size_t>(std::count(play.scene->clips.begin(), play.scene->clips.end(), marker.clip)));
}

TEST_F(MarkerTest, FadeHidesOnceAndIsNotRestarted)
{
    DropTarget marker(play.scene.get(), true);
    marker.Create(0, 223, 72, true);
    marker.Fade();
    // Long enough for the fade to play out, after which the clip hides itself. Only Pulse brings
    // it back.
    Run(2000, marker);
    EXPECT_FALSE(marker.clip->visible);
    marker.Fade();
    EXPECT_FALSE(marker.clip->visible) << "a second Fade does not show it again";
    marker.Pulse();
    EXPECT_TRUE(marker.clip->visible);
}

TEST_F(MarkerTest, MovingToItsOwnHeightShowsTheLastFrameWithoutFault)
{
    DropTarget marker(play.scene.get(), true);
    marker.Create(5, 200, 160, true);
    // Start and target share the height 160, so there is no vertical distance from which to work
    // out a frame. The last frame is expected from the first ticks until the marker has arrived.
    marker.Move(250, 160, 0.002);
    EXPECT_EQ(DropTarget::MarkerMoving, marker.state);
    Run(40, marker);
    EXPECT_EQ(marker.clip->StepCount() - 1, marker.clip->position);
    Run(3000, marker);
    EXPECT_DOUBLE_EQ(250, marker.clip->x);
    EXPECT_EQ(marker.clip->StepCount() - 1, marker.clip->position);
    EXPECT_EQ(2, marker.clip->playState);
}

TEST_F(MarkerTest, HiddenMarkerStaysHidden)
{
    DropTarget marker(play.scene.get(), false);
    marker.Create(1, 232, 90, false);
    EXPECT_FALSE(marker.clip->visible);
    // Pulse shows a faded marker again, but not one created as hidden; that takes SetShown.
    marker.Pulse();
    EXPECT_FALSE(marker.clip->visible);
    marker.SetShown(true);
    EXPECT_TRUE(marker.clip->visible);
}

} // namespace
