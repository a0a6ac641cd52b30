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
    void SetUp() override { ASSERT_TRUE(fs::create_directories(folder)); }
    void TearDown() override { fs::remove_all(folder); }

    const std::string folder = "/tmp/rd_lock_" + std::to_string(getpid());
    const std::string path = folder + "/game.lock";
};

TEST_F(InstanceLockTest, OneHolderAtATimeAndTheNextOneOnceReleased)
{
    platform::InstanceLock first;
    ASSERT_EQ(Result::Taken, first.Take(path.c_str())) << first.Problem();
    EXPECT_TRUE(first.Held());
    EXPECT_EQ(Result::Taken, first.Take(path.c_str()));
    struct stat info;
    ASSERT_EQ(0, stat(path.c_str(), &info));
    EXPECT_EQ(0600, static_cast<int>(info.st_mode & 07777));
    EXPECT_EQ(0, info.st_size);

    platform::InstanceLock second;
    EXPECT_EQ(Result::HeldElsewhere, second.Take(path.c_str()));
    EXPECT_FALSE(second.Held());
    first.Release();
    EXPECT_EQ(Result::Taken, second.Take(path.c_str()));
}

TEST_F(InstanceLockTest, ALockOfAKilledProcessIsReleasedWithIt)
{
    int ready[2];
    ASSERT_EQ(0, pipe(ready));
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        platform::InstanceLock lock;
        const char answer = lock.Take(path.c_str()) == Result::Taken ? 'y' : 'n';
        (void)!write(ready[1], &answer, 1);
        pause();
        _exit(0);
    }
    close(ready[1]);
    char answer = 0;
    ASSERT_EQ(1, read(ready[0], &answer, 1));
    close(ready[0]);
    EXPECT_EQ('y', answer);

    platform::InstanceLock lock;
    EXPECT_EQ(Result::HeldElsewhere, lock.Take(path.c_str()));
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(child, waitpid(child, &status, 0));
    EXPECT_EQ(Result::Taken, lock.Take(path.c_str())) << lock.Problem();
}

TEST_F(InstanceLockTest, OnlyARegularFileIsTaken)
{
    const std::string target = folder + "/elsewhere";
    std::ofstream(target) << "keep";
    const std::string link = folder + "/link.lock";
    const std::string fifo = folder + "/fifo.lock";
    const std::string dir = folder + "/dir.lock";
    ASSERT_EQ(0, symlink(target.c_str(), link.c_str()));
    ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
    ASSERT_EQ(0, mkdir(dir.c_str(), 0700));
    for (const std::string &bad : {link, fifo, dir, folder + "/missing/game.lock", std::string()}) {
        platform::InstanceLock lock;
        EXPECT_EQ(Result::Failed, lock.Take(bad.c_str())) << bad;
        EXPECT_FALSE(lock.Held());
        EXPECT_FALSE(lock.Problem().empty()) << bad;
    }
    std::ifstream in(target);
    std::string text;
    in >> text;
    EXPECT_EQ("keep", text);
}

} // namespace
