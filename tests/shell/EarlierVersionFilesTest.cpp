// A player's files as version 1.0.0 wrote them (tests/fixtures/version-1.0.0/)
// after an update: the settings are the player's own, and the saved game
// resumes under the same name with its score.

#include "support/GameDriver.h"
#include "support/SaveFiles.h"

#include "base/Globals.h"
#include "base/Platform.h"
#include "shell/GlobalsFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Expected {
    const char *folder;
    int soundVolume;
    int musicVolume;
    int speed;
    bool musicOn;
    bool dontShowBeginHelp;
    bool showTips;
    int windowX;
    int windowY;
    int score;
};

// clang-format off
const Expected Players[] = {
    {"default",    64, 64, 0, true,  false, true,  -1, -1, 0},
    {"customised", 33, 77, 1, false, true,  false, 10, 20, 4321},
};
// clang-format on

// Copies the files of one fixture folder where the game reads them.
void CopyFixture(const std::string &folder)
{
    const fs::path from = fs::path(RD_TEST_FIXTURES) / "version-1.0.0" / folder;
    for (const char *name : {"RainbowDrops_globals.sav", "RainbowDrops_Manager.sav"}) {
        const fs::path to = UserFileReadPath(name);
        fs::copy_file(from / name, to, fs::copy_options::overwrite_existing);
        fs::permissions(to, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add);
    }
}

} // namespace

TEST(EarlierVersionFilesTest, SettingsAndTheSavedGameOfVersion100AreKept)
{
    savefiles::KeyedCipher cipher;
    gamedriver::GameDriver d;
    ASSERT_TRUE(d.ready);
    for (const Expected &e : Players) {
        SCOPED_TRACE(e.folder);
        CopyFixture(e.folder);
        Globals = GlobalSettings();
        Globals.ver = "1.1.0";
        ::testing::internal::CaptureStderr();
        LoadGlobals();
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << "nothing is refused or held";
        EXPECT_EQ(Globals.SoundVolume, e.soundVolume);
        EXPECT_EQ(Globals.MusicVolume, e.musicVolume);
        EXPECT_EQ(Globals.Speed, e.speed);
        EXPECT_TRUE(Globals.SoundOn);
        EXPECT_EQ(Globals.MusicOn, e.musicOn);
        EXPECT_EQ(Globals.DontShowBeginHelp, e.dontShowBeginHelp);
        EXPECT_EQ(Globals.ShowTips, e.showTips);
        EXPECT_EQ(Globals.MainWindowPosX, e.windowX);
        EXPECT_EQ(Globals.MainWindowPosY, e.windowY);
        EXPECT_TRUE(Globals.FullScreen);
        EXPECT_EQ(Globals.PlayerName, "Manager");
        const std::string settings = UserFileReadPath(GlobalsFileName().c_str());
        EXPECT_FALSE(fs::exists(settings + ".damaged-1"));

        // The game in progress resumes under the same name.
        Game &g = d.Create();
        d.host->mapRequests.clear();
        g.Begin();
        EXPECT_EQ(g.Snapshot().rules.score, e.score);
        EXPECT_EQ(d.host->mapRequests, std::vector<int>{0}) << "the map of the saved level";
        // The help as the player chose it, then the map, then play goes on.
        EXPECT_EQ(g.State(), e.dontShowBeginHelp ? SHOW_MAP_AFTER_LOAD : BEGIN_HELP);
        for (int i = 0; i < 3 && d.host->AnyWindowOpen(); ++i)
            d.host->CloseTopWindow();
        EXPECT_EQ(g.State(), WAIT_PLAYER);
        EXPECT_EQ(g.Snapshot().rules.score, e.score);
        d.DeleteGame();

        // Written back under this version, the settings read the same.
        SaveGlobals();
        const GlobalSettings carried = Globals;
        Globals = GlobalSettings();
        Globals.ver = "1.1.0";
        LoadGlobals();
        EXPECT_EQ(Globals.MusicVolume, carried.MusicVolume);
        EXPECT_EQ(Globals.MainWindowPosX, carried.MainWindowPosX);
        EXPECT_EQ(Globals.ShowTips, carried.ShowTips);
    }
}
