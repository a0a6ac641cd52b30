// The saved game through the real Game headless: the file's name and keys,
// resuming, the rule that lost and unstarted games are not resumed, the
// level limit, incomplete and damaged files, and unusable player names.

#include "SavingGameFixture.h"
#include "support/BoardSnapshot.h"
#include "support/GameDriver.h"
#include "support/SaveFiles.h"

#include "base/Globals.h"
#include "pieces/BonusTable.h"
#include "pieces/Counter.h"
#include "pieces/Tips.h"
#include "storage/LProperties.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

using gamedriver::GameDriver;

namespace {

namespace fs = std::filesystem;

constexpr long LevelTicks = 60000;
const char *const Player = "Tester";

// In the order in which the file holds them. The key test compares the whole sequence, so a
// counter that is added, renamed or moved in the save must change here too.
const char *const SavedCounterNames[] = {
    "CounterAddDropWave",       "CounterAddDropWaveNumber", "CounterAddDrop",         "CounterRotateSkipDrops",
    "CounterAddBonusLight",     "CounterAddBonusLightGor",  "CounterAddBonusDrops",   "CounterNumberAddDrop",
    "CounterClickOnCloudBlink", "CounterClickOnCloudWait",  "CounterWaitFirstOnTree",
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
    s.beginDrops = g.Snapshot().rules.beginDrops;
    // A copy of the counters: the pointers in the loop point into it, so it has to stay a named
    // local until the loop is done.
    const PlayCounters v = g.Snapshot().rules.counters;
    for (const Counter *c :
         {&v.CounterAddDropWave, &v.CounterAddDropWaveNumber, &v.CounterAddDrop, &v.CounterRotateSkipDrops,
          &v.CounterAddBonusLight, &v.CounterAddBonusLightGor, &v.CounterAddBonusDrops, &v.CounterNumberAddDrop,
          &v.CounterClickOnCloudBlink, &v.CounterClickOnCloudWait, &v.CounterWaitFirstOnTree})
        s.counters.push_back({c->SignalVal, c->Count, c->Stoped ? 1 : 0, c->loop ? 1 : 0});
    return s;
}

// Fixture of the save tests. They bring a game to a known point with Waiting or Played, save it,
// read or edit the file, and start again with Restart, which makes a new Game through the driver.
// Values to compare with the earlier game are therefore taken before the restart.
class SavedGameTest : public SavingGameFixture {
protected:
    SavedGameTest()
        : SavingGameFixture(Player)
    {
    }

    // Callers append a file name or .. directly, so the path has to end in a separator.
    std::string SaveFolder() const { return platform::ExeFolder(); }

    // A game at level waiting for the player.
    Game &Waiting(int level)
    {
        Game &g = d().StartAtLevel(level);
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
        // function that returns a reference. A game that never gets there is reported, and the
        // test goes on with it.
        EXPECT_TRUE(d().RunUntilState(WAIT_PLAYER, 3000)) << GameStateName(g.State());
        return g;
    }

    // A game at level that has made a few moves and waits for the player.
    Game &Played(int level, int moves)
    {
        Game &g = Waiting(level);
        // Both conditions must hold in the same tick: enough moves made and the player's turn
        // again, so that a save taken now holds a finished turn.
        EXPECT_TRUE(
            d().PlayUntil([&] { return g.Snapshot().rules.score >= moves && g.State() == WAIT_PLAYER; }, LevelTicks));
        return g;
    }

    // A new game object started as the main window starts it.
    Game &Restart()
    {
        Game &g = d().Create();
        // Cleared between Create and Begin, so the list afterwards holds just what this start
        // asked for, and tests can compare it with a single level.
        d().host->mapRequests.clear();
        g.Begin();
        return g;
    }

    // Reads the file back from the disk, so the tests see what the next start would see and not
    // what the game has in memory. The order of the pairs is that of the file.
    savefiles::Pairs SavedPairs()
    {
        savefiles::Pairs pairs;
        EXPECT_TRUE(savefiles::ReadPairs(savefiles::PathOf(Player), pairs));
        return pairs;
    }

    // As the main window quits: the game finishes its turn hidden, is saved
    // once it may stop, and goes. False when it never may stop.
    bool Quit(Game &g)
    {
        Stage(g).stopPending = true;
        g.SetShown(false);
        // 300 ticks are 6 s. On false the game still exists, so the caller may print its state; on
        // true it has been deleted and g must not be used again.
        if (!d().RunUntil([&] { return g.CanStopNow(); }, 300))
            return false;
        g.Save();
        d().DeleteGame();
        return true;
    }

    // Restarts from the file as it is, noting the log.
    Game &RestartLogged(std::string &log)
    {
        // Captures the error output of this start alone; what the earlier game wrote does not
        // reach log.
        testing::internal::CaptureStderr();
        Game &g = Restart();
        log = testing::internal::GetCapturedStderr();
        return g;
    }

    savefiles::KeyedCipher cipher;
};

} // namespace

// Builds the full list of expected keys and compares it as a sequence, so that a missing, extra,
// repeated or misplaced key fails the test. The number of field keys depends on the width of the
// field that was played.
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
        "Game.Format",           "Game.CurrentRound",
        "Game.NeedNewGame",      "Game.Percent",
        "Game.BeginDrops",       "Game.Score",
        "Game.SetREMOVE_COLUMN", "Game.NeedRotateSkipColors",
        "Game.removeLeftColumn", "Game.SetPRE_END_LEVEL_BAD_AfterLIGHT",
        "Game.iGameState",
    };
    // 11 counters with 4 parts each give 44 keys, from Game.CounterAddDropWave.SignalVal to
    // Game.CounterWaitFirstOnTree.loop.
    for (const char *counter : SavedCounterNames)
        for (const char *part : {"SignalVal", "Count", "Stoped", "loop"})
            expected.push_back(std::string("Game.") + counter + "." + part);
    expected.push_back("Game.GameField.FieldW");
    expected.push_back("Game.GameField.Field_LeftX");
    for (int i = 0; i < g.Parts().field.FieldW * GameField::FieldRows; ++i)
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

    EXPECT_EQ(savefiles::Value(pairs, "Game.Format"), std::to_string(Game::SaveFormat));
    // Played leaves the game in WAIT_PLAYER, so 18 is the number written for that state. The
    // literal pins it: renumbering the states would change what files already on disk mean.
    EXPECT_EQ(savefiles::Value(pairs, "Game.iGameState"), "18");
    EXPECT_EQ(savefiles::Value(pairs, "Game.CurrentRound"), "2");
    EXPECT_EQ(savefiles::Value(pairs, "Game.NeedNewGame"), "0");
    EXPECT_EQ(savefiles::Value(pairs, "Game.Score"), std::to_string(g.Snapshot().rules.score));
    EXPECT_FALSE(savefiles::Exists(path + ".tmp"));
}

