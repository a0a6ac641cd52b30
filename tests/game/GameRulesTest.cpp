/*
 * Checks the bookkeeping of the game apart from the field and the screen: state changes, score,
 * percent, rounds, cloud waves and the flags of a level. The tests call a fresh GameRules
 * directly, mostly starting in IDLE. Some calls depend on their order: KeepReturnState looks at
 * the state just left, and a round picked with ChooseRound is brought within the level table when
 * StartRound runs.
 */
#include "game/GameRules.h"

#include "game/LevelTable.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

TEST(GameRulesTest, RefusesOnlyTheSkippedHelpAndASecondLightningOrCloudWave)
{
    struct Case {
        int current;
        bool skipHelp;
        int next;
        bool refused;
    };
    // LIGHT, LIGHT_GOR and ADD_DROPS_CLOUD refuse one another and themselves, since one such event
    // must end before the next begins. The setting for the help affects BEGIN_HELP and nothing
    // else, as the last row shows.
    const Case cases[] = {
        {WAIT_PLAYER, true, BEGIN_HELP, true},
        {WAIT_PLAYER, false, BEGIN_HELP, false},
        {LIGHT, false, LIGHT, true},
        {LIGHT, false, LIGHT_GOR, true},
        {LIGHT_GOR, false, ADD_DROPS_CLOUD, true},
        {ADD_DROPS_CLOUD, false, LIGHT, true},
        {WAIT_PLAYER, false, LIGHT, false},
        {BONUS_FLIGHT, false, ADD_DROPS_CLOUD, false},
        {LIGHT, false, REMOVE_COLUMN, false},
        {LIGHT, true, PRE_END_LEVEL_BAD, false},
    };
    for (const Case &c : cases) {
        GameRules rules(c.skipHelp);
        rules.Change(c.current);
        EXPECT_EQ(rules.Refuses(c.next), c.refused)
            << GameStateName(c.current) << " -> " << GameStateName(c.next) << (c.skipHelp ? " (help skipped)" : "");
    }
}

TEST(GameRulesTest, ScoreStopsAtItsMaximum)
{
    GameRules rules;
    rules.AddScore(1);
    EXPECT_EQ(rules.Score(), 1);
    // This brings the score to one below the maximum. The next point reaches it and the one after
    // must be dropped.
    rules.AddScore(GameRules::MaxScore - 2);
    rules.AddScore(1);
    rules.AddScore(1);
    EXPECT_EQ(rules.Score(), GameRules::MaxScore);
}

TEST(GameRulesTest, ScaledDropCountShrinksWithTheRing)
{
    // Up to four colours held, the count is 20 * (7 - held) / 7 to the nearest whole number: 20 *
    // 3 / 7 = 8.57 gives 9. From five on it is 1. A count of 0 also gives 1, so an addition is
    // never empty.
    const int expected[] = {20, 17, 14, 11, 9, 1, 1, 1};
    for (int held = 0; held <= 7; ++held)
        EXPECT_EQ(GameRules::ScaledDropCount(20, held), expected[held]) << held << " colours held";
    EXPECT_EQ(GameRules::ScaledDropCount(1, 0), 1);
    EXPECT_EQ(GameRules::ScaledDropCount(0, 0), 1);
}

TEST(GameRulesTest, ObserverSeesEachChangeOnceAndOnlyChangeKeepsTheStateLeft)
{
    GameRules rules;
    std::vector<std::pair<int, int>> seen;
    rules.ObserveStates([&](int from, int to) { seen.push_back({from, to}); });

    rules.Change(WAIT_PLAYER);
    // SetStateDirect tells the observer but leaves Previous at IDLE, and repeating the same state
    // is not reported.
    rules.SetStateDirect(LIGHT);
    rules.SetStateDirect(LIGHT);
    const std::vector<std::pair<int, int>> expected = {{IDLE, WAIT_PLAYER}, {WAIT_PLAYER, LIGHT}};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(rules.State(), LIGHT);
    EXPECT_EQ(rules.Previous(), IDLE);
}

TEST(GameRulesTest, AWindowOverAWindowReturnsToThePlayUnderBoth)
{
    GameRules rules;
    rules.Change(WAIT_PLAYER);
    rules.Change(SHOW_MAP_AFTER_LOAD);
    rules.KeepReturnState();
    rules.Change(BEGIN_HELP);
    // The state just left is now the map, itself a window, so the return state kept before must
    // stand. Otherwise closing the help would lead back to a map already gone.
    rules.KeepReturnState();
    EXPECT_EQ(rules.ReturnState(), WAIT_PLAYER);
}

