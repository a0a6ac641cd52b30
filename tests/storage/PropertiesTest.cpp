/*
 * Checks how LProperties keeps key and value pairs in an enciphered file, from the exact text
 * layout to damaged input, failed writes and a folder that stops taking files. A save runs Create,
 * then Exchange calls with direction 1, then Close, which puts the file in place. A read runs Load
 * and then the same Exchange calls with direction 0. ImageOf and WriteImage go beneath that
 * interface, so a test can compare the deciphered text or plant a malformed one in a valid frame.
 */
#include "storage/LProperties.h"

#include "base/Platform.h"
#include "storage/StorageTestFolder.h"

#include <chrono>
#include <climits>
#include <csignal>
#include <cstring>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Returns the keyed context by value, so that a const object can be initialised from it in a
// single expression.
BlowfishContext KeyContext(const char *key)
{
    BlowfishContext ctx;
    SetKey(ctx, key);
    return ctx;
}

// Keyed during static initialisation and const from then on, so the tests can share it without
// affecting each other.
const BlowfishContext TestCipher = KeyContext("RainbowDrops");

class PropertiesTest : public StorageTestFolder {
protected:
    // The deciphered image of a property file beside the executable.
    std::string ImageOf(const std::string &name)
    {
        // Reads the whole file and undoes the frame with the test key. A result of zero or less
        // records a failure and gives an empty string, so the caller's comparison goes on without
        // touching an invalid range.
        std::vector<unsigned char> framed = ReadBytes(Bin(name));
        // The image is shorter than its frame (8 characters take 25 bytes in the file), so the
        // framed size plus 100 leaves room to spare.
        std::vector<unsigned char> plain(framed.size() + 100);
        int got = DecipherBuffer(framed.data(), int(framed.size()), plain.data(), int(plain.size()), TestCipher);
        EXPECT_GT(got, 0);
        return got > 0 ? std::string(plain.begin(), plain.begin() + got) : std::string();
    }

    // Writes an image framed with the test key, as a file beside the executable.
    void WriteImage(const std::string &name, const std::string &image)
    {
        // FramedSize gives the exact output length, and the assertion below requires
        // EncipherBuffer to return that same number. An image written here therefore passes the
        // frame checks, and only its text can be at fault.
        std::vector<unsigned char> framed(static_cast<size_t>(FramedSize(long(image.size()))));
        ASSERT_EQ(EncipherBuffer(reinterpret_cast<const unsigned char *>(image.data()), int(image.size()),
                                 framed.data(), int(framed.size()), TestCipher, false),
                  int(framed.size()));
        WriteBytes(Bin(name), framed);
    }

    // Saves the given string pairs as one file.
    void Save(const std::string &name, const std::vector<std::pair<std::string, std::string>> &pairs)
    {
        // A failed assertion leaves only this helper, not the calling test, which would then go on
        // without the file.
        ASSERT_TRUE(file.Create(name.c_str()));
        // Each pair is copied because ExchangeString takes the value as something it can also fill
        // when fetching, and the elements of the const vector cannot be passed that way.
        for (auto pair : pairs)
            file.ExchangeString("", pair.first.c_str(), pair.second, 1);
        file.Close();
    }

    // gtest builds a new fixture for each test, so ok and problem do not leak between tests.
    // Within one test the same object does both saving and loading, and a Load must replace
    // whatever the previous save left in it.
    LProperties file{TestCipher};
};

} // namespace

TEST_F(PropertiesTest, PairTextAndFrame)
{
    ASSERT_TRUE(file.Create("settings.sav"));
    EXPECT_EQ(file.ok, 1);
    int volume = 64;
    EXPECT_TRUE(file.ExchangeInt("Globals.", "SoundVolume", volume, 1));
    file.Close();
    // Numbers are right-aligned in fields of 8 characters: first the pair count, then for each
    // pair the key length, the key, the value length and the value. Prefix and name are joined
    // into one key, here 8 + 11 = 19 characters, and the value 64 is stored as the 2 characters
    // "64", which is why the image ends in "264".
    const std::string image = "       1      19Globals.SoundVolume       264";
    EXPECT_EQ(ImageOf("settings.sav"), image);
    EXPECT_EQ(ReadBytes(Bin("settings.sav")).size(), size_t(FramedSize(long(image.size()))));
    // Once Close has succeeded, the temporary has become the real file and must be gone.
    EXPECT_FALSE(std::filesystem::exists(Bin("settings.sav.tmp")));
}

