/*
 * Runs LoadGlobals, SaveGlobals and ReadVersionText on real files in a scratch folder and checks
 * the settings, the log and the files left behind. A test writes a settings file, either as chosen
 * pairs or as raw bytes, resets Globals and loads; what was saved is deciphered again by hand to
 * see its order. Files are judged by their format and not by their version, and one that cannot be
 * used is kept under another name while the defaults apply. Globals, GlobalCipher, Properties and
 * DataFile are shared by the whole program, so the cipher needs its key before the first file is
 * touched, and Globals has to be reset between saving and loading for a load to prove anything.
 */
#include "ShellTestSupport.h"

#include "BuildConfig.h"
#include "shell/GlobalsFile.h"
#include "storage/ArchiveWriter.h"
#include "storage/Blowfish.h"
#include "storage/LDataFile.h"
#include "storage/LProperties.h"

#include <gtest/gtest.h>

#include <climits>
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
        // Settings and archive are enciphered with this key, made from the title without its
        // closing zero. DataFile.Open is given the same title further down, so archives built here
        // with GlobalCipher can be opened.
        SetKey(GlobalCipher, reinterpret_cast<const unsigned char *>(build::AppTitle),
               static_cast<int>(std::strlen(build::AppTitle)));
        Globals = GlobalSettings();
        // Fixed here once, so it still names the scratch folder's file when a test points the
        // program at another folder.
        settingsPath = folder.bin + GlobalsFileName();
    }
    void TearDown() override { Globals = GlobalSettings(); }

    // The pairs of the settings file in stored order, read past the
    // property file class so that the order on disk is what is checked.
    Pairs StoredPairs()
    {
        std::string framed = ReadFile(settingsPath);
        // One Blowfish block of 8 bytes more than the input, as room for the deciphering.
        std::vector<unsigned char> plain(framed.size() + 8);
        int n = DecipherBuffer(reinterpret_cast<const unsigned char *>(framed.data()), static_cast<int>(framed.size()),
                               plain.data(), static_cast<int>(plain.size()), GlobalCipher);
        Pairs pairs;
        // Too short for even the count field, or not decipherable: the empty list then fails the
        // caller's comparison.
        if (n < 8)
            return pairs;
        std::string image(reinterpret_cast<const char *>(plain.data()), static_cast<size_t>(n));
        size_t pos = 0;
        // Numbers are fields of 8 characters, read as decimal, and pos moves past them. The count
        // comes first, then for each pair the key's length, the key, the value's length and the
        // value. "Globals.Speed" with "1" thus takes 8 + 13 + 8 + 1 = 30 characters.
        auto number = [&]() {
            int value = std::atoi(image.substr(pos, 8).c_str());
            pos += 8;
            return value;
        };
        int count = number();
        // The second condition ends the loop at the end of the text even if the count promises
        // more pairs.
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
        // A failed ASSERT leaves only this helper, and the calling test goes on.
        ASSERT_TRUE(Properties.Create(GlobalsFileName().c_str()));
        // Copies the pair, so that ExchangeString gets a string it may change while the caller's
        // list stays const.
        for (auto pair : pairs)
            Properties.ExchangeString("", pair.first.c_str(), pair.second, 1);
        // The file has to be closed before a test reads its bytes or loads it.
        Properties.Close();
    }

    // Compares with a fresh GlobalSettings, so it follows a change of the defaults. The numbers
    // themselves are pinned in FirstRunKeepsTheDefaults.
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
    // The name is part of what an update must keep: under another name, the settings a player
    // already has would not be found.
    EXPECT_EQ("RainbowDrops_globals.sav", GlobalsFileName());
}

