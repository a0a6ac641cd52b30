// The saved game through the real Game headless: the file's name and keys,
// resuming, the rule that lost and unstarted games are not resumed, the
// level limit, incomplete and damaged files, and unusable player names.

#include "SavingGameFixture.h"
#include "support/BoardSnapshot.h"
#include "support/GameDriver.h"
#include "support/SaveFiles.h"

#include "storage/LProperties.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

using gamedriver::GameDriver;

namespace {

namespace fs = std::filesystem;

constexpr long LevelTicks = 60000;
const char *const Player = "Tester";

const char *const SavedCounterNames[] = {
    "CounterAddDropWave",       "CounterAddDropWaveNumber", "CounterAddDrop",
    "CounterRotateSkipDrops",   "CounterAddBonusLight",     "CounterAddBonusLightGor",
    "CounterAddBonusDrops",     "CounterNumberAddDrop",     "CounterClickOnCloudBlink",
    "CounterClickOnCloudWait",  "CounterWaitFirstOnTree",
};

// What a resumed game must have kept: the board and the pacing counters.
struct Snapshot {
    boards::Board board;
    int beginDrops = 0;
    std::vector<std::vector<int>> counters;

    bool operator==(const Snapshot &o) const
    {
        return board == o.board && beginDrops == o.beginDrops && counters == o.counters;
    }
};

Snapshot Take(const Game &g)
{
    Snapshot s;
    s.board = boards::BoardOf(g);
    s.beginDrops = g.BeginDrops;
    for (const Counter *c : {&g.CounterAddDropWave, &g.CounterAddDropWaveNumber, &g.CounterAddDrop,
                             &g.CounterRotateSkipDrops, &g.CounterAddBonusLight, &g.CounterAddBonusLightGor,
                             &g.CounterAddBonusDrops, &g.CounterNumberAddDrop, &g.CounterClickOnCloudBlink,
                             &g.CounterClickOnCloudWait, &g.CounterWaitFirstOnTree})
        s.counters.push_back({c->SignalVal, c->Count, c->Stoped ? 1 : 0, c->loop ? 1 : 0});
    return s;
}

class SavedGameTest : public SavingGameFixture {
protected:
    SavedGameTest() : SavingGameFixture(Player) {}

    std::string SaveFolder() const { return platform::ExeFolder(); }

    // A game at level waiting for the player.
    Game &Waiting(int level)
    {
        Game &g = d().StartAtLevel(level);
        EXPECT_TRUE(d().RunUntilState(WAIT_PLAYER, 3000)) << GameStateName(g.iGameState);
        return g;
    }

    // A game at level that has made a few moves and waits for the player.
    Game &Played(int level, int moves)
    {
        Game &g = Waiting(level);
        EXPECT_TRUE(d().PlayUntil([&] { return g.Score >= moves && g.iGameState == WAIT_PLAYER; }, LevelTicks));
        return g;
    }

    // A new game object started as the main window starts it.
    Game &Restart()
    {
        Game &g = d().Create();
        d().host->mapRequests.clear();
        g.Begin();
        return g;
    }

    savefiles::Pairs SavedPairs()
    {
        savefiles::Pairs pairs;
        EXPECT_TRUE(savefiles::ReadPairs(savefiles::PathOf(Player), pairs));
        return pairs;
    }

    savefiles::KeyedCipher cipher;
};

} // namespace

