#include "ShellTestSupport.h"

#include "BuildConfig.h"
#include "shell/GlobalsFile.h"
#include "storage/ArchiveWriter.h"
#include "storage/Blowfish.h"
#include "storage/LDataFile.h"
#include "storage/LProperties.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <utility>

using shelltest::FileExists;
using shelltest::ReadFile;
using shelltest::WriteFile;

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

class GlobalsFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetKey(GlobalCipher, reinterpret_cast<const unsigned char *>(build::AppTitle),
               static_cast<int>(std::strlen(build::AppTitle)));
        Globals = GlobalSettings();
        settingsPath = folder.bin + GlobalsFileName();
    }
    void TearDown() override { Globals = GlobalSettings(); }

    // The pairs of the settings file in stored order, read past the
    // property file class so that the order on disk is what is checked.
    Pairs StoredPairs()
    {
        std::string framed = ReadFile(settingsPath);
        std::vector<unsigned char> plain(framed.size() + 8);
        int n = DecipherBuffer(reinterpret_cast<const unsigned char *>(framed.data()), static_cast<int>(framed.size()),
                               plain.data(), static_cast<int>(plain.size()), GlobalCipher);
        Pairs pairs;
        if (n < 8)
            return pairs;
        std::string image(reinterpret_cast<const char *>(plain.data()), static_cast<size_t>(n));
        size_t pos = 0;
        auto number = [&]() {
            int value = std::atoi(image.substr(pos, 8).c_str());
            pos += 8;
            return value;
        };
        int count = number();
        for (int i = 0; i < count && pos < image.size(); ++i) {
            int keyLength = number();
            std::string key = image.substr(pos, keyLength);
            pos += keyLength;
            int valueLength = number();
            std::string value = image.substr(pos, valueLength);
            pos += valueLength;
            pairs.emplace_back(key, value);
        }
        return pairs;
    }

    // Writes a settings file holding exactly the pairs given.
    void WriteSettings(const Pairs &pairs)
    {
        ASSERT_TRUE(Properties.Create(GlobalsFileName().c_str()));
        for (auto pair : pairs)
            Properties.ExchangeString("", pair.first.c_str(), pair.second, 1);
        Properties.Close();
    }

    static void ExpectDefaults()
    {
        const GlobalSettings defaults;
        EXPECT_EQ(defaults.SoundVolume, Globals.SoundVolume);
        EXPECT_EQ(defaults.MusicVolume, Globals.MusicVolume);
        EXPECT_EQ(defaults.Speed, Globals.Speed);
        EXPECT_EQ(defaults.FullScreen, Globals.FullScreen);
        EXPECT_EQ(defaults.PlayerName, Globals.PlayerName);
        EXPECT_EQ(defaults.GameType, Globals.GameType);
        EXPECT_EQ(defaults.MainWindowPosX, Globals.MainWindowPosX);
        EXPECT_EQ(defaults.ShowTips, Globals.ShowTips);
    }

    fixtures::ScratchFolder folder;
    std::string settingsPath;
};

} // namespace

TEST_F(GlobalsFileTest, FirstRunKeepsTheDefaults)
{
    ::testing::internal::CaptureStdout();
    LoadGlobals();
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(64, Globals.SoundVolume);
    EXPECT_EQ(64, Globals.MusicVolume);
    EXPECT_TRUE(Globals.SoundOn);
    EXPECT_TRUE(Globals.MusicOn);
    EXPECT_TRUE(Globals.ShowTips);
    EXPECT_EQ(0, Globals.Speed);
    EXPECT_EQ(-1, Globals.MainWindowPosX);
    EXPECT_EQ(-1, Globals.MainWindowPosY);
    EXPECT_EQ("Manager", Globals.PlayerName);
    EXPECT_EQ("RainbowDrops_globals.sav", GlobalsFileName());
}