// Saves a game in the middle of a level and compares the loaded game with it twice: while the map
// is still up, and again after the map has closed and five steps have run.
TEST_F(SavedGameTest, ResumedGameShowsTheMapThenGoesOnWithTheSameFieldTreeRingAndSky)
{
    Game &g = Waiting(1);
    // Plays until the percentage has risen and both ring and tree hold drops. With an empty ring
    // or tree the comparison could not show that their contents are kept.
    ASSERT_TRUE(d().PlayUntil(
        [&] {
            return g.Snapshot().rules.percent > 0 && g.Parts().ring.CountDrops() > 0 && g.Parts().tree.CountDrops() > 0
                && g.State() == WAIT_PLAYER;
        },
        LevelTicks));
    const Snapshot before = Take(g);
    // Read and written, but a load resets them with the level visuals.
    Stage(g).rules.ringNeedsRotation = true;
    // This flag and the one above are set by hand so that the load has something to reset; left at
    // false, the checks on the new game would pass even if nothing were cleared.
    Stage(g).rules.losingLevel = true;
    g.Save();
    EXPECT_EQ(savefiles::Value(SavedPairs(), "Game.NeedRotateSkipColors"), "1");

    Game &r = Restart();
    ASSERT_EQ(r.State(), SHOW_MAP_AFTER_LOAD);
    ASSERT_EQ(d().host->mapRequests, std::vector<int>{1});
    EXPECT_EQ(Take(r), before);
    EXPECT_FALSE(r.Snapshot().rules.needNewGame);
    EXPECT_FALSE(r.Snapshot().rules.ringNeedsRotation);
    EXPECT_FALSE(r.Snapshot().rules.losingLevel);
    EXPECT_FALSE(r.Snapshot().rules.columnRemovalLight);
    // The sky is rebuilt for the level and Percent.
    EXPECT_EQ(Stage(r).sky.cloudPercent, before.board.percent);
    EXPECT_EQ(Stage(r).sky.rainbowTarget, before.board.percent);
    EXPECT_TRUE(r.Snapshot().shown);

    d().host->CloseTopWindow();
    EXPECT_EQ(r.State(), WAIT_PLAYER);
    d().Run(5);
    EXPECT_EQ(r.State(), WAIT_PLAYER);
    EXPECT_EQ(Take(r), before);
    // The resumed game plays on.
    const int score = r.Snapshot().rules.score;
    ASSERT_TRUE(d().PlayUntil([&] { return r.Snapshot().rules.score > score; }, 2000));
}

// For games that are over or not yet begun the file says NeedNewGame 1, and the next start goes to
// NEW_GAME at level 0 with a score of 0.
TEST_F(SavedGameTest, GamesThatMustNotBeResumedStartANewGameNextTime)
{
    struct Case {
        const char *moment;
        std::function<void(Game &)> reach;
        int savedState;
    };
    const Case cases[] = {
        {"new game", [](Game &g) { g.NewGameCommand(); }, NEW_GAME},
        {"game over", [](Game &g) { g.Enter(END_LEVEL_BAD); }, END_LEVEL_BAD},
        {"lost level stopping",
         [](Game &g) {
             g.Enter(PRE_END_LEVEL_BAD);
             // A level being lost may stop at once, with no turn to finish first, so the save
             // below catches it in this state.
             EXPECT_TRUE(g.CanStopNow());
         },
         PRE_END_LEVEL_BAD},
    };
    for (const Case &c : cases) {
        // Level 3 is first saved as a resumable file with NeedNewGame 0. The second save has to
        // replace it; if it were skipped, the old file would bring the finished game back.
        Game &g = Waiting(3);
        g.Save();
        ASSERT_EQ(savefiles::Value(SavedPairs(), "Game.NeedNewGame"), "0") << c.moment;
        c.reach(g);
        g.Save();
        const savefiles::Pairs pairs = SavedPairs();
        EXPECT_EQ(savefiles::Value(pairs, "Game.NeedNewGame"), "1") << c.moment;
        EXPECT_EQ(savefiles::Value(pairs, "Game.iGameState"), std::to_string(c.savedState)) << c.moment;

        Game &r = Restart();
        EXPECT_EQ(r.State(), NEW_GAME) << c.moment;
        EXPECT_EQ(r.Snapshot().rules.round, 0) << c.moment;
        EXPECT_EQ(r.Snapshot().rules.score, 0) << c.moment;
        d().Step();
        EXPECT_EQ(d().host->mapRequests, std::vector<int>{0}) << c.moment;
    }
}

// A save that catches the game in the middle of a turn (its host going
// away before the stop was reached) finishes the turn hidden first, so that
// the file holds a game the next start resumes: a won level as the next one.
TEST_F(SavedGameTest, SaveInTheMiddleOfATurnFinishesTheTurnFirst)
{
    // Here level is the one the file must name: 3 goes on as 3 while its drops are falling, but
    // once won it is saved as 4.
    const struct {
        const char *moment;
        std::function<void(Game &)> reach;
        int level;
    } cases[] = {
        {"drops falling from the cloud", [this](Game &) { ASSERT_TRUE(d().TapCloud()); }, 3},
        {"a won level waiting", [](Game &g) { g.Enter(END_LEVEL_GOOD); }, 4},
    };
    for (const auto &c : cases) {
        Game &g = Waiting(3);
        c.reach(g);
        // A failed ASSERT inside reach leaves just the lambda, so the test itself stops here if
        // the game is still waiting for the player.
        ASSERT_NE(g.State(), WAIT_PLAYER) << c.moment;
        g.Save();
        const savefiles::Pairs pairs = SavedPairs();
        EXPECT_EQ(savefiles::Value(pairs, "Game.iGameState"), "18") << c.moment;
        EXPECT_EQ(savefiles::Value(pairs, "Game.NeedNewGame"), "0") << c.moment;
        EXPECT_EQ(savefiles::Value(pairs, "Game.CurrentRound"), std::to_string(c.level)) << c.moment;
        EXPECT_EQ(Restart().State(), SHOW_MAP_AFTER_LOAD) << c.moment;
        EXPECT_EQ(d().host->mapRequests, std::vector<int>{c.level}) << c.moment;
    }
}