TEST_F(SavedGameTest, FileHoldsTheGameKeysInOrderWithEveryComponentPrefix)
{
    Game &g = Played(2, 2);
    g.Save();

    const std::string path = savefiles::PathOf(Player);
    EXPECT_EQ(fs::path(path).filename(), std::string(build::AppTitle) + "_Tester.sav");
    const std::string settings = std::string(build::AppTitle) + "_globals.sav";
    EXPECT_EQ(fs::path(path).parent_path(), fs::path(UserFileReadPath(settings.c_str())).parent_path())
        << "beside the settings file";
    savefiles::Pairs pairs = SavedPairs();

    std::vector<std::string> expected = {
        "Game.CurrentRound",     "Game.NeedNewGame",          "Game.Percent",
        "Game.BeginDrops",       "Game.Score",                "Game.SetREMOVE_COLUMN",
        "Game.NeedRotateSkipColors", "Game.removeLeftColumn", "Game.SetPRE_END_LEVEL_BAD_AfterLIGHT",
        "Game.iGameState",
    };
    for (const char *counter : SavedCounterNames)
        for (const char *part : {"SignalVal", "Count", "Stoped", "loop"})
            expected.push_back(std::string("Game.") + counter + "." + part);
    expected.push_back("Game.GameField.FieldW");
    expected.push_back("Game.GameField.Field_LeftX");
    for (int i = 0; i < g.field.FieldW * GameField::FieldRows; ++i)
        expected.push_back("Game.GameField.DropNumber" + std::to_string(i));
    for (const char *component : {"GameTarget", "SkipColors"})
        for (int c = 0; c < 7; ++c)
            expected.push_back(std::string("Game.") + component + ".DropNumber" + std::to_string(c));
    for (const char *name : {"Time", "TimeLastTip", "CurrLevel"})
        expected.push_back(std::string("Game.Tips.") + name);
    for (int i = 0; i < TipCount; ++i)
        expected.push_back("Game.Tips.TipsNumber" + std::to_string(i));

    std::vector<std::string> keys;
    for (const auto &pair : pairs)
        keys.push_back(pair.first);
    EXPECT_EQ(keys, expected);

    EXPECT_EQ(savefiles::Value(pairs, "Game.iGameState"), "18");
    EXPECT_EQ(savefiles::Value(pairs, "Game.CurrentRound"), "2");
    EXPECT_EQ(savefiles::Value(pairs, "Game.NeedNewGame"), "0");
    EXPECT_EQ(savefiles::Value(pairs, "Game.Score"), std::to_string(g.Score));
    EXPECT_FALSE(savefiles::Exists(path + ".tmp"));
}

TEST_F(SavedGameTest, ResumedGameShowsTheMapThenGoesOnWithTheSameFieldTreeRingAndSky)
{
    Game &g = Waiting(1);
    ASSERT_TRUE(d().PlayUntil(
        [&] { return g.Percent > 0 && g.ring.CountDrops() > 0 && g.tree.CountDrops() > 0 &&
                     g.iGameState == WAIT_PLAYER; },
        LevelTicks));
    const Snapshot before = Take(g);
    // Read and written, but a load resets them with the level visuals.
    g.NeedRotateSkipColors = true;
    g.SetPRE_END_LEVEL_BAD_AfterLIGHT = true;
    g.Save();
    EXPECT_EQ(savefiles::Value(SavedPairs(), "Game.NeedRotateSkipColors"), "1");

    Game &r = Restart();
    ASSERT_EQ(r.iGameState, SHOW_MAP_AFTER_LOAD);
    ASSERT_EQ(d().host->mapRequests, std::vector<int>{1});
    EXPECT_EQ(Take(r), before);
    EXPECT_FALSE(r.NeedNewGame);
    EXPECT_FALSE(r.NeedRotateSkipColors);
    EXPECT_FALSE(r.SetPRE_END_LEVEL_BAD_AfterLIGHT);
    EXPECT_FALSE(r.SetREMOVE_COLUMN);
    // The sky is rebuilt for the level and Percent.
    EXPECT_EQ(r.sky.cloudPercent, before.board.percent);
    EXPECT_EQ(r.sky.rainbowTarget, before.board.percent);
    EXPECT_TRUE(r.shown);

    d().host->CloseTopWindow();
    EXPECT_EQ(r.iGameState, WAIT_PLAYER);
    d().Run(5);
    EXPECT_EQ(r.iGameState, WAIT_PLAYER);
    EXPECT_EQ(Take(r), before);
    // The resumed game plays on.
    const int score = r.Score;
    ASSERT_TRUE(d().PlayUntil([&] { return r.Score > score; }, 2000));
}

TEST_F(SavedGameTest, GamesThatMustNotBeResumedStartANewGameNextTime)
{
    struct Case {
        const char *moment;
        std::function<void(Game &)> reach;
        int savedState;
    };
    const Case cases[] = {
        {"new game", [](Game &g) { g.NewGameCommand(); }, NEW_GAME},
        {"won level waiting", [](Game &g) { g.Enter(END_LEVEL_GOOD); }, END_LEVEL_GOOD},
        {"game over", [](Game &g) { g.Enter(END_LEVEL_BAD); }, END_LEVEL_BAD},
        {"lost level stopping",
         [](Game &g) {
             g.Enter(PRE_END_LEVEL_BAD);
             EXPECT_TRUE(g.CanStopNow());
         },
         PRE_END_LEVEL_BAD},
    };
    for (const Case &c : cases) {
        Game &g = Waiting(3);
        g.Save();
        ASSERT_EQ(savefiles::Value(SavedPairs(), "Game.NeedNewGame"), "0") << c.moment;
        c.reach(g);
        g.Save();
        const savefiles::Pairs pairs = SavedPairs();
        EXPECT_EQ(savefiles::Value(pairs, "Game.NeedNewGame"), "1") << c.moment;
        EXPECT_EQ(savefiles::Value(pairs, "Game.iGameState"), std::to_string(c.savedState)) << c.moment;

        Game &r = Restart();
        EXPECT_EQ(r.iGameState, NEW_GAME) << c.moment;
        EXPECT_EQ(r.CurrentRound, 0) << c.moment;
        EXPECT_EQ(r.Score, 0) << c.moment;
        d().Step();
        EXPECT_EQ(d().host->mapRequests, std::vector<int>{0}) << c.moment;
    }
}

