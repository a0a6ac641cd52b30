/*
 * Checks how paths are built from the executable's folder and how stdout and stderr are sent to a
 * log file. The path tests swap in a made-up folder, which is shared by the whole process and so
 * has to be put back after each test. Redirections that may succeed run in a forked child, since
 * they change the streams of the process that asks for them. The child's exit code reports the
 * outcome, and the parent then inspects the file left behind.
 */
#include "base/Platform.h"
#include "base/Log.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string MakeTempFolder()
{
    // mkdtemp writes the final name into this array, so it cannot be a string literal. On failure
    // the result is empty, which the caller has to check.
    char pattern[] = "/tmp/rd_platform_XXXXXX";
    const char *made = mkdtemp(pattern);
    return made ? std::string(made) + "/" : std::string();
}

std::string ReadAll(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool Exists(const std::string &path)
{
    // stat follows links, so a link to nowhere counts as missing.
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

class ExePathTest : public ::testing::Test {
protected:
    void TearDown() override { platform::SetExeFolderForTests(""); }
};

} // namespace

TEST_F(ExePathTest, JoinsTheNameToTheFolderUnchanged)
{
    platform::SetExeFolderForTests("/opt/game");
    // A slash is added where the folder lacks one, and the .. stays as text instead of being
    // resolved.
    EXPECT_STREQ("/opt/game/../200/ver.txt", ExePath("../200/ver.txt"));
    EXPECT_STREQ("/opt/game/RainbowDrops_globals.sav", ExePath("RainbowDrops_globals.sav"));
}

// Folders of any depth: a player may keep the game anywhere.
TEST_F(ExePathTest, JoinsPathsOfAnyLength)
{
    // The folder has 453 characters and the name 4007, together 4460, more than Linux's PATH_MAX
    // of 4096. A fixed buffer of that size would cut the path.
    const std::string folder = "/" + std::string(200, 'f') + "/" + std::string(250, 'g') + "/";
    platform::SetExeFolderForTests(folder);
    const std::string name = "../200/" + std::string(4000, 'n');
    EXPECT_EQ(folder + name, ExePath(name.c_str()));
}

TEST_F(ExePathTest, RealFolderIsTheTestExecutablesOwn)
{
    const std::string &folder = platform::ExeFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ('/', folder.back());
    // This ties the test to the executable's file name: built under another name, it fails.
    EXPECT_TRUE(Exists(folder + "test_base"));
}

TEST(FolderOfExePath, CutsAfterTheLastSlash)
{
    // The second argument is the length of the path: 11 for the folder and 12 for the name make
    // 23.
    EXPECT_EQ("/usr/games/", platform::FolderOfExePath("/usr/games/rainbowdrops", 23));
    EXPECT_EQ("", platform::FolderOfExePath("rainbowdrops", 12));
    EXPECT_EQ("", platform::FolderOfExePath("", 0));
    const std::string deep = "/" + std::string(5000, 'd') + "/";
    EXPECT_EQ(deep, platform::FolderOfExePath((deep + "rainbowdrops").c_str(), deep.size() + 12));
}

class RedirectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The child must write where this process looks: fork, do not re-run.
        GTEST_FLAG_SET(death_test_style, "fast");
        folder = MakeTempFolder();
        ASSERT_FALSE(folder.empty());
        path = folder + "stdout.txt";
    }
    // rmdir removes nothing but an empty folder, so a test that makes other files here must delete
    // them itself.
    void TearDown() override
    {
        unlink(path.c_str());
        rmdir(folder.c_str());
    }
    std::string folder;
    std::string path;
};

