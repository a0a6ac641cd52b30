/*
 * Turns the argument list into a CommandLine, answers those that need only text, and keeps a
 * full-screen choice out of the saved settings. Parsing goes argument by argument: FindOption
 * looks the name up in the Options table, Apply records its effect, and Mistake makes the error
 * result. The same table feeds HelpText, so a new entry shows up in the help, but a new id also
 * needs a case in Apply. FullScreenForRun works through Globals.FullScreen, and its calls must
 * come in order: Apply, DisplayOpened, Restore.
 */
#include "shell/CommandLine.h"

#include "base/Globals.h"
#include "base/Platform.h"
#include "BuildConfig.h"
#include "shell/DisplayGeometry.h"

#include <algorithm>
#include <cstdio>

namespace {

enum class OptionId { FullScreen, Window, Scale, Help, Version };

struct Option {
    const char *name;
    OptionId id;
    // Shown after the name in the help; null for an option without a value.
    const char *value;
    const char *help;
};

// The help lists the options in this order; the manual page lists the same.
const Option Options[] = {
    {"--fullscreen", OptionId::FullScreen, nullptr, "play full screen this time"},
    {"--window", OptionId::Window, nullptr, "play in a window this time"},
    {"--scale", OptionId::Scale, "N",
     "enlarge the 320x240 picture N times (1 to 16, in digits\n"
     "only) this time, as RAINBOWDROPS_SCALE=N does"},
    {"--help", OptionId::Help, nullptr, "show this help and exit"},
    {"--version", OptionId::Version, nullptr, "show the version and exit"},
};

// Width of the option column of the help, indentation included.
constexpr size_t HelpColumn = 16;

const Option *FindOption(const std::string &name)
{
    for (const Option &option : Options) {
        if (name == option.name)
            return &option;
    }
    return nullptr;
}

// Starts from a fresh CommandLine, so options taken before the mistake are dropped.
CommandLine Mistake(const std::string &error)
{
    CommandLine line;
    line.action = CommandLine::Action::Error;
    line.error = error;
    return line;
}

// Applies one option with its value (empty for options without one).
// False with the mistake in line when the value is not taken.
bool Apply(const Option &option, const std::string &value, CommandLine &line)
{
    // A later option overwrites an earlier one: after --fullscreen --window, fullScreen is false.
    switch (option.id) {
    case OptionId::FullScreen:
        line.fullScreen = true;
        return true;
    case OptionId::Window:
        line.fullScreen = false;
        return true;
    case OptionId::Scale:
        line.scale = ParseScaleText(value.c_str());
        // 0 means the text was refused; left in the result, it would read as no scale having been
        // asked for.
        if (line.scale == 0) {
            line = Mistake("invalid scale '" + value + "': give a whole number from 1 to "
                           + std::to_string(MaxDisplayScale));
            return false;
        }
        return true;
    case OptionId::Help:
        line.action = CommandLine::Action::Help;
        return true;
    case OptionId::Version:
        line.action = CommandLine::Action::Version;
        return true;
    }
    return true;
}

// Where this copy of the game writes its files, without making the folder.
std::string FilesFolder()
{
    if (platform::WritesBesideExe())
        return platform::ExeFolder();
    return platform::UserDataFolder();
}

bool Print(FILE *stream, const std::string &text)
{
    // A failed write sets the stream's error flag, which ferror reports below; the flush brings
    // out failures that buffering would hide until exit.
    std::fwrite(text.data(), 1, text.size(), stream);
    return std::fflush(stream) == 0 && !std::ferror(stream);
}

} // namespace