TEST_F(GlobalsFileTest, SavedFileHoldsTheKeysInOrderAndLoadsBack)
{
    Globals.ver = "1.3\n";
    Globals.PlayerName = "Ann";
    Globals.SoundVolume = 10;
    Globals.MusicVolume = 20;
    Globals.AutoSave = false;
    Globals.Speed = 1;
    Globals.KindGame = 2;
    Globals.DirectSound = false;
    Globals.FullScreen = false;
    Globals.DemoMode = true;
    Globals.SoundOn = false;
    Globals.MusicOn = false;
    Globals.DontShowBeginHelp = true;
    Globals.MainWindowPosX = 30;
    Globals.MainWindowPosY = 40;
    Globals.MaxLevelPuzzle = 5;
    Globals.MaxLevelStrateg = 6;
    Globals.ShowTips = false;
    Globals.GameType = 3;
    SaveGlobals();

    const Pairs expected = {
        {"Globals.ver", "1.3\n"},           {"Globals.PlayerName", "Ann"},    {"Globals.SoundVolume", "10"},
        {"Globals.MusicVolume", "20"},      {"Globals.AutoSave", "0"},        {"Globals.Speed", "1"},
        {"Globals.KindGame", "2"},          {"Globals.DirectSound", "0"},     {"Globals.FullScreen", "0"},
        {"Globals.DemoMode", "1"},          {"Globals.SoundOn", "0"},         {"Globals.MusicOn", "0"},
        {"Globals.DontShowBeginHelp", "1"}, {"Globals.MainWindowPosX", "30"}, {"Globals.MainWindowPosY", "40"},
        {"Globals.MaxLevelPuzzle", "5"},    {"Globals.MaxLevelStrateg", "6"}, {"Globals.ShowTips", "0"},
        {"Globals.GameType", "3"},
    };
    EXPECT_EQ(expected, StoredPairs());

    const GlobalSettings saved = Globals;
    Globals = GlobalSettings();
    Globals.ver = "1.3\n";
    LoadGlobals();
    EXPECT_EQ(saved.PlayerName, Globals.PlayerName);
    EXPECT_EQ(saved.SoundVolume, Globals.SoundVolume);
    EXPECT_EQ(saved.MusicVolume, Globals.MusicVolume);
    EXPECT_EQ(saved.AutoSave, Globals.AutoSave);
    EXPECT_EQ(saved.Speed, Globals.Speed);
    EXPECT_EQ(saved.KindGame, Globals.KindGame);
    EXPECT_EQ(saved.DirectSound, Globals.DirectSound);
    EXPECT_EQ(saved.FullScreen, Globals.FullScreen);
    EXPECT_EQ(saved.DemoMode, Globals.DemoMode);
    EXPECT_EQ(saved.SoundOn, Globals.SoundOn);
    EXPECT_EQ(saved.MusicOn, Globals.MusicOn);
    EXPECT_EQ(saved.DontShowBeginHelp, Globals.DontShowBeginHelp);
    EXPECT_EQ(saved.MainWindowPosX, Globals.MainWindowPosX);
    EXPECT_EQ(saved.MainWindowPosY, Globals.MainWindowPosY);
    EXPECT_EQ(saved.MaxLevelPuzzle, Globals.MaxLevelPuzzle);
    EXPECT_EQ(saved.MaxLevelStrateg, Globals.MaxLevelStrateg);
    EXPECT_EQ(saved.ShowTips, Globals.ShowTips);
    EXPECT_EQ(saved.GameType, Globals.GameType);
}

TEST_F(GlobalsFileTest, SettingsOfAnotherVersionAreDroppedAndReplacedAtShutdown)
{
    Globals.ver = "1.0";
    Globals.Speed = 1;
    Globals.GameType = 7;
    Globals.PlayerName = "Old";
    SaveGlobals();

    const std::string old = ReadFile(settingsPath);
    Globals = GlobalSettings();
    Globals.ver = "1.1\n";
    ::testing::internal::CaptureStderr();
    LoadGlobals();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Error(LoadGlobals):  " + settingsPath + " was written by version [1.0], not [1.1\\x0a]; kept as "
                  + settingsPath + ".damaged; the settings start from the defaults\n");
    ExpectDefaults();
    EXPECT_EQ(ReadFile(settingsPath + ".damaged"), old) << "the player's old settings stay on the disk";

    Globals.SoundVolume = 99;
    SaveGlobals();
    Pairs stored = StoredPairs();
    ASSERT_FALSE(stored.empty());
    EXPECT_EQ(Pairs::value_type("Globals.ver", "1.1\n"), stored.front());
    EXPECT_EQ(Pairs::value_type("Globals.SoundVolume", "99"), stored[2]);
    EXPECT_EQ(Pairs::value_type("Globals.Speed", "0"), stored[5]);

    // A version differing only by its line break is another version.
    Globals = GlobalSettings();
    Globals.ver = "1.1";
    LoadGlobals();
    EXPECT_EQ(64, Globals.SoundVolume);
}

