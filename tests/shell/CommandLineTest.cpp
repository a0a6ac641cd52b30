/*
 * Checks the command line in two stages: what the parser makes of the arguments, and what the
 * choices then do to a run. The parsing tests feed argument lists to ParseCommandLine and compare
 * the action, mode, scale and error text, then hold the help text against the same parser. The run
 * tests skip the parser and put the choices straight into the options given to RunShell. A scene
 * standing in for the main window notes the mode it finds and posts Alt+Enter keys on later ticks.
 * The settings file is written before such a run and read back after it, with Globals cleared each
 * time so that only the file carries the choice across.
 */
#include "ShellTestSupport.h"

#include "clips/ClipLib.h"
#include "shell/CommandLine.h"
#include "shell/EventPump.h"
#include "shell/GlobalsFile.h"
#include "shell/Shell.h"
#include "shell/Video.h"

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Action = CommandLine::Action;

// The list is taken by value because the program name has to go in front: the parser expects
// argv[0] there and reads options from index 1. The rows can therefore leave it out, and an empty
// row means a bare start.
CommandLine Parse(std::vector<const char *> args)
{
    args.insert(args.begin(), "rainbowdrops");
    return ParseCommandLine(static_cast<int>(args.size()), args.data());
}

TEST(CommandLine, ReadsTheOptionsTheGnuWayAndNamesAMistake)
{
    const std::optional<bool> none;
    // In a Help or Version row the choices read before it are kept, as the scale 3 ahead of --help
    // shows. In an Error row they are dropped: --window followed by a bare --scale expects no
    // mode. A separate word after --scale is taken as its value whatever it looks like, so
    // --window there is an invalid scale and not an option.
    const struct {
        std::vector<const char *> args;
        Action action;
        std::optional<bool> fullScreen;
        int scale;
        std::string error;
    } cases[] = {
        {{}, Action::Run, none, 0, ""},
        {{"--fullscreen"}, Action::Run, true, 0, ""},
        {{"--window"}, Action::Run, false, 0, ""},
        {{"--window", "--fullscreen"}, Action::Run, true, 0, ""},
        {{"--fullscreen", "--window"}, Action::Run, false, 0, ""},
        {{"--scale=3"}, Action::Run, none, 3, ""},
        {{"--scale", "16"}, Action::Run, none, 16, ""},
        {{"--scale", "2", "--scale=5", "--window"}, Action::Run, false, 5, ""},
        {{"--window", "--"}, Action::Run, false, 0, ""},
        {{"--help"}, Action::Help, none, 0, ""},
        {{"--version"}, Action::Version, none, 0, ""},
        // Read in order: what comes first decides.
        {{"--help", "--no-such-option"}, Action::Help, none, 0, ""},
        {{"--version", "--help"}, Action::Version, none, 0, ""},
        {{"--scale=3", "--help", "--scale=0"}, Action::Help, none, 3, ""},
        {{"--no-such-option", "--help"}, Action::Error, none, 0, "unrecognized option '--no-such-option'"},
        {{"--no-such-option=1"}, Action::Error, none, 0, "unrecognized option '--no-such-option'"},
        // Names are never abbreviated nor folded.
        {{"--full"}, Action::Error, none, 0, "unrecognized option '--full'"},
        {{"--FULLSCREEN"}, Action::Error, none, 0, "unrecognized option '--FULLSCREEN'"},
        {{"-h"}, Action::Error, none, 0, "unrecognized option '-h'"},
        {{"--scale"}, Action::Error, none, 0, "option '--scale' needs a value"},
        {{"--window", "--scale"}, Action::Error, none, 0, "option '--scale' needs a value"},
        {{"--scale=0"}, Action::Error, none, 0, "invalid scale '0': give a whole number from 1 to 16"},
        {{"--scale", "17"}, Action::Error, none, 0, "invalid scale '17': give a whole number from 1 to 16"},
        {{"--scale", "-1"}, Action::Error, none, 0, "invalid scale '-1': give a whole number from 1 to 16"},
        {{"--scale=3x"}, Action::Error, none, 0, "invalid scale '3x': give a whole number from 1 to 16"},
        {{"--scale", "2 "}, Action::Error, none, 0, "invalid scale '2 ': give a whole number from 1 to 16"},
        {{"--scale", " 2"}, Action::Error, none, 0, "invalid scale ' 2': give a whole number from 1 to 16"},
        {{"--scale=+2"}, Action::Error, none, 0, "invalid scale '+2': give a whole number from 1 to 16"},
        {{"--scale=02"}, Action::Error, none, 0, "invalid scale '02': give a whole number from 1 to 16"},
        {{"--scale="}, Action::Error, none, 0, "invalid scale '': give a whole number from 1 to 16"},
        {{"--scale", "--window"}, Action::Error, none, 0, "invalid scale '--window': give a whole number from 1 to 16"},
        {{"--help=yes"}, Action::Error, none, 0, "option '--help' takes no value"},
        {{"--window=1"}, Action::Error, none, 0, "option '--window' takes no value"},
        {{"level3"}, Action::Error, none, 0, "unexpected argument 'level3'"},
        {{"-"}, Action::Error, none, 0, "unexpected argument '-'"},
        {{""}, Action::Error, none, 0, "unexpected argument ''"},
        {{"--", "--help"}, Action::Error, none, 0, "unexpected argument '--help'"},
        {{"--window", "--", "--"}, Action::Error, none, 0, "unexpected argument '--'"},
    };
    for (const auto &c : cases) {
        const CommandLine line = Parse(c.args);
        const std::string args = ::testing::PrintToString(c.args);
        EXPECT_EQ(c.action, line.action) << args << " " << line.error;
        EXPECT_EQ(c.fullScreen, line.fullScreen) << args;
        EXPECT_EQ(c.scale, line.scale) << args;
        EXPECT_EQ(c.error, line.error) << args;
    }
    // ErrorText adds the program name in front and the pointer to --help behind, so the messages
    // in the table above carry neither.
    EXPECT_EQ("rainbowdrops: unrecognized option '--x'\n"
              "Try 'rainbowdrops --help' for more information.\n",
              ErrorText("unrecognized option '--x'"));
}