TEST_F(PropertiesTest, FileWithoutPairsIs25Bytes)
{
    Save("empty.sav", {});
    // With no pairs the image is just the 8-character count, and the frame brings that to 25
    // bytes. Such a file is still valid: it loads, but has no key to offer.
    EXPECT_EQ(ReadBytes(Bin("empty.sav")).size(), 25u);
    EXPECT_EQ(ImageOf("empty.sav"), "       0");
    ASSERT_TRUE(file.Load("empty.sav"));
    std::string value = "kept";
    EXPECT_FALSE(file.ExchangeString("", "any", value, 0));
    EXPECT_EQ(value, "kept");
}

TEST_F(PropertiesTest, DuplicateKeysKeepBothAndFetchTheFirst)
{
    // Storing a key a second time appends a pair and does not overwrite the first. The lookup
    // stops at the first match, so the value fetched is 1 although 2 was stored later.
    Save("dup.sav", {{"A", "1"}, {"A", "2"}});
    EXPECT_EQ(ImageOf("dup.sav"), "       2       1A       11       1A       12");
    ASSERT_TRUE(file.Load("dup.sav"));
    int value = 0;
    EXPECT_TRUE(file.ExchangeInt("", "A", value, 0));
    EXPECT_EQ(value, 1);
}

TEST_F(PropertiesTest, AdjacentIdenticalPairsAreWrittenOnce)
{
    // Only a pair equal to the one directly before it is dropped. Of the five pairs the second and
    // third A=1 vanish, while the last one stays because B=1 stands between, leaving a count of 3.
    Save("same.sav", {{"A", "1"}, {"A", "1"}, {"A", "1"}, {"B", "1"}, {"A", "1"}});
    EXPECT_EQ(ImageOf("same.sav"), "       3       1A       11       1B       11       1A       11");
}

TEST_F(PropertiesTest, RoundTripOfEveryType)
{
    ASSERT_TRUE(file.Create("game.sav"));
    // The explicit length of 12 covers the ten letters and blank, the zero byte and 0xff; without
    // it the string would end at the zero. Because the file stores lengths, such bytes must come
    // back intact.
    std::string name = std::string("Player one\0\xff", 12);
    long score = -1234567890L;
    int level = 7;
    bool tips = true, sound = false;
    int position[2] = {-3, 250};
    file.ExchangeString("Globals.", "PlayerName", name, 1);
    file.ExchangeLong("Game.", "Score", score, 1);
    file.ExchangeInt("Game.", "Level", level, 1);
    file.ExchangeBool("Globals.", "ShowTips", tips, 1);
    file.ExchangeBool("Globals.", "SoundOn", sound, 1);
    file.ExchangeIntPair("Globals.", "MainWindowPos", position, 1);
    EXPECT_EQ(file.ok, 1);
    file.Close();

    std::string gotName;
    // Each variable starts with a value different from the saved one, the two flags exactly
    // inverted, so a fetch that returned true without assigning would be noticed.
    long gotScore = 0;
    int gotLevel = 0, gotPosition[2] = {0, 0};
    bool gotTips = false, gotSound = true;
    ASSERT_TRUE(file.Load("game.sav"));
    EXPECT_EQ(file.ok, 1);
    EXPECT_TRUE(file.ExchangeString("Globals.", "PlayerName", gotName, 0));
    EXPECT_TRUE(file.ExchangeLong("Game.", "Score", gotScore, 0));
    EXPECT_TRUE(file.ExchangeInt("Game.", "Level", gotLevel, 0));
    EXPECT_TRUE(file.ExchangeBool("Globals.", "ShowTips", gotTips, 0));
    EXPECT_TRUE(file.ExchangeBool("Globals.", "SoundOn", gotSound, 0));
    EXPECT_TRUE(file.ExchangeIntPair("Globals.", "MainWindowPos", gotPosition, 0));
    EXPECT_EQ(file.ok, 1);
    EXPECT_EQ(gotName, name);
    EXPECT_EQ(gotScore, score);
    EXPECT_EQ(gotLevel, level);
    EXPECT_TRUE(gotTips);
    EXPECT_FALSE(gotSound);
    EXPECT_EQ(gotPosition[0], -3);
    EXPECT_EQ(gotPosition[1], 250);
    file.Close();
}

