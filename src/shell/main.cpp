#include "base/Platform.h"
#include "clips/ClipLib.h"
#include "shell/CommandLine.h"
#include "shell/FatalExit.h"
#include "shell/Shell.h"
#include "shell/SingleInstance.h"

int main(int argc, char **argv)
{
    // Answered on the terminal, before anything is opened or written.
    const CommandLine line = ParseCommandLine(argc, argv);
    if (line.action != CommandLine::Action::Run)
        return AnswerCommandLine(line);

    // The lock comes first: a second copy must change nothing, not even
    // empty the running game's output file by opening it.
    if (!TakeSingleInstanceLock())
        return 1;

    // Everything the game writes goes to one file, beside it or in the
    // player's folder; a player who reports a problem sends that file.
    KeepStartingStandardError();
    if (!platform::RedirectStdStreams(UserFilePath("stdout.txt")))
        ForgetStartingStandardError();
    LogSingleInstanceProblem();
    ClipLib::SetFailureHook(&EndRunOnDataFailure);

    ShellOptions options;
    options.fullScreen = line.fullScreen;
    options.scale = line.scale;
    return RunShell(options);
}