// The rain carrier of the winning rainbow lands while the level is being
// lost: the level is won, and a quit then resumes at the next level.
TEST_F(SavedGameTest, LevelWonWhileALossHadBegunResumesAtTheNextLevel)
{
    Game &g = Waiting(2);
    // Fills ring slots 0 to 5 with drops of colours 0 to 5, each placed at the point of its slot,
    // which leaves one of the seven empty. The drops go into the ring's slots and are not deleted
    // here.
    for (int c = 0; c < 6; ++c) {
        int x = 0;
        int y = 0;
        g.Parts().ring.SlotPoint(c, x, y);
        Drop *drop = new Drop(Stage(g).scene, &g, true);
        drop->PlaceIdle(x, y, c, true);
        Stage(g).ring.slots[static_cast<size_t>(c)] = drop;
    }
    // A wave found no room: the columns are struck one after another.
    Stage(g).field.full = true;
    // Put and Finish end a cloud wave by hand. Since full is already set, the next step has to
    // find the loss: state LIGHT with losingLevel true. Setting full afterwards would be too late
    // for Finish to see it.
    Stage(g).Put(ADD_DROPS_CLOUD);
    g.Finish();
    d().Step();
    ASSERT_EQ(g.State(), LIGHT);
    ASSERT_TRUE(g.Snapshot().rules.losingLevel);
    // Marks the rain carrier as landed. The next step must let the win replace the loss already
    // under way.
    Stage(g).rainCarrier->state = Drop::Done;
    d().Step();
    ASSERT_EQ(g.State(), PRE_END_LEVEL_GOOD);
    EXPECT_FALSE(g.Snapshot().rules.losingLevel) << "the loss is over";

    // The quit finishes the won level hidden, so the file names level 3 although the game was
    // played at level 2.
    ASSERT_TRUE(Quit(g));
    const savefiles::Pairs pairs = SavedPairs();
    EXPECT_EQ(savefiles::Value(pairs, "Game.NeedNewGame"), "0");
    EXPECT_EQ(savefiles::Value(pairs, "Game.CurrentRound"), "3");
    EXPECT_EQ(savefiles::Value(pairs, "Game.iGameState"), "18");
    EXPECT_EQ(Restart().State(), SHOW_MAP_AFTER_LOAD);
    EXPECT_EQ(d().host->mapRequests, std::vector<int>{3});
}

TEST_F(SavedGameTest, GameStoppedBeforeItsFirstLevelIsNotResumed)
{
    Game &g = Waiting(2);
    EXPECT_FALSE(g.Snapshot().rules.needNewGame) << "cleared once the level was set up";
    g.Save();

    // A game that was made but never started replaces the resumable file.
    Game &fresh = d().Create();
    EXPECT_TRUE(fresh.Snapshot().rules.needNewGame);
    // The fresh game never had a level, so with the stop requested it may end at once, with no
    // turn to finish.
    Stage(fresh).stopPending = true;
    ASSERT_TRUE(fresh.CanStopNow());
    fresh.Save();
    // Had the save been skipped, the file of level 2 would still be there with NeedNewGame 0 and
    // would resume.
    EXPECT_EQ(savefiles::Value(SavedPairs(), "Game.NeedNewGame"), "1");
    EXPECT_EQ(Restart().State(), NEW_GAME);
}

TEST_F(SavedGameTest, LevelNumberIsLimitedToTheTableOnLoad)
{
    // 1000 is beyond the table, so Limit gives its last row, 5. Rows 5 and 1 are both 10 columns
    // wide and row 0 is 11, which the three cases below depend on.
    const int last = Levels.Limit(1000);
    ASSERT_EQ(Levels.Row(last).FieldW(), Levels.Row(1).FieldW());
    // Level 0 is wider than level 1: a field of level 1 is none of level 0.
    ASSERT_NE(Levels.Row(0).FieldW(), Levels.Row(1).FieldW());
    // The file holds a field of level 1, 10 wide. Stored as 99 it loads as level 5, whose width
    // fits; stored as -7 it becomes level 0, which has 11 columns, so the file is refused.
    const struct {
        const char *stored;
        int level;
        bool resumed;
    } cases[] = {{"99", last, true}, {"1", 1, true}, {"-7", 0, false}};
    Game &g = Waiting(1);
    g.Save();
    savefiles::Pairs pairs = SavedPairs();
    const int savedWidth = g.Parts().field.FieldW;
    for (const auto &c : cases) {
        savefiles::Set(pairs, "Game.CurrentRound", c.stored);
        ASSERT_TRUE(savefiles::WritePairs(savefiles::PathOf(Player), pairs));
        std::string log;
        Game &r = RestartLogged(log);
        if (!c.resumed) {
            EXPECT_EQ(r.State(), NEW_GAME) << c.stored;
            EXPECT_NE(log.find("holds a field of " + std::to_string(savedWidth) + " columns"), std::string::npos)
                << log;
            continue;
        }
        ASSERT_EQ(r.State(), SHOW_MAP_AFTER_LOAD) << c.stored;
        EXPECT_EQ(r.Snapshot().rules.round, c.level) << c.stored;
        EXPECT_EQ(d().host->mapRequests, std::vector<int>{c.level}) << c.stored;
        EXPECT_EQ(Stage(r).field.FieldW, savedWidth) << "the grid keeps its saved width";
    }
}

TEST_F(SavedGameTest, FileLackingAnyKeyAskedForStartsANewGame)
{
    // Prefixes handed to RemoveKeys: Game.GameField.DropNumber takes out all the cells,
    // Game.BeginDrops a single key. Between them they touch the game's own keys, the counters,
    // field, tree, ring and tips.
    const char *const removed[] = {
        "Game.Tips.", // every key of the tips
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
        // A prefix that matches nothing would leave the file complete and test nothing, so at
        // least one key must go.
        ASSERT_GT(savefiles::RemoveKeys(pairs, prefix), 0u) << prefix;
        ASSERT_TRUE(savefiles::WritePairs(savefiles::PathOf(Player), pairs));
        Game &r = Restart();
        EXPECT_EQ(r.State(), NEW_GAME) << prefix;
        EXPECT_EQ(r.Snapshot().rules.round, 0) << prefix;
    }
    // And the complete file still loads.
    ASSERT_TRUE(savefiles::WritePairs(savefiles::PathOf(Player), complete));
    EXPECT_EQ(Restart().State(), SHOW_MAP_AFTER_LOAD);
}

