#include "base/Platform.h"

#include <gtest/gtest.h>

#include <chrono>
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

// Both places may hold a saved game (one that had to go elsewhere): the
// newer one is read, whichever place this run writes to; a tie goes to the
// place it writes to.
TEST_F(UserPathsTest, WhenBothPlacesHoldAFileTheNewerOneIsRead)
{
    const std::string name = "RainbowDrops_Manager.sav";
    enum Age { None, Older, Newer, Same };
    struct Case {
        bool installed;
        Age beside;
        Age inUser;
        bool readsBeside;
    };
    // clang-format off
    const Case cases[] = {
        // installed  beside  in user  reads beside
        {false,       Same,   None,    true},
        {false,       None,   Same,    false},
        {false,       Older,  Newer,   false},
        {false,       Newer,  Older,   true},
        {false,       Same,   Same,    true},
        {true,        Same,   None,    true},
        {true,        None,   Same,    false},
        {true,        Older,  Newer,   false},
        {true,        Newer,  Older,   true},
        {true,        Same,   Same,    false},
    };
    // clang-format on
    const auto now = fs::file_time_type::clock::now();
    const auto place = [&](const std::string &path, Age age) {
        fs::remove(path);
        if (age == None)
            return;
        fs::create_directories(fs::path(path).parent_path());
        Touch(path);
        // Nanoseconds apart, as two saves of one second may be.
        fs::last_write_time(path, now + std::chrono::nanoseconds(age == Older ? -1 : age == Newer ? 1 : 0));
    };
    for (const Case &c : cases) {
        const std::string exe = c.installed ? games : portable;
        platform::SetExeFolderForTests(exe);
        place(exe + name, c.beside);
        place(user + name, c.inUser);
        EXPECT_EQ((c.readsBeside ? exe : user) + name, std::string(UserFileReadPath(name.c_str())))
            << c.installed << " " << c.beside << " " << c.inUser;
    }
}

// Chosen at the first use in a run: a folder that stops taking files
// during play does not move the others; the save that finds it so is sent
// to the other place (root writes anywhere: the folder is moved away).
TEST_F(UserPathsTest, WhereTheFilesGoIsChosenOncePerRun)
{
    platform::SetExeFolderForTests(portable);
    EXPECT_EQ(portable + "stdout.txt", std::string(UserFilePath("stdout.txt")));
    const std::string away = root + "/away";
    ASSERT_EQ(0, geteuid() == 0 ? rename(portable.c_str(), away.c_str()) : chmod(portable.c_str(), 0555));
    EXPECT_TRUE(platform::WritesBesideExe());
    EXPECT_EQ(portable + "RainbowDrops_Manager.sav", std::string(UserFilePath("RainbowDrops_Manager.sav")));
    EXPECT_EQ(user + "RainbowDrops_Manager.sav", std::string(UserFileFallbackPath("RainbowDrops_Manager.sav")));
    EXPECT_EQ(0700, ModeOf(user));

    // A run writing in the user folder falls back beside the executable
    // only where it could write there; never beside an installed one.
    platform::SetExeFolderForTests(games);
    EXPECT_FALSE(platform::WritesBesideExe());
    EXPECT_EQ("", std::string(UserFileFallbackPath("RainbowDrops_Manager.sav")));
    EXPECT_EQ("", std::string(UserFileFallbackPath("../RainbowDrops_Manager.sav")));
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