TEST_F(SavedGameTest, GameStoppedBeforeItsFirstLevelIsNotResumed)
{
    Game &g = Waiting(2);
    EXPECT_FALSE(g.NeedNewGame) << "cleared once the level was set up";
    g.Save();

    // A game that was made but never started replaces the resumable file.
    Game &fresh = d().Create();
    EXPECT_TRUE(fresh.NeedNewGame);
    fresh.stopPending = true;
    ASSERT_TRUE(fresh.CanStopNow());
    fresh.Save();
    EXPECT_EQ(savefiles::Value(SavedPairs(), "Game.NeedNewGame"), "1");
    EXPECT_EQ(Restart().iGameState, NEW_GAME);
}

TEST_F(SavedGameTest, LevelNumberIsLimitedToTheTableOnLoad)
{
    const int last = Levels.Limit(1000);
    const struct {
        const char *stored;
        int level;
    } cases[] = {{"99", last}, {"-7", 0}, {"1", 1}};
    Game &g = Waiting(1);
    g.Save();
    savefiles::Pairs pairs = SavedPairs();
    const int savedWidth = g.field.FieldW;
    for (const auto &c : cases) {
        savefiles::Set(pairs, "Game.CurrentRound", c.stored);
        ASSERT_TRUE(savefiles::WritePairs(savefiles::PathOf(Player), pairs));
        Game &r = Restart();
        ASSERT_EQ(r.iGameState, SHOW_MAP_AFTER_LOAD) << c.stored;
        EXPECT_EQ(r.CurrentRound, c.level) << c.stored;
        EXPECT_EQ(d().host->mapRequests, std::vector<int>{c.level}) << c.stored;
        EXPECT_EQ(r.field.FieldW, savedWidth) << "the grid keeps its saved width";
    }
}

TEST_F(SavedGameTest, FileLackingAnyKeyAskedForStartsANewGame)
{
    const char *const removed[] = {
        "Game.Tips.",            // every key of the tips
        "Game.Tips.TipsNumber18",
        "Game.CounterWaitFirstOnTree.loop",
        "Game.GameField.DropNumber",
        "Game.GameTarget.DropNumber3",
        "Game.SkipColors.DropNumber6",
        "Game.removeLeftColumn", // read, then drawn anew: still required
        "Game.BeginDrops",
    };
    Game &g = Waiting(2);
    g.Save();
    const savefiles::Pairs complete = SavedPairs();
    for (const char *prefix : removed) {
        savefiles::Pairs pairs = complete;
        ASSERT_GT(savefiles::RemoveKeys(pairs, prefix), 0u) << prefix;
        ASSERT_TRUE(savefiles::WritePairs(savefiles::PathOf(Player), pairs));
        Game &r = Restart();
        EXPECT_EQ(r.iGameState, NEW_GAME) << prefix;
        EXPECT_EQ(r.CurrentRound, 0) << prefix;
    }
    // And the complete file still loads.
    ASSERT_TRUE(savefiles::WritePairs(savefiles::PathOf(Player), complete));
    EXPECT_EQ(Restart().iGameState, SHOW_MAP_AFTER_LOAD);
}