TEST(GameRulesTest, PercentCountsTheDropsGoneAndGivesTheDirection)
{
    GameRules rules;
    const int base = rules.Level().BeginDrops();
    ASSERT_GT(base, 0);
    // The argument is the number of drops left, and the result is 1, 0 or -1 for a percent that
    // rose, stayed or fell. With 90 drops at the start, 45 left would mean 50 percent. More drops
    // than at the start would give less than 0 and are held there.
    EXPECT_EQ(rules.TakePercent(base / 2), 1);
    EXPECT_EQ(rules.Percent(), 100 - (base / 2) * 100 / base);
    EXPECT_EQ(rules.TakePercent(base / 2), 0);
    EXPECT_EQ(rules.TakePercent(base + 5), -1);
    EXPECT_EQ(rules.Percent(), 0);
    EXPECT_EQ(rules.TakePercent(0), 1);
    EXPECT_EQ(rules.Percent(), 100);
}

TEST(GameRulesTest, CloudTapsComeInWavesThatRestartWithTheLevel)
{
    GameRules rules;
    rules.StartRound();
    ASSERT_EQ(rules.Level().DropWave(), 2);
    // The number changes with every fourth tap between 1 and the wave size of the level, so the
    // first run of ones is a tap shorter than the later runs.
    const int expected[] = {1, 1, 1, 2, 2, 2, 2, 1, 1, 1, 1, 2};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(rules.DropsPerCloudTap(), expected[i]) << "tap " << i + 1;
    rules.ChooseRound(3);
    rules.StartRound();
    // A thirteenth tap of the old round would still give 2, so the 1 shows that the count began
    // again.
    EXPECT_EQ(rules.DropsPerCloudTap(), 1);
}

TEST(GameRulesTest, RoundsMoveOnAndBackAndStartHeldToTheTable)
{
    GameRules rules;
    rules.AddScore(5);
    rules.TakePercent(0);
    rules.ChooseRound(Levels.rowCount + 3);
    rules.StartRound();
    // StartRound holds the round to the last row and clears score and percent. NextRound below has
    // no such limit: it may step past the table until the next start.
    EXPECT_EQ(rules.Round(), Levels.rowCount - 1);
    EXPECT_EQ(rules.Score(), 0);
    EXPECT_EQ(rules.Percent(), 0);

    rules.NextRound();
    EXPECT_EQ(rules.Round(), Levels.rowCount);
    rules.LoseRound();
    rules.LoseRound();
    EXPECT_EQ(rules.Round(), Levels.rowCount - 2);
    EXPECT_TRUE(rules.HasRoundBefore());

    rules.AddScore(3);
    rules.NewGame();
    EXPECT_EQ(rules.Round(), 0);
    EXPECT_EQ(rules.Score(), 0);
    EXPECT_FALSE(rules.HasRoundBefore());
}

TEST(GameRulesTest, LevelFlagsAreTakenOnceAndResetWithTheLevel)
{
    GameRules rules;
    rules.StartColumnRemoval();
    rules.RotateRingLater();
    EXPECT_TRUE(rules.EndColumnRemovalLight());
    // Asking takes the flag, so that an effect waiting on it happens once.
    EXPECT_FALSE(rules.EndColumnRemovalLight());
    EXPECT_TRUE(rules.TakeRingRotation());
    EXPECT_FALSE(rules.TakeRingRotation());

    // The flags are raised again first, so that the reset has something to clear.
    rules.StartColumnRemoval();
    rules.RotateRingLater();
    rules.StartLosing();
    rules.ResetLevelFlags(false);
    const RuleValues &v = rules.Values();
    EXPECT_FALSE(v.columnRemovalLight);
    EXPECT_FALSE(v.ringNeedsRotation);
    EXPECT_FALSE(v.losingLevel);
    EXPECT_FALSE(v.removeLeftColumn);
    rules.SwapEdge();
    EXPECT_TRUE(rules.RemoveLeftColumn());
}

// Every saved value and counter has a key of its own and names one member.
TEST(GameRulesTest, SavedKeysAreUniqueAndEachNamesOneMember)
{
    // One set serves both tables, so a counter may not share its key with a value either.
    std::set<std::string> keys;
    for (const GameRules::SavedValue &saved : GameRules::SavedValues) {
        EXPECT_TRUE(keys.insert(saved.key).second) << saved.key;
        // Exactly one of the two pointers must be set: both null or both set would make the sides
        // equal and fail.
        EXPECT_NE(saved.number == nullptr, saved.flag == nullptr) << saved.key;
    }
    for (const GameRules::SavedCounter &saved : GameRules::SavedCounters)
        EXPECT_TRUE(keys.insert(saved.key).second) << saved.key;
}

} // namespace
