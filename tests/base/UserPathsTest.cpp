#include "base/Platform.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

void Touch(const std::string &path, const std::string &text = "x")
{
    std::ofstream(path, std::ios::binary) << text;
}

bool Exists(const std::string &path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

int ModeOf(const std::string &path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 ? static_cast<int>(info.st_mode & 07777) : -1;
}

// A scratch folder holding the layouts a player meets:
//   portable/             the executable with everything beside it
//   usr/games/            an installed executable, its data in the folder
//                         reached from it (usr/share/games/rainbowdrops/)
//   home/.local/share/rainbowdrops/   the player's folder (not made yet)
class UserPathsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/rd_userpaths_XXXXXX";
        const char *made = mkdtemp(pattern);
        ASSERT_NE(nullptr, made);
        root = made;
        portable = root + "/portable/";
        games = root + "/usr/games/";
        data = games + platform::DataFolderFromExe();
        user = root + "/home/.local/share/rainbowdrops/";
        fs::create_directories(portable);
        fs::create_directories(games);
        fs::create_directories(data);
        platform::SetUserDataFolderForTests(user);
        platform::SetInstallDataFolderForTests(root + "/prefix/share/games/rainbowdrops/");
    }

    void TearDown() override
    {
        platform::SetExeFolderForTests("");
        platform::SetUserDataFolderForTests("");
        platform::SetInstallDataFolderForTests("");
        std::error_code ignored;
        fs::permissions(root, fs::perms::owner_all, fs::perm_options::add, ignored);
        for (const auto &entry : fs::recursive_directory_iterator(root, ignored))
            if (entry.is_directory(ignored))
                fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(root, ignored);
    }

    std::string root;
    std::string portable;
    std::string games;
    std::string data;
    std::string user;
};

TEST_F(UserPathsTest, APortableCopyKeepsItsFilesBesideItAndMakesNoUserFolder)
{
    platform::SetExeFolderForTests(portable);
    EXPECT_TRUE(platform::WritesBesideExe());
    EXPECT_EQ(portable + "RainbowDrops_globals.sav", std::string(UserFilePath("RainbowDrops_globals.sav")));
    EXPECT_EQ(portable + "stdout.txt", std::string(UserFileReadPath("stdout.txt")));
    EXPECT_FALSE(Exists(root + "/home"));
}

TEST_F(UserPathsTest, AnInstalledCopyWritesToTheUserFolderMadePrivateOnFirstUse)
{
    platform::SetExeFolderForTests(games);
    EXPECT_FALSE(platform::WritesBesideExe());
    // Reading creates nothing.
    EXPECT_EQ(user + "RainbowDrops_globals.sav", std::string(UserFileReadPath("RainbowDrops_globals.sav")));
    EXPECT_FALSE(Exists(root + "/home"));

    EXPECT_EQ(user + "RainbowDrops_globals.sav", std::string(UserFilePath("RainbowDrops_globals.sav")));
    // The folder and every parent it needed are the player's alone.
    for (const std::string &folder : {root + "/home", root + "/home/.local", root + "/home/.local/share", user})
        EXPECT_EQ(0700, ModeOf(folder)) << folder;
}

TEST_F(UserPathsTest, AnExistingUserFolderKeepsItsMode)
{
    fs::create_directories(user);
    chmod(user.c_str(), 0750);
    platform::SetExeFolderForTests(games);
    UserFilePath("stdout.txt");
    EXPECT_EQ(0750, ModeOf(user));
}

// Settings and games that a player left beside the executable before it
// became read-only are still read; the user folder's copy wins once written.
TEST_F(UserPathsTest, FilesLeftBesideAnInstalledExecutableAreReadUntilTheUserFolderHasOne)
{
    platform::SetExeFolderForTests(games);
    Touch(games + "RainbowDrops_Manager.sav", "old");
    EXPECT_EQ(games + "RainbowDrops_Manager.sav", std::string(UserFileReadPath("RainbowDrops_Manager.sav")));

    Touch(UserFilePath("RainbowDrops_Manager.sav"), "new");
    EXPECT_EQ(user + "RainbowDrops_Manager.sav", std::string(UserFileReadPath("RainbowDrops_Manager.sav")));
    // Nothing was moved or removed.
    EXPECT_TRUE(Exists(games + "RainbowDrops_Manager.sav"));
}

TEST_F(UserPathsTest, WhenBothPlacesHoldAFileTheWritableOneBesideTheExecutableWins)
{
    platform::SetExeFolderForTests(portable);
    fs::create_directories(user);
    Touch(user + "RainbowDrops_globals.sav");
    Touch(portable + "RainbowDrops_globals.sav");
    EXPECT_EQ(portable + "RainbowDrops_globals.sav", std::string(UserFileReadPath("RainbowDrops_globals.sav")));
    EXPECT_EQ(portable + "RainbowDrops_globals.sav", std::string(UserFilePath("RainbowDrops_globals.sav")));
}