TEST_F(GlobalsFileTest, MissingKeysKeepTheirDefaults)
{
    WriteSettings({
        {"Globals.ver", "1.0"},
        {"Globals.PlayerName", "Bea"},
        {"Globals.SoundVolume", "12"},
        {"Globals.MusicOn", "0"},
        {"Globals.ShowTips", "0"},
        {"Globals.GameType", "4"},
        // a longer key that merely begins with a real one
        {"Globals.SpeedUp", "1"},
    });
    LoadGlobals();
    EXPECT_EQ("Bea", Globals.PlayerName);
    EXPECT_EQ(12, Globals.SoundVolume);
    EXPECT_FALSE(Globals.MusicOn);
    EXPECT_FALSE(Globals.ShowTips);
    EXPECT_EQ(4, Globals.GameType);
    EXPECT_EQ(0, Globals.Speed);
    EXPECT_EQ(64, Globals.MusicVolume);
    EXPECT_TRUE(Globals.FullScreen);
}

TEST_F(GlobalsFileTest, AFileWithoutAVersionCountsAsAnotherVersion)
{
    WriteSettings({{"Globals.SoundVolume", "12"}});
    ::testing::internal::CaptureStderr();
    LoadGlobals();
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find(settingsPath + " names no version; kept as"), std::string::npos) << log;
    EXPECT_EQ(64, Globals.SoundVolume);
    EXPECT_TRUE(FileExists(settingsPath + ".damaged"));
}

TEST_F(GlobalsFileTest, ADamagedFileGivesTheDefaultsAndIsKeptAsideWithALogLine)
{
    Globals.SoundVolume = 5;
    SaveGlobals();
    const std::string whole = ReadFile(settingsPath);
    const struct {
        const char *damage;
        std::string bytes;
        const char *problem;
    } cases[] = {
        {"empty", "", "is no property file of this game"},
        {"foreign text", "not a settings file at all", "is no property file of this game"},
        {"foreign bytes", std::string(300, '\xff'), "is no property file of this game"},
        {"cut short", whole.substr(0, whole.size() / 2), "is no property file of this game"},
    };
    for (const auto &c : cases) {
        WriteFile(settingsPath, c.bytes);
        Globals = GlobalSettings();
        ::testing::internal::CaptureStderr();
        LoadGlobals();
        const std::string log = ::testing::internal::GetCapturedStderr();
        ExpectDefaults();
        EXPECT_EQ(log.find("Error(LoadGlobals):  " + settingsPath + " " + c.problem), 0u) << c.damage << ": " << log;
        EXPECT_NE(log.find("; kept as " + settingsPath + ".damaged; the settings start from the defaults\n"),
                  std::string::npos)
            << c.damage << ": " << log;
        EXPECT_TRUE(FileExists(settingsPath + ".damaged")) << c.damage;
        EXPECT_EQ(ReadFile(settingsPath + ".damaged"), c.bytes) << c.damage;
        EXPECT_FALSE(FileExists(settingsPath)) << c.damage << ": the damaged file is out of the way";
    }
}

// A version text that cannot be read (missing, empty, or damaged inside the
// archive) says nothing about the settings file: the player's settings are
// used and written back under the file's own version, so that they are
// still there once the version text is readable again.
TEST_F(GlobalsFileTest, AnUnreadableVersionTextKeepsThePlayersSettings)
{
    std::vector<unsigned char> archive;
    std::string error;
    const std::string version = "1.0.0\n";
    ASSERT_TRUE(BuildArchive({{"../200/ver.txt", std::vector<unsigned char>(version.begin(), version.end())}},
                             GlobalCipher, archive, error))
        << error;
    const std::vector<unsigned char> good = archive;
    archive[archive.size() - 12] ^= 0x01; // one byte of the version file's frame

    const struct {
        const char *how;
        std::function<void()> prepare;
    } cases[] = {
        {"missing", [] {}},
        {"empty", [&] { WriteFile(folder.data + "ver.txt", ""); }},
        {"one byte flipped in the archive",
         [&] {
             WriteFile(folder.bin + "data.dat", std::string(archive.begin(), archive.end()));
             ASSERT_TRUE(DataFile.Open("data.dat", build::AppTitle));
         }},
    };
    for (const auto &c : cases) {
        Globals = GlobalSettings();
        Globals.ver = version;
        Globals.SoundVolume = 17;
        Globals.PlayerName = "Dana";
        SaveGlobals();
        const std::string saved = ReadFile(settingsPath);

        Globals = GlobalSettings();
        c.prepare();
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(ReadVersionText()) << c.how;
        LoadGlobals();
        const std::string log = ::testing::internal::GetCapturedStderr();
        DataFile.Close();
        std::remove((folder.data + "ver.txt").c_str());
        EXPECT_NE(log.find("The version text is unknown; the settings of " + settingsPath
                           + " (version [1.0.0\\x0a]) are used"),
                  std::string::npos)
            << c.how << ": " << log;
        EXPECT_EQ(Globals.SoundVolume, 17) << c.how;
        EXPECT_EQ(Globals.PlayerName, "Dana") << c.how;
        EXPECT_FALSE(FileExists(settingsPath + ".damaged")) << c.how;

        SaveGlobals();
        EXPECT_EQ(ReadFile(settingsPath), saved) << c.how << ": written back as it was";

        // With the version readable again the settings are all there.
        Globals = GlobalSettings();
        WriteFile(folder.bin + "data.dat", std::string(good.begin(), good.end()));
        ASSERT_TRUE(DataFile.Open("data.dat", build::AppTitle));
        EXPECT_TRUE(ReadVersionText());
        DataFile.Close();
        LoadGlobals();
        EXPECT_EQ(Globals.SoundVolume, 17) << c.how;
        std::remove((folder.bin + "data.dat").c_str());
    }
}