TEST_F(PropertiesTest, FetchedTextsConvertLikeTheCLibrary)
{
    // The values are stored as plain strings and fetched as other types, so this pins down the
    // conversion alone. A text that does not convert cleanly is not damage: the fetches still
    // return true, and ok and problem stay untouched.
    Save("texts.sav",
         {{"Bool2", "2"},
          {"Bool1", "1"},
          {"BoolLong", "10"},
          {"Number", "  -12abc"},
          {"Word", "abc"},
          {"Pair", "5 x"},
          {"PairBad", "y 6"},
          {"Huge", "99999999999999999999"},
          {"Tiny", "-99999999999"}});
    ASSERT_TRUE(file.Load("texts.sav"));
    // Starts as true so that the fetch of "2" has to change it. Only the text "1" gives true here;
    // "2" and "10" both give false, so a flag is not simply any number other than zero.
    bool flag = true;
    EXPECT_TRUE(file.ExchangeBool("", "Bool2", flag, 0));
    EXPECT_FALSE(flag);
    EXPECT_TRUE(file.ExchangeBool("", "Bool1", flag, 0));
    EXPECT_TRUE(flag);
    EXPECT_TRUE(file.ExchangeBool("", "BoolLong", flag, 0));
    EXPECT_FALSE(flag);
    // Leading blanks are skipped and the number ends at the first character that is no digit, so "
    // -12abc" gives -12. A text without digits, such as "abc" below, gives 0 and replaces the 99.
    long number = 99;
    EXPECT_TRUE(file.ExchangeLong("", "Number", number, 0));
    EXPECT_EQ(number, -12);
    int word = 99;
    EXPECT_TRUE(file.ExchangeInt("", "Word", word, 0));
    EXPECT_EQ(word, 0);
    // A pair is filled from left to right and stops at the first part that is no number. "5 x"
    // sets the first element and leaves the 2; "y 6" fails at once, so both elements keep what
    // they had.
    int pair[2] = {1, 2};
    EXPECT_TRUE(file.ExchangeIntPair("", "Pair", pair, 0));
    EXPECT_EQ(pair[0], 5);
    EXPECT_EQ(pair[1], 2);
    EXPECT_TRUE(file.ExchangeIntPair("", "PairBad", pair, 0));
    EXPECT_EQ(pair[0], 5);
    EXPECT_EQ(pair[1], 2);
    // Numbers beyond an int stop at its ends.
    EXPECT_TRUE(file.ExchangeInt("", "Huge", word, 0));
    // The 20 digits of "Huge" exceed even a 64-bit long, while "Tiny" fits one but not an int.
    // Both must be limited to the int range and not wrap round.
    EXPECT_EQ(word, INT_MAX);
    EXPECT_TRUE(file.ExchangeInt("", "Tiny", word, 0));
    EXPECT_EQ(word, INT_MIN);
    EXPECT_EQ(file.ok, 1);
    EXPECT_EQ(file.problem, "");
}

