// The game opens only regular files: a FIFO, device or folder where the
// settings, the saved game, the archive or a loose resource should be is
// refused without blocking, and saving never writes through one.

#include "storage/LDataFile.h"
#include "storage/LProperties.h"

#include "storage/StorageTestFolder.h"

#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Exit code of body run in a child process, or -1 when the child did not
// finish by itself (an alarm ends it after 5 s, as a blocked open would
// never return).
int InChild(const std::function<int()> &body)
{
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        alarm(5);
        _exit(body());
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid)
        return -2;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class SpecialFilesTest : public StorageTestFolder {
protected:
    std::string Data(const std::string &name) const { return (root / "200" / name).string(); }

    // Saves "settings.sav" holding one pair, as the game saves its files;
    // 1 when the save could not begin.
    int SaveOnePair(std::string value) const
    {
        LProperties file(cipher);
        if (!file.Create("settings.sav"))
            return 1;
        file.ExchangeString("", "key", value, 1);
        file.Close();
        return 0;
    }

    const BlowfishContext cipher = Keyed("RainbowDrops");

    static BlowfishContext Keyed(const char *key)
    {
        BlowfishContext ctx;
        SetKey(ctx, key);
        return ctx;
    }
};

} // namespace

TEST_F(SpecialFilesTest, NothingButARegularFileIsRead)
{
    using Lay = std::function<void(const std::string &path)>;
    const std::pair<const char *, Lay> kinds[] = {
        {"a FIFO", [](const std::string &path) { ASSERT_EQ(0, mkfifo(path.c_str(), 0600)); }},
        {"a link to a device", [](const std::string &path) { ASSERT_EQ(0, symlink("/dev/null", path.c_str())); }},
        {"a folder", [](const std::string &path) { ASSERT_EQ(0, mkdir(path.c_str(), 0700)); }},
    };
    struct Reader {
        const char *what;
        std::string path;
        std::function<bool()> refuses; // true when the read was refused
    };
    const Reader readers[] = {
        {"the settings or a saved game", Bin("settings.sav"),
         [this] {
             LProperties file(cipher);
             return !file.Load("settings.sav");
         }},
        {"the archive", Bin("data.dat"),
         [] {
             LDataFile archive;
             return !archive.Open("data.dat", "RainbowDrops") && !archive.ArchiveMode();
         }},
        {"a loose resource", Data("icon.bmp"),
         [] {
             LDataFile loose;
             unsigned char buffer[64];
             unsigned char *whole = nullptr;
             const bool refused = loose.FileSize("../200/icon.bmp") == -1
                 && loose.ReadFile("../200/icon.bmp", buffer, sizeof buffer) == -1
                 && loose.ReadFileAlloc("../200/icon.bmp", whole) == -1;
             LDataFile::FreeBuffer(whole);
             return refused;
         }},
    };
    for (const auto &[kind, lay] : kinds) {
        for (const Reader &reader : readers) {
            lay(reader.path);
            EXPECT_EQ(0, InChild([&reader] { return reader.refuses() ? 0 : 1; }))
                << reader.what << " as " << kind << " (-1: blocked)";
            std::error_code ignored;
            std::filesystem::remove(reader.path, ignored);
        }
    }
}

TEST_F(SpecialFilesTest, ALeftOverTemporaryIsReplacedNotWrittenThrough)
{
    // A FIFO at the temporary's name, with a reader waiting on it.
    const std::string temporary = Bin("settings.sav.tmp");
    ASSERT_EQ(0, mkfifo(temporary.c_str(), 0600));
    const int reader = open(temporary.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);

    EXPECT_EQ(0, InChild([this] { return SaveOnePair("kept"); }));
    char byte = 0;
    EXPECT_LE(read(reader, &byte, 1), 0) << "the image went into the FIFO";
    close(reader);

    LProperties file(cipher);
    std::string value;
    ASSERT_TRUE(file.Load("settings.sav"));
    EXPECT_TRUE(file.ExchangeString("", "key", value, 0));
    EXPECT_EQ("kept", value);
    EXPECT_FALSE(std::filesystem::exists(temporary));
}

TEST_F(SpecialFilesTest, ASaveLeavesAFifoAtTheFilesNameAlone)
{
    const std::string target = Bin("settings.sav");
    ASSERT_EQ(0, mkfifo(target.c_str(), 0600));
    EXPECT_EQ(0, InChild([this] { return SaveOnePair("new"); }));
    struct stat info;
    ASSERT_EQ(0, lstat(target.c_str(), &info));
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
    EXPECT_FALSE(std::filesystem::exists(target + ".tmp"));
}