TEST_F(UserPathsTest, AFolderThatCannotBeWrittenSendsTheFilesToTheUserFolder)
{
    // A missing folder cannot be written by anyone, root included.
    platform::SetExeFolderForTests(root + "/gone/");
    EXPECT_FALSE(platform::WritesBesideExe());
    EXPECT_EQ(user + "stdout.txt", std::string(UserFilePath("stdout.txt")));

    if (geteuid() == 0)
        GTEST_SKIP() << "root writes to any folder; the permission case needs an ordinary user";
    chmod(portable.c_str(), 0555);
    platform::SetExeFolderForTests(portable);
    EXPECT_FALSE(platform::WritesBesideExe());
    EXPECT_EQ(user + "stdout.txt", std::string(UserFilePath("stdout.txt")));
}

TEST_F(UserPathsTest, WithoutAUserFolderTheFilesStayBesideTheExecutable)
{
    platform::SetUserDataFolderForTests("");
    platform::SetExeFolderForTests(games);
    // A test that moves the executable's folder and names no user folder
    // must never reach the real home.
    EXPECT_EQ("", platform::UserDataFolder());
    EXPECT_TRUE(platform::WritesBesideExe());
    EXPECT_EQ(games + "stdout.txt", std::string(UserFilePath("stdout.txt")));
}

TEST_F(UserPathsTest, NamesThatWouldLeaveTheFolderAreRefused)
{
    for (const std::string &exe : {portable, games}) {
        platform::SetExeFolderForTests(exe);
        for (const char *name : {"../RainbowDrops_globals.sav", "a/b.sav", "/etc/passwd", "..", ".", ""}) {
            EXPECT_STREQ("", UserFilePath(name)) << exe << " " << name;
            EXPECT_STREQ("", UserFileReadPath(name)) << exe << " " << name;
        }
        EXPECT_STREQ("", UserFilePath(nullptr));
    }
    EXPECT_FALSE(Exists(root + "/home"));
}

TEST(UserDataFolderFrom, FollowsTheXdgRules)
{
    struct Case {
        const char *xdg;
        const char *home;
        const char *expected;
    };
    const Case cases[] = {
        {"/data", "/home/ann", "/data/rainbowdrops/"},
        {"/data/", "/home/ann", "/data/rainbowdrops/"},
        {nullptr, "/home/ann", "/home/ann/.local/share/rainbowdrops/"},
        {"", "/home/ann/", "/home/ann/.local/share/rainbowdrops/"},
        // A relative XDG_DATA_HOME is invalid and ignored.
        {"data", "/home/ann", "/home/ann/.local/share/rainbowdrops/"},
        {"/data", nullptr, "/data/rainbowdrops/"},
        {nullptr, "relative", ""},
        {nullptr, nullptr, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.expected, platform::UserDataFolderFrom(c.xdg, c.home))
            << (c.xdg ? c.xdg : "(unset)") << " " << (c.home ? c.home : "(unset)");
}

TEST(UserDataFolder, ReadsTheEnvironmentOfTheRealExecutable)
{
    const char *oldXdg = std::getenv("XDG_DATA_HOME");
    const char *oldHome = std::getenv("HOME");
    std::string savedXdg = oldXdg ? oldXdg : "";
    std::string savedHome = oldHome ? oldHome : "";

    setenv("XDG_DATA_HOME", "/xdg/data", 1);
    EXPECT_EQ("/xdg/data/rainbowdrops/", platform::UserDataFolder());
    unsetenv("XDG_DATA_HOME");
    setenv("HOME", "/home/bob", 1);
    EXPECT_EQ("/home/bob/.local/share/rainbowdrops/", platform::UserDataFolder());
    // Without HOME the password database names the home folder.
    unsetenv("HOME");
    EXPECT_NE("", platform::UserDataFolder());

    if (oldXdg)
        setenv("XDG_DATA_HOME", savedXdg.c_str(), 1);
    if (oldHome)
        setenv("HOME", savedHome.c_str(), 1);
}

// The archive is looked for beside the executable, then in the data folder
// reached from it, then in the configured install folder.
TEST_F(UserPathsTest, TheArchiveIsFoundInTheFirstDataFolderThatHoldsIt)
{
    const std::string prefixData = root + "/prefix/share/games/rainbowdrops/";
    fs::create_directories(prefixData);
    platform::SetExeFolderForTests(games);

    EXPECT_EQ(games + "data.dat", std::string(DataFilePath("data.dat")));
    EXPECT_EQ("", platform::FindDataFile("data.dat"));

    Touch(prefixData + "data.dat");
    EXPECT_EQ(prefixData + "data.dat", platform::FindDataFile("data.dat"));
    Touch(data + "data.dat");
    EXPECT_EQ(data + "data.dat", std::string(DataFilePath("data.dat")));
    Touch(games + "data.dat");
    EXPECT_EQ(games + "data.dat", std::string(DataFilePath("data.dat")));

    // Folders do not count as the archive.
    fs::create_directories(portable + "data.dat");
    platform::SetExeFolderForTests(portable);
    EXPECT_EQ(prefixData + "data.dat", platform::FindDataFile("data.dat"));
}

TEST_F(UserPathsTest, TheConfiguredInstallFolderIsLeftOutWhileATestMovesTheExecutable)
{
    platform::SetInstallDataFolderForTests("");
    platform::SetExeFolderForTests(games);
    const std::vector<std::string> expected = {games, data};
    EXPECT_EQ(expected, platform::DataFolders());
}

} // namespace