// The player's name becomes the saved game's file name: one that could not
// name a file (or could lead the path elsewhere) is replaced by the default
// name when it is read, with a log line, so that the game can always save.
TEST_F(GlobalsFileTest, APlayerNameThatCannotNameASavedGameGivesTheDefaultName)
{
    const struct {
        std::string name;
        bool taken;
    } cases[] = {
        {"../../outside", false},
        {"a/b", false},
        {"back\\slash", false},
        {"", false},
        {"tab\there", false},
        {"del\x7f", false},
        {std::string(300, 'n'), false},
        {std::string(MaxPlayerNameLength + 1, 'n'), false},
        {std::string(MaxPlayerNameLength, 'n'), true},
        {"Zo\xc3\xab", true},
    };
    for (const auto &c : cases) {
        WriteSettings({{"Globals.ver", "1.0"}, {"Globals.PlayerName", c.name}, {"Globals.Speed", "1"}});
        Globals = GlobalSettings();
        ::testing::internal::CaptureStderr();
        LoadGlobals();
        const std::string log = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(Globals.PlayerName, c.taken ? c.name : "Manager") << c.name;
        EXPECT_EQ(IsUsablePlayerName(c.name), c.taken) << "the saved game's rule is the same: " << c.name;
        EXPECT_EQ(1, Globals.Speed) << c.name;
        EXPECT_EQ(log.find("Error(LoadGlobals):  The player's name ["), c.taken ? std::string::npos : 0u)
            << c.name << ": " << log;
        if (!c.taken) {
            EXPECT_NE(log.find("] (" + std::to_string(c.name.size())
                               + " bytes) cannot name a saved game; "
                                 "\"Manager\" is used\n"),
                      std::string::npos)
                << log;
        }
    }
}

TEST_F(GlobalsFileTest, SavingWhereNoFileCanBeCreatedLeavesNothing)
{
    platform::SetExeFolderForTests(folder.root + "/no such folder/");
    ::testing::internal::CaptureStdout();
    SaveGlobals();
    std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(std::string::npos, out.find("Error open file RainbowDrops_globals.sav\n")) << out;
    platform::SetExeFolderForTests(folder.bin);
    EXPECT_FALSE(FileExists(settingsPath));
}

TEST_F(GlobalsFileTest, VersionTextIsTheWholeFileByteForByte)
{
    WriteFile(folder.data + "ver.txt", "2.5 beta\r\n");
    EXPECT_TRUE(ReadVersionText());
    EXPECT_EQ("2.5 beta\r\n", Globals.ver);

    WriteFile(folder.data + "ver.txt", std::string("a\0b", 3));
    EXPECT_TRUE(ReadVersionText());
    EXPECT_EQ(std::string("a\0b", 3), Globals.ver);
}

TEST_F(GlobalsFileTest, MissingVersionTextIsLoggedAndTheVersionStays)
{
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(ReadVersionText());
    EXPECT_EQ("Error load from file [../200/ver.txt]\n", ::testing::internal::GetCapturedStderr());
    EXPECT_EQ("1.0", Globals.ver);
}
