#pragma once

#include <optional>
#include <string>

// The name the program gives itself in messages, as installed.
constexpr const char *ProgramName = "rainbowdrops";

// What the player asked for on the command line. The options hold for one
// run; nothing of them is stored.
struct CommandLine {
    enum class Action { Run, Help, Version, Error };
    Action action = Action::Run;
    // Full screen (true) or a window (false); empty: the stored choice.
    std::optional<bool> fullScreen;
    // Enlargement of the picture, 1..MaxDisplayScale; 0: as the scale
    // variable says, or chosen to fit the desktop.
    int scale = 0;
    // For Error: what is wrong, without the program's name.
    std::string error;
};

// Reads the arguments the GNU way, with long options only: "--scale=3" and
// "--scale 3" are the same, "--" ends the options, and names must be given
// in full. The arguments are read in order until --help, --version or the
// first mistake, which decides the action; the game takes no other
// arguments, so any that is not an option is a mistake.
CommandLine ParseCommandLine(int argc, const char *const *argv);

// The --help text; filesFolder is where this copy writes its files.
std::string HelpText(const std::string &filesFolder);

// The --version text.
std::string VersionText();

// The message for a mistaken command line, ending with where to find help.
std::string ErrorText(const std::string &error);

// Answers a command line that does not start the game: the help or the
// version on standard output (exit code 0, or 1 when it cannot be written),
// a mistake on standard error (exit code 2). Returns the exit code.
int AnswerCommandLine(const CommandLine &line);

// Makes a full-screen choice of the command line hold for one run: from
// the settings' load to their save, Globals.FullScreen follows the choice,
// then the stored choice comes back, unless the player switched the mode
// during the run (Alt+Enter, F4), which stores the mode switched to as
// always.
class FullScreenForRun {
public:
    explicit FullScreenForRun(std::optional<bool> wanted)
        : wanted(wanted)
    {
    }

    // After the settings are loaded.
    void Apply();
    // After the display has opened, which may have refused the mode.
    void DisplayOpened();
    // Before the settings are saved.
    void Restore();

private:
    std::optional<bool> wanted;
    bool stored = false;
    bool opened = false;
};
