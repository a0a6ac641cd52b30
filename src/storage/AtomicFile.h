#pragma once

#include <cstddef>
#include <string>

// Replaces a file so that it holds either its old or its new contents, never
// a mix: the new image goes to path + ".tmp" in the same folder, is flushed
// and synced to disk, and is then renamed over path. Any failure removes the
// temporary, logs the reason and leaves the old file as it was; so does a
// target that is not a regular file (a FIFO, device or folder). Player data
// (settings, saved games) and the packed archive are written this way.
class AtomicFile {
public:
    AtomicFile() = default;
    AtomicFile(const AtomicFile &) = delete;
    AtomicFile &operator=(const AtomicFile &) = delete;
    // An unfinished file is abandoned.
    ~AtomicFile();

    // Creates the temporary beside path, always as a new file; false
    // (logged) when it cannot.
    bool Begin(const char *path);
    // Appends bytes to the temporary. A failure is remembered and makes
    // Commit fail.
    bool Write(const void *data, size_t size);
    // Flushes, syncs and renames the temporary over the target.
    bool Commit();
    // Removes the temporary; the target is untouched.
    void Abandon();
    bool IsOpen() const { return fd >= 0; }

private:
    void Fail(const char *step);

    std::string target;
    std::string temporary;
    int fd = -1;
    bool failed = false;
};

// Begin, Write and Commit in one call.
bool WriteFileAtomically(const char *path, const void *data, size_t size);

// How many damaged copies of one file are kept.
constexpr int DamagedCopiesKept = 5;

// Moves a player's file that the game could not use (a damaged settings
// file or saved game, or one of a newer format) to path + ".damaged-N", N
// one above the newest copy kept before, so that neither a later save nor a
// later damaged file overwrites it, and logs "Error(who):  <path>
// <problem>; kept as <path>.damaged-N; <outcome>". Of the copies (the one
// "<path>.damaged" of earlier versions counting as the oldest) only the
// newest DamagedCopiesKept stay; each one removed is logged. False, logged
// as well, when the file cannot be moved: it then stays.
bool KeepDamagedFile(const char *who, const std::string &path, const std::string &problem, const char *outcome);
