/*
 * Checks a lock file that one InstanceLock at a time can hold, whether the rivals are two objects
 * in one process or two processes. Take tells a held lock from a name that cannot be used, and
 * Problem gives the reason in words. Release or the death of the holder lets the next one in. The
 * fixture makes a folder for each test and removes it afterwards.
 */
#include "base/InstanceLock.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using Result = platform::InstanceLock::Result;

class InstanceLockTest : public ::testing::Test {
protected:
    // create_directories returns false for a folder that already exists, so leftovers under the
    // same process id fail the set-up instead of mixing with the test.
    void SetUp() override { ASSERT_TRUE(fs::create_directories(folder)); }
    void TearDown() override { fs::remove_all(folder); }

    // The process id keeps test processes that run at once apart. folder must stay declared before
    // path, which is built from it.
    const std::string folder = "/tmp/rd_lock_" + std::to_string(getpid());
    const std::string path = folder + "/game.lock";
};

TEST_F(InstanceLockTest, OneHolderAtATimeAndTheNextOneOnceReleased)
{
    platform::InstanceLock first;
    ASSERT_EQ(Result::Taken, first.Take(path.c_str())) << first.Problem();
    EXPECT_TRUE(first.Held());
    // Taking the path again through the object that holds it succeeds.
    EXPECT_EQ(Result::Taken, first.Take(path.c_str()));
    struct stat info;
    ASSERT_EQ(0, stat(path.c_str(), &info));
    EXPECT_EQ(0600, static_cast<int>(info.st_mode & 07777));
    EXPECT_EQ(0, info.st_size);

    platform::InstanceLock second;
    // The rival is in the same process, so a lock owned by the process, as with fcntl's F_SETLK,
    // would wrongly be granted here.
    EXPECT_EQ(Result::HeldElsewhere, second.Take(path.c_str()));
    EXPECT_FALSE(second.Held());
    first.Release();
    EXPECT_EQ(Result::Taken, second.Take(path.c_str()));
}

TEST_F(InstanceLockTest, ALockOfAKilledProcessIsReleasedWithIt)
{
    // The child writes one byte after its Take, and the parent's read waits for it, so the parent
    // cannot try the lock too early.
    int ready[2];
    ASSERT_EQ(0, pipe(ready));
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        platform::InstanceLock lock;
        const char answer = lock.Take(path.c_str()) == Result::Taken ? 'y' : 'n';
        (void)!write(ready[1], &answer, 1);
        // The child keeps the lock until it is killed. _exit would end it without running the exit
        // handlers inherited from the test program.
        pause();
        _exit(0);
    }
    // With the parent's write end closed, read returns 0 if the child dies without answering,
    // instead of blocking forever.
    close(ready[1]);
    char answer = 0;
    ASSERT_EQ(1, read(ready[0], &answer, 1));
    close(ready[0]);
    EXPECT_EQ('y', answer);

    platform::InstanceLock lock;
    EXPECT_EQ(Result::HeldElsewhere, lock.Take(path.c_str()));
    kill(child, SIGKILL);
    int status = 0;
    // kill merely sends the signal. Waiting makes sure that the child is gone and its files are
    // closed before the lock is tried again.
    ASSERT_EQ(child, waitpid(child, &status, 0));
    EXPECT_EQ(Result::Taken, lock.Take(path.c_str())) << lock.Problem();
}

// Whatever sits at the name other than a regular file is never taken, and
// says so: whether another copy holds the lock cannot be told then. Only a
// place where no file can be made at all is told apart, as nothing can be
// written there by any copy.
TEST_F(InstanceLockTest, OnlyARegularFileIsTaken)
{
    const std::string target = folder + "/elsewhere";
    std::ofstream(target) << "keep";
    struct Case {
        std::string path;
        Result result;
        std::string problem;
    };
    const Case cases[] = {
        {folder + "/link.lock", Result::Failed, "it is a symbolic link"},
        {folder + "/dangling.lock", Result::Failed, "it is a symbolic link"},
        {folder + "/fifo.lock", Result::Failed, "it is a FIFO"},
        {folder + "/dir.lock", Result::Failed, "it is a folder"},
        {folder + "/missing/game.lock", Result::NoPlace, "it cannot be made (No such file or directory)"},
        {"", Result::NoPlace, "there is no place for it"},
    };
    // The first four cases are laid by index, so their order in the table matters. The last two
    // need nothing laid.
    ASSERT_EQ(0, symlink(target.c_str(), cases[0].path.c_str()));
    ASSERT_EQ(0, symlink((folder + "/nothing").c_str(), cases[1].path.c_str()));
    ASSERT_EQ(0, mkfifo(cases[2].path.c_str(), 0600));
    ASSERT_EQ(0, mkdir(cases[3].path.c_str(), 0700));
    for (const Case &c : cases) {
        platform::InstanceLock lock;
        EXPECT_EQ(c.result, lock.Take(c.path.c_str())) << c.path;
        EXPECT_FALSE(lock.Held());
        EXPECT_EQ(c.problem, lock.Problem()) << c.path;
    }
    // Neither link was followed: the target keeps its text, and the file that the dangling link
    // names was not created.
    std::ifstream in(target);
    std::string text;
    in >> text;
    EXPECT_EQ("keep", text);
    EXPECT_FALSE(fs::exists(folder + "/nothing"));
}

// A lock file that may only be read still locks; one that cannot be opened
// at all is refused (root opens any file).
TEST_F(InstanceLockTest, AFileThatMayOnlyBeReadStillLocks)
{
    std::ofstream(path).close();
    ASSERT_EQ(0, chmod(path.c_str(), 0400));
    platform::InstanceLock first;
    EXPECT_EQ(Result::Taken, first.Take(path.c_str())) << first.Problem();
    platform::InstanceLock second;
    EXPECT_EQ(Result::HeldElsewhere, second.Take(path.c_str())) << second.Problem();
    first.Release();

    if (geteuid() == 0)
        GTEST_SKIP() << "root opens a file of any mode";
    // This chmod needs the file to be there still, so Release must not delete it.
    ASSERT_EQ(0, chmod(path.c_str(), 0));
    platform::InstanceLock refused;
    EXPECT_EQ(Result::Failed, refused.Take(path.c_str()));
    EXPECT_EQ("it cannot be opened (Permission denied)", refused.Problem());
}

} // namespace
