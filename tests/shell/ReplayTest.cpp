// Whole sessions of the real program replayed from recordings: the shell's
// start-up on the generated archive, the main loop one tick per pass, the
// recorded taps and keys through the event pump's dispatch, quitting and
// resuming included. From the same seed a recording must always end in the
// same saved game, byte for byte, and in the one stored beside it.
//
// A recording is made with the soak driver, e.g.
//   build/tools/rdsoak --ticks 5000 --seed 3 --record tests/shell/recordings/NAME.txt
// and its expected saved game with
//   build/tools/rdsoak --replay tests/shell/recordings/NAME.txt --print-save --quiet
// with its output written to tests/shell/recordings/NAME.save
// (only after checking that a changed game really should save otherwise).

#include "support/GameDriver.h"
#include "support/SaveFiles.h"
#include "support/ShellRun.h"

#include "base/Globals.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

const std::string &RecordingsFolder()
{
    static const std::string folder = (std::filesystem::path(__FILE__).parent_path() / "recordings").string();
    return folder;
}

struct Outcome {
    bool ended = false;
    long passes = 0;
    int runs = 0;
    std::string saveBytes;
    savefiles::Pairs pairs;
    std::vector<std::string> broken; // the first broken rules, with their tick
};

Outcome Play(const std::vector<shellrun::Event> &events, unsigned seed)
{
    Outcome o;
    shellrun::EnvironmentOptions options;
    options.seed = seed;
    options.player = "Replay";
    shellrun::Environment env(options);
    if (!env.ready) {
        ADD_FAILURE() << env.error;
        return o;
    }
    shellrun::Session session;
    const long limit = (events.empty() ? 0 : events.back().tick) + 20000;
    o.ended = shellrun::Replay(session, events, limit, [&o](shellrun::Session &s) {
        if (!o.broken.empty() || s.passes == 0)
            return;
        for (const std::string &rule : s.Broken())
            o.broken.push_back("tick " + std::to_string(s.passes) + ": " + rule);
    });
    o.passes = session.passes;
    o.runs = session.runs;
    o.saveBytes = savefiles::ReadBytes(env.SavePath());
    savefiles::ReadPairs(env.SavePath(), o.pairs);
    return o;
}

// The expected saved game: "key=value" lines as rdsoak --print-save writes.
class ReplayTest : public ::testing::TestWithParam<const char *> {
protected:
    void SetUp() override
    {
        if (access(shellrun::BuiltArchive().c_str(), R_OK) != 0)
            GTEST_SKIP() << "no data.dat beside the build's tests";
        const std::string path = RecordingsFolder() + "/" + GetParam() + ".txt";
        std::string error;
        ASSERT_TRUE(shellrun::ReadRecording(path, events, error, &seed)) << error;
        ASSERT_FALSE(events.empty());
    }

    std::vector<shellrun::Event> events;
    unsigned seed = 1;
};

TEST_P(ReplayTest, EndsInTheStoredSavedGameTwiceOverByteForByte)
{
    const Outcome first = Play(events, seed);
    ASSERT_TRUE(first.ended) << "the program did not end after " << first.passes << " ticks";
    EXPECT_TRUE(first.broken.empty()) << first.broken.front();
    ASSERT_FALSE(first.saveBytes.empty()) << "no saved game";
    EXPECT_GE(first.runs, 2) << "the recording quits and resumes at least once";

    const Outcome second = Play(events, seed);
    EXPECT_EQ(second.passes, first.passes);
    EXPECT_EQ(second.runs, first.runs);
    EXPECT_TRUE(second.saveBytes == first.saveBytes) << "two replays saved different files";

    const savefiles::Pairs expected = savefiles::ReadPairsText(RecordingsFolder() + "/" + GetParam() + ".save");
    ASSERT_FALSE(expected.empty()) << "no stored saved game for " << GetParam();
    ASSERT_EQ(first.pairs.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(first.pairs[i].first, expected[i].first) << "key " << i;
        EXPECT_EQ(first.pairs[i].second, expected[i].second) << expected[i].first;
    }
}

// The stored saved games as the earlier format wrote them, without the
// format key, still resume.
TEST_P(ReplayTest, TheStoredSavedGameInTheEarlierFormatResumes)
{
    savefiles::Pairs pairs = savefiles::ReadPairsText(RecordingsFolder() + "/" + GetParam() + ".save");
    ASSERT_EQ(savefiles::RemoveKeys(pairs, "Game.Format"), 1u);
    savefiles::KeyedCipher cipher;
    gamedriver::GameDriver driver;
    ASSERT_TRUE(driver.ready);
    Globals.PlayerName = "Replay";
    ASSERT_TRUE(savefiles::WritePairs(savefiles::PathOf("Replay"), pairs));
    Game &g = driver.Create();
    g.Begin();
    EXPECT_EQ(g.Snapshot().rules.round, std::stoi(savefiles::Value(pairs, "Game.CurrentRound")));
    EXPECT_EQ(g.Snapshot().rules.score, std::stoi(savefiles::Value(pairs, "Game.Score")));
    EXPECT_TRUE(g.State() == SHOW_MAP_AFTER_LOAD || g.State() == BEGIN_HELP) << GameStateName(g.State());
    EXPECT_FALSE(g.Snapshot().rules.needNewGame);
}

TEST(ReplayFormat, EventsReadBackAsTheyWereWritten)
{
    const struct {
        const char *line;
        bool valid;
    } cases[] = {
        {"12 move 100 200", true}, {"12 down 0 239", true}, {"3 up 5 6", true},     {"0 key 32 0", true},
        {"7 key 285 768", true},   {"9 focus 0", true},     {"9 focus 1", true},    {"40 quit", true},
        {"5 rdown 1 2", true},     {"5 rup 1 2", true},     {"-1 move 1 2", false}, {"5 move 1", false},
        {"5 jump 1 2", false},     {"5 quit 1", false},     {"5 focus", false},     {"x move 1 2", false},
        {"5 move 1 2 3", false},
    };
    for (const auto &c : cases) {
        shellrun::Event e;
        const bool parsed = shellrun::ParseEvent(c.line, e);
        EXPECT_EQ(parsed, c.valid) << c.line;
        if (parsed && c.valid) {
            EXPECT_EQ(shellrun::FormatEvent(e), c.line);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Recordings, ReplayTest,
                         ::testing::Values("play-quit-resume", "levels-lost-help-demo", "long-session-close-request",
                                           "levels-won-quit-resume"));

} // namespace
