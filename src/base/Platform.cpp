#include "base/Platform.h"

#include "base/Log.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

// The data folder of an install, as seen from the executable's folder, and
// the one of the configured install prefix; both end in '/'. The build sets
// them from its install layout.
#ifndef RD_DATA_FROM_EXE
#define RD_DATA_FROM_EXE "../share/games/rainbowdrops/"
#endif
#ifndef RD_DATA_INSTALLED
#define RD_DATA_INSTALLED ""
#endif

namespace platform {
namespace {

// The longest executable path looked for; the kernel reports at most a page.
constexpr size_t MaxExePathBytes = 1 << 16;

std::string overrideFolder;
std::string installDataOverride;
std::string userFolderOverride;

// Where the files go is chosen once per run (-1: not yet), so that a folder
// that turns read-only during play cannot send some files elsewhere
// unnoticed; a test that moves a folder chooses again.
int writesBesideExe = -1;

// The folder under the XDG data home that holds the player's files.
const char *const UserFolderName = "rainbowdrops";

void (*fileSavedHook)(const char *path) = nullptr;
void (*archiveReadHook)(const char *name, long long end) = nullptr;

std::string ReadExeFolder()
{
#ifdef RD_EXE_FOLDER
    // Where the system cannot tell it (the page's file system), the build
    // names it.
    return RD_EXE_FOLDER;
#else
    // readlink fills the whole buffer when the path may be longer than it.
    std::vector<char> path(PATH_MAX);
    for (;;) {
        const ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
        if (length <= 0)
            return std::string();
        if (static_cast<size_t>(length) < path.size())
            return FolderOfExePath(path.data(), static_cast<size_t>(length));
        if (path.size() >= MaxExePathBytes)
            return std::string();
        path.resize(path.size() * 2);
    }
#endif
}

// The redirected output file, for the check at exit.
std::string redirectPath;
dev_t redirectDevice = 0;
ino_t redirectInode = 0;

void RemoveEmptyOutput()
{
    std::fflush(stdout);
    std::fflush(stderr);
    struct stat open;
    struct stat named;
    if (fstat(STDOUT_FILENO, &open) != 0 || open.st_size != 0)
        return;
    // Only the file we created: the name may have been replaced meanwhile.
    if (stat(redirectPath.c_str(), &named) != 0 || named.st_dev != redirectDevice || named.st_ino != redirectInode)
        return;
    unlink(redirectPath.c_str());
}

std::string WithSlash(std::string folder)
{
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder;
}

bool IsRegularFile(const std::string &path)
{
    struct stat info;
    return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool IsFolder(const std::string &path)
{
    struct stat info;
    return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Judged with the effective ids, as the files are opened with them; a
// read-only file system counts as not writable.
bool IsWritableFolder(const std::string &path)
{
    return IsFolder(path) && faccessat(AT_FDCWD, path.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

// An installed copy has its data folder beside its own folder; the build
// tree and portable copies keep everything in one folder.
bool IsInstalledCopy()
{
    const std::string &exe = ExeFolder();
    return !exe.empty() && RD_DATA_FROM_EXE[0] != '\0' && IsFolder(exe + RD_DATA_FROM_EXE);
}

// Creates folder and every missing parent with mode 0700, as the XDG rules
// ask for folders made on the user's behalf. Existing ones are left as they
// are. True when folder exists afterwards.
bool MakeFolders(const std::string &folder)
{
    for (size_t end = 1; end <= folder.size(); ++end) {
        if (end < folder.size() && folder[end] != '/')
            continue;
        std::string part = folder.substr(0, end);
        if (mkdir(part.c_str(), 0700) == 0)
            chmod(part.c_str(), 0700); // whatever the umask took away
        else if (!IsFolder(part))
            return false;
    }
    return IsFolder(folder);
}

// Names of the game's own files are plain names: nothing that could lead
// the path into another folder.
bool IsPlainName(const char *name)
{
    return name != nullptr && name[0] != '\0' && std::strchr(name, '/') == nullptr && std::strcmp(name, ".") != 0
        && std::strcmp(name, "..") != 0;
}

// Where the game writes name; empty when the name is refused.
std::string UserPath(const char *name, bool create)
{
    if (!IsPlainName(name))
        return std::string();
    if (WritesBesideExe())
        return ExePath(name);
    std::string folder = UserDataFolder();
    // A folder that cannot be made shows as the open's own error.
    if (create)
        MakeFolders(folder);
    return folder + name;
}

// The other place that may hold a file of the game's: the user folder when
// the files go beside the executable, the executable's folder otherwise;
// empty when there is none.
std::string OtherUserPath(const char *name)
{
    if (!IsPlainName(name))
        return std::string();
    if (!WritesBesideExe())
        return ExePath(name);
    const std::string folder = UserDataFolder();
    return folder.empty() ? std::string() : folder + name;
}

// True when a was modified after b.
bool ModifiedLater(const struct stat &a, const struct stat &b)
{
    if (a.st_mtim.tv_sec != b.st_mtim.tv_sec)
        return a.st_mtim.tv_sec > b.st_mtim.tv_sec;
    return a.st_mtim.tv_nsec > b.st_mtim.tv_nsec;
}

} // namespace

const std::string &ExeFolder()
{
    static const std::string folder = ReadExeFolder();
    return overrideFolder.empty() ? folder : overrideFolder;
}

void SetExeFolderForTests(const std::string &folder)
{
    writesBesideExe = -1;
    overrideFolder = folder;
    if (!overrideFolder.empty() && overrideFolder.back() != '/')
        overrideFolder += '/';
}

void SetFileSavedHook(void (*hook)(const char *path))
{
    fileSavedHook = hook;
}

void FileSaved(const char *path)
{
    if (fileSavedHook)
        fileSavedHook(path);
}

void SetArchiveReadHook(void (*hook)(const char *name, long long end))
{
    archiveReadHook = hook;
}

void ArchiveRead(const char *name, long long end)
{
    if (archiveReadHook)
        archiveReadHook(name, end);
}

std::vector<std::string> DataFolders()
{
    std::vector<std::string> folders;
    auto add = [&folders](const std::string &folder) {
        if (!folder.empty() && std::find(folders.begin(), folders.end(), folder) == folders.end())
            folders.push_back(folder);
    };
    const std::string &exe = ExeFolder();
    add(exe);
    if (!exe.empty())
        add(exe + RD_DATA_FROM_EXE);
    if (!installDataOverride.empty())
        add(installDataOverride);
    else if (overrideFolder.empty())
        add(RD_DATA_INSTALLED);
    return folders;
}

const char *DataFolderFromExe()
{
    return RD_DATA_FROM_EXE;
}

std::string FindDataFile(const char *name)
{
    if (name == nullptr || name[0] == '\0')
        return std::string();
    for (const std::string &folder : DataFolders()) {
        std::string path = folder + name;
        if (IsRegularFile(path))
            return path;
    }
    return std::string();
}

void SetInstallDataFolderForTests(const std::string &folder)
{
    writesBesideExe = -1;
    installDataOverride = WithSlash(folder);
}

std::string UserDataFolderFrom(const char *xdgDataHome, const char *home)
{
    std::string base;
    // Relative values are invalid by the XDG rules and are ignored.
    if (xdgDataHome != nullptr && xdgDataHome[0] == '/')
        base = xdgDataHome;
    else if (home != nullptr && home[0] == '/')
        base = WithSlash(home) + ".local/share";
    else
        return std::string();
    return WithSlash(base) + UserFolderName + "/";
}

std::string UserDataFolder()
{
    if (!userFolderOverride.empty())
        return userFolderOverride;
    if (!overrideFolder.empty())
        return std::string();
    const char *home = std::getenv("HOME");
    std::string fromPasswd;
    if (home == nullptr || home[0] != '/') {
        if (const passwd *entry = getpwuid(getuid()); entry != nullptr && entry->pw_dir != nullptr)
            fromPasswd = entry->pw_dir;
        home = fromPasswd.c_str();
    }
    return UserDataFolderFrom(std::getenv("XDG_DATA_HOME"), home);
}

void SetUserDataFolderForTests(const std::string &folder)
{
    writesBesideExe = -1;
    userFolderOverride = WithSlash(folder);
}

bool WritesBesideExe()
{
    if (writesBesideExe < 0)
        writesBesideExe = UserDataFolder().empty() || (IsWritableFolder(ExeFolder()) && !IsInstalledCopy());
    return writesBesideExe != 0;
}

std::string FolderOfExePath(const char *path, size_t length)
{
    if (!path || length == 0)
        return std::string();
    std::string text(path, length);
    size_t slash = text.rfind('/');
    return slash == std::string::npos ? std::string() : text.substr(0, slash + 1);
}

namespace {

// A new file at path, or -1. Whatever the name holds other than a regular
// file is left alone.
int CreateFreshFile(const char *path)
{
    struct stat info;
    if (lstat(path, &info) == 0) {
        if (!S_ISREG(info.st_mode)) {
            logs::Logf("Error(RedirectStdStreams): %s is not a regular file; the log is not redirected\n", path);
            return -1;
        }
        if (unlink(path) != 0)
            return -1;
    }
    // Exclusive: a name that came back meanwhile is not ours to write.
    return open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0644);
}

} // namespace

bool RedirectStdStreams(const char *path)
{
    if (!path || !*path)
        return false;
    std::fflush(stdout);
    std::fflush(stderr);
    int fd = CreateFreshFile(path);
    if (fd < 0)
        return false;
    struct stat info;
    if (fstat(fd, &info) != 0 || dup2(fd, STDOUT_FILENO) < 0 || dup2(fd, STDERR_FILENO) < 0) {
        close(fd);
        return false;
    }
    close(fd);
    std::setvbuf(stderr, nullptr, _IONBF, 0);

    static bool registered = false;
    redirectPath = path;
    redirectDevice = info.st_dev;
    redirectInode = info.st_ino;
    if (!registered) {
        registered = true;
        std::atexit(RemoveEmptyOutput);
    }
    return true;
}

std::FILE *OpenRegularFile(const char *path, long long *length)
{
    if (!path || !*path) {
        errno = ENOENT;
        return nullptr;
    }
    struct stat info;
    // Refused before the open where possible: opening a device may act.
    bool regular = stat(path, &info) != 0 || S_ISREG(info.st_mode);
    int fd = -1;
    if (regular) {
        // Non-blocking, so that a FIFO put in place meanwhile cannot hold
        // the open; the check below then refuses it.
        fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
            return nullptr;
        regular = fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    }
    if (!regular) {
        logs::Logf("Error(OpenRegularFile): %s is not a regular file\n", path);
        if (fd >= 0)
            close(fd);
        errno = EINVAL;
        return nullptr;
    }
    const int flags = fcntl(fd, F_GETFL);
    if (flags != -1)
        fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    std::FILE *file = fdopen(fd, "rb");
    if (!file) {
        close(fd);
        return nullptr;
    }
    if (length)
        *length = info.st_size;
    return file;
}
} // namespace platform

const char *ExePath(const char *name)
{
    static std::string path;
    const std::string &folder = platform::ExeFolder();
    path = folder.empty() ? std::string() : folder + (name ? name : "");
    return path.c_str();
}

const char *UserFilePath(const char *name)
{
    static std::string path;
    path = platform::UserPath(name, true);
    return path.c_str();
}

const char *UserFileReadPath(const char *name)
{
    static std::string path;
    path = platform::UserPath(name, false);
    const std::string other = platform::OtherUserPath(name);
    struct stat chosen;
    struct stat elsewhere;
    if (!path.empty() && !other.empty() && stat(other.c_str(), &elsewhere) == 0 && S_ISREG(elsewhere.st_mode)
        && (stat(path.c_str(), &chosen) != 0 || !S_ISREG(chosen.st_mode) || platform::ModifiedLater(elsewhere, chosen)))
        path = other;
    return path.c_str();
}

const char *UserFileFallbackPath(const char *name)
{
    static std::string path;
    path = platform::OtherUserPath(name);
    if (path.empty())
        return path.c_str();
    const std::string folder = path.substr(0, path.rfind('/') + 1);
    if (platform::WritesBesideExe())
        platform::MakeFolders(folder);
    else if (!platform::IsWritableFolder(folder) || platform::IsInstalledCopy())
        path.clear();
    return path.c_str();
}

const char *DataFilePath(const char *name)
{
    static std::string path;
    path = platform::FindDataFile(name);
    if (path.empty())
        path = ExePath(name);
    return path.c_str();
}
