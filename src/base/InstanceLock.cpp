#include "base/InstanceLock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

std::string WhatItIs(mode_t mode)
{
    if (S_ISLNK(mode))
        return "it is a symbolic link";
    if (S_ISDIR(mode))
        return "it is a folder";
    if (S_ISFIFO(mode))
        return "it is a FIFO";
    if (S_ISSOCK(mode))
        return "it is a socket";
    return "it is a device";
}

// Errors of creating a file where nothing is at the name that mean the
// folder takes no new file at all.
bool FolderTakesNoFile(int error)
{
    return error == EACCES || error == EPERM || error == EROFS || error == ENOENT || error == ENOTDIR;
}

} // namespace

InstanceLock::~InstanceLock()
{
    Release();
}

InstanceLock::Result InstanceLock::Take(const char *path)
{
    if (fd >= 0)
        return Result::Taken;
    problem.clear();
    if (!path || !*path) {
        problem = "there is no place for it";
        return Result::NoPlace;
    }
    int opened = -1;
    const Result result = Open(path, opened);
    if (result != Result::Taken)
        return result;
    if (flock(opened, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        close(opened);
        if (error == EWOULDBLOCK)
            return Result::HeldElsewhere;
        problem = std::string("the system refused the lock (") + std::strerror(error) + ")";
        return Result::Failed;
    }
    fd = opened;
    return Result::Taken;
}

InstanceLock::Result InstanceLock::Open(const char *path, int &opened)
{
    // Readable by the owner only: whoever can open the file can lock it.
    // Non-blocking, so that a FIFO put in its place cannot stall the open.
    const int flags = O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
    opened = open(path, O_RDWR | O_CREAT | flags, 0600);
    const int error = errno;
    // A lock file that may only be read (or lies on a read-only file system)
    // locks as well.
    if (opened < 0 && (error == EACCES || error == EPERM || error == EROFS))
        opened = open(path, O_RDONLY | flags);
    struct stat info;
    if (opened < 0) {
        if (lstat(path, &info) != 0 && FolderTakesNoFile(error)) {
            problem = std::string("it cannot be made (") + std::strerror(error) + ")";
            return Result::NoPlace;
        }
        if (lstat(path, &info) == 0 && !S_ISREG(info.st_mode))
            problem = WhatItIs(info.st_mode);
        else
            problem = std::string("it cannot be opened (") + std::strerror(error) + ")";
        return Result::Failed;
    }
    if (fstat(opened, &info) != 0 || !S_ISREG(info.st_mode)) {
        problem = fstat(opened, &info) == 0 ? WhatItIs(info.st_mode) : "it cannot be examined";
        close(opened);
        return Result::Failed;
    }
    return Result::Taken;
}

void InstanceLock::Release()
{
    if (fd >= 0) {
        close(fd);
        fd = -1;
    }
}

} // namespace platform