TEST_F(PropertiesTest, MissingKeysKeepTheValueAndClearOk)
{
    Save("keys.sav", {{"Globals.Speed", "3"}});
    ASSERT_TRUE(file.Load("keys.sav"));
    int speed = 1;
    // A key must match in full and in case: a longer name, a shorter one and one in lower case all
    // miss the stored "Globals.Speed". The last argument marks the key as allowed to be missing,
    // so ok stays 1.
    EXPECT_FALSE(file.ExchangeInt("Globals.", "SpeedX", speed, 0, true));
    EXPECT_EQ(file.ok, 1);
    EXPECT_FALSE(file.ExchangeInt("globals.", "speed", speed, 0, true));
    EXPECT_FALSE(file.ExchangeInt("Globals.", "Spee", speed, 0, true));
    EXPECT_EQ(speed, 1);
    EXPECT_EQ(file.ok, 1);
    // The key exists, yet direction 2 is neither a fetch (0) nor a store (1), so the call returns
    // false.
    EXPECT_FALSE(file.ExchangeInt("Globals.", "Speed", speed, 2, true));
    EXPECT_EQ(file.problem, "") << "a key allowed to be missing is no damage";
    EXPECT_FALSE(file.ExchangeInt("Globals.", "Missing", speed, 0));
    EXPECT_EQ(file.ok, 0);
    EXPECT_EQ(file.problem, "lacks the key Globals.Missing");
    // A later successful fetch still delivers its value but does not set ok back to 1. A caller
    // can therefore fetch a whole group of keys and test ok once at the end.
    EXPECT_TRUE(file.ExchangeInt("Globals.", "Speed", speed, 0));
    EXPECT_EQ(speed, 3);
    EXPECT_EQ(file.ok, 0);
    // The first reason stays; a refused value clears ok as a missing key does.
    file.Refuse("holds nonsense");
    EXPECT_EQ(file.problem, "lacks the key Globals.Missing");
    ASSERT_TRUE(file.Load("keys.sav"));
    EXPECT_EQ(file.problem, "");
    file.Refuse("holds nonsense");
    EXPECT_EQ(file.ok, 0);
    EXPECT_EQ(file.problem, "holds nonsense");
}

TEST_F(PropertiesTest, LoadOfAMissingFileFails)
{
    // A missing file is an ordinary first start, so it is reported on standard output and problem
    // stays empty, though ok is 0. LoadedPath still names the place where the file was looked for.
    testing::internal::CaptureStdout();
    EXPECT_FALSE(file.Load("nothing.sav"));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "No file nothing.sav yet: nothing saved to read\n");
    EXPECT_EQ(file.ok, 0);
    EXPECT_EQ(file.problem, "") << "no file is no damaged file";
    EXPECT_EQ(file.LoadedPath(), Bin("nothing.sav"));
    std::string value = "default";
    EXPECT_FALSE(file.ExchangeString("", "", value, 0));
    EXPECT_EQ(value, "default");
}

TEST_F(PropertiesTest, DamagedOrForeignFilesLoadNoPairs)
{
    Save("saved.sav", {{"A", "1"}});
    const std::vector<unsigned char> good = ReadBytes(Bin("saved.sav"));
    struct Case {
        const char *what;
        std::vector<unsigned char> bytes;
        const char *problem;
    };
    // One changed bit leaves the length intact and is caught by deciphering, while a file 3 bytes
    // shorter no longer has a possible framed length. That is why the two cases expect different
    // texts.
    std::vector<unsigned char> flipped = good, cut = good;
    flipped[4] ^= 0x20;
    cut.resize(cut.size() - 3);
    const char *const checksum = "does not decipher (its checksum or length is wrong)";
    const char *const foreign = "is no property file of this game (too short, or framed otherwise)";
    const Case cases[] = {
        {"block damaged", flipped, checksum},
        {"cut short", cut, foreign},
        {"plain text", Bytes("       1       1A       11"), foreign},
        {"empty", {}, foreign},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        WriteBytes(Bin("saved.sav"), c.bytes);
        EXPECT_FALSE(file.Load("saved.sav"));
        EXPECT_EQ(file.ok, 0);
        EXPECT_EQ(file.problem, c.problem);
        std::string value = "none";
        EXPECT_FALSE(file.ExchangeString("", "A", value, 0));
        EXPECT_EQ(value, "none");
    }
    WriteBytes(Bin("saved.sav"), good);
    // The bytes are the intact ones again, so the key alone makes this load fail.
    const BlowfishContext another = KeyContext("Another title");
    LProperties otherKey(another);
    EXPECT_FALSE(otherKey.Load("saved.sav"));
}

