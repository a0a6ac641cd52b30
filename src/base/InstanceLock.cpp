#include "base/InstanceLock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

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
        problem = "no place for the lock file";
        return Result::Failed;
    }
    // Readable by the owner only: whoever can open the file can lock it.
    // Non-blocking, so that a FIFO put in its place cannot stall the open.
    int opened = open(path, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
    if (opened < 0) {
        problem = std::string(path) + ": " + std::strerror(errno);
        return Result::Failed;
    }
    struct stat info;
    if (fstat(opened, &info) != 0 || !S_ISREG(info.st_mode)) {
        problem = std::string(path) + ": not a regular file";
        close(opened);
        return Result::Failed;
    }
    if (flock(opened, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        close(opened);
        if (error == EWOULDBLOCK)
            return Result::HeldElsewhere;
        problem = std::string(path) + ": " + std::strerror(error);
        return Result::Failed;
    }
    fd = opened;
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