// Prepares nine damaged files from one good one first, then writes them one at a time and starts
// the game on them. The damaged bytes must survive under another name, while the player's own file
// name stays free until there is a game worth saving.
TEST_F(SavedGameTest, DamagedFileStartsANewGameAndIsKeptAsideWithALogLine)
{
    Game &first = Waiting(2);
    first.Save();
    const std::string path = savefiles::PathOf(Player);
    const std::string good = savefiles::ReadBytes(path);
    ASSERT_GT(good.size(), 100u);

    const savefiles::Pairs goodPairs = SavedPairs();
    std::string otherKey;
    {
        // The global cipher is copied, given another key for one write and put back. Left changed,
        // the files written further down would carry the wrong key as well and fail for that
        // reason instead of their own.
        const BlowfishContext own = GlobalCipher;
        SetKey(GlobalCipher, "Another game");
        ASSERT_TRUE(savefiles::WritePairs(path, goodPairs));
        otherKey = savefiles::ReadBytes(path);
        GlobalCipher = own;
    }
    std::string unknownState;
    {
        savefiles::Pairs pairs = goodPairs;
        // This file is whole and correctly enciphered; just the value of one key is impossible, so
        // it has to be caught by the check of the state.
        savefiles::Set(pairs, "Game.iGameState", "77");
        ASSERT_TRUE(savefiles::WritePairs(path, pairs));
        unknownState = savefiles::ReadBytes(path);
    }
    std::string flipped = good;
    flipped[good.size() / 2] ^= 0x20;
    std::string foreign(good.size(), '\0');
    // A fixed pattern of the same length as the good file, beginning 11, 48, 85, so a failure can
    // be repeated exactly.
    for (size_t i = 0; i < foreign.size(); ++i)
        foreign[i] = static_cast<char>(i * 37 + 11);
    std::string otherFormat = good;
    otherFormat.back() = 'x'; // the frame's mode letter
    // Every pair there, but the count promises one more.
    std::string pastTheEnd;
    {
        std::string image = savefiles::ImageOf(goodPairs);
        // The first eight bytes of the image are swapped for those of an image one pair longer,
        // and the rest is kept. With 150 pairs in the file the count then says 151, and a reader
        // that went by it alone would run past the end.
        image.replace(0, 8, savefiles::ImageOf(savefiles::Pairs(goodPairs.size() + 1)).substr(0, 8));
        // 100 bytes of room for what enciphering adds to the image; n says how many bytes were
        // written, and only those make up the file.
        std::vector<unsigned char> framed(image.size() + 100);
        const int n = EncipherBuffer(reinterpret_cast<const unsigned char *>(image.data()), int(image.size()),
                                     framed.data(), int(framed.size()), GlobalCipher, false);
        ASSERT_GT(n, 0);
        pastTheEnd.assign(framed.begin(), framed.begin() + n);
    }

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
        {"pairs running past the end", pastTheEnd},
    };
    // Copies kept aside are numbered from 1 upwards and are not removed between the cases, so the
    // ninth case expects .damaged-9.
    int copies = 0;
    std::string kept;
    for (const auto &c : cases) {
        kept = path + ".damaged-" + std::to_string(++copies);
        ASSERT_TRUE(savefiles::WriteBytes(path, c.bytes));
        std::string log;
        Game &g = RestartLogged(log);
        ASSERT_EQ(g.State(), NEW_GAME) << c.damage;
        // Logged, and kept aside before anything can overwrite it.
        EXPECT_EQ(log.find("Error(Game::Load):  " + path + " "), 0u) << c.damage << ": " << log;
        EXPECT_NE(log.find("; kept as " + kept + "; a new game starts\n"), std::string::npos) << log;
        EXPECT_EQ(savefiles::ReadBytes(kept), c.bytes) << c.damage;
        EXPECT_FALSE(savefiles::Exists(path)) << c.damage;

        // Nothing worth saving yet: no file takes its place.
        g.Save();
        EXPECT_FALSE(savefiles::Exists(path)) << c.damage << ": saved while starting anew";
        // The step takes the new game from NEW_GAME to SHOW_MAP, the second of three points at
        // which a save must not create a file.
        d().Step();
        ASSERT_EQ(g.State(), SHOW_MAP);
        g.Save();
        EXPECT_FALSE(savefiles::Exists(path)) << c.damage << ": saved with the map up";

        // A new game that is lost before it was ever saved is not worth it.
        ASSERT_TRUE(d().RunUntilState(WAIT_PLAYER, 3000));
        // The game did reach the player, but no save was made then, so after the loss there is
        // neither progress to keep nor an older file to replace.
        g.Enter(PRE_END_LEVEL_BAD);
        ASSERT_TRUE(g.CanStopNow());
        g.Save();
        EXPECT_FALSE(savefiles::Exists(path)) << c.damage << ": saved after a loss";
        EXPECT_EQ(savefiles::ReadBytes(kept), c.bytes) << c.damage;
    }

    // A new game that reached the player is saved; the damaged file stays
    // aside.
    ASSERT_TRUE(savefiles::WriteBytes(path, flipped));
    // The tenth copy: the same flipped bytes as in the first case get a new number, as the earlier
    // copies are still there.
    kept = path + ".damaged-" + std::to_string(++copies);
    Game &g = Restart();
    ASSERT_TRUE(d().RunUntilState(WAIT_PLAYER, 3000));
    g.Save();
    EXPECT_EQ(savefiles::Value(SavedPairs(), "Game.NeedNewGame"), "0");
    EXPECT_EQ(savefiles::ReadBytes(kept), flipped);
    EXPECT_EQ(Restart().State(), SHOW_MAP_AFTER_LOAD);
}