TEST(CommandLine, TheHelpListsEveryOptionAndWhereTheFilesGo)
{
    const std::string help = HelpText("/home/player/.local/share/rainbowdrops/");
    EXPECT_EQ(0u, help.find("Usage: rainbowdrops [OPTION]...\n"));
    // The line break and indent in front, and the space behind, make each match an entry of the
    // option list and not a mention elsewhere in the text.
    for (const char *option : {"\n  --fullscreen ", "\n  --window ", "\n  --scale N ", "\n  --help ", "\n  --version "})
        EXPECT_NE(std::string::npos, help.find(option)) << option << "\n" << help;
    EXPECT_NE(std::string::npos, help.find("\n  /home/player/.local/share/rainbowdrops/\n")) << help;
    // Every option the help names is one the parser takes, with a value
    // where the help shows one.
    for (size_t at = help.find("\n  --"); at != std::string::npos; at = help.find("\n  --", at + 1)) {
        // The match starts at the line break, so adding 3 skips it and the two spaces of indent.
        // The head then runs from the dashes to the end of that line.
        std::istringstream head(help.substr(at + 3, help.find('\n', at + 3) - at - 3));
        std::string name;
        std::string value;
        head >> name >> value;
        // For an option without a value the second word is the start of its description, so only
        // an exact N counts as a value.
        const bool takesValue = value == "N";
        const CommandLine line = takesValue ? Parse({name.c_str(), "2"}) : Parse({name.c_str()});
        EXPECT_NE(Action::Error, line.action) << name << ": " << line.error;
    }
    EXPECT_EQ(std::string::npos, help.find("\t"));
}

// The real start-up and shutdown with plain screens: the main window runs
// the test's code on its ticks.
class RunChoiceTest : public shelltest::ShellRunTest {
protected:
    void SetUp() override
    {
        ShellRunTest::SetUp();
        options.stages.createIntro = nullptr;
        options.stages.createMainWindow = [this](SDL_Surface *screen, bool) {
            auto *scene = new shelltest::RecordingScene(journal, "main", screen);
            // The tick handler reads the fixture's fields when it runs, so a case can set
            // altEnterPresses just before its run without building the options again.
            scene->onTick = [this](shelltest::RecordingScene &s) { OnMainTick(s.ticks); };
            return scene;
        };
    }

    void OnMainTick(int tick)
    {
        // The mode is noted on the first tick, before the first key goes out on tick 2, so it is
        // the mode the run opened with and not the result of a switch.
        if (tick == 1)
            shownFullScreen = DisplaySurface() && (DisplaySurface()->flags & SDL_FULLSCREEN) != 0;
        // Presses go out on even ticks, one tick apart from each other: for two presses the limit
        // is 2 + 4 = 6, which gives ticks 2 and 4. With none the limit is 2 and nothing is sent.
        if (tick >= 2 && tick < 2 + 2 * altEnterPresses && tick % 2 == 0) {
            shelltest::PushKey(SDL_KEYDOWN, SDLK_RETURN, KMOD_LALT);
            shelltest::PushKey(SDL_KEYUP, SDLK_RETURN, KMOD_LALT);
        }
    }

