// Whole levels played headless through the real game, scene and data.

#include "support/GameDriver.h"

#include "game/LevelTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

using gamedriver::GameDriver;

namespace {

// Generous bounds in ticks of 20 ms: a level takes a few minutes of play.
constexpr long LevelTicks = 60000;

// TapOnlyTheCloud taps in these two states and merely steps in any other.
bool Waiting(const Game &g)
{
    return g.State() == WAIT_PLAYER || g.State() == WAIT_CLOUD;
}

// Plays only by tapping the cloud until pred holds.
bool TapOnlyTheCloud(GameDriver &d, const std::function<bool()> &pred, long maxSteps)
{
    const long end = d.ticks + maxSteps;
    while (d.ticks < end && !pred()) {
        if (Waiting(*d.game))
            d.TapCloud();
        d.Step();
    }
    // Asked once more after the loop, so a condition met by the very last step counts as reached
    // and not as a timeout.
    return pred();
}

// The bot plays level 0 while an observer measures field, ring and tree at the state changes.
// These values have to be noted on the way, because the play loop returns only once the level has
// ended and the board has moved on.
TEST(HeadlessGame, BotWinsTheFirstLevel)
{
    GameDriver d;
    ASSERT_TRUE(d.ready);
    Game &g = d.Start();

    // What each column removal did, and the ring when the level was won.
    struct Removal {
        // A record is opened on entry to REMOVE_COLUMN with the two values from before; the other
        // three fields get their real values when the state is left.
        int widthBefore;
        int widthAfter;
        int ringBefore;
        int ringAfter;
        bool colourInRing;
    };
    std::vector<Removal> removals;
    int ringAtWin = -1;
    int rainbows = 0;
    int sentByPlayer = -1;
    // One rainbow uses up a full tree of 7 drops, so 7 * rainbows + treeAtWin counts the drops
    // that reached the tree. With 5 rainbows and 3 drops left that is 38, which has to exceed the
    // score.
    int treeAtWin = 0;
    d.game->ObserveStates([&](int from, int to) {
        d.transitions.push_back({d.ticks, from, to});
        // Coming back from LIGHT is not a new removal: the path REMOVE_COLUMN, LIGHT,
        // REMOVE_COLUMN keeps the record that its first entry opened.
        if (to == REMOVE_COLUMN && from != LIGHT)
            removals.push_back({g.Parts().field.FieldW, 0, g.Parts().ring.CountDrops(), 0, false});
        // When one removal leaves the state more than once, each exit overwrites the same record,
        // so the values after the last exit are the ones checked.
        if (from == REMOVE_COLUMN && !removals.empty()) {
            Removal &r = removals.back();
            r.widthAfter = g.Parts().field.FieldW;
            r.ringAfter = g.Parts().ring.CountDrops();
            const std::vector<int> held = g.Parts().ring.HeldColours();
            r.colourInRing = std::find(held.begin(), held.end(), g.Snapshot().missingColour) != held.end();
        }
        if (to == RAINBOW)
            ++rainbows;
        if (to == PRE_END_LEVEL_GOOD) {
            ringAtWin = g.Parts().ring.CountDrops();
            sentByPlayer = g.Snapshot().rules.score;
            treeAtWin = g.Parts().tree.CountDrops();
        }
    });

    ASSERT_TRUE(d.PlayUntil([&] { return g.State() == END_LEVEL_GOOD; }, LevelTicks))
        << "state " << GameStateName(g.State()) << " after " << d.ticks << " ticks";
    EXPECT_FALSE(d.Entered(PRE_END_LEVEL_BAD));
    EXPECT_TRUE(d.Saw(PRE_END_LEVEL_GOOD, END_LEVEL_GOOD));
    EXPECT_GE(ringAtWin, 6);
    EXPECT_GT(rainbows, 0);
    EXPECT_TRUE(g.Parts().field.IsEmpty()) << "the remaining drops rose into the rainbow";
    EXPECT_EQ(g.Snapshot().rules.percent, 100);
    EXPECT_TRUE(Stage(g).levelComplete->visible) << "the won level says so";
    EXPECT_EQ(g.Snapshot().ringCountShown, g.Parts().ring.CountDrops()) << "the ring's count follows it";

    // Every missing colour cost one edge column and entered the ring.
    ASSERT_GE(removals.size(), 6u);
    for (const Removal &r : removals) {
        EXPECT_EQ(r.widthAfter, r.widthBefore - 1);
        EXPECT_EQ(r.ringAfter, r.ringBefore + 1);
        EXPECT_TRUE(r.colourInRing);
    }
    // More drops reached the tree than the player sent: the ring gave some.
    EXPECT_GT(7 * rainbows + treeAtWin, sentByPlayer);

    // Nobody taps: after 30 s the next level's map is asked for.
    const size_t maps = d.host->mapRequests.size();
    const long wonAt = d.ticks;
    // With autoClose off the map window stays up, so the request can be looked at before level 1
    // is set up. Switching it on again and stepping once closes the map and lets the level begin.
    d.autoClose = false;
    ASSERT_TRUE(d.RunUntil([&] { return d.host->mapRequests.size() > maps; }, 2000));
    // 30000 ms at 20 ms a tick are 1500 ticks; one tick less is accepted, so 1499 is the smallest
    // wait that passes.
    EXPECT_GE(d.ticks - wonAt, 30000 / 20 - 1);
    EXPECT_EQ(d.host->mapRequests.back(), 1);
    EXPECT_EQ(g.Snapshot().rules.round, 1);
    d.autoClose = true;
    d.Step();
    EXPECT_EQ(g.Parts().field.FieldW, Levels.Row(1).FieldW());
    EXPECT_EQ(g.State(), BEGIN_DROPS);
    EXPECT_FALSE(Stage(g).levelComplete->visible);
    d.Step();
    EXPECT_EQ(g.Snapshot().ringCountShown, 0);
    EXPECT_TRUE(fixtures::ClipFailures().empty());
}

// The bot plays a level of every row of the table to its end: each is won.
TEST(HeadlessGame, BotWinsALevelOfEveryRow)
{
    for (int level = 0; level < Levels.rowCount; ++level) {
        SCOPED_TRACE(testing::Message() << "level " << level);
        GameDriver d;
        ASSERT_TRUE(d.ready);
        Game &g = d.StartAtLevel(level);
        // A lost level ends the loop too, so it fails at once with its state and tick count
        // instead of using up the 60000 ticks.
        const bool ended =
            d.PlayUntil([&] { return g.State() == END_LEVEL_GOOD || g.State() == END_LEVEL_BAD; }, LevelTicks);
        ASSERT_TRUE(ended) << "state " << GameStateName(g.State()) << " after " << d.ticks << " ticks";
        EXPECT_EQ(g.State(), END_LEVEL_GOOD) << "after " << d.ticks << " ticks";
        EXPECT_TRUE(g.Parts().field.IsEmpty()) << "the remaining drops rose into the rainbow";
        EXPECT_EQ(g.Snapshot().rules.percent, 100);
    }
}

// Pixels of the lost level's plaque that differ from its picture: the line
// the game writes on it.
Uint32 RgbAt(SDL_Surface *s, int x, int y)
{
    // Rows lie pitch bytes apart, which may be more than width times pixel size, so the row offset
    // must come from pitch.
    const Uint8 *p = static_cast<const Uint8 *>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel;
    // Starts at 0 because memcpy fills just the bytes the format has: 3 of the 4 for a 24-bit
    // surface. Copying also avoids reading a Uint32 from an address that is not aligned for it.
    Uint32 pixel = 0;
    std::memcpy(&pixel, p, s->format->BytesPerPixel);
    Uint8 r, g, b;
    // Going through the surface's own format makes colours comparable between surfaces whose pixel
    // layouts differ; alpha plays no part. Red 0x12, green 0x34 and blue 0x56 come back as
    // 0x123456.
    SDL_GetRGB(pixel, s->format, &r, &g, &b);
    return (static_cast<Uint32>(r) << 16) | (static_cast<Uint32>(g) << 8) | b;
}

// Loads the plaque's picture afresh and counts the pixels whose colour differs. A missing surface
// or a different size gives -1, which fails the caller's check for more than 20.
int WrittenPixels(const LClip &plaque)
{
    std::unique_ptr<LClip> picture(ClipLibrary.Load(ClipRow::GameOver, true));
    SDL_Surface *a = plaque.Surface();
    SDL_Surface *b = picture ? picture->Surface() : nullptr;
    if (!a || !b || a->w != b->w || a->h != b->h)
        return -1;
    int differ = 0;
    SDL_LockSurface(a);
    SDL_LockSurface(b);
    for (int y = 0; y < a->h; ++y)
        for (int x = 0; x < a->w; ++x)
            differ += RgbAt(a, x, y) != RgbAt(b, x, y) ? 1 : 0;
    SDL_UnlockSurface(b);
    SDL_UnlockSurface(a);
    return differ;
}

// Nothing but cloud taps fills the field until the level is lost, then the game-over picture is
// tapped. Level 2 falls back to the map of level 1; level 0 has none below it, so a new game
// begins at map 0.
TEST(HeadlessGame, CloudOnlyPlayerLosesTheLevel)
{
    struct Case {
        int level;
        int nextState;
        int nextMap;
    };
    for (const Case &c : {Case{2, NEXT_LEVEL, 1}, Case{0, NEW_GAME, 0}}) {
        GameDriver d;
        ASSERT_TRUE(d.ready);
        d.draw = c.level == 0; // also repaint every frame once
        Game &g = d.StartAtLevel(c.level);
        Stage(g).rules.score = 5;
        // PRE_END_LEVEL_BAD is entered again after a strike, so the width is stored on the first
        // entry alone. A field still 11 wide then has to show 11 changes from PRE_END_LEVEL_BAD to
        // LIGHT.
        int widthAtLoss = -1;
        d.game->ObserveStates([&](int from, int to) {
            d.transitions.push_back({d.ticks, from, to});
            if (to == PRE_END_LEVEL_BAD && widthAtLoss < 0)
                widthAtLoss = g.Parts().field.FieldW;
        });
        ASSERT_TRUE(TapOnlyTheCloud(
            d, [&] { return g.Snapshot().rules.losingLevel; }, LevelTicks));
        EXPECT_TRUE(g.Parts().field.full);
        EXPECT_FALSE(Stage(g).dropsBox->visible);
        ASSERT_TRUE(d.RunUntilState(END_LEVEL_BAD, 5000));
        int lights = 0;
        for (const gamedriver::Transition &t : d.transitions)
            if (t.from == PRE_END_LEVEL_BAD && t.to == LIGHT)
                ++lights;
        EXPECT_EQ(lights, widthAtLoss) << "lightning on every column";
        EXPECT_TRUE(g.Parts().field.IsEmpty());
        ASSERT_NE(Stage(g).gameOverClip, nullptr);
        EXPECT_NE(std::find(d.host->clips.begin(), d.host->clips.end(), Stage(g).gameOverClip), d.host->clips.end());
        EXPECT_GT(WrittenPixels(*Stage(g).gameOverClip), 20) << "the plaque tells where the map goes next";

        // The player taps the game-over picture: one level back.
        d.autoClose = false;
        const size_t maps = d.host->mapRequests.size();
        d.Tap(120, 120);
        EXPECT_EQ(g.State(), c.nextState);
        d.Step();
        ASSERT_EQ(d.host->mapRequests.size(), maps + 1);
        EXPECT_EQ(d.host->mapRequests.back(), c.nextMap);
        if (c.nextState == NEW_GAME) {
            EXPECT_EQ(g.Snapshot().rules.score, 0);
            EXPECT_EQ(Stage(g).gameOverClip, nullptr);
        }
        EXPECT_TRUE(fixtures::ClipFailures().empty());
    }
}

TEST(HeadlessGame, BonusesReachTheSkyAndTakeEffect)
{
    GameDriver d;
    ASSERT_TRUE(d.ready);
    Game &g = d.StartAtLevel(3);
    // A bonus takes effect when it arrives while a move or a bonus flight
    // is under way (other lights come from column removals, other cloud
    // additions from taps). Each effect is measured on the field: drops
    // before the effect and after it.
    struct Effect {
        int seen = 0;
        int changed = 0; // effects that changed the drop count the right way
        int dropsAtStart = -1;
    };
    Effect light, lightGor, rain;
    Effect *running = nullptr;
    d.game->ObserveStates([&](int from, int to) {
        d.transitions.push_back({d.ticks, from, to});
        // Settles the previous effect before the filter on from, because an effect ends with a
        // change out of its own state, which that filter drops. A light begun with 40 drops counts
        // as changed at 39 or fewer, rain begun with 40 at 41 or more.
        if (running) {
            const int now = Stage(g).field.CountDrops();
            const bool added = running == &rain;
            if (added ? now > running->dropsAtStart : now < running->dropsAtStart)
                ++running->changed;
            running = nullptr;
        }
        if (from != BONUS_FLIGHT && from != DROP_TO_TREE)
            return;
        Effect *e = to == LIGHT ? &light : to == LIGHT_GOR ? &lightGor : to == ADD_DROPS_CLOUD ? &rain : nullptr;
        if (!e)
            return;
        ++e->seen;
        e->dropsAtStart = Stage(g).field.CountDrops();
        running = e;
    });
    const bool all = d.PlayUntil(
        [&] {
            // Done inside the predicate so that one PlayUntil call can span several levels, until
            // all three effects have worked at least once or the ticks run out.
            if (g.State() == END_LEVEL_GOOD || g.State() == END_LEVEL_BAD) {
                // Level 3 again (a lost level would go back to 2).
                Stage(g).rules.round = 2;
                g.NextLevel();
            }
            return light.changed > 0 && lightGor.changed > 0 && rain.changed > 0;
        },
        4 * LevelTicks);
    EXPECT_TRUE(all) << "light " << light.seen << "/" << light.changed << ", horizontal light " << lightGor.seen << "/"
                     << lightGor.changed << ", bonus drop " << rain.seen << "/" << rain.changed << " after " << d.ticks
                     << " ticks";
    EXPECT_TRUE(fixtures::ClipFailures().empty());
}

// Row 0 of the level table holds 999 for all three bonus periods, far beyond the score of 40 at
// which this play stops.
TEST(HeadlessGame, FirstLevelsHaveNoBonusOfTheKindsTheyLack)
{
    GameDriver d;
    ASSERT_TRUE(d.ready);
    Game &g = d.StartAtLevel(0);
    ASSERT_TRUE(d.PlayUntil([&] { return g.Snapshot().rules.score >= 40 || g.State() == END_LEVEL_GOOD; }, LevelTicks));
    EXPECT_FALSE(d.Entered(BONUS_FLIGHT));
    EXPECT_FALSE(d.Entered(LIGHT_GOR));
}

// The main window's quit: the game is hidden and finishes its turn at once.
void RequestStop(Game &g)
{
    Stage(g).savingText->SetVisible(true);
    Stage(g).stopPending = true;
    g.SetShown(false);
}

TEST(HeadlessGame, StoppedGameFinishesItsTurnWithinAFewTicks)
{
    struct Case {
        const char *moment;
        std::function<bool(GameDriver &)> reached;
    };
    const Case cases[] = {
        {"initial drops falling", [](GameDriver &d) { return Stage(d.game).field.CountDrops() >= 10; }},
        {"rainbow", [](GameDriver &d) { return d.Entered(RAINBOW); }},
        {"drops after a rainbow", [](GameDriver &d) { return d.Entered(ADD_DROPS_RAINBOW); }},
        {"column struck", [](GameDriver &d) { return d.Entered(REMOVE_COLUMN); }},
    };
    for (const Case &c : cases) {
        GameDriver d;
        ASSERT_TRUE(d.ready);
        Game &g = d.StartAtLevel(0);
        ASSERT_TRUE(d.PlayUntil([&] { return c.reached(d); }, LevelTicks)) << c.moment;
        RequestStop(g);
        const long stoppedAt = d.ticks;
        // Waits up to 100 ticks although 60 is the limit, so a slightly slow stop reports its
        // length and not just a timeout. 60 ticks are 1.2 s.
        ASSERT_TRUE(d.RunUntil([&] { return g.CanStopNow(); }, 100))
            << c.moment << ": still " << GameStateName(g.State());
        EXPECT_LE(d.ticks - stoppedAt, 60) << c.moment;
        EXPECT_EQ(g.State(), WAIT_PLAYER) << c.moment;
        EXPECT_FALSE(g.Parts().field.AnyBorn());
        EXPECT_TRUE(g.Parts().field.AllSettled());
        EXPECT_TRUE(g.Snapshot().stopPending);
        EXPECT_TRUE(d.host->mapRequests.size() == 1) << "no window opens while stopping";
    }
}

// A snapshot of what a session leaves behind.
struct Outcome {
    std::vector<int> cells; // colour per cell, -1 when empty
    int fieldW;
    int leftX;
    std::vector<int> tree;
    std::vector<int> ring;
    int percent;
    int score;
    int state;
    int round;
    size_t transitions;

