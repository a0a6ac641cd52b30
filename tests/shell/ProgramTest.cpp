// The built program itself, started as a player starts it, on the dummy
// drivers: its command line, and one copy at a time.

#include "ShellTestSupport.h"

#include "BuildConfig.h"
#include "storage/Blowfish.h"
#include "support/HostilePictures.h"
#include "support/SaveFiles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::string Game = RD_TEST_GAME;
const std::string BuiltArchive = fs::path(RD_TEST_GAME).parent_path() / "data.dat";
const std::string BuiltLooseData = fs::path(RD_TEST_GAME).parent_path().parent_path() / "200";

using shelltest::ReadFile;

// A copy of the game in a scratch folder of its own: a portable copy, so it
// keeps its files beside itself. Its home folder is empty. The copy's own
// folder is the scratch folder's "bin", or "bin" under the folders nest
// names there.
class GameCopy {
public:
    explicit GameCopy(const std::string &nest = "")
        : root(scratch.root),
          folder(nest.empty() ? scratch.bin : scratch.root + "/" + nest + "/bin/"),
          home(scratch.root + "/home")
    {
        fs::create_directories(home);
        fs::create_directories(folder);
        exe = folder + "rainbowdrops";
        fs::copy_file(Game, exe);
    }
    ~GameCopy() { Stop(); }
    GameCopy(const GameCopy &) = delete;
    GameCopy &operator=(const GameCopy &) = delete;

    bool AddData()
    {
        std::error_code error;
        return fs::copy_file(BuiltArchive, folder + "data.dat", error);
    }

    // The build's loose data (links to its files) in the "200" folder beside
    // the copy's folder, which the game reads without an archive, with the
    // file name in it replaced by bytes.
    bool AddLooseData(const std::string &name, const std::string &bytes)
    {
        const std::string data = fs::path(folder).parent_path().parent_path() / "200";
        std::error_code error;
        for (fs::recursive_directory_iterator it(BuiltLooseData, error), end; !error && it != end;
             it.increment(error)) {
            const fs::path to = data / fs::relative(it->path(), BuiltLooseData);
            if (it->is_directory())
                fs::create_directories(to, error);
            else
                fs::create_symlink(it->path(), to, error);
        }
        if (error || !fs::is_symlink(data + "/" + name))
            return false;
        fs::remove(data + "/" + name);
        shelltest::WriteFile(data + "/" + name, bytes);
        return true;
    }

    // The player's saved game of a game in play: the one a recorded session
    // ends in.
    bool AddSavedGame()
    {
        const fs::path recorded = fs::path(__FILE__).parent_path() / "recordings" / "play-quit-resume.save";
        const savefiles::Pairs pairs = savefiles::ReadPairsText(recorded);
        SetKey(GlobalCipher, reinterpret_cast<const unsigned char *>(build::AppTitle),
               static_cast<int>(std::strlen(build::AppTitle)));
        return !pairs.empty() && savefiles::WritePairs(folder + savefiles::FileName("Manager"), pairs);
    }

    // Starts the copy with these arguments; its standard output and error
    // go to the given files (or nowhere). Launch starts the copy that the
    // calls below wait for and stop.
    pid_t Start(const std::vector<std::string> &args, const std::string &out = "/dev/null",
                const std::string &err = "/dev/null")
    {
        std::vector<std::string> env = {"HOME=" + home, "PATH=/usr/bin:/bin", "SDL_VIDEODRIVER=dummy",
                                        "SDL_AUDIODRIVER=dummy"};
        // The sanitizer builds' settings and the media library the tests run
        // on (another one through LD_LIBRARY_PATH) reach the program.
        for (const char *name : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS", "LD_LIBRARY_PATH"}) {
            if (const char *value = std::getenv(name))
                env.push_back(std::string(name) + "=" + value);
        }
        std::vector<char *> argv = {const_cast<char *>(exe.c_str())};
        for (const std::string &arg : args)
            argv.push_back(const_cast<char *>(arg.c_str()));
        argv.push_back(nullptr);
        std::vector<char *> envp;
        for (std::string &entry : env)
            envp.push_back(entry.data());
        envp.push_back(nullptr);

        const pid_t child = fork();
        if (child == 0) {
            const int in = open("/dev/null", O_RDONLY);
            const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (chdir(root.c_str()) != 0 || in < 0 || o < 0 || e < 0 || dup2(in, 0) < 0 || dup2(o, 1) < 0
                || dup2(e, 2) < 0)
                _exit(127);
            execve(argv[0], argv.data(), envp.data());
            _exit(127);
        }
        return child;
    }

