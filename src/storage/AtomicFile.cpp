#include "storage/AtomicFile.h"

#include "base/Log.h"
#include "base/Platform.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Makes the rename itself durable; a folder that cannot be synced is not an
// error, the file contents already are on disk.
void SyncFolderOf(const std::string &path)
{
    size_t slash = path.rfind('/');
    std::string folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
    int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
}

// Only a file (or a link, which the rename replaces, not follows) gives way
// to the new image; a FIFO, device or folder at the name is not the
// player's file.
bool TargetReplaceable(const std::string &path)
{
    struct stat info;
    if (lstat(path.c_str(), &info) != 0)
        return errno == ENOENT;
    return S_ISREG(info.st_mode) || S_ISLNK(info.st_mode);
}

// Moves from over to. The browser build's in-memory file system leaves a
// file that a rename replaced findable under its name once the new file
// moves away again (a kept damaged save would come back as the old one);
// removing it first avoids that. The page's files reach its storage only
// when synced after the save, so nothing is lost between the two steps.
int MoveOver(const char *from, const char *to)
{
#ifdef __EMSCRIPTEN__
    unlink(to);
#endif
    return std::rename(from, to);
}

} // namespace

AtomicFile::~AtomicFile()
{
    Abandon();
}

bool AtomicFile::Begin(const char *path)
{
    Abandon();
    if (path == nullptr || path[0] == '\0') {
        logs::Log("Error(AtomicFile::Begin): empty file name\n");
        return false;
    }
    target = path;
    temporary = target + ".tmp";
    // A temporary left by an interrupted save is replaced, never opened: a
    // FIFO or link put at its name must not take the image.
    unlink(temporary.c_str());
    fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
        logs::Logf("Error(AtomicFile::Begin): cannot create %s: %s\n", temporary.c_str(), std::strerror(errno));
        return false;
    }
    failed = false;
    return true;
}

bool AtomicFile::Write(const void *data, size_t size)
{
    if (fd < 0 || failed)
        return false;
    const char *bytes = static_cast<const char *>(data);
    while (size > 0) {
        ssize_t done = write(fd, bytes, size);
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0) {
            Fail("write");
            return false;
        }
        bytes += done;
        size -= static_cast<size_t>(done);
    }
    return true;
}

bool AtomicFile::Commit()
{
    if (fd < 0)
        return false;
    if (failed) {
        Abandon();
        return false;
    }
    if (fsync(fd) != 0) {
        Fail("sync");
        Abandon();
        return false;
    }
    int closing = fd;
    fd = -1;
    if (close(closing) != 0) {
        Fail("close");
        std::remove(temporary.c_str());
        return false;
    }
    if (!TargetReplaceable(target)) {
        logs::Logf("Error(AtomicFile::Commit): %s is not a regular file; it is left as it is\n", target.c_str());
        failed = true;
        std::remove(temporary.c_str());
        return false;
    }
    if (MoveOver(temporary.c_str(), target.c_str()) != 0) {
        Fail("rename");
        std::remove(temporary.c_str());
        return false;
    }
    SyncFolderOf(target);
    platform::FileSaved(target.c_str());
    return true;
}

void AtomicFile::Abandon()
{
    if (fd < 0)
        return;
    close(fd);
    fd = -1;
    std::remove(temporary.c_str());
}

void AtomicFile::Fail(const char *step)
{
    if (!failed)
        logs::Logf("Error(AtomicFile::Commit): %s of %s failed, %s kept: %s\n", step, temporary.c_str(), target.c_str(),
                   std::strerror(errno));
    failed = true;
}

bool WriteFileAtomically(const char *path, const void *data, size_t size)
{
    AtomicFile file;
    return file.Begin(path) && file.Write(data, size) && file.Commit();
}

namespace {

const char *const DamagedMark = ".damaged";

// The numbers of the damaged copies kept beside path, oldest first:
// path + ".damaged-N", and the single copy path + ".damaged" that earlier
// versions kept, as 0.
std::vector<long long> KeptCopies(const std::string &path)
{
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
    const std::string single = path.substr(slash == std::string::npos ? 0 : slash + 1) + DamagedMark;
    const std::string numbered = single + "-";
    std::vector<long long> copies;
    DIR *dir = opendir(folder.c_str());
    if (!dir)
        return copies;
    while (const dirent *entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == single) {
            copies.push_back(0);
            continue;
        }
        if (name.compare(0, numbered.size(), numbered) != 0)
            continue;
        const std::string digits = name.substr(numbered.size());
        if (digits.empty() || digits.size() > 15 || digits[0] == '0'
            || digits.find_first_not_of("0123456789") != std::string::npos)
            continue;
        copies.push_back(std::stoll(digits));
    }
    closedir(dir);
    std::sort(copies.begin(), copies.end());
    return copies;
}

std::string CopyName(const std::string &path, long long number)
{
    return number == 0 ? path + DamagedMark : path + DamagedMark + "-" + std::to_string(number);
}

// Removes the oldest copies beyond the newest DamagedCopiesKept, each with a
// log line.
void RemoveOldCopies(const char *who, const std::string &path, std::vector<long long> copies)
{
    while (copies.size() > static_cast<size_t>(DamagedCopiesKept)) {
        const std::string oldest = CopyName(path, copies.front());
        copies.erase(copies.begin());
        if (std::remove(oldest.c_str()) != 0) {
            logs::Logf("Error(%s):  %s could not be removed (%s); it stays beside the %d newest damaged copies\n", who,
                       oldest.c_str(), std::strerror(errno), DamagedCopiesKept);
            continue;
        }
        logs::Logf("Error(%s):  %s removed: only the %d newest damaged copies are kept\n", who, oldest.c_str(),
                   DamagedCopiesKept);
    }
}

} // namespace

bool KeepDamagedFile(const char *who, const std::string &path, const std::string &problem, const char *outcome)
{
    std::vector<long long> copies = KeptCopies(path);
    const long long number = copies.empty() ? 1 : std::max(copies.back() + 1, 1LL);
    const std::string kept = CopyName(path, number);
    if (MoveOver(path.c_str(), kept.c_str()) != 0) {
        logs::Logf("Error(%s):  %s %s; it could not be kept as %s (%s); %s\n", who, path.c_str(), problem.c_str(),
                   kept.c_str(), std::strerror(errno), outcome);
        return false;
    }
    SyncFolderOf(kept);
    logs::Logf("Error(%s):  %s %s; kept as %s; %s\n", who, path.c_str(), problem.c_str(), kept.c_str(), outcome);
    copies.push_back(number);
    RemoveOldCopies(who, path, copies);
    return true;
}