TEST_F(SavedGameTest, DamagedFileStartsANewGameAndIsKeptUntilThereIsAGameWorthSaving)
{
    Game &first = Waiting(2);
    first.Save();
    const std::string path = savefiles::PathOf(Player);
    const std::string good = savefiles::ReadBytes(path);
    ASSERT_GT(good.size(), 100u);

    const savefiles::Pairs goodPairs = SavedPairs();
    std::string otherKey;
    {
        const BlowfishContext own = GlobalCipher;
        SetKey(GlobalCipher, "Another game");
        ASSERT_TRUE(savefiles::WritePairs(path, goodPairs));
        otherKey = savefiles::ReadBytes(path);
        GlobalCipher = own;
    }
    std::string unknownState;
    {
        savefiles::Pairs pairs = goodPairs;
        savefiles::Set(pairs, "Game.iGameState", "77");
        ASSERT_TRUE(savefiles::WritePairs(path, pairs));
        unknownState = savefiles::ReadBytes(path);
    }
    std::string flipped = good;
    flipped[good.size() / 2] ^= 0x20;
    std::string foreign(good.size(), '\0');
    for (size_t i = 0; i < foreign.size(); ++i)
        foreign[i] = static_cast<char>(i * 37 + 11);
    std::string otherFormat = good;
    otherFormat.back() = 'x'; // the frame's mode letter

    const struct {
        const char *damage;
        std::string bytes;
    } cases[] = {
        {"a changed byte", flipped},
        {"cut in half", good.substr(0, good.size() / 2)},
        {"cut by one byte", good.substr(0, good.size() - 1)},
        {"empty", std::string()},
        {"foreign bytes", foreign},
        {"another cipher key", otherKey},
        {"another frame format", otherFormat},
        {"a state that is no state", unknownState},
    };
    for (const auto &c : cases) {
        ASSERT_TRUE(savefiles::WriteBytes(path, c.bytes));
        Game &g = Restart();
        ASSERT_EQ(g.iGameState, NEW_GAME) << c.damage;

        // Nothing worth saving yet: the file stays as it is.
        g.Save();
        EXPECT_EQ(savefiles::ReadBytes(path), c.bytes) << c.damage << ": saved while starting anew";
        d().Step();
        ASSERT_EQ(g.iGameState, SHOW_MAP);
        g.Save();
        EXPECT_EQ(savefiles::ReadBytes(path), c.bytes) << c.damage << ": saved with the map up";

        // A new game that is lost before it was ever saved is not worth it.
        ASSERT_TRUE(d().RunUntilState(WAIT_PLAYER, 3000));
        g.Enter(PRE_END_LEVEL_BAD);
        ASSERT_TRUE(g.CanStopNow());
        g.Save();
        EXPECT_EQ(savefiles::ReadBytes(path), c.bytes) << c.damage << ": saved after a loss";
    }

    // A new game that reached the player is: it replaces the damaged file.
    ASSERT_TRUE(savefiles::WriteBytes(path, flipped));
    Game &g = Restart();
    ASSERT_TRUE(d().RunUntilState(WAIT_PLAYER, 3000));
    g.Save();
    EXPECT_NE(savefiles::ReadBytes(path), flipped);
    EXPECT_EQ(savefiles::Value(SavedPairs(), "Game.NeedNewGame"), "0");
    EXPECT_EQ(Restart().iGameState, SHOW_MAP_AFTER_LOAD);
}

TEST_F(SavedGameTest, PlayerNamesThatCannotNameAFileSaveNothing)
{
    const std::string folder = SaveFolder();
    auto listing = [](const std::string &where) {
        std::set<std::string> names;
        for (const auto &entry : fs::directory_iterator(where))
            names.insert(entry.path().filename().string());
        return names;
    };
    const char *const refused[] = {"", "../escape", "a/b", "/tmp/abs", "back\\slash", "tab\tname", "line\nbreak",
                                   "del\x7f"};
    for (const char *name : refused) {
        Globals.PlayerName = name;
        Game &g = Waiting(1);
        const std::set<std::string> here = listing(folder);
        const std::set<std::string> above = listing(folder + "..");
        g.Save();
        EXPECT_EQ(listing(folder), here) << "name [" << name << "]";
        EXPECT_EQ(listing(folder + ".."), above) << "name [" << name << "]";
        EXPECT_EQ(Restart().iGameState, NEW_GAME) << "name [" << name << "]";
    }

    // Dots alone are no way out: the title comes first.
    Globals.PlayerName = "..";
    Game &g = Waiting(1);
    g.Save();
    EXPECT_TRUE(savefiles::Exists(folder + build::AppTitle + "_...sav"));
    EXPECT_EQ(Restart().iGameState, SHOW_MAP_AFTER_LOAD);
}

TEST_F(SavedGameTest, TwoPlayersKeepTwoGames)
{
    const struct {
        const char *name;
        int level;
    } players[] = {{"Ann", 1}, {"Bob", 3}};
    for (const auto &p : players) {
        Globals.PlayerName = p.name;
        Waiting(p.level).Save();
    }
    for (const auto &p : players) {
        EXPECT_TRUE(savefiles::Exists(savefiles::PathOf(p.name))) << p.name;
        Globals.PlayerName = p.name;
        Game &g = Restart();
        EXPECT_EQ(g.iGameState, SHOW_MAP_AFTER_LOAD) << p.name;
        EXPECT_EQ(d().host->mapRequests, std::vector<int>{p.level}) << p.name;
    }
}
