#include "base/Platform.h"
#include "shell/Shell.h"

int main()
{
    // Everything the game writes goes to one file, beside it or in the
    // player's folder; a player who reports a problem sends that file.
    platform::RedirectStdStreams(UserFilePath("stdout.txt"));
    return RunShell();
}