    bool operator==(const Outcome &o) const
    {
        return cells == o.cells && fieldW == o.fieldW && leftX == o.leftX && tree == o.tree && ring == o.ring
            && percent == o.percent && score == o.score && state == o.state && round == o.round
            && transitions == o.transitions;
    }
};

Outcome PlayScriptedSession()
{
    GameDriver d;
    Outcome o{};
    // An outcome without cells marks a driver that was not ready; the test refuses it, since two
    // such outcomes would compare equal.
    if (!d.ready)
        return o;
    Game &g = d.StartAtLevel(1);
    // The bot's moves, and a cloud tap at fixed ticks.
    while (d.ticks < 6000) {
        // Holds for 20 ticks from each multiple of 900, such as 900 to 919, so the taps fall at
        // the same points of both sessions.
        if (d.ticks % 900 < 20 && g.State() == WAIT_PLAYER)
            d.TapCloud();
        if (!d.BotMove())
            d.Step();
    }
    for (const Drop *drop : g.Parts().field.cells)
        o.cells.push_back(drop ? drop->colour : -1);
    o.fieldW = g.Parts().field.FieldW;
    o.leftX = g.Parts().field.Field_LeftX;
    for (int c = 0; c < GameTarget::SlotCount; ++c)
        o.tree.push_back(g.Parts().tree.Slot(c) ? 1 : 0);
    o.ring = g.Parts().ring.HeldColours();
    o.percent = g.Snapshot().rules.percent;
    o.score = g.Snapshot().rules.score;
    o.state = g.State();
    o.round = g.Snapshot().rules.round;
    o.transitions = d.transitions.size();
    return o;
}

// Both sessions run in one process, so this also shows that the first leaves nothing behind that
// changes the second.
TEST(HeadlessGame, SameSessionFromTheSameSeedEndsTheSame)
{
    const Outcome first = PlayScriptedSession();
    const Outcome second = PlayScriptedSession();
    ASSERT_FALSE(first.cells.empty());
    EXPECT_GT(first.score, 0);
    EXPECT_TRUE(first == second) << "score " << first.score << " / " << second.score << ", percent " << first.percent
                                 << " / " << second.percent << ", state " << GameStateName(first.state) << " / "
                                 << GameStateName(second.state);
}

} // namespace