TEST_F(SavedGameTest, PlayerNamesThatCannotNameAFileSaveNothing)
{
    const std::string folder = SaveFolder();
    // Names in a set are sorted, so two listings compare equal whatever order the directory
    // returns them in.
    auto listing = [](const std::string &where) {
        std::set<std::string> names;
        for (const auto &entry : fs::directory_iterator(where))
            names.insert(entry.path().filename().string());
        return names;
    };
    const std::string longest(MaxPlayerNameLength + 1, 'n');
    const std::string refused[] = {"",          "../escape",   "a/b",     "/tmp/abs", "back\\slash",
                                   "tab\tname", "line\nbreak", "del\x7f", longest,    std::string(300, 'n')};
    for (const std::string &name : refused) {
        // Set before the game starts, since the start looks for the file of this player and Save
        // writes to it.
        Globals.PlayerName = name;
        Game &g = Waiting(1);
        // The folder above is listed too, because a name such as ../escape would put its file
        // there.
        const std::set<std::string> here = listing(folder);
        const std::set<std::string> above = listing(folder + "..");
        g.Save();
        EXPECT_EQ(listing(folder), here) << "name [" << name << "]";
        EXPECT_EQ(listing(folder + ".."), above) << "name [" << name << "]";
        EXPECT_EQ(Restart().State(), NEW_GAME) << "name [" << name << "]";
    }

    // Dots alone are no way out: the title comes first.
    Globals.PlayerName = "..";
    Game &g = Waiting(1);
    g.Save();
    // Title, underscore, the two dots of the name and the extension .sav make _...sav, one plain
    // file name in the save folder.
    EXPECT_TRUE(savefiles::Exists(folder + build::AppTitle + "_...sav"));
    EXPECT_EQ(Restart().State(), SHOW_MAP_AFTER_LOAD);

    // The longest name the settings take names a saved game as well.
    Globals.PlayerName = std::string(MaxPlayerNameLength, 'n');
    Waiting(1).Save();
    EXPECT_TRUE(savefiles::Exists(savefiles::PathOf(Globals.PlayerName)));
    EXPECT_EQ(Restart().State(), SHOW_MAP_AFTER_LOAD);
}

TEST_F(SavedGameTest, TwoPlayersKeepTwoGames)
{
    const struct {
        const char *name;
        int level;
    } players[] = {{"Ann", 1}, {"Bob", 3}};
    // Both games are saved before either is loaded: if the two names shared a file, Ann would get
    // Bob's level 3.
    for (const auto &p : players) {
        Globals.PlayerName = p.name;
        Waiting(p.level).Save();
    }
    for (const auto &p : players) {
        EXPECT_TRUE(savefiles::Exists(savefiles::PathOf(p.name))) << p.name;
        Globals.PlayerName = p.name;
        Game &g = Restart();
        EXPECT_EQ(g.State(), SHOW_MAP_AFTER_LOAD) << p.name;
        EXPECT_EQ(d().host->mapRequests, std::vector<int>{p.level}) << p.name;
    }
}

// Every row of the bonus table through a saved game: a drop of its kind in
// the field and its period counter are loaded, then saved again, as they
// were written.
TEST_F(SavedGameTest, EveryBonusOfTheTableIsLoadedAndSavedWithItsCounter)
{
    Waiting(2).Save();
    savefiles::Pairs pairs = SavedPairs();
    std::vector<int> cells;
    // Looks for as many occupied cells as the table has rows. A value that starts with 1 and a
    // space is a drop, one with 0 an empty cell. Past the last cell the key is missing, and the
    // ASSERT then ends a search that would otherwise never stop.
    for (int i = 0; cells.size() < std::size(BonusTable); ++i) {
        const std::string value = savefiles::Value(pairs, "Game.GameField.DropNumber" + std::to_string(i));
        ASSERT_NE(value, "<missing>") << "too few drops for every bonus";
        if (value.rfind("1 ", 0) == 0)
            cells.push_back(i);
    }
    // Different numbers for each row, so a counter loaded into the wrong place is noticed. Row 2
    // gives a period of 32, a count of 3, not stopped, looping.
    auto counterValues = [](int row) {
        const int period = 30 + row;
        return std::vector<std::string>{std::to_string(period), std::to_string(row + 1), "0", "1"};
    };
    const char *const parts[] = {"SignalVal", "Count", "Stoped", "loop"};
    for (int row = 0; row < BonusCount; ++row) {
        const BonusRow &bonus = BonusTable[row];
        // Only the second number, the kind, changes; the cell stays filled, so no hole appears
        // that would make the file damaged.
        savefiles::Set(pairs, "Game.GameField.DropNumber" + std::to_string(cells[row]),
                       "1 " + std::to_string(bonus.kind));
        for (int part = 0; part < 4; ++part)
            savefiles::Set(pairs, std::string("Game.") + bonus.counterKey + "." + parts[part],
                           counterValues(row)[part]);
    }
    ASSERT_TRUE(savefiles::WritePairs(savefiles::PathOf(Player), pairs));

    std::string log;
    Game &r = RestartLogged(log);
    ASSERT_EQ(r.State(), SHOW_MAP_AFTER_LOAD) << log;
    const GameField &field = r.Parts().field;
    for (int row = 0; row < BonusCount; ++row) {
        const BonusRow &bonus = BonusTable[row];
        SCOPED_TRACE(bonus.counterKey);
        // Cells are numbered row by row: in a field 11 wide, cell 25 is column 3, row 2.
        const Drop *drop = field.At(cells[row] % field.FieldW, cells[row] / field.FieldW);
        ASSERT_NE(drop, nullptr);
        EXPECT_EQ(drop->colour, bonus.kind);
        // BonusCounters holds pointers to members in the order of BonusTable, so the row picks the
        // counter inside the rules.
        const Counter &counter = Stage(r).rules.counters.*GameRules::BonusCounters[static_cast<size_t>(row)];
        EXPECT_EQ(counter.SignalVal, 30 + row);
        EXPECT_EQ(counter.Count, row + 1);
        EXPECT_FALSE(counter.Stoped);
        EXPECT_TRUE(counter.loop);
    }

    // Saved straight after the load, with the map still up and no step taken, so the values have
    // to come out exactly as they went in.
    r.Save();
    const savefiles::Pairs again = SavedPairs();
    for (int row = 0; row < BonusCount; ++row) {
        const BonusRow &bonus = BonusTable[row];
        SCOPED_TRACE(bonus.counterKey);
        EXPECT_EQ(savefiles::Value(again, "Game.GameField.DropNumber" + std::to_string(cells[row])),
                  "1 " + std::to_string(bonus.kind));
        for (int part = 0; part < 4; ++part)
            EXPECT_EQ(savefiles::Value(again, std::string("Game.") + bonus.counterKey + "." + parts[part]),
                      counterValues(row)[part]);
    }
}