TEST_F(RedirectTest, BothStreamsShareOneFileInWritingOrder)
{
    std::ofstream(path) << "left over from the last run";
    // Code 3 means that the redirection was refused. The child leaves through std::exit, which
    // flushes the stdio buffers and runs the exit handlers; _exit would skip both.
    EXPECT_EXIT(
        {
            if (!platform::RedirectStdStreams(path.c_str()))
                std::exit(3);
            logs::Out("out 1\n");
            std::fputs("log 1\n", stderr); // unbuffered: no flush needed
            logs::Outf("out %d\n", 2);
            logs::Log("log 2\n");
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    // This order holds only if both streams share one file position and no stdout text is held
    // back while stderr writes. The old text must be gone as well.
    EXPECT_EQ("out 1\nlog 1\nout 2\nlog 2\n", ReadAll(path));
}

TEST_F(RedirectTest, AnEmptyFileIsRemovedAtExit)
{
    // Code 4 means that the file was missing while the child still ran, so a pass shows that it
    // was made and then removed at exit.
    EXPECT_EXIT(
        {
            if (!platform::RedirectStdStreams(path.c_str()))
                std::exit(3);
            std::exit(Exists(path) ? 0 : 4);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_FALSE(Exists(path));
}

// Whatever the log's name holds when the game starts, no other file is
// truncated or written through it: a file left by the last run is replaced
// by a new one (a second name of it keeps its bytes), and anything that is
// not a regular file is refused, without blocking on a FIFO.
TEST_F(RedirectTest, TheLogIsAlwaysAFreshFileOfItsOwn)
{
    const std::string victim = folder + "victim.txt";
    struct Case {
        const char *what;
        // A plain function pointer takes only lambdas without captures, so both paths are passed
        // as arguments.
        void (*lay)(const std::string &path, const std::string &victim);
        bool redirected;
        mode_t leftType; // what the name holds after a refusal
    };
    const Case cases[] = {
        {"nothing", [](const std::string &, const std::string &) {}, true, 0},
        {"the last run's log, linked to another file",
         [](const std::string &path, const std::string &other) { ASSERT_EQ(0, link(other.c_str(), path.c_str())); },
         true, 0},
        {"a link to another file",
         [](const std::string &path, const std::string &other) { ASSERT_EQ(0, symlink(other.c_str(), path.c_str())); },
         false, S_IFLNK},
        {"a link to nowhere",
         [](const std::string &path, const std::string &other) {
             ASSERT_EQ(0, symlink((other + ".new").c_str(), path.c_str()));
         },
         false, S_IFLNK},
        {"a FIFO", [](const std::string &path, const std::string &) { ASSERT_EQ(0, mkfifo(path.c_str(), 0600)); },
         false, S_IFIFO},
        {"a folder", [](const std::string &path, const std::string &) { ASSERT_EQ(0, mkdir(path.c_str(), 0700)); },
         false, S_IFDIR},
    };
    for (const Case &c : cases) {
        std::ofstream(victim) << "the player's own file";
        c.lay(path, victim);
        EXPECT_EXIT(
            {
                alarm(5); // a blocked open ends the child
                if (!platform::RedirectStdStreams(path.c_str()))
                    std::exit(7);
                logs::Log("this run\n");
                std::exit(0);
            },
            ::testing::ExitedWithCode(c.redirected ? 0 : 7), "")
            << c.what;
        EXPECT_EQ("the player's own file", ReadAll(victim)) << c.what;
        EXPECT_FALSE(Exists(victim + ".new")) << c.what;
        struct stat info;
        // lstat looks at the name itself. stat would follow a link, and would fail on the one that
        // leads nowhere.
        ASSERT_EQ(0, lstat(path.c_str(), &info)) << c.what;
        if (c.redirected)
            EXPECT_EQ("this run\n", ReadAll(path)) << c.what;
        else
            EXPECT_EQ(c.leftType, info.st_mode & S_IFMT) << c.what;
        // The name is cleared so that the next case can lay its own, and so that TearDown finds
        // the folder empty.
        if (S_ISDIR(info.st_mode))
            rmdir(path.c_str());
        else
            unlink(path.c_str());
        unlink(victim.c_str());
    }
}

TEST_F(RedirectTest, AFolderThatCannotTakeTheFileLeavesTheStreamsAlone)
{
    // These calls run in the test process itself: if one succeeded, the test's own output would go
    // to the file.
    EXPECT_FALSE(platform::RedirectStdStreams((folder + "missing/stdout.txt").c_str()));
    EXPECT_FALSE(platform::RedirectStdStreams(""));
    EXPECT_FALSE(Exists(folder + "missing"));
}