// Counts and lengths that run past the text end the parse; the pairs read
// before stay.
TEST_F(PropertiesTest, MalformedImagesAreReadUpToTheirEnd)
{
    struct Case {
        const char *what;
        std::string image;
        std::vector<std::string> kept;
        const char *problem;
    };
    // In "count beyond the pairs" the text ends after two of three promised pairs, so A and B stay
    // and the message names pair 3 of 3. "huge count" fills all 8 digits of its field but still
    // stops at pair 2, where the text ends. A negative or absent count gives no pairs at all.
    const Case cases[] = {
        {"count beyond the pairs",
         "       3       1A       11       1B       12",
         {"A", "B"},
         "ends inside pair 3 of 3"},
        {"key runs past the end", "       2       1A       11      40B", {"A"}, "ends inside pair 2 of 2"},
        {"value runs past the end", "       2       1A       11       1B    9999", {"A"}, "ends inside pair 2 of 2"},
        {"length field cut", "       2       1A       11     ", {"A"}, "ends inside pair 2 of 2"},
        {"negative length", "       1      -1A       11", {}, "ends inside pair 1 of 1"},
        {"huge count", "99999999       1A       11", {"A"}, "ends inside pair 2 of 99999999"},
        {"negative count", "      -5       1A       11", {}, "holds no pair count"},
        {"no count", "   ", {}, "holds no pair count"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        WriteImage("odd.sav", c.image);
        // Load succeeds although the text is malformed, because the frame was valid. Only problem
        // tells the caller that something was lost, so a true result does not mean a complete
        // file.
        EXPECT_TRUE(file.Load("odd.sav"));
        EXPECT_EQ(file.problem, c.problem);
        for (const char *key : {"A", "B"}) {
            std::string value;
            bool expected = std::find(c.kept.begin(), c.kept.end(), key) != c.kept.end();
            EXPECT_EQ(file.ExchangeString("", key, value, 0, true), expected) << key;
        }
        file.Close();
    }
}

TEST_F(PropertiesTest, CreateDoesNotTouchTheOldFileUntilClose)
{
    Save("game.sav", {{"A", "old"}});
    const std::vector<unsigned char> old = ReadBytes(Bin("game.sav"));
    ASSERT_TRUE(file.Create("game.sav"));
    std::string value = "new";
    file.ExchangeString("", "A", value, 1);
    // Neither Create nor the Exchange call may change the file: the pairs are gathered in memory
    // first, and until Close the old bytes must still be there.
    EXPECT_EQ(ReadBytes(Bin("game.sav")), old);
    file.Close();
    ASSERT_TRUE(file.Load("game.sav"));
    file.ExchangeString("", "A", value, 0);
    EXPECT_EQ(value, "new");
}

TEST_F(PropertiesTest, CreateInAMissingFolderFails)
{
    testing::internal::CaptureStdout();
    EXPECT_FALSE(file.Create("no/such/folder.sav"));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error open file no/such/folder.sav\n");
    EXPECT_EQ(file.ok, 0);
    // Close after a failed Create must do nothing, in particular not create the missing folders.
    file.Close();
    EXPECT_FALSE(std::filesystem::exists(Bin("no")));
}

// A write that fails half-way (here the file size limit, as a full disk
// would) leaves the old file byte for byte and no temporary behind.
TEST_F(PropertiesTest, FailedWriteKeepsTheOldFile)
{
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "the page's file system has no file size limit";
#endif
    Save("game.sav", {{"Game.Level", "4"}});
    const std::vector<unsigned char> old = ReadBytes(Bin("game.sav"));

    ASSERT_TRUE(file.Create("game.sav"));
    // The values alone come to 50 * 40 = 2000 characters, far above the 100 bytes allowed below,
    // so the write is certain to hit the limit.
    for (int i = 0; i < 50; ++i) {
        std::string value(40, char('a' + i % 26));
        file.ExchangeString("Game.", std::to_string(i).c_str(), value, 1);
    }
    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct rlimit small = saved;
    // Only the soft limit is lowered, since a process may raise that again up to the hard limit.
    small.rlim_cur = 100;
    // By default, exceeding the file size limit raises SIGXFSZ, which ends the process. With the
    // signal ignored, the write returns an error that Close can handle.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    file.Close();
    // Limit and handler are restored before the checks, because they apply to the whole process
    // and would disturb later writes.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(ReadBytes(Bin("game.sav")), old);
    EXPECT_FALSE(std::filesystem::exists(Bin("game.sav.tmp")));
    ASSERT_TRUE(file.Load("game.sav"));
    std::string level;
    EXPECT_TRUE(file.ExchangeString("Game.", "Level", level, 0));
    EXPECT_EQ(level, "4");
}

// The rename is the last step; when it fails the temporary goes away.
TEST_F(PropertiesTest, FailedRenameRemovesTheTemporary)
{
    // A plain file cannot be renamed onto a folder, so Close fails at its last step. The file
    // inside also means the folder cannot be removed as an empty one.
    std::filesystem::create_directories(Bin("game.sav"));
    WriteBytes(Bin("game.sav/inside"), Bytes("x"));
    ASSERT_TRUE(file.Create("game.sav"));
    file.Close();
    EXPECT_TRUE(std::filesystem::is_directory(Bin("game.sav")));
    EXPECT_FALSE(std::filesystem::exists(Bin("game.sav.tmp")));
}

// Where the files go is chosen once per run. When that folder stops taking
// files during play (made read-only; root writes anywhere, so for root it
// is moved away instead), the save goes to the user folder and says so, and
// the next start, with the folder back, reads the newer of the two.
TEST_F(PropertiesTest, ASaveTheFolderNoLongerTakesGoesToTheUserFolderAndIsReadNext)
{
    const std::string user = (root / "home").string() + "/";
    platform::SetUserDataFolderForTests(user);
    Save("game.sav", {{"Game.Level", "1"}});
    ASSERT_TRUE(std::filesystem::exists(Bin("game.sav")));
    // Set back by a minute so that the second save is clearly newer, even where file times are
    // coarse; the load below chooses by that time.
    const auto earlier = std::filesystem::last_write_time(Bin("game.sav")) - std::chrono::seconds(60);
    std::filesystem::last_write_time(Bin("game.sav"), earlier);

    const std::string bin = (root / "bin").string();
    const std::string away = bin + ".away";
    const bool moved = geteuid() == 0;
    ASSERT_EQ(0, moved ? rename(bin.c_str(), away.c_str()) : chmod(bin.c_str(), 0555));
    testing::internal::CaptureStderr();
    Save("game.sav", {{"Game.Level", "2"}});
    const std::string log = testing::internal::GetCapturedStderr();
    // Undone before the log is checked, so that a failing check does not leave a locked or moved
    // folder behind for the clean-up.
    ASSERT_EQ(0, moved ? rename(away.c_str(), bin.c_str()) : chmod(bin.c_str(), 0755));
    EXPECT_NE(std::string::npos,
              log.find("Warning(LProperties::Create): game.sav cannot be written where this run keeps its files; it is "
                       "saved as "
                       + user + "game.sav instead\n"))
        << log;

    // The next start writes beside the executable again.
    platform::SetExeFolderForTests(bin);
    ASSERT_TRUE(platform::WritesBesideExe());
    // Both folders now hold a game.sav, level 1 beside the executable and level 2 in the user
    // folder. The newer one must win although this run writes beside the executable.
    ASSERT_TRUE(file.Load("game.sav"));
    EXPECT_EQ(user + "game.sav", file.LoadedPath());
    std::string level;
    file.ExchangeString("Game.", "Level", level, 0);
    EXPECT_EQ("2", level);
    file.Close();
    platform::SetUserDataFolderForTests("");
}

TEST_F(PropertiesTest, GlobalInstanceUsesTheGlobalCipher)
{
    // The global cipher must be keyed before Properties writes. ImageOf deciphers with TestCipher,
    // which has the same key, so a readable image shows that Properties used the key set here.
    SetKey(GlobalCipher, "RainbowDrops");
    ASSERT_TRUE(Properties.Create("globals.sav"));
    int volume = 64;
    Properties.ExchangeInt("Globals.", "SoundVolume", volume, 1);
    Properties.Close();
    EXPECT_EQ(ImageOf("globals.sav"), "       1      19Globals.SoundVolume       264");
}

// A player's file that the game cannot use is moved aside whole, with one
// log line saying where and why. Every damaged file gets a name of its own
// (the copy of earlier versions, ".damaged", is the oldest); only the
// newest few stay, and each one removed is logged.
TEST_F(PropertiesTest, DamagedFilesAreKeptAsideWithALogLine)
{
    const std::string path = Bin("game.sav");
    WriteBytes(path + ".damaged", Bytes("from an earlier version"));
    // Its suffix is no number, so it must be neither counted as a copy nor removed.
    WriteBytes(path + ".damaged-x", Bytes("not a copy"));
    for (int i = 1; i <= DamagedCopiesKept + 2; ++i) {
        const std::string bytes = "damaged " + std::to_string(i);
        const std::string kept = path + ".damaged-" + std::to_string(i);
        WriteBytes(path, Bytes(bytes));
        testing::internal::CaptureStderr();
        EXPECT_TRUE(KeepDamagedFile("Test", path, "does not decipher", "a new game starts"));
        std::string expected =
            "Error(Test):  " + path + " does not decipher; kept as " + kept + "; a new game starts\n";
        // With a limit of 5, for instance, rounds 1 to 4 remove nothing, round 5 removes
        // ".damaged" and rounds 6 and 7 remove copies 1 and 2, which leaves 3 to 7.
        const int oldest = i - DamagedCopiesKept; // 0 is the earlier version's copy
        if (oldest >= 0)
            expected += "Error(Test):  " + path
                + (oldest == 0 ? std::string(".damaged") : ".damaged-" + std::to_string(oldest)) + " removed: only the "
                + std::to_string(DamagedCopiesKept) + " newest damaged copies are kept\n";
        EXPECT_EQ(testing::internal::GetCapturedStderr(), expected) << i;
        EXPECT_FALSE(std::filesystem::exists(path));
        EXPECT_EQ(ReadBytes(kept), Bytes(bytes));
    }
    EXPECT_FALSE(std::filesystem::exists(path + ".damaged"));
    for (int i = 1; i <= DamagedCopiesKept + 2; ++i)
        EXPECT_EQ(std::filesystem::exists(path + ".damaged-" + std::to_string(i)), i > 2) << i;
    EXPECT_EQ(ReadBytes(path + ".damaged-x"), Bytes("not a copy"));

    // A file that cannot be moved aside stays where it is, and the log says so.
    std::filesystem::remove(path);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(KeepDamagedFile("Test", path, "is odd", "the defaults are used"));
    const std::string log = testing::internal::GetCapturedStderr();
    // The next number is one above the highest copy, so the literal 8 follows from
    // DamagedCopiesKept + 2 being 7 and has to change along with that constant.
    EXPECT_EQ(log.find("Error(Test):  " + path + " is odd; it could not be kept as " + path + ".damaged-8 ("), 0u)
        << log;
    EXPECT_NE(log.find("); the defaults are used\n"), std::string::npos) << log;
    EXPECT_TRUE(std::filesystem::exists(path + ".damaged-3")) << "no copy goes for a file not kept";
}