TEST_F(GlobalsFileTest, SavedFileHoldsTheKeysInOrderAndLoadsBack)
{
    Globals.ver = "1.3\n";
    Globals.PlayerName = "Ann";
    // The two volumes differ from each other and from the default 64, so that a value lost or
    // stored under the wrong key shows up. The same goes for the positions and the highest levels.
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

    // The version and the format stand before the settings. Flags are stored as 0 or 1, and the
    // version keeps its line end.
    const Pairs expected = {
        {"Globals.ver", "1.3\n"},         {"Globals.Format", "2"},
        {"Globals.PlayerName", "Ann"},    {"Globals.SoundVolume", "10"},
        {"Globals.MusicVolume", "20"},    {"Globals.AutoSave", "0"},
        {"Globals.Speed", "1"},           {"Globals.KindGame", "2"},
        {"Globals.DirectSound", "0"},     {"Globals.FullScreen", "0"},
        {"Globals.DemoMode", "1"},        {"Globals.SoundOn", "0"},
        {"Globals.MusicOn", "0"},         {"Globals.DontShowBeginHelp", "1"},
        {"Globals.MainWindowPosX", "30"}, {"Globals.MainWindowPosY", "40"},
        {"Globals.MaxLevelPuzzle", "5"},  {"Globals.MaxLevelStrateg", "6"},
        {"Globals.ShowTips", "0"},        {"Globals.GameType", "3"},
    };
    EXPECT_EQ(expected, StoredPairs());

    const GlobalSettings saved = Globals;
    // Back to the defaults, so that the values compared below can only come from the file. The
    // version is set again because the reset cleared it too.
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

// An update keeps the player's settings: a file of another version in a
// format this version reads is taken as it is, and written back under the
// current version at shutdown.
TEST_F(GlobalsFileTest, SettingsOfAnotherVersionAreCarriedOver)
{
    const struct {
        const char *how;
        Pairs header; // what precedes the settings
    } cases[] = {
        {"an earlier version without a format", {{"Globals.ver", "1.0.0"}}},
        {"an earlier version of this format", {{"Globals.ver", "1.0"}, {"Globals.Format", "2"}}},
        {"a later version of this format", {{"Globals.ver", "9.9\n"}, {"Globals.Format", "2"}}},
        {"a file of format 1 naming no version", {}},
    };
    // The version alone never refuses a file: earlier, later and missing ones are all taken. A
    // file without Globals.Format counts as format 1.
    for (const auto &c : cases) {
        Pairs pairs = c.header;
        pairs.insert(pairs.end(), {{"Globals.PlayerName", "Old"}, {"Globals.Speed", "1"}, {"Globals.GameType", "7"}});
        WriteSettings(pairs);
        Globals = GlobalSettings();
        // The version of the running program, which differs from those in the cases.
        Globals.ver = "1.1\n";
        ::testing::internal::CaptureStderr();
        LoadGlobals();
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << c.how;
        EXPECT_EQ(Globals.PlayerName, "Old") << c.how;
        EXPECT_EQ(Globals.Speed, 1) << c.how;
        EXPECT_EQ(Globals.GameType, 7) << c.how;
        EXPECT_EQ(Globals.SoundVolume, 64) << c.how << ": a missing key keeps its default";
        EXPECT_FALSE(FileExists(settingsPath + ".damaged-1")) << c.how;

        // Saving stamps the running version and the current format on the file, even if it was
        // read as format 1, and the player's settings follow.
        SaveGlobals();
        const Pairs stored = StoredPairs();
        ASSERT_GE(stored.size(), 2u) << c.how;
        EXPECT_EQ(Pairs::value_type("Globals.ver", "1.1\n"), stored[0]) << c.how;
        EXPECT_EQ(Pairs::value_type("Globals.Format", std::to_string(SettingsFormat)), stored[1]) << c.how;
        EXPECT_EQ(Pairs::value_type("Globals.PlayerName", "Old"), stored[2]) << c.how;
    }
}

// A later version may mean other things by the same keys: its file stays
// for it, and this version starts from the defaults.
TEST_F(GlobalsFileTest, AFileOfANewerOrUnknownFormatIsKeptAsideAndTheDefaultsUsed)
{
    // Built from the constant, so the case stays one step ahead when the format is raised.
    const std::string newer = std::to_string(SettingsFormat + 1);
    // Only a readable number above SettingsFormat is called newer. Zero, negative, non-numeric and
    // empty values are unknown, and so is 99999999999, which does not fit an int. An empty value
    // is not a missing key: the file without the key is read as format 1, this one is refused.
    const struct {
        std::string format;
        std::string problem;
    } cases[] = {
        {newer,
         "is of settings format " + newer + " (version [3.0]), newer than this version's "
             + std::to_string(SettingsFormat)},
        {"99999999999", "names an unknown settings format [99999999999]"},
        {"0", "names an unknown settings format [0]"},
        {"-1", "names an unknown settings format [-1]"},
        {"two", "names an unknown settings format [two]"},
        {"", "names an unknown settings format []"},
    };
    // Files kept in earlier rounds stay in the folder, so the n-th refused file must end up as
    // ".damaged-n".
    int copies = 0;
    for (const auto &c : cases) {
        // The volume of 12 is valid in itself. If a refused file were read even in part,
        // ExpectDefaults would find 12 in place of 64.
        WriteSettings({{"Globals.ver", "3.0"}, {"Globals.Format", c.format}, {"Globals.SoundVolume", "12"}});
        const std::string written = ReadFile(settingsPath);
        Globals = GlobalSettings();
        ::testing::internal::CaptureStderr();
        LoadGlobals();
        const std::string log = ::testing::internal::GetCapturedStderr();
        ++copies;
        const std::string kept = settingsPath + ".damaged-" + std::to_string(copies);
        EXPECT_EQ(log.find("Error(LoadGlobals):  " + settingsPath + " " + c.problem + "; kept as " + kept
                           + "; the settings start from the defaults\n"),
                  0u)
            << c.format << ": " << log;
        ExpectDefaults();
        // Kept byte for byte, so that the version that wrote it can still read it.
        EXPECT_EQ(ReadFile(kept), written) << c.format;
        EXPECT_FALSE(FileExists(settingsPath)) << c.format;
    }
}

// Values the game cannot take are held to the nearest it takes, logged; the
// values it never checks are kept as they are.
TEST_F(GlobalsFileTest, ValuesBeyondWhatTheGameTakesAreHeldToIt)
{
    WriteSettings({
        {"Globals.SoundVolume", "500"},
        {"Globals.MusicVolume", "-3"},
        {"Globals.Speed", "7"},
        {"Globals.MainWindowPosX", "-2147483648"},
        {"Globals.KindGame", "99999999999"},
    });
    ::testing::internal::CaptureStderr();
    LoadGlobals();
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(Globals.SoundVolume, MaxVolume);
    EXPECT_EQ(Globals.MusicVolume, 0);
    EXPECT_EQ(Globals.Speed, 1);
    // Window positions and KindGame have no range of their own, so INT_MIN is taken as it is, and
    // 99999999999 only stops at the largest int. Neither is logged.
    EXPECT_EQ(Globals.MainWindowPosX, INT_MIN);
    EXPECT_EQ(Globals.KindGame, INT_MAX);
    // The log is compared whole: three values were held and just those three are named, each with
    // its range and the value used.
    EXPECT_EQ(log,
              "Error(LoadGlobals):  Globals.SoundVolume = 500 lies outside 0..128; 128 is used\n"
              "Error(LoadGlobals):  Globals.MusicVolume = -3 lies outside 0..128; 0 is used\n"
              "Error(LoadGlobals):  Globals.Speed = 7 lies outside 0..1; 1 is used\n");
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
    // Still the default, although Globals.SpeedUp holds 1: a key has to match in full, not just at
    // its start.
    EXPECT_EQ(0, Globals.Speed);
    EXPECT_EQ(64, Globals.MusicVolume);
    EXPECT_TRUE(Globals.FullScreen);
}

TEST_F(GlobalsFileTest, ADamagedFileGivesTheDefaultsAndIsKeptAsideWithALogLine)
{
    Globals.SoundVolume = 5;
    SaveGlobals();
    // A valid file, from which the "cut short" case takes the first half.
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
    // Each damaged file is kept under a name of its own, none replacing
    // the one kept before.
    int copies = 0;
    for (const auto &c : cases) {
        WriteFile(settingsPath, c.bytes);
        Globals = GlobalSettings();
        ::testing::internal::CaptureStderr();
        LoadGlobals();
        const std::string log = ::testing::internal::GetCapturedStderr();
        const std::string kept = settingsPath + ".damaged-" + std::to_string(++copies);
        ExpectDefaults();
        // The line must start with the file and its problem, while the place where the file was
        // kept is searched for separately, so that more detail may stand between them.
        EXPECT_EQ(log.find("Error(LoadGlobals):  " + settingsPath + " " + c.problem), 0u) << c.damage << ": " << log;
        EXPECT_NE(log.find("; kept as " + kept + "; the settings start from the defaults\n"), std::string::npos)
            << c.damage << ": " << log;
        EXPECT_FALSE(FileExists(settingsPath)) << c.damage << ": the damaged file is out of the way";
    }
    // Checked after the last round, so that a later file overwriting an earlier copy would be
    // noticed.
    for (int i = 0; i < copies; ++i)
        EXPECT_EQ(ReadFile(settingsPath + ".damaged-" + std::to_string(i + 1)), cases[i].bytes) << cases[i].damage;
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
    // The entry has the path under which ReadVersionText looks for its text, the one that its
    // error line names.
    ASSERT_TRUE(BuildArchive({{"../200/ver.txt", std::vector<unsigned char>(version.begin(), version.end())}},
                             GlobalCipher, archive, error))
        << error;
    // Copied before the byte is flipped: the good archive later stands for the version text being
    // readable again.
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
    // A round saves under a known version, loads with the version text unreadable, saves again,
    // and at last loads with the good archive in place.
    for (const auto &c : cases) {
        Globals = GlobalSettings();
        Globals.ver = version;
        Globals.SoundVolume = 17;
        Globals.PlayerName = "Dana";
        SaveGlobals();
        const std::string saved = ReadFile(settingsPath);

        // Globals.ver falls back to its default here, so after the failed read the program does
        // not know that the file's version is its own.
        Globals = GlobalSettings();
        c.prepare();
        ::testing::internal::CaptureStderr();
        // Must come before LoadGlobals, as the program's version is settled by this read and the
        // settings are then loaded by it.
        EXPECT_FALSE(ReadVersionText()) << c.how;
        LoadGlobals();
        const std::string log = ::testing::internal::GetCapturedStderr();
        // Undoes the preparation for the next step. Removing a text file that was never written
        // merely fails, without effect.
        DataFile.Close();
        std::remove((folder.data + "ver.txt").c_str());
        // The line end of the version is written as \x0a, which keeps the message on one line.
        EXPECT_NE(log.find("The version text is unknown; the settings of " + settingsPath
                           + " (version [1.0.0\\x0a]) are used"),
                  std::string::npos)
            << c.how << ": " << log;
        EXPECT_EQ(Globals.SoundVolume, 17) << c.how;
        EXPECT_EQ(Globals.PlayerName, "Dana") << c.how;
        EXPECT_FALSE(FileExists(settingsPath + ".damaged-1")) << c.how;

        SaveGlobals();
        // Equal to the last byte, so the version in the file is still 1.0.0 and not the default
        // that Globals held after the reset.
        EXPECT_EQ(ReadFile(settingsPath), saved) << c.how << ": written back as it was";

        // With the version readable again the settings are all there.
        Globals = GlobalSettings();
        WriteFile(folder.bin + "data.dat", std::string(good.begin(), good.end()));
        ASSERT_TRUE(DataFile.Open("data.dat", build::AppTitle));
        EXPECT_TRUE(ReadVersionText());
        DataFile.Close();
        LoadGlobals();
        EXPECT_EQ(Globals.SoundVolume, 17) << c.how;
        // The next case has to start without an archive, or the version text would be found in it.
        std::remove((folder.bin + "data.dat").c_str());
    }
}

// The player's name becomes the saved game's file name: one that could not
// name a file (or could lead the path elsewhere) is replaced by the default
// name when it is read, with a log line, so that the game can always save.
TEST_F(GlobalsFileTest, APlayerNameThatCannotNameASavedGameGivesTheDefaultName)
{
    // Separators of both kinds, control characters, the empty name and names that are too long are
    // refused. The limit counts bytes and includes MaxPlayerNameLength itself, and letters beyond
    // ASCII are allowed.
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
        // A refused name costs only the name: the other settings of the file are still taken.
        EXPECT_EQ(1, Globals.Speed) << c.name;
        // For a name that is taken the line must be missing (npos); for a refused one it must open
        // the log (0).
        EXPECT_EQ(log.find("Error(LoadGlobals):  The player's name ["), c.taken ? std::string::npos : 0u)
            << c.name << ": " << log;
        if (!c.taken) {
            // The size is that of the name as stored, in bytes: "../../outside" is reported with
            // 13.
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
    // The folder does not exist, so the settings file cannot be created in it. The failure is
    // reported on standard output and the program goes on.
    platform::SetExeFolderForTests(folder.root + "/no such folder/");
    ::testing::internal::CaptureStdout();
    SaveGlobals();
    std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(std::string::npos, out.find("Error open file RainbowDrops_globals.sav\n")) << out;
    // The scratch folder is set again before the check, which looks there for a file written in
    // the wrong place.
    platform::SetExeFolderForTests(folder.bin);
    EXPECT_FALSE(FileExists(settingsPath));
}

TEST_F(GlobalsFileTest, VersionTextIsTheWholeFileByteForByte)
{
    // The carriage return and line feed belong to the version: nothing is trimmed, so texts that
    // differ only in their line end are different versions.
    WriteFile(folder.data + "ver.txt", "2.5 beta\r\n");
    EXPECT_TRUE(ReadVersionText());
    EXPECT_EQ("2.5 beta\r\n", Globals.ver);

    // The length is given because a C string would end at the zero byte. Reading has to go by the
    // file's size for the same reason.
    WriteFile(folder.data + "ver.txt", std::string("a\0b", 3));
    EXPECT_TRUE(ReadVersionText());
    EXPECT_EQ(std::string("a\0b", 3), Globals.ver);
}

TEST_F(GlobalsFileTest, MissingVersionTextIsLoggedAndTheVersionStays)
{
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(ReadVersionText());
    EXPECT_EQ("Error load from file [../200/ver.txt]\n", ::testing::internal::GetCapturedStderr());
    // The default from SetUp: a failed read leaves the version alone instead of emptying it.
    EXPECT_EQ("1.0", Globals.ver);
}
