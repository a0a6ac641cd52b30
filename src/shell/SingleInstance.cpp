/*
 * Keeps a second copy of the game from running on the same files. TakeSingleInstanceLock turns the
 * lock's result into go on or stop. Where no lock can be placed it goes on and stores the reason,
 * which LogSingleInstanceProblem writes out when called afterwards.
 */
#include "shell/SingleInstance.h"

#include "base/InstanceLock.h"
#include "base/Log.h"
#include "base/Platform.h"
#include "BuildConfig.h"
#include "shell/CommandLine.h"

namespace {

// Held until the process ends: released only after the exit handlers that
// still write into the output file have run.
platform::InstanceLock gameLock;
// Stays empty unless the game goes on without a lock.
std::string problem;

// The folder of a path, with its trailing '/'.
std::string FolderOf(const std::string &path)
{
    // The slash is kept: "a/b.lock" gives "a/". A path without one comes back whole.
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(0, slash + 1);
}

} // namespace

std::string LockFileName()
{
    return std::string(build::AppTitle) + ".lock";
}

bool TakeSingleInstanceLock()
{
    const std::string path = UserFilePath(LockFileName().c_str());
    switch (gameLock.Take(path.c_str())) {
    case platform::InstanceLock::Result::Taken:
        return true;
    case platform::InstanceLock::Result::HeldElsewhere:
        logs::Logf("%s: the game is already running with the files in %s\n", ProgramName, FolderOf(path).c_str());
        return false;
    case platform::InstanceLock::Result::Failed:
        logs::Logf("%s: cannot take the lock %s: %s; another copy of the game may be running with the files in %s, "
                   "so this one does not start\n",
                   ProgramName, path.c_str(), gameLock.Problem().c_str(), FolderOf(path).c_str());
        return false;
    case platform::InstanceLock::Result::NoPlace:
        // Stored rather than logged here; an empty path is replaced by the bare file name so the
        // message still names something.
        problem = (path.empty() ? LockFileName() : path) + ": " + gameLock.Problem();
        return true;
    }
    return false;
}

void LogSingleInstanceProblem()
{
    if (!problem.empty())
        logs::Logf("Warning: no lock at %s; the game writes nothing in that folder either\n", problem.c_str());
}