    // Runs the game once with the stored choice and the command line's, and
    // gives the choice the settings file holds afterwards.
    bool StoredAfterRun(bool stored, std::optional<bool> wanted)
    {
        Globals.FullScreen = stored;
        SaveGlobals();
        // Clearing the settings in memory leaves the saved file as the only place the stored
        // choice can come from.
        Globals = GlobalSettings();
        options.fullScreen = wanted;
        ::testing::internal::CaptureStderr();
        ::testing::internal::CaptureStdout();
        EXPECT_EQ(0, RunShell(options));
        ::testing::internal::GetCapturedStdout();
        ::testing::internal::GetCapturedStderr();
        // Cleared again before loading, so that the result is what the run left in the file and
        // not what it left in memory.
        Globals = GlobalSettings();
        LoadGlobals();
        return Globals.FullScreen;
    }

    std::vector<std::string> journal;
    int altEnterPresses = 0;
    bool shownFullScreen = false;
};

// The stored choice changes only when the player ends in another mode than the run began with.
// Stored full screen, wanted window and two presses goes window, full, window, and full screen
// stays stored; stored and wanted full screen with one press ends in a window, and that is stored.
TEST_F(RunChoiceTest, TheCommandLinesModeHoldsForOneRunAndASwitchInItIsStored)
{
    const struct {
        bool stored;
        std::optional<bool> wanted;
        int altEnterPresses;
        bool shown;
        bool storedAfter;
    } cases[] = {
        {true, false, 0, false, true},
        {false, true, 0, true, false},
        {true, std::nullopt, 0, true, true},
        // Alt+Enter is the player's choice, stored as it always is.
        {false, false, 1, false, true},
        {true, true, 1, true, false},
        {true, std::nullopt, 1, true, false},
        // Switched there and back: the run's mode again, so nothing chosen.
        {true, false, 2, false, true},
    };
    for (const auto &c : cases) {
        // All cases run in one process, so the video mode is reset before each to keep a switch
        // made in one from reaching the next.
        ResetVideoModeForTests();
        altEnterPresses = c.altEnterPresses;
        const bool after = StoredAfterRun(c.stored, c.wanted);
        const std::string label = "stored " + std::to_string(c.stored) + ", wanted "
            + (c.wanted ? std::to_string(*c.wanted) : "none") + ", Alt+Enter " + std::to_string(c.altEnterPresses);
        EXPECT_EQ(c.shown, shownFullScreen) << label;
        EXPECT_EQ(c.storedAfter, after) << label;
    }
}

// Takes FullScreenForRun through its steps by hand, without RunShell: Apply puts the run's mode
// into Globals, DisplayOpened is called once Globals shows what the display really gave, and
// Restore comes last. A refusal must not pass for a switch by the player.
TEST_F(RunChoiceTest, AFullScreenRefusedForTheRunLeavesTheStoredChoice)
{
    FullScreenForRun run(true);
    Globals.FullScreen = false;
    run.Apply();
    EXPECT_TRUE(Globals.FullScreen);
    // The display refused full screen and opened a window.
    Globals.FullScreen = false;
    run.DisplayOpened();
    run.Restore();
    EXPECT_FALSE(Globals.FullScreen);
}

TEST_F(RunChoiceTest, TheCommandLinesScaleTakesThePlaceOfTheVariable)
{
    // The variable and the option get different scales, 2 and 4, so the result tells which of them
    // won.
    setenv(ScaleVariable, "2", 1);
    options.scale = 4;
    int scale = 0;
    // The scale is read while the window is being created, when the display is already open. It
    // starts at 0, so a factory that is never called fails the check too.
    options.stages.createMainWindow = [&scale](SDL_Surface *screen, bool) {
        scale = CurrentDisplayGeometry().scale;
        return new LEngine(screen, 0, 0, ScreenWidth, ScreenHeight, false);
    };
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(0, RunShell(options));
    const std::string log = ::testing::internal::GetCapturedStderr();
    // Removed before the checks so that later tests in this process do not inherit the scale.
    unsetenv(ScaleVariable);
    EXPECT_EQ(4, scale);
    EXPECT_NE(std::string::npos, log.find("screen enlarged 4 times")) << log;
}

} // namespace
