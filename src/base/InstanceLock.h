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
    enum class Result { Taken, HeldElsewhere, Failed };

    InstanceLock() = default;
    ~InstanceLock();
    InstanceLock(const InstanceLock &) = delete;
    InstanceLock &operator=(const InstanceLock &) = delete;

    // Tries once, without waiting. Taking a lock already held by this object
    // gives Taken again.
    Result Take(const char *path);
    void Release();
    bool Held() const { return fd >= 0; }

    // Why the last Take gave Failed.
    const std::string &Problem() const { return problem; }

private:
    int fd = -1;
    std::string problem;
};

} // namespace platform
