/*
 * Keeps a private duplicate of the original standard error, so that a fatal message can still
 * reach it after descriptor 2 has been redirected. The duplicate has to be taken before that
 * redirection.
 */
#include "shell/FatalExit.h"

#include "audio/LMusic.h"
#include "audio/LSound.h"
#include "base/Log.h"
#include "shell/CommandLine.h"

#include <SDL/SDL.h>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int DataFailureExitCode = -1;

int startingStandardError = -1;

} // namespace

void KeepStartingStandardError()
{
    ForgetStartingStandardError();
    // Takes the lowest free descriptor above 2 and closes it on exec, so child programs do not
    // inherit it; a failure gives -1, which counts as none kept.
    startingStandardError = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
}

void ForgetStartingStandardError()
{
    if (startingStandardError >= 0)
        close(startingStandardError);
    startingStandardError = -1;
}

void TellStartingStandardError(const std::string &text)
{
    if (startingStandardError < 0)
        return;
    const std::string line = std::string(ProgramName) + ": " + text + "\n";
    size_t written = 0;
    while (written < line.size()) {
        // A write may take only part of the line, so the loop goes on from where it stopped.
        const ssize_t n = write(startingStandardError, line.data() + written, line.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        written += static_cast<size_t>(n);
    }
}

void EndRunOnDataFailure(const char *message)
{
    logs::Out(message);
    logs::Out("\n");
    TellStartingStandardError(message);
    // The same order as a normal end: the mixer's music and samples go
    // while the media library is still up.
    Music.Stop();
    Sound.Close();
    SDL_Quit();
    std::exit(DataFailureExitCode);
}
