#include "base/Platform.h"
#include "shell/Shell.h"

int main()
{
    // Everything the game writes goes to one file beside it; a player who
    // reports a problem sends that file.
    platform::RedirectStdStreams(ExePath("stdout.txt"));
    return RunShell();
}
