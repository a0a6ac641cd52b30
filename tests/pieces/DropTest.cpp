/*
 * Drives single drops through their phases tick by tick, from birth through field, tree, sky, ring
 * and rainbow to release, and checks state, look, position, satellites and sparks. A phase method
 * starts a movement and returns; later ticks carry it on, and waiting loops have a tick limit so
 * that a drop that never arrives fails the test instead of hanging it. Looks are recognised by the
 * picture a clip shares with the library, and flight heights are compared with values worked out
 * here from the band's edges.
 */
#include "pieces/Drop.h"

#include "audio/AudioFixtures.h"
#include "audio/LSound.h"
#include "support/PieceFixtures.h"

#include <gtest/gtest.h>
#include <SDL/SDL_mixer.h>

#include <algorithm>
#include <vector>

using piecetest::PieceScene;

namespace {

// Field geometry: rows of 14 pixels from y 84.
int RowY(int row)
{
    return 84 + 14 * row;
}

// Compares image pointers, not pixels: a clip that shows a library row shares that row's image. A
// clip that has its own copy of the picture, as a fading bonus does, therefore no longer matches,
// and a null clip or an unknown row gives false.
bool ShowsRow(const LClip *clip, int row)
{
    const LClip *prototype = ClipLibrary.Get(row);
    return clip && prototype && clip->image == prototype->image;
}

// The drop's line in the band, worked out from the band edges directly.
int ExpectedCurve(int colour, int x, int frameHeight)
{
    const int u1 = band::Upper(x - 20);
    const int l1 = band::Lower(x - 20);
    const int u2 = band::Upper(x + 20);
    const int l2 = band::Lower(x + 20);
    // The thickness at the left sample is divided by 7 before it is multiplied, so the truncated
    // seventh is what counts: a thickness of 48 gives 6 per colour, and colour 5 lies 12 below the
    // middle, not 13. The four edge values average to the middle line, and half the frame height
    // turns a centre into a top edge.
    return ((l1 - u1) / 7) * (colour - 3) + (u1 + l1 + u2 + l2) / 4 - frameHeight / 2;
}

class DropTest : public PieceScene {
protected:
    // A shown colour drop resting in the field at (x, row).
    Drop &IdleDrop(int colour, int x, int row)
    {
        Drop &drop = NewDrop();
        drop.PlaceIdle(x, RowY(row), colour, false);
        return drop;
    }
};

TEST_F(DropTest, IsBornFallsThroughItsFramesLandsAndRests)
{
    Drop &drop = NewDrop();
    drop.Spawn(2, 50, 20, RowY(5), true);
    ASSERT_EQ(drop.state, Drop::Born);
    ASSERT_TRUE(ShowsRow(drop.clip, Drop::LookBorn + 2));
    EXPECT_TRUE(InScene(drop.clip));
    EXPECT_EQ(drop.clip->z, -10);
    EXPECT_TRUE(drop.satellites.list.empty()) << "satellites come only on landing";

    std::vector<int> steps;
    // The state is tested again after each tick because the landing look replaces the falling one,
    // and its frame position would spoil the ordered list.
    while (drop.state == Drop::Born && steps.size() < 200) {
        Tick();
        if (drop.state == Drop::Born)
            steps.push_back(drop.clip->position);
    }
    ASSERT_FALSE(steps.empty());
    EXPECT_TRUE(std::is_sorted(steps.begin(), steps.end())) << "Born frames run first to last";
    EXPECT_GE(steps.back(), 7);

    ASSERT_EQ(drop.state, Drop::Landing);
    EXPECT_TRUE(ShowsRow(drop.clip, Drop::LookLanding + 2));
    EXPECT_EQ(drop.clip->y, RowY(5));
    EXPECT_EQ(drop.satellites.list.size(), 2u) << "row 5 gathers two satellites";

    ASSERT_TRUE(TickUntil(drop, Drop::Idle, 100));
    EXPECT_TRUE(ShowsRow(drop.clip, Drop::LookNone + 2));
    EXPECT_EQ(drop.lookRow, Drop::LookNone);
    EXPECT_FALSE(drop.mistTimer.Stoped);
    // The delay varies from drop to drop, so the test checks its range and later ticks by whatever
    // value was chosen.
    EXPECT_GE(drop.mistTimer.SignalVal, 20000);
    EXPECT_LE(drop.mistTimer.SignalVal, 60000);
    EXPECT_EQ(drop.mistClip, nullptr);

    // The mist appears when the timer fires, then turns into the looping mist.
    Tick(drop.mistTimer.SignalVal);
    ASSERT_NE(drop.mistClip, nullptr);
    EXPECT_TRUE(ShowsRow(drop.mistClip, 131));
    // The value 1 marks a mist that is still appearing. It goes back to 0 together with the change
    // to the looping row, which is what the loop below waits for.
    EXPECT_EQ(drop.mistClip->userValue, 1);
    EXPECT_EQ(drop.mistClip->z, -9);
    for (int i = 0; i < 100 && drop.mistClip->userValue == 1; ++i)
        Tick();
    EXPECT_TRUE(ShowsRow(drop.mistClip, 130));
    EXPECT_EQ(drop.mistClip->userValue, 0);
    EXPECT_TRUE(InScene(drop.mistClip));
}

TEST_F(DropTest, CoveredDropRestsWithItsUnderLook)
{
    Drop &drop = IdleDrop(4, 40, 3);
    EXPECT_TRUE(ShowsRow(drop.clip, Drop::LookNone + 4));
    LClip *before = drop.clip;
    drop.RefreshIdleLook(false);
    EXPECT_EQ(drop.clip, before) << "same look: the clip is kept";
    drop.covered = true;
    drop.RefreshIdleLook(false);
    EXPECT_TRUE(ShowsRow(drop.clip, Drop::LookUnder + 4));
    EXPECT_EQ(drop.clip->x, 40);
    EXPECT_EQ(drop.clip->y, RowY(3));
    // Either the same clip object is still in use, or the one it replaced has left the scene; a
    // leftover would be drawn beneath the new look.
    EXPECT_FALSE(InScene(before) && before != drop.clip);
}

TEST_F(DropTest, HoverPlaysTheSoundOnlyWhenActiveOkIsEntered)
{
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
    const audiotest::Bytes wav = audiotest::MakeWav(8000);
    // Each effect gets the same generated sound under the name the sound code asks for, so
    // whichever one the hover plays has a file.
    for (int id = 0; id < LSound::EffectCount; ++id)
        art->folder.Write(LSound::FileName(id), wav);
    ASSERT_TRUE(Sound.Init());

    Drop &drop = IdleDrop(1, 60, 0);
    int entries = 0;
    LClip *look = nullptr;
    for (int i = 0; i < 100; ++i) {
        // The field asks on every tick while the pointer stays over the drop.
        const bool wasActive = drop.state == Drop::ActiveOk;
        // SetState returns true just when the state changes. A repeated request must leave clip
        // and satellites alone, or the animation would start over on each tick and never reach its
        // end.
        const bool entered = drop.SetState(Drop::ActiveOk);
        EXPECT_EQ(entered, !wasActive);
        if (entered) {
            ++entries;
            look = drop.clip;
            EXPECT_TRUE(ShowsRow(drop.clip, Drop::LookActiveOk + 1));
            EXPECT_EQ(drop.satellites.state, SatellitesState::Eager);
        } else {
            EXPECT_EQ(drop.clip, look) << "no entry action is repeated";
        }
        Tick();
    }
    // One cycle of the animation is 8 steps of 200 ms: two entries in 2 s.
    EXPECT_EQ(entries, 2);
    // Mix_Playing(-1) counts the channels that are playing, so a sound started by one of the
    // refused requests would raise the number above the entries.
    EXPECT_EQ(Mix_Playing(-1), entries);

    // The sound code is closed first, while the audio subsystem it works on is still running.
    Sound.Close();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

TEST_F(DropTest, SetStateRefusesWhereTheDropCannotGo)
{
    struct Case {
        int from;
        int to;
    };
    // Drops on their way out cannot be called back to Idle, drops that slide or leave cannot be
    // highlighted, and asking for the current state counts as a refusal too.
    const Case refused[] = {
        {Drop::RisingToRainbow, Drop::Idle},
        {Drop::Bursting, Drop::Idle},
        {Drop::Done, Drop::Idle},
        {Drop::Sliding, Drop::ActiveOk},
        {Drop::Sliding, Drop::ActiveBad},
        {Drop::Bursting, Drop::ActiveOk},
        {Drop::Done, Drop::ActiveBad},
        {Drop::RisingToRainbow, Drop::ActiveOk},
        {Drop::Bursting, Drop::RisingToRainbow},
        {Drop::Idle, Drop::Idle},
    };
    for (const Case &c : refused) {
        Drop &drop = IdleDrop(3, 80, 2);
        LClip *look = drop.clip;
        // Setting the field directly skips the phase's own start, so the clip is still the idle
        // one. An unchanged pointer afterwards shows that the refusal did not touch the look.
        drop.state = c.from;
        EXPECT_FALSE(drop.SetState(c.to)) << c.from << " -> " << c.to;
        EXPECT_EQ(drop.state, c.from);
        EXPECT_EQ(drop.clip, look);
    }
    Drop &drop = IdleDrop(3, 80, 2);
    EXPECT_TRUE(drop.SetState(Drop::ActiveBad));
    EXPECT_TRUE(ShowsRow(drop.clip, Drop::LookActiveBad + 3));
    EXPECT_EQ(drop.satellites.state, SatellitesState::Huddle);
    ASSERT_TRUE(TickUntil(drop, Drop::Idle, 100)) << "back to Idle when the animation ends";
}

TEST_F(DropTest, FlyToTreeFollowsTheColourLineOfTheBand)
{
    Drop &drop = IdleDrop(5, 30, 4);
    drop.FlyToTree(232, 90, 0);
    ASSERT_EQ(drop.state, Drop::FlyingToTree);
    // The drop counts as covered from take-off, which is why it lands with the under look checked
    // at the end.
    EXPECT_TRUE(drop.covered);
    EXPECT_EQ(drop.startY, 90);
    EXPECT_EQ(drop.clip->z, -13);
    EXPECT_EQ(drop.satellites.state, SatellitesState::Swirl);

    const int h = drop.clip->frameHeight;
    const std::deque<Waypoint> &path = drop.clip->waypoints;
    ASSERT_GE(path.size(), 3u);
    EXPECT_EQ(path.front().x, 30);
    EXPECT_EQ(path.front().y, ExpectedCurve(5, 30, h));
    // The first waypoint is the start itself, at half the flight speed of 0.055.
    EXPECT_DOUBLE_EQ(path.front().speed, 0.0275);
    // Here the step is 202 / 5 + 1 = 41, giving points at x 30, 71, 112, 153 and 194; the next,
    // 235, lies past the target. With the start and the landing point the path has 7 entries.
    const int step = (232 - 30) / 5 + 1;
    size_t i = 1;
    for (int m = 30; m < 232; m += step, ++i) {
        ASSERT_LT(i, path.size());
        EXPECT_EQ(path[i].x, m);
        EXPECT_EQ(path[i].y, ExpectedCurve(5, m, h)) << "at x " << m;
        EXPECT_DOUBLE_EQ(path[i].speed, 0.055);
    }
    // After the loop i is the index of the landing point, so nothing may follow it.
    ASSERT_EQ(i + 1, path.size());
    EXPECT_EQ(path.back().x, 232);
    EXPECT_EQ(path.back().y, 90);

    // Colour 3 flies on the middle line; each colour one seventh lower.
    EXPECT_EQ(drop.Curve(150) - ExpectedCurve(3, 150, h), ((band::Lower(130) - band::Upper(130)) / 7) * 2);

    ASSERT_TRUE(TickUntil(drop, Drop::Idle, 400));
    EXPECT_EQ(drop.clip->x, 232);
    EXPECT_EQ(drop.clip->y, 90);
    EXPECT_TRUE(ShowsRow(drop.clip, Drop::LookUnder + 5));
    EXPECT_EQ(drop.satellites.state, SatellitesState::Split);
}

TEST_F(DropTest, FlyToTreeLeftOfTheDropAndAfterAPause)
{
    Drop &left = IdleDrop(2, 200, 1);
    left.FlyToTree(150, 80, 0);
    // The intermediate points run from the drop's x up to the target's x. With a target further
    // left there are none, leaving the start and the landing point.
    ASSERT_EQ(left.clip->waypoints.size(), 2u) << "no intermediate points";
    EXPECT_EQ(left.clip->waypoints[1].x, 150);

    Drop &paused = IdleDrop(2, 40, 1);
    paused.FlyToTree(230, 80, 300);
    ASSERT_FALSE(paused.clip->waypoints.empty());
    // A waypoint with speed 0 is a pause, and its x holds the length in milliseconds instead of a
    // place.
    EXPECT_EQ(paused.clip->waypoints.front().speed, 0);
    EXPECT_EQ(paused.clip->waypoints.front().x, 300);
    // Fourteen ticks of 20 ms make 280 ms, just short of the 300 ms pause. The two ticks after the
    // loop bring the time to 320 ms.
    for (int i = 0; i < 14; ++i) {
        Tick();
        ASSERT_EQ(paused.clip->x, 40) << "still during the pause, tick " << i;
        ASSERT_EQ(paused.clip->y, RowY(1));
    }
    Tick();
    Tick();
    EXPECT_NE(paused.clip->y, RowY(1)) << "takes off after the pause";
    // Copied by value, because the refused call below could otherwise change the very path it is
    // compared with.
    const Waypoint last = paused.clip->waypoints.back();
    paused.FlyToTree(10, 10, 0);
    EXPECT_EQ(paused.clip->waypoints.back().x, last.x) << "a drop in flight keeps its path";
}

TEST_F(DropTest, SinksIntoTheGroundAfterItsDelay)
{
    Drop &drop = IdleDrop(0, 60, 9);
    LClip *look = drop.clip;
    // Five ticks reach 100 ms, one short of the delay, and the sixth passes it. The state is
    // Sinking from the start, so the wait shows in the unchanged clip alone.
    drop.Sink(101);
    ASSERT_EQ(drop.state, Drop::Sinking);
    for (int i = 0; i < 5; ++i)
        Tick();
    EXPECT_EQ(drop.clip, look) << "waits for its delay";
    Tick();
    EXPECT_TRUE(ShowsRow(drop.clip, Drop::LookGround));
    EXPECT_EQ(drop.state, Drop::Sinking);
    ASSERT_TRUE(TickUntil(drop, Drop::Sunk, 100));
    EXPECT_EQ(drop.clip->playState, 2);
    // A sunk drop stays on the final frame of its animation instead of returning to an idle look.
    EXPECT_EQ(drop.clip->position, drop.clip->StepCount() - 1);
}

TEST_F(DropTest, FallsOneRowAfterItsDelay)
{
    Drop &drop = IdleDrop(6, 60, 3);
    // The first tick brings 20 ms and leaves the drop without a path; the second brings 40 ms,
    // passes 31 and adds the single waypoint one row, 14 pixels, lower.
    drop.Fall(31);
    Tick();
    EXPECT_EQ(drop.clip->y, RowY(3));
    EXPECT_TRUE(drop.clip->waypoints.empty());
    Tick();
    ASSERT_EQ(drop.clip->waypoints.size(), 1u);
    EXPECT_EQ(drop.clip->waypoints.front().y, RowY(4));
    EXPECT_DOUBLE_EQ(drop.clip->waypoints.front().speed, 0.015);
    ASSERT_TRUE(TickUntil(drop, Drop::Idle, 100));
    EXPECT_EQ(drop.clip->y, RowY(4));
}

TEST_F(DropTest, SlidesToAnotherCellAndRefusesToBeTouchedMeanwhile)
{
    Drop &drop = IdleDrop(3, 60, 6);
    EXPECT_TRUE(drop.Slide(78, RowY(7)));
    EXPECT_FALSE(drop.Slide(96, RowY(7)));
    // startY already holds the row of the accepted slide while the clip is still on its way, and
    // the refused second call has not changed it.
    EXPECT_EQ(drop.startY, RowY(7));
    EXPECT_FALSE(drop.SetState(Drop::ActiveOk));
    ASSERT_TRUE(TickUntil(drop, Drop::Idle, 200));
    EXPECT_EQ(drop.clip->x, 78);
    EXPECT_EQ(drop.clip->y, RowY(7));
    ASSERT_NE(drop.mistClip, nullptr);
    EXPECT_EQ(drop.mistClip->x, 78) << "the mist slides along";
}

TEST_F(DropTest, HiddenDropsFinishEveryPhaseWithinAFewTicks)
{
    struct Case {
        const char *name;
        void (*start)(Drop &);
        int endState;
    };
    // Delays of 5001 ms are far longer than the 8 ticks allowed below, so these cases pass only if
    // a hidden drop does not wait for them. Most phases end in Idle, but a launch ends Settled, a
    // sink Sunk, and the rise and the vanishing end Done.
    const Case cases[] = {
        {"spawn", [](Drop &d) { d.Spawn(2, 40, 20, 84 + 14 * 9, false); }, Drop::Idle},
        {"sink", [](Drop &d) { d.Sink(5001); }, Drop::Sunk},
        {"fall", [](Drop &d) { d.Fall(5001); }, Drop::Idle},
        {"slide", [](Drop &d) { d.Slide(200, 200); }, Drop::Idle},
        {"tree", [](Drop &d) { d.FlyToTree(254, 178, 0); }, Drop::Idle},
        {"hint", [](Drop &d) { d.Hint(); }, Drop::Idle},
        {"regroup", [](Drop &d) { d.Regroup(); }, Drop::Idle},
        {"launch", [](Drop &d) { d.Launch(4, 20, 200, 240, 30, false, false, 0); }, Drop::Settled},
        {"rise", [](Drop &d) { d.RiseToRainbow(); }, Drop::Done},
        {"vanish", [](Drop &d) { d.Vanish(1); }, Drop::Done},
    };
    for (const Case &c : cases) {
        Drop &drop = NewDrop(false);
        drop.PlaceIdle(100, RowY(2), 4, false);
        ASSERT_TRUE(drop.satellites.list.empty()) << c.name;
        c.start(drop);
        // A flight takes one tick per waypoint of its path.
        EXPECT_TRUE(TickUntil(drop, c.endState, 8)) << c.name << " ended in state " << drop.state;
        // A hidden drop may end with no clip at all or with an invisible one; both count.
        EXPECT_FALSE(drop.clip && drop.clip->visible) << c.name;
    }
}

TEST_F(DropTest, HiddenFallMovesTheClipOnlyWhenTheTimerFired)
{
    Drop &drop = NewDrop(false);
    drop.PlaceIdle(100, RowY(2), 4, false);
    // The single tick of 20 ms ends the phase long before the 1000 ms are over. The clip then
    // keeps y 112, so reaching Idle does not by itself mean that a hidden drop's clip is one row
    // lower.
    drop.Fall(1000);
    Tick();
    EXPECT_EQ(drop.state, Drop::Idle);
    EXPECT_EQ(drop.clip->y, RowY(2));
}

TEST_F(DropTest, DropBornOnItsLandingLineShowsItsLastFrame)
{
    Drop &drop = NewDrop();
    // Start and landing height are both 126. A frame chosen by the share of the fall already
    // covered would need a division by zero here, so the last frame is the expected answer.
    drop.Spawn(4, 70, RowY(3), RowY(3), true);
    // Tick the drop before the scene has moved it: the fall has no length.
    drop.Tick(20);
    ASSERT_NE(drop.clip, nullptr);
    EXPECT_EQ(drop.clip->position, drop.clip->StepCount() - 1);
    EXPECT_TRUE(TickUntil(drop, Drop::Idle, 100));
    EXPECT_EQ(drop.clip->y, RowY(3));
}

TEST_F(DropTest, BonusFliesToTheSkyShowsItsTipAndFades)
{
    struct Case {
        int kind;
        int row;
        int tip;
    };
    const Case cases[] = {{BonusLightKind, 144, 5}, {BonusDropKind, 146, 7}, {BonusLightGorKind, 145, 6}};
    for (const Case &c : cases) {
        // Tips of the previous case are removed so that the size check and shown[0] below speak of
        // this bonus alone.
        play.shown.clear();
        Drop &drop = NewDrop();
        drop.PlaceIdle(100, RowY(0), c.kind, false);
        ASSERT_TRUE(ShowsRow(drop.clip, c.row));
        EXPECT_TRUE(drop.satellites.list.empty()) << "a bonus never gets satellites";
        int cx = 0;
        int cy = 0;
        // The centre is read before take-off because the tip is placed from the drop's position at
        // that moment, 100 pixels above it.
        drop.GetCentre(cx, cy);
        Waypoint sky;
        sky.x = 100;
        sky.y = 20;
        sky.speed = 0.015;
        ASSERT_TRUE(drop.FlyToSky(sky));
        // The second call is refused while the drop is flying, and the single entry in play.shown
        // proves that it added no second tip.
        EXPECT_FALSE(drop.FlyToSky(sky));
        ASSERT_EQ(play.shown.size(), 1u);
        EXPECT_EQ(play.shown[0].id, c.tip);
        EXPECT_EQ(play.shown[0].x, cx);
        EXPECT_EQ(play.shown[0].y, cy - 100);
        EXPECT_EQ(drop.clip->z, -12);
        // Fading changes the pixels, so a bonus that kept the shared library image would fade
        // other clips of the same kind as well.
        EXPECT_NE(drop.clip->image, ClipLibrary.Get(c.row)->image) << "fades its own copy";
        // The height is 84 - 20 = 64 pixels, or 3.2 stretches of 20, and 100 / 3.2 = 31.25 is cut
        // to 31.
        EXPECT_EQ(drop.fadeStep, static_cast<int>(100.0 / ((RowY(0) - 20) / 20.0)));
        ASSERT_TRUE(TickUntil(drop, Drop::InSky, 300));
        EXPECT_EQ(drop.clip->y, 20);
        Uint8 r, g, b, a;
        SDL_Surface *s = drop.clip->Surface();
        // Reading the pixel through a Uint32 pointer relies on the surface having 32 bits per
        // pixel.
        SDL_GetRGBA(static_cast<Uint32 *>(s->pixels)[0], s->format, &r, &g, &b, &a);
        EXPECT_LT(a, 255) << "faded on the way";
    }

    // A colour drop only moves.
    play.shown.clear();
    Drop &drop = IdleDrop(2, 100, 0);
    Waypoint sky;
    sky.x = 100;
    sky.y = 20;
    sky.speed = 0.015;
    drop.FlyToSky(sky);
    EXPECT_TRUE(play.shown.empty());
    // The depth stays at the -10 of a drop in the field, whereas a flying bonus moves to -12.
    EXPECT_EQ(drop.clip->z, -10);
    EXPECT_TRUE(TickUntil(drop, Drop::InSky, 300));
}

TEST_F(DropTest, BonusFlyingToItsOwnHeightReachesTheSkyWithoutFading)
{
    Drop &drop = NewDrop();
    drop.PlaceIdle(100, RowY(1), BonusDropKind, false);
    Waypoint same;
    same.x = 100;
    // The distance to the sky is 0, so the fade step cannot come from dividing by it; 0 means no
    // fading, and the drop must still arrive.
    same.y = RowY(1);
    same.speed = 0.015;
    ASSERT_TRUE(drop.FlyToSky(same));
    EXPECT_EQ(drop.fadeStep, 0);
    EXPECT_TRUE(TickUntil(drop, Drop::InSky, 5));
    EXPECT_EQ(drop.clip->y, RowY(1));
}

TEST_F(DropTest, RisesIntoTheRainbowAndBurstsIntoSparks)
{
    Drop &drop = IdleDrop(3, 120, 0);
    ASSERT_EQ(drop.satellites.list.size(), 3u);
    // The drop gets some time to run in the field before it rises.
    for (int i = 0; i < 20; ++i)
        Tick();
    ASSERT_TRUE(drop.RiseToRainbow());
    EXPECT_FALSE(drop.RiseToRainbow());
    EXPECT_FALSE(drop.SetState(Drop::Idle));
    EXPECT_TRUE(drop.clip->visible);
    EXPECT_EQ(drop.clip->waypoints.back().y, ExpectedCurve(3, 120, drop.clip->frameHeight));
    ASSERT_NE(drop.mistClip, nullptr);
    EXPECT_TRUE(ShowsRow(drop.mistClip, 132)) << "the mist dissolves";

    ASSERT_TRUE(TickUntil(drop, Drop::Bursting, 2000));
    EXPECT_EQ(drop.satellites.state, SatellitesState::IntoRainbow);
    EXPECT_FALSE(drop.clip->visible);
    // At the burst the clip is hidden and moved far off to the left, while the drop lives on until
    // its satellites are gone.
    EXPECT_EQ(drop.clip->x, -1000);

    bool sawSparks = false;
    for (int i = 0; i < 500 && drop.state == Drop::Bursting; ++i) {
        Tick();
        sawSparks = sawSparks || sparks.LiveCount() > 0;
    }
    EXPECT_EQ(drop.state, Drop::Done);
    EXPECT_TRUE(sawSparks);
    // Done also means that the satellites went back to the shared pool; one still lent out would
    // be lost to later drops.
    EXPECT_EQ(SatellitesPool.LentCount(), 0);
    EXPECT_FALSE(drop.SetState(Drop::Idle));
}

// Outside a game (no play context) a drop shows no tip, throws no sparks
// and rises to its own height instead of its line in the band.
TEST_F(DropTest, OnlyADropOfAGameShowsTipsThrowsSparksAndFollowsTheBand)
{
    // Outside first: its sparks, if it threw any, would still be live.
    for (const bool inGame : {false, true}) {
        SCOPED_TRACE(inGame ? "in a game" : "outside a game");
        play.shown.clear();
        Drop &bonus = NewDrop(true, inGame);
        bonus.PlaceIdle(100, RowY(0), BonusDropKind, false);
        Waypoint sky;
        sky.x = 100;
        sky.y = 20;
        sky.speed = 0.015;
        ASSERT_TRUE(bonus.FlyToSky(sky));
        EXPECT_EQ(play.shown.size(), inGame ? 1u : 0u);

        Drop &drop = NewDrop(true, inGame);
        drop.PlaceIdle(120, RowY(0), 3, false);
        ASSERT_FALSE(drop.satellites.list.empty());
        ASSERT_TRUE(drop.RiseToRainbow());
        const int bandY = ExpectedCurve(3, 120, drop.clip->frameHeight);
        EXPECT_EQ(drop.clip->waypoints.back().y, inGame ? bandY : RowY(0));
        bool sawSparks = false;
        // The limit covers both the rise and the burst, since the loop waits for Done and not for
        // the burst to begin.
        for (int i = 0; i < 3000 && drop.state != Drop::Done; ++i) {
            Tick();
            sawSparks = sawSparks || sparks.LiveCount() > 0;
        }
        EXPECT_EQ(drop.state, Drop::Done);
        EXPECT_EQ(sawSparks, inGame);
        // This round's drops are discarded so that they cannot add tips or sparks to the next one.
        drops.clear();
    }
}

TEST_F(DropTest, LaunchRisesHalfTheDifferenceFirstThenParks)
{
    Drop &drop = NewDrop();
    ASSERT_TRUE(drop.Launch(2, 100, 200, 240, 30, true, false, 0));
    EXPECT_FALSE(drop.Launch(2, 100, 200, 240, 30, true, false, 0));
    ASSERT_TRUE(ShowsRow(drop.clip, Drop::LookNone + 2));
    ASSERT_EQ(drop.clip->waypoints.size(), 2u);
    EXPECT_EQ(drop.clip->waypoints[0].x, 100);
    // The first stretch goes straight up to y (200 - 30) / 2 = 85, which is half the difference
    // used as a height, not the midpoint 115. The second stretch then heads for the target.
    EXPECT_EQ(drop.clip->waypoints[0].y, 85);
    EXPECT_EQ(drop.clip->waypoints[1].x, 240);
    EXPECT_EQ(drop.clip->waypoints[1].y, 30);
    EXPECT_EQ(drop.satellites.state, SatellitesState::Swirl);
    EXPECT_EQ(drop.satellites.list.size(), 4u) << "two gathered at row 8, two more";
    ASSERT_TRUE(TickUntil(drop, Drop::Settled, 600));
    EXPECT_EQ(drop.satellites.state, SatellitesState::Calm);

    // A settled drop can be parked, but not again while it is still moving there. It ends in
    // Settled once more, so the state alone does not tell a parked drop from one that has just
    // arrived.
    ASSERT_TRUE(drop.Park(247, 41));
    EXPECT_FALSE(drop.Park(247, 41));
    EXPECT_EQ(drop.satellites.state, SatellitesState::SpinThenSplit);
    ASSERT_TRUE(TickUntil(drop, Drop::Settled, 2000));
    EXPECT_EQ(drop.clip->x, 247);

    Drop &direct = NewDrop();
    direct.Launch(1, 100, 200, 235, 34, true, true, 500);
    // One entry is the pause and the other the target. The upward stretch of the first launch is
    // left out, or there would be three.
    ASSERT_EQ(direct.clip->waypoints.size(), 2u);
    EXPECT_EQ(direct.clip->waypoints[0].speed, 0) << "the pause";
}

TEST_F(DropTest, HintSpinsOnceThenRests)
{
    Drop &drop = IdleDrop(2, 60, 1);
    ASSERT_TRUE(drop.Hint());
    EXPECT_FALSE(drop.Hint());
    EXPECT_EQ(drop.satellites.state, SatellitesState::Spin);
    int ticks = 0;
    while (drop.state == Drop::Hinting && ticks < 100) {
        Tick();
        ++ticks;
    }
    EXPECT_EQ(drop.state, Drop::Idle);
    // At 20 ms a tick the spin takes 740 to 780 ms; the margin of one tick either way allows for
    // where its end falls within a tick.
    EXPECT_GE(ticks, 37);
    EXPECT_LE(ticks, 39);
}

TEST_F(DropTest, RainCarrierTakesTheTreeSatellitesIntoTheRainbow)
{
    Drop &carrier = NewDrop();
    carrier.InitRainCarrier();
    ASSERT_TRUE(ShowsRow(carrier.clip, 147));
    EXPECT_EQ(carrier.clip->z, -13);
    // Resting hides the carrier until CarryToRainbow shows it again.
    ASSERT_TRUE(carrier.SetState(Drop::Resting));
    EXPECT_FALSE(carrier.clip->visible);

    // Satellites handed over from drops of the tree.
    SatelliteList collected;
    for (int c = 0; c < 3; ++c) {
        Drop &inTree = IdleDrop(c, 230, 2);
        inTree.satellites.TakeAll(collected);
        EXPECT_TRUE(inTree.satellites.list.empty());
    }
    // The number is taken now because AdoptSatellites empties the list it is given.
    const size_t count = collected.size();
    ASSERT_GT(count, 0u);
    carrier.AdoptSatellites(collected);
    EXPECT_TRUE(collected.empty());
    EXPECT_EQ(carrier.satellites.list.size(), count);

    carrier.CarryToRainbow(224, 132, 200, 30);
    EXPECT_EQ(carrier.state, Drop::RisingToRainbow);
    EXPECT_TRUE(carrier.clip->visible);
    // A clip's x is its left edge, so half the frame width is taken off to bring the middle to
    // 200.
    EXPECT_EQ(carrier.clip->waypoints.back().x, 200 - carrier.clip->frameWidth / 2);
    EXPECT_EQ(carrier.satellites.state, SatellitesState::Swirl) << "the adopted satellites swirl along";

    ASSERT_TRUE(TickUntil(carrier, Drop::Bursting, 2000));
    ASSERT_TRUE(TickUntil(carrier, Drop::Done, 1000));
    EXPECT_TRUE(carrier.satellites.list.empty());
    // Unlike Idle, which a finished drop refuses, Resting is allowed after Done, so the same
    // carrier can be used again.
    EXPECT_TRUE(carrier.SetState(Drop::Resting));
}

TEST_F(DropTest, DetachedMistDissolvesAndBelongsToTheCaller)
{
    Drop &drop = IdleDrop(1, 60, 2);
    ASSERT_NE(drop.mistClip, nullptr);
    EXPECT_TRUE(ShowsRow(drop.mistClip, 130));
    const int ax = (drop.mistClip->frameWidth - drop.clip->frameWidth) / 2;
    EXPECT_EQ(drop.mistClip->anchorX, ax) << "centred on the drop";

    // The mist is put into another play state by hand, so that the 0 below can come only from
    // RestartMist.
    drop.mistClip->playState = 2;
    drop.RestartMist();
    EXPECT_EQ(drop.mistClip->playState, 0);
    EXPECT_EQ(drop.mistClip->position, 0);

    // The drop forgets the clip, but the clip stays in the scene at its place and depth. Whoever
    // detaches it must remove it, as the last line does, and a second call has nothing left to
    // give.
    LClip *fading = drop.DetachMist();
    ASSERT_NE(fading, nullptr);
    EXPECT_EQ(drop.mistClip, nullptr);
    EXPECT_TRUE(ShowsRow(fading, 132));
    EXPECT_TRUE(InScene(fading));
    EXPECT_EQ(fading->z, -9);
    EXPECT_EQ(fading->x, 60);
    EXPECT_EQ(drop.DetachMist(), nullptr);
    scene->RemoveClip(fading, true);
}

TEST_F(DropTest, HidingTheDropClearsItsSatellitesAndKeepsItsClipsHidden)
{
    Drop &drop = IdleDrop(5, 60, 2);
    ASSERT_FALSE(drop.satellites.list.empty());
    // Hiding returns the satellites to the pool, and showing the drop again does not make its clip
    // visible.
    drop.SetShown(false);
    EXPECT_TRUE(drop.satellites.list.empty());
    EXPECT_EQ(SatellitesPool.LentCount(), 0);
    EXPECT_FALSE(drop.clip->visible);
    EXPECT_FALSE(drop.mistClip->visible);
    drop.SetShown(true);
    EXPECT_FALSE(drop.clip->visible) << "showing keeps the clip's own visibility";
}

TEST_F(DropTest, ReleasedDropBurstsItsSatellitesIntoSparks)
{
    Drop &drop = IdleDrop(2, 60, 2);
    // Counted before the release, which empties the list; each satellite bursts into three sparks.
    const size_t balls = drop.satellites.list.size();
    ASSERT_GT(balls, 0u);
    drop.ReleaseClips(true);
    EXPECT_EQ(drop.clip, nullptr);
    EXPECT_EQ(drop.mistClip, nullptr);
    EXPECT_TRUE(drop.satellites.list.empty());
    EXPECT_EQ(sparks.LiveCount(), static_cast<int>(balls * 3));
    // Without a clip the drop must still answer: the centre lies off to the left at -1000, while
    // the point falls back to 0.
    int cx = 0;
    int cy = 0;
    drop.GetCentre(cx, cy);
    EXPECT_EQ(cx, -1000);
    drop.GetPoint(cx, cy);
    EXPECT_EQ(cx, 0);
    EXPECT_FALSE(drop.IsMoving());
}

} // namespace
