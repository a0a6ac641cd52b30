#pragma once

#include <string>

namespace platform {

// An advisory lock on a file (flock), held while the object lives and in
// any case released by the system when the process ends, however it ends:
// a lock left by a crashed or killed program never blocks the next one.
// The file is made when missing and never written; a link or anything but
// a regular file is refused.
class InstanceLock {
public:
    enum class Result {
        Taken,
        HeldElsewhere,
        // Nothing is at the name and the folder takes no new file (it is
        // read-only or missing, or there is no path): nothing in it can be
        // changed by anyone running as this user either.
        NoPlace,
        // Something is at the name that cannot be locked (a link, a FIFO, a
        // folder, a file that cannot be opened), or the lock call failed:
        // whether another copy holds the lock cannot be told.
        Failed,
    };

    InstanceLock() = default;
    ~InstanceLock();
    InstanceLock(const InstanceLock &) = delete;
    InstanceLock &operator=(const InstanceLock &) = delete;

    // Tries once, without waiting. Taking a lock already held by this object
    // gives Taken again.
    Result Take(const char *path);
    void Release();
    bool Held() const { return fd >= 0; }

    // Why the last Take gave NoPlace or Failed: the path and the reason.
    const std::string &Problem() const { return problem; }

private:
    Result Open(const char *path, int &opened);

    int fd = -1;
    std::string problem;
};

} // namespace platform