// Saved values that play never produces, edited into a real saved game of
// level 2 (11 columns from x 15). Numbers are held to what play reaches, and
// the game then plays and stops as usual (a sanitizer build must not abort
// on any of them). A state that no finished turn leaves, or a field that no
// level makes, is a damaged file: logged, kept aside, and a new game starts.
TEST_F(SavedGameTest, SavedValuesBeyondPlayAreHeldOrTheFileIsDamaged)
{
    enum Outcome { Held, Damaged };
    const std::string maxInt = "2147483647";
    const std::string minInt = "-2147483648";
    struct Case {
        std::string what;
        savefiles::Pairs edits; // a value of "-" removes the key
        Outcome outcome;
        std::function<void(const Game &)> check; // Held: the values after the load
        std::string logged;                      // Damaged: what the log line says
    };
    // One edit or a few on top of the same good file. Held cases bring a check, Damaged cases the
    // beginning of the log text, and the loop at the end treats the two kinds apart.
    std::vector<Case> cases = {
        {"tips time at the top",
         {{"Game.Tips.Time", maxInt},
          {"Game.Tips.TimeLastTip", maxInt},
          {"Game.Tips.TipsNumber2", maxInt + " " + maxInt + " " + maxInt}},
         Held,
         [](const Game &g) {
             EXPECT_EQ(g.Parts().tips.Time, Tips::MaxTime);
             EXPECT_EQ(g.Parts().tips.TimeLastTip, Tips::MaxTime);
             EXPECT_EQ(g.Parts().tips.Record(2)->perGame, Tips::MaxShows);
             EXPECT_EQ(g.Parts().tips.Record(2)->lastShown, Tips::MaxTime);
         },
         ""},
        {"tips time at the bottom",
         {{"Game.Tips.Time", minInt},
          {"Game.Tips.TimeLastTip", minInt},
          {"Game.Tips.CurrLevel", minInt},
          {"Game.Tips.TipsNumber2", minInt + " " + minInt + " " + minInt}},
         Held,
         [](const Game &g) {
             EXPECT_EQ(g.Parts().tips.Time, 0);
             EXPECT_EQ(g.Parts().tips.TimeLastTip, NeverShown);
             EXPECT_EQ(g.Parts().tips.CurrLevel, 0);
             EXPECT_EQ(g.Parts().tips.Record(2)->perGame, 0);
             EXPECT_EQ(g.Parts().tips.Record(2)->lastShown, NeverShown);
         },
         ""},
        {"numbers beyond any int",
         {{"Game.Tips.Time", "99999999999999999999"},
          {"Game.Tips.TipsNumber4", "99999999999999999999 -99999999999999999999 7"}},
         Held,
         [](const Game &g) {
             // The record reads perGame, perLevel, lastShown. The first is too large even for an
             // int and is held at MaxShows, the second is far below 0 and becomes 0, and the 7 is
             // within range and stays.
             EXPECT_EQ(g.Parts().tips.Time, Tips::MaxTime);
             EXPECT_EQ(g.Parts().tips.Record(4)->perGame, Tips::MaxShows);
             EXPECT_EQ(g.Parts().tips.Record(4)->perLevel, 0);
             EXPECT_EQ(g.Parts().tips.Record(4)->lastShown, 7);
         },
         ""},
        {"counters at the top",
         {{"Game.CounterAddDropWave.SignalVal", maxInt},
          {"Game.CounterAddDropWave.Count", maxInt},
          {"Game.CounterAddDropWaveNumber.Count", maxInt},
          {"Game.CounterClickOnCloudWait.SignalVal", maxInt}},
         Held,
         [](const Game &g) {
             EXPECT_EQ(g.Snapshot().rules.counters.CounterAddDropWave.SignalVal, Counter::MaxPeriod);
             EXPECT_EQ(g.Snapshot().rules.counters.CounterAddDropWave.Count, Counter::MaxPeriod);
             // SignalVal was not edited here, so the rule checked is that a count may not exceed
             // its counter's own period.
             EXPECT_LE(g.Snapshot().rules.counters.CounterAddDropWaveNumber.Count,
                       g.Snapshot().rules.counters.CounterAddDropWaveNumber.SignalVal);
             EXPECT_EQ(g.Snapshot().rules.counters.CounterClickOnCloudWait.SignalVal, Counter::MaxPeriod);
         },
         ""},
        {"counters at the bottom",
         {{"Game.CounterAddDropWave.SignalVal", minInt},
          {"Game.CounterAddDropWave.Count", minInt},
          {"Game.CounterAddDropWave.Stoped", "0"},
          {"Game.CounterAddDropWaveNumber.Count", minInt}},
         Held,
         [](const Game &g) {
             EXPECT_EQ(g.Snapshot().rules.counters.CounterAddDropWave.SignalVal, 0);
             EXPECT_EQ(g.Snapshot().rules.counters.CounterAddDropWave.Count, 0);
             // Stoped was written as 0, so the load itself has to set it once the period has been
             // held to 0.
             EXPECT_TRUE(g.Snapshot().rules.counters.CounterAddDropWave.Stoped) << "a period of 0 is stopped";
             EXPECT_EQ(g.Snapshot().rules.counters.CounterAddDropWaveNumber.Count, 0);
         },
         ""},
        {"score, percent and initial drops at the top",
         {{"Game.Score", maxInt}, {"Game.Percent", maxInt}, {"Game.BeginDrops", maxInt}},
         Held,
         [](const Game &g) {
             EXPECT_EQ(g.Snapshot().rules.score, GameRules::MaxScore);
             EXPECT_EQ(g.Snapshot().rules.percent, 100);
             EXPECT_EQ(g.Snapshot().rules.beginDrops, GameField::FieldRows * 11);
         },
         ""},
        {"score, percent and initial drops at the bottom",
         {{"Game.Score", minInt}, {"Game.Percent", minInt}, {"Game.BeginDrops", minInt}},
         Held,
         [](const Game &g) {
             EXPECT_EQ(g.Snapshot().rules.score, 0);
             EXPECT_EQ(g.Snapshot().rules.percent, 0);
             EXPECT_EQ(g.Snapshot().rules.beginDrops, 0);
         },
         ""},
        {"no field",
         {{"Game.GameField.FieldW", "0"}},
         Damaged,
         nullptr,
         "holds a field of 0 columns with 0 colours in the ring, where level 2 has 11"},
        {"one column",
         {{"Game.GameField.FieldW", "1"}},
         Damaged,
         nullptr,
         "holds a field of 1 columns with 0 colours in the ring, where level 2 has 11"},
        {"a colour in the ring, no column removed",
         {{"Game.SkipColors.DropNumber3", "1"}},
         Damaged,
         nullptr,
         "holds a field of 11 columns with 1 colours in the ring, where level 2 has 11"},
        {"a field far beyond any level",
         {{"Game.GameField.FieldW", "1000"}},
         Damaged,
         nullptr,
         "holds a field of 1000 columns"},
        {"left edge off the screen",
         {{"Game.GameField.Field_LeftX", "500"}},
         Damaged,
         nullptr,
         "holds a field whose left edge 500 lies off the play area"},
        {"left edge at the end of an int",
         {{"Game.GameField.Field_LeftX", minInt}},
         Damaged,
         nullptr,
         "holds a field whose left edge " + minInt + " lies off the play area"},
        {"left edge between columns",
         {{"Game.GameField.Field_LeftX", "16"}},
         Damaged,
         nullptr,
         "holds a field whose left edge 16 no removal"},
        {"left edge of a removed column",
         {{"Game.GameField.Field_LeftX", "33"}},
         Damaged,
         nullptr,
         "holds a field whose left edge 33 lies off the play area"},
        {"a drop of no colour",
         {{"Game.GameField.DropNumber109", "1 7"}},
         Damaged,
         nullptr,
         "holds a drop of colour 7 in cell 109"},
        {"the tree's drops apart",
         {{"Game.GameTarget.DropNumber0", "1"},
          {"Game.GameTarget.DropNumber1", "0"},
          {"Game.GameTarget.DropNumber2", "1"}},
         Damaged,
         nullptr,
         "holds tree drops that are no run of neighbouring colours"},
        {"an older file without the ring",
         {{"Game.SkipColors.DropNumber6", "-"}},
         Damaged,
         nullptr,
         "lacks the key Game.SkipColors.DropNumber6"},
    };
    // Adds a case for each state listed. WAIT_PLAYER is left out, being the state of a finished
    // turn, and 77 is the number of no state at all.
    for (const int state : std::initializer_list<int>{IDLE,
                                                      SHOW_MAP,
                                                      SHOW_MAP_AFTER_LOAD,
                                                      NEW_GAME,
                                                      BEGIN_HELP,
                                                      SLIDE_DROPS,
                                                      START_LEVEL,
                                                      PRE_END_LEVEL_BAD,
                                                      PRE_END_LEVEL_GOOD,
                                                      END_LEVEL_GOOD,
                                                      END_LEVEL_BAD,
                                                      WAIT_CLOUD,
                                                      BONUS_FLIGHT,
                                                      DROP_TO_TREE,
                                                      LIGHT_GOR,
                                                      LIGHT,
                                                      NEXT_LEVEL,
                                                      WAIT_FIRST_ON_TREE,
                                                      RAINBOW,
                                                      ADD_NEEDED_DROP,
                                                      BEGIN_DROPS,
                                                      ADD_DROPS_CLOUD,
                                                      ADD_DROPS_RAINBOW,
                                                      ADD_DROPS_COLUMN,
                                                      REMOVE_COLUMN,
                                                      77}) {
        const std::string number = std::to_string(state);
        cases.push_back(
            {std::string("state ") + GameStateName(state),
             {{"Game.iGameState", number}},
             Damaged,
             nullptr,
             "holds the state " + number + " (" + GameStateName(state) + "), which no finished turn leaves"});
    }

    Game &g = Played(2, 3);
    // The expected log texts name 11 columns and an empty ring, and the edited left edges are
    // wrong for a field that begins at 15. If play has changed one of these, the test stops here
    // instead of failing case by case.
    ASSERT_EQ(g.Parts().field.FieldW, 11);
    ASSERT_EQ(g.Parts().field.Field_LeftX, 15);
    ASSERT_EQ(g.Parts().ring.CountDrops(), 0);
    // The bottom cell of a column with a drop above it, for the hole.
    int column = 0;
    // A top row beyond FieldRows - 2 leaves no drop above the bottom row, so such columns are
    // passed over. In the one found, emptying the bottom cell leaves a drop hanging over a hole.
    while (column < g.Parts().field.FieldW && g.Parts().field.TopRow(column) > GameField::FieldRows - 2)
        ++column;
    ASSERT_LT(column, g.Parts().field.FieldW);
    cases.push_back(
        {"a hole under a drop",
         {{"Game.GameField.DropNumber" + std::to_string(g.Parts().field.Index(column, GameField::FieldRows - 1)),
           "0 0"}},
         Damaged,
         nullptr,
         "holds a hole under a drop in column " + std::to_string(column)});
    // Saved once: the cases edit copies of these pairs, so an edit does not carry over to the next
    // case.
    g.Save();
    const savefiles::Pairs good = SavedPairs();
    const std::string path = savefiles::PathOf(Player);

    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        savefiles::Pairs pairs = good;
        for (const auto &edit : c.edits) {
            if (edit.second == "-")
                ASSERT_EQ(savefiles::RemoveKeys(pairs, edit.first), 1u) << edit.first;
            else
                ASSERT_NE(savefiles::Value(pairs, edit.first), "<missing>") << edit.first;
            savefiles::Set(pairs, edit.first, edit.second);
        }
        ASSERT_TRUE(savefiles::WritePairs(path, pairs));
        const std::string bytes = savefiles::ReadBytes(path);
        // Takes away the copy of an earlier case, so the next one is numbered 1 again. The result
        // is ignored because there may be none.
        std::remove((path + ".damaged-1").c_str());
        std::string log;
        Game &r = RestartLogged(log);

        if (c.outcome == Damaged) {
            EXPECT_EQ(r.State(), NEW_GAME);
            EXPECT_EQ(log.find("Error(Game::Load):  " + path + " " + c.logged), 0u)
                << "the line begins with the file and the fault: " << log;
            EXPECT_NE(log.find("; kept as " + path + ".damaged-1; a new game starts\n"), std::string::npos) << log;
            EXPECT_EQ(savefiles::ReadBytes(path + ".damaged-1"), bytes);
            EXPECT_FALSE(savefiles::Exists(path));
            continue;
        }

        ASSERT_EQ(r.State(), SHOW_MAP_AFTER_LOAD) << log;
        EXPECT_EQ(log, "");
        c.check(r);
        d().host->CloseTopWindow();
        ASSERT_EQ(r.State(), WAIT_PLAYER);
        // Play goes on and stops as usual, and its save loads again.
        d().PlayUntil([] { return false; }, 300);
        // The play before this runs to its limit of 300, as its predicate is never true. When Quit
        // fails it has not deleted the game, so the message may still ask r for its state.
        ASSERT_TRUE(Quit(r)) << "the game froze in " << GameStateName(r.State());
        Game &again = Restart();
        // Both are right: in 300 ticks of play the level may have been lost, and a lost game is
        // followed by a new one.
        EXPECT_TRUE(again.State() == SHOW_MAP_AFTER_LOAD || again.State() == NEW_GAME);
        EXPECT_FALSE(savefiles::Exists(path + ".damaged-1")) << "the game's own save is never damaged";
    }
}