CommandLine ParseCommandLine(int argc, const char *const *argv)
{
    CommandLine line;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i] ? argv[i] : "";
        if (!optionsEnded && argument == "--") {
            optionsEnded = true;
            continue;
        }
        // A lone - or an empty argument is too short to be an option and ends as a mistake.
        const bool looksLikeOption = argument.size() > 1 && argument[0] == '-';
        if (optionsEnded || !looksLikeOption)
            return Mistake("unexpected argument '" + argument + "'");

        // For --scale=3, equals is 7, the name --scale and the value 3. Without an equals sign,
        // find gives npos and substr keeps the whole argument.
        const size_t equals = argument.find('=');
        const std::string name = argument.substr(0, equals);
        const Option *option = FindOption(name);
        if (!option)
            return Mistake("unrecognized option '" + name + "'");

        std::string value;
        if (equals != std::string::npos) {
            if (!option->value)
                return Mistake("option '" + name + "' takes no value");
            value = argument.substr(equals + 1);
        } else if (option->value) {
            if (i + 1 >= argc || !argv[i + 1])
                return Mistake("option '" + name + "' needs a value");
            // Takes the next argument whatever it looks like, so --scale --help offers --help as
            // the scale; stepping i keeps it from being read again as an option.
            value = argv[++i];
        }
        if (!Apply(*option, value, line) || line.action != CommandLine::Action::Run)
            return line;
    }
    return line;
}

std::string HelpText(const std::string &filesFolder)
{
    std::string text = std::string("Usage: ") + ProgramName + " [OPTION]...\n"
        + "Rainbow Drops: send falling drops to the tree in rainbow order.\n\n" + "Options:\n";
    for (const Option &option : Options) {
        std::string head = std::string("  ") + option.name;
        if (option.value)
            head += std::string(" ") + option.value;
        // At least two spaces follow the name: --fullscreen with its indentation is 14 characters,
        // so 16 fills the column exactly, while --scale N is 11 and is padded to 16.
        head.resize(std::max(head.size() + 2, HelpColumn), ' ');
        text += head;
        for (const char *c = option.help; *c; ++c) {
            text += *c;
            if (*c == '\n')
                text += std::string(HelpColumn, ' ');
        }
        text += '\n';
    }
    text += "\nThe full-screen and scale options hold for this run only; switching the\n"
            "mode with Alt+Enter while playing stores the new choice.\n\n"
            "The settings, the saved games and the diagnostics file stdout.txt are\n"
            "written in\n  "
        + (filesFolder.empty() ? std::string("the executable's folder") : filesFolder)
        + "\nOnly one copy of the game runs with these files at a time.\n\n"
          "Exit status: 0 after a normal end, 1 when the game cannot start or is\n"
          "already running, 2 for a mistaken command line, 255 when a picture of\n"
          "the game cannot be loaded (reinstall the game).\n";
    return text;
}

std::string VersionText()
{
    return std::string("Rainbow Drops ") + build::VersionText + "\n"
        + "Copyright 2026 The Rainbow Drops developers\n"
          "MIT licence: free to use, copy, change and share, with no warranty.\n";
}

std::string ErrorText(const std::string &error)
{
    return std::string(ProgramName) + ": " + error + "\nTry '" + ProgramName + " --help' for more information.\n";
}

int AnswerCommandLine(const CommandLine &line)
{
    switch (line.action) {
    case CommandLine::Action::Help:
        return Print(stdout, HelpText(FilesFolder())) ? 0 : 1;
    case CommandLine::Action::Version:
        return Print(stdout, VersionText()) ? 0 : 1;
    case CommandLine::Action::Error:
        Print(stderr, ErrorText(line.error));
        return 2;
    case CommandLine::Action::Run:
        break;
    }
    return 0;
}

void FullScreenForRun::Apply()
{
    if (!wanted)
        return;
    // Taken before the overwrite; a second call would save the command line's choice as the stored
    // one.
    stored = Globals.FullScreen;
    Globals.FullScreen = *wanted;
}

// Restore compares with this value, not with wanted, so a refused mode is not mistaken for a
// switch by the player.
void FullScreenForRun::DisplayOpened()
{
    opened = Globals.FullScreen;
}

// With a window stored and --fullscreen given, a run left full screen puts false back. With full
// screen stored as well, a switch to a window differs from opened and is kept; switching there and
// back counts as no switch.
void FullScreenForRun::Restore()
{
    // A mode other than the one the run opened with is the player's doing.
    if (wanted && Globals.FullScreen == opened)
        Globals.FullScreen = stored;
}