    // Starts the copy to play: its output file of the run before is
    // removed first, so that waiting for the new one's lines waits for them.
    pid_t Launch(const std::vector<std::string> &args)
    {
        fs::remove(folder + "stdout.txt");
        running = Start(args);
        return running;
    }

    // The exit code, or -1 when the program did not end in time or was
    // killed by a signal.
    int Wait(pid_t pid, int seconds = 60)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        int status = 0;
        while (waitpid(pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
                return -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (pid == running)
            running = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // Waits until the running copy's output file holds text.
    bool WaitForOutput(const std::string &text, int seconds = 60)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (ReadFile(folder + "stdout.txt").find(text) == std::string::npos) {
            if (std::chrono::steady_clock::now() > deadline || waitpid(running, nullptr, WNOHANG) != 0)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }

    // Asks the running copy to quit as the window manager does (each request
    // closes one screen) until it says it ends; its exit code. No request
    // follows the exit lines: the media library no longer turns the signal
    // into a request then, and it would kill the process.
    int Quit()
    {
        const pid_t pid = running;
        for (int request = 0; request < 120; ++request) {
            if (ReadFile(folder + "stdout.txt").find("Exit. Ok.") != std::string::npos)
                break;
            kill(pid, SIGTERM);
            for (int i = 0; i < 25; ++i) {
                int status = 0;
                if (waitpid(pid, &status, WNOHANG) == pid) {
                    running = -1;
                    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        }
        return Wait(pid);
    }

    void Stop()
    {
        if (running > 0) {
            kill(running, SIGKILL);
            waitpid(running, nullptr, 0);
            running = -1;
        }
    }

    // Each file of the folder with its bytes.
    std::map<std::string, std::string> Files() const
    {
        std::map<std::string, std::string> files;
        for (const auto &entry : fs::directory_iterator(folder))
            files[entry.path().filename()] = ReadFile(entry.path());
        return files;
    }

private:
    fixtures::ScratchFolder scratch;

public:
    std::string root;
    std::string folder;
    std::string home;
    std::string exe;
    pid_t running = -1;
};

struct Answer {
    int code = -1;
    std::string out;
    std::string err;
};

Answer Ask(GameCopy &game, const std::vector<std::string> &args)
{
    Answer answer;
    const std::string out = game.root + "/answer.out";
    const std::string err = game.root + "/answer.err";
    answer.code = game.Wait(game.Start(args, out, err));
    answer.out = ReadFile(out);
    answer.err = ReadFile(err);
    return answer;
}

std::string Mistake(const std::string &error)
{
    return "rainbowdrops: " + error + "\nTry 'rainbowdrops --help' for more information.\n";
}

TEST(Program, AnswersItsCommandLineBeforeOpeningOrWritingAnything)
{
    GameCopy game;
    const auto before = game.Files();
    const std::string help = "Usage: rainbowdrops [OPTION]...\n";
    const std::string version = std::string("Rainbow Drops ") + build::VersionText + "\n";
    const struct {
        std::vector<std::string> args;
        int code;
        std::string outStart;
        std::string err;
    } cases[] = {
        {{"--help"}, 0, help, ""},
        {{"--version"}, 0, version, ""},
        {{"--window", "--scale=2", "--help"}, 0, help, ""},
        {{"--version", "--no-such-option"}, 0, version, ""},
        {{"--no-such-option"}, 2, "", Mistake("unrecognized option '--no-such-option'")},
        {{"--no-such-option", "--help"}, 2, "", Mistake("unrecognized option '--no-such-option'")},
        {{"--win"}, 2, "", Mistake("unrecognized option '--win'")},
        {{"-h"}, 2, "", Mistake("unrecognized option '-h'")},
        {{"--scale"}, 2, "", Mistake("option '--scale' needs a value")},
        {{"--scale", "0"}, 2, "", Mistake("invalid scale '0': give a whole number from 1 to 16")},
        {{"--scale=17"}, 2, "", Mistake("invalid scale '17': give a whole number from 1 to 16")},
        {{"--scale=two"}, 2, "", Mistake("invalid scale 'two': give a whole number from 1 to 16")},
        {{"--fullscreen=yes"}, 2, "", Mistake("option '--fullscreen' takes no value")},
        {{"--version=2"}, 2, "", Mistake("option '--version' takes no value")},
        {{"level3"}, 2, "", Mistake("unexpected argument 'level3'")},
        {{"--", "--help"}, 2, "", Mistake("unexpected argument '--help'")},
    };
    for (const auto &c : cases) {
        const Answer answer = Ask(game, c.args);
        const std::string args = ::testing::PrintToString(c.args);
        EXPECT_EQ(c.code, answer.code) << args << "\n" << answer.err;
        EXPECT_EQ(0u, answer.out.find(c.outStart)) << args << "\n" << answer.out;
        EXPECT_EQ(c.code == 0, !answer.out.empty()) << args;
        EXPECT_EQ(c.err, answer.err) << args;
    }
    EXPECT_EQ(before, game.Files()) << "the answers wrote into the game's folder";

    const Answer help2 = Ask(game, {"--help"});
    EXPECT_NE(std::string::npos, help2.out.find("\n  " + game.folder + "\n")) << help2.out;
    const Answer version2 = Ask(game, {"--version"});
    EXPECT_NE(std::string::npos, version2.out.find("MIT licence")) << version2.out;
}

// The options of the manual page's OPTIONS section.
std::set<std::string> ManualOptions()
{
    const std::string page = ReadFile(RD_TEST_MANUAL);
    const size_t begin = page.find("\n.SH OPTIONS\n");
    const size_t end = page.find("\n.SH ", begin + 1);
    std::set<std::string> options;
    const std::regex option(R"(\n\.BI? \\-\\-([a-z]+))");
    const std::string section = page.substr(begin, end - begin);
    for (std::sregex_iterator it(section.begin(), section.end(), option), last; it != last; ++it)
        options.insert("--" + (*it)[1].str());
    return options;
}

TEST(Program, TheManualPageAndTheHelpNameTheSameOptions)
{
    GameCopy game;
    const Answer answer = Ask(game, {"--help"});
    std::set<std::string> help;
    const std::regex option(R"(\n  (--[a-z]+))");
    for (std::sregex_iterator it(answer.out.begin(), answer.out.end(), option), last; it != last; ++it)
        help.insert((*it)[1].str());
    EXPECT_EQ(5u, help.size()) << answer.out;
    EXPECT_EQ(help, ManualOptions());
}

TEST(Program, RunsWithTheModeAndScaleOfItsCommandLineForThatRunOnly)
{
    GameCopy game;
    if (!game.AddData())
        GTEST_SKIP() << "no data.dat beside the built game";
    const struct {
        std::vector<std::string> args;
        std::string display;
    } runs[] = {
        {{"--window", "--scale=2"}, "Display 640x480 window, screen enlarged 2 times"},
        // The stored choice is still full screen.
        {{}, " full screen, screen enlarged "},
        {{"--scale", "3", "--fullscreen", "--"}, " full screen, screen enlarged 3 times"},
        {{"--window"}, " window, screen enlarged "},
    };
    for (const auto &run : runs) {
        const std::string args = ::testing::PrintToString(run.args);
        game.Launch(run.args);
        ASSERT_TRUE(game.WaitForOutput("\nDisplay ")) << args << "\n" << ReadFile(game.folder + "stdout.txt");
        EXPECT_NE(std::string::npos, ReadFile(game.folder + "stdout.txt").find(run.display)) << args;
        EXPECT_EQ(0, game.Quit()) << args << "\n" << ReadFile(game.folder + "stdout.txt");
    }
}

TEST(Program, ASecondCopyChangesNothingAndAKilledCopyBlocksNoStart)
{
    GameCopy game;
    if (!game.AddData())
        GTEST_SKIP() << "no data.dat beside the built game";
    const std::string output = game.folder + "stdout.txt";
    // A first run leaves its settings behind, and a game in play is saved.
    game.Launch({});
    ASSERT_TRUE(game.WaitForOutput("\nDisplay ")) << ReadFile(output);
    ASSERT_EQ(0, game.Quit()) << ReadFile(output);
    // Nothing saved yet is said plainly, as no error.
    const std::string first = ReadFile(output);
    EXPECT_NE(std::string::npos, first.find("No file RainbowDrops_globals.sav yet")) << first;
    EXPECT_EQ(std::string::npos, first.find("Error")) << first;
    ASSERT_TRUE(game.AddSavedGame());
    auto saved = game.Files();
    saved.erase("stdout.txt");
    ASSERT_EQ(1u, saved.count("RainbowDrops_globals.sav"));
    ASSERT_EQ(1u, saved.count("RainbowDrops_Manager.sav"));

    game.Launch({});
    ASSERT_TRUE(game.WaitForOutput("\nDisplay ")) << ReadFile(output);
    const std::string runningOutput = ReadFile(output);

    const Answer second = Ask(game, {});
    EXPECT_EQ(1, second.code);
    EXPECT_EQ("rainbowdrops: the game is already running with the files in " + game.folder + "\n", second.err);
    EXPECT_EQ("", second.out);
    auto now = game.Files();
    EXPECT_EQ(0u, now["stdout.txt"].find(runningOutput)) << "the running game's output was touched";
    now.erase("stdout.txt");
    EXPECT_EQ(saved, now);

    game.Stop();
    now = game.Files();
    now.erase("stdout.txt");
    EXPECT_EQ(saved, now);

    // The killed game's lock is gone with it; the next start reads the
    // files the first run saved.
    game.Launch({});
    ASSERT_TRUE(game.WaitForOutput("\nDisplay ")) << ReadFile(output);
    EXPECT_EQ(0, game.Quit()) << ReadFile(output);
    const std::string text = ReadFile(output);
    EXPECT_EQ(std::string::npos, text.find("Error open file RainbowDrops_globals.sav")) << text;
    EXPECT_EQ(std::string::npos, text.find("Error open file RainbowDrops_Manager.sav")) << text;
    EXPECT_NE(std::string::npos, text.find("Exit. Ok.")) << text;
}

// Whatever sits at the lock's name, a copy that cannot take the lock for
// certain does not start and changes nothing: another copy may be running
// unseen with these files, its output file among them.
TEST(Program, ACopyThatCannotTakeTheLockChangesNothingWhateverSitsAtItsName)
{
    GameCopy game;
    const std::string lock = game.folder + build::AppTitle + ".lock";
    shelltest::WriteFile(game.folder + "stdout.txt", "the output of a copy in play\n");
    shelltest::WriteFile(game.folder + "RainbowDrops_globals.sav", "settings");
    const std::string target = game.root + "/elsewhere";
    shelltest::WriteFile(target, "kept");
    // The regular files of the folder with their bytes (a FIFO is not read).
    const auto files = [&game] {
        std::map<std::string, std::string> bytes;
        for (const auto &entry : fs::directory_iterator(game.folder))
            if (entry.is_regular_file() && !entry.is_symlink())
                bytes[entry.path().filename()] = ReadFile(entry.path());
        return bytes;
    };
    const struct {
        const char *what;
        std::function<int()> make;
        fs::file_type type;
        const char *problem;
    } cases[] = {
        {"a symbolic link to a file", [&] { return symlink(target.c_str(), lock.c_str()); }, fs::file_type::symlink,
         "a symbolic link"},
        {"a symbolic link to the output file",
         [&] { return symlink((game.folder + "stdout.txt").c_str(), lock.c_str()); }, fs::file_type::symlink,
         "a symbolic link"},
        {"a dangling symbolic link", [&] { return symlink((game.root + "/none").c_str(), lock.c_str()); },
         fs::file_type::symlink, "a symbolic link"},
        {"a FIFO", [&] { return mkfifo(lock.c_str(), 0600); }, fs::file_type::fifo, "a FIFO"},
        {"a folder", [&] { return mkdir(lock.c_str(), 0700); }, fs::file_type::directory, "a folder"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(0, c.make());
        const auto before = files();
        const Answer answer = Ask(game, {});
        EXPECT_EQ(1, answer.code);
        EXPECT_EQ("rainbowdrops: cannot take the lock " + lock + ": it is " + c.problem
                      + "; another copy of the game may be running with the files in " + game.folder
                      + ", so this one does not start\n",
                  answer.err);
        EXPECT_EQ("", answer.out);
        EXPECT_EQ(before, files());
        EXPECT_EQ(c.type, fs::symlink_status(lock).type());
        EXPECT_EQ("kept", ReadFile(target));
        EXPECT_FALSE(fs::exists(game.root + "/none"));
        fs::remove(lock);
    }
}

// The folder the game writes to stops taking files during play (made
// read-only; root writes anywhere, so for root it is moved away): the save
// at quit goes to the player's folder and the log says so; the next start,
// with the folder back, resumes that game, not the older one beside the
// executable.
TEST(Program, ASaveItsFolderNoLongerTakesGoesToThePlayersFolderAndIsResumedNext)
{
    GameCopy game;
    if (!game.AddData())
        GTEST_SKIP() << "no data.dat beside the built game";
    const std::string name = savefiles::FileName("Manager");
    const std::string bin = game.folder;
    const std::string user = game.home + "/.local/share/rainbowdrops/";
    ASSERT_TRUE(game.AddSavedGame());
    const std::string resumed = "Resumed the saved game " + name + "\n";
    game.Launch({});
    ASSERT_TRUE(game.WaitForOutput(resumed)) << ReadFile(bin + "stdout.txt");

    const bool moved = geteuid() == 0;
    const std::string away = game.root + "/away/";
    ASSERT_EQ(0, moved ? rename(bin.c_str(), away.c_str()) : chmod(bin.c_str(), 0555));
    game.folder = moved ? away : bin;
    const int code = game.Quit();
    const std::string log = ReadFile(game.folder + "stdout.txt");
    game.folder = bin;
    ASSERT_EQ(0, moved ? rename(away.c_str(), bin.c_str()) : chmod(bin.c_str(), 0755));
    EXPECT_EQ(0, code) << log;
    EXPECT_NE(std::string::npos,
              log.find("Warning(LProperties::Create): " + name
                       + " cannot be written where this run keeps its files; it is saved as " + user + name
                       + " instead\n"))
        << log;
    ASSERT_TRUE(fs::is_regular_file(user + name));

    // An older game beside the executable, one the game would refuse if
    // it read it.
    shelltest::WriteFile(bin + name, "an older game");
    fs::last_write_time(bin + name, fs::last_write_time(user + name) - std::chrono::hours(1));
    game.Launch({});
    EXPECT_TRUE(game.WaitForOutput(resumed)) << ReadFile(bin + "stdout.txt");
    EXPECT_EQ(0, game.Quit()) << ReadFile(bin + "stdout.txt");
    EXPECT_FALSE(fs::exists(bin + name + ".damaged-1"));
}

std::string Bytes(const hostile::Bytes &bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

// A picture the game cannot use ends the run at once, whether it is needed
// before the sound has started or after: the sound and the display close in
// order, nothing is saved, the exit code is the data's own (255), and the
// player who started the game from a terminal reads why there.
TEST(Program, APictureItCannotUseEndsTheRunWithCode255AndSaysWhy)
{
    const std::string background = "Interface/Options/BG.jpg";
    const std::string font = "Game/fontSmall.gif";
    const struct {
        const char *what;
        std::string file;
        std::string bytes;
    } cases[] = {
        // The options' background is read while the intro plays, after the
        // sound has started; the first font before.
        {"a cut picture", background, ReadFile(BuiltLooseData + "/" + background).substr(0, 100)},
        {"a JPEG whose Huffman table overflows", background, Bytes(hostile::JpegWithHuffmanTables({300}))},
        {"a TGA header of 16383x16383 for the first font", font, Bytes(hostile::TgaHeader(16383, 16383))},
    };
    for (const auto &c : cases) {
        GameCopy game;
        if (!game.AddLooseData(c.file, c.bytes))
            GTEST_SKIP() << "no loose data beside the built game";
        const Answer answer = Ask(game, {});
        const std::string message = "Error loading file ../200/" + c.file + ". Please reinstall.";
        const std::string log = ReadFile(game.folder + "stdout.txt");
        EXPECT_EQ(255, answer.code) << c.what << "\n" << answer.err << log;
        EXPECT_EQ("rainbowdrops: " + message + "\n", answer.err) << c.what;
        EXPECT_NE(std::string::npos, log.find("\n" + message + "\n")) << c.what << "\n" << log;
        EXPECT_NE(std::string::npos, log.find("\nDisplay ")) << c.what << ": the display never opened\n" << log;
        EXPECT_EQ(std::string::npos, log.find("Exit. Ok.")) << c.what;
        EXPECT_EQ(0u, game.Files().count("RainbowDrops_globals.sav")) << c.what;
    }
}

// No path is too long for the game: a copy kept 400 bytes deep starts,
// plays and ends normally, with its files beside it.
TEST(Program, StartsAndEndsFromAFolderOfAnyDepth)
{
    const std::string deep = std::string(130, 'a') + "/" + std::string(130, 'b') + "/" + std::string(130, 'c');
    GameCopy game(deep);
    ASSERT_GE(game.folder.size(), 400u);
    if (!game.AddData())
        GTEST_SKIP() << "no data.dat beside the built game";
    game.Launch({});
    ASSERT_TRUE(game.WaitForOutput("\nDisplay ")) << ReadFile(game.folder + "stdout.txt");
    EXPECT_EQ(0, game.Quit());
    const std::string log = ReadFile(game.folder + "stdout.txt");
    EXPECT_EQ(std::string::npos, log.find("Please reinstall")) << log;
    EXPECT_NE(std::string::npos, log.find("Exit. Ok.")) << log;
    EXPECT_EQ(1u, game.Files().count("RainbowDrops_globals.sav"));
}

} // namespace