// A file of a format this version reads is resumed whatever version wrote
// it: one without a format (versions 1.0.0 and 1.1.0) as well as one of
// this format. A newer or unknown format is kept aside for the version that
// wrote it, and a new game starts.
TEST_F(SavedGameTest, FilesOfEarlierFormatsResumeAndNewerOnesAreKeptAside)
{
    const std::string path = savefiles::PathOf(Player);
    const std::string newer = std::to_string(Game::SaveFormat + 1);
    const struct {
        std::string format; // "-" removes the key
        const char *logged; // empty: resumed
    } cases[] = {
        {"-", ""},
        {"1", ""},
        {std::to_string(Game::SaveFormat), ""},
        {newer, "is of saved-game format "},
        {"0", "names an unknown saved-game format [0]"},
        {"x", "names an unknown saved-game format [x]"},
    };
    Game &g = Played(2, 2);
    g.Save();
    const savefiles::Pairs good = SavedPairs();
    const int score = g.Snapshot().rules.score;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.format);
        savefiles::Pairs pairs = good;
        if (c.format == "-")
            ASSERT_EQ(savefiles::RemoveKeys(pairs, "Game.Format"), 1u);
        else
            savefiles::Set(pairs, "Game.Format", c.format);
        ASSERT_TRUE(savefiles::WritePairs(path, pairs));
        const std::string bytes = savefiles::ReadBytes(path);
        std::remove((path + ".damaged-1").c_str());
        std::string log;
        Game &r = RestartLogged(log);
        if (std::string(c.logged).empty()) {
            EXPECT_EQ(log, "");
            EXPECT_EQ(r.State(), SHOW_MAP_AFTER_LOAD);
            // The score tells the resumed game from a new one, which would begin at 0.
            EXPECT_EQ(r.Snapshot().rules.score, score);
            continue;
        }
        EXPECT_EQ(r.State(), NEW_GAME);
        EXPECT_EQ(log.find("Error(Game::Load):  " + path + " " + c.logged), 0u) << log;
        EXPECT_NE(log.find("; kept as " + path + ".damaged-1; a new game starts\n"), std::string::npos) << log;
        EXPECT_EQ(savefiles::ReadBytes(path + ".damaged-1"), bytes);
    }
}

// Earlier versions saved the game in whatever state it was in when the main
// window went while a quit was still finishing its turn. Such a file resumes
// once its turn is finished hidden; a level being lost is not resumed. This
// version's own files hold only a finished turn, so the same state in a file
// of this format is damaged.
TEST_F(SavedGameTest, AnEarlierVersionsSaveInTheMiddleOfATurnResumesOnceTheTurnIsFinished)
{
    const std::string path = savefiles::PathOf(Player);
    const struct {
        int state;
        bool resumed;
        // A win that was pending is completed on load, which is why level 2 comes back as 3 in
        // those two cases; a loss starts over at 0.
        int round; // the level resumed
    } cases[] = {
        {DROP_TO_TREE, true, 2},       {ADD_DROPS_CLOUD, true, 2}, {CHOOSE_NEXT, true, 2},
        {PRE_END_LEVEL_GOOD, true, 3}, {END_LEVEL_GOOD, true, 3},  {PRE_END_LEVEL_BAD, false, 0},
        {END_LEVEL_BAD, false, 0},
    };
    Game &g = Played(2, 2);
    g.Save();
    const savefiles::Pairs good = SavedPairs();
    const int score = g.Snapshot().rules.score;
    for (const auto &c : cases) {
        SCOPED_TRACE(GameStateName(c.state));
        savefiles::Pairs pairs = good;
        // The state is the one value changed, and the file is tried twice: first with its format
        // key, then without it. The format alone decides whether the state counts as damage or as
        // a turn to finish.
        savefiles::Set(pairs, "Game.iGameState", std::to_string(c.state));
        ASSERT_TRUE(savefiles::WritePairs(path, pairs));
        std::string log;
        Game &mine = RestartLogged(log);
        EXPECT_EQ(mine.State(), NEW_GAME) << "a mid-turn state in a file of this format";
        EXPECT_NE(log.find("which no finished turn leaves"), std::string::npos) << log;

        ASSERT_EQ(savefiles::RemoveKeys(pairs, "Game.Format"), 1u);
        // Written again because the first start has moved its file aside.
        ASSERT_TRUE(savefiles::WritePairs(path, pairs));
        // Resuming such a file is reported on stdout and not as an error, so both streams are
        // captured: stdout must name the state and stderr stay empty.
        testing::internal::CaptureStdout();
        Game &r = RestartLogged(log);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(log, "");
        if (!c.resumed) {
            EXPECT_EQ(r.State(), NEW_GAME);
            EXPECT_NE(out.find("holds a level that was being lost"), std::string::npos) << out;
            EXPECT_EQ(r.Snapshot().rules.round, 0);
            continue;
        }
        EXPECT_NE(out.find("was saved in the middle of a turn (state " + std::to_string(c.state)), std::string::npos)
            << out;
        ASSERT_EQ(r.State(), SHOW_MAP_AFTER_LOAD);
        EXPECT_EQ(d().host->mapRequests, std::vector<int>{c.round});
        EXPECT_EQ(r.Snapshot().rules.round, c.round);
        // Compared only where the game stays on level 2; for a win completed during the load the
        // test leaves the score open.
        if (c.round == 2)
            EXPECT_EQ(r.Snapshot().rules.score, score) << "the score of the level goes on";
        EXPECT_TRUE(r.Snapshot().shown);
        EXPECT_FALSE(r.Snapshot().rules.needNewGame);
        d().host->CloseTopWindow();
        ASSERT_EQ(r.State(), WAIT_PLAYER);
        // It plays on and saves as this version's own game.
        d().PlayUntil([] { return false; }, 200);
        ASSERT_TRUE(Quit(r)) << "the game froze in " << GameStateName(r.State());
        EXPECT_EQ(savefiles::Value(SavedPairs(), "Game.iGameState"), "18");
        Restart();
    }
}
