/*
 * Looks up game files by name in one of two places, chosen by archiveMode: the records of an
 * opened archive, or separate files on disk. Open fills the table and switches to the archive only
 * once the table has been read; any failure leaves the object reading loose files. FileSize and
 * ReadFile each branch on that mode, and ReadFileAlloc builds on both. The lookups share one file
 * handle, table and cipher, which stay valid until Close or the next Open.
 */
#include "storage/LDataFile.h"

#include "base/Log.h"
#include "base/Platform.h"

#include <climits>
#include <cstring>
#include <new>
#include <string>

LDataFile DataFile;

namespace {

// Opens a regular file for binary reading; folders, FIFOs and devices are
// refused.
std::FILE *OpenLoose(const char *name, long long &length)
{
    return platform::OpenRegularFile(ExePath(name), &length);
}

} // namespace

LDataFile::~LDataFile()
{
    Close();
}

// Can be called repeatedly, and on an object that was never opened, because the handle is set to
// null after closing. The cipher keeps its key; Open sets it anew.
void LDataFile::Close()
{
    if (archive != nullptr)
        std::fclose(archive);
    archive = nullptr;
    archiveMode = false;
    table.clear();
    fileNumbers = 0;
}

bool LDataFile::Open(const char *name, const char *key)
{
    Close();
    // The cipher must be keyed before the table is read, since the table itself is enciphered.
    SetKey(cipher, key);
    const std::string path = DataFilePath(name);
    archive = platform::OpenRegularFile(path.c_str());
    if (archive == nullptr) {
        logs::Outf("Error open file %s\n", name);
        return false;
    }
    int damaged = 0;
    std::string problem;
    ArchiveTableResult result = ReadArchiveTable(archive, cipher, table, fileNumbers, damaged, &problem);
    if (result != ArchiveTableResult::Ok) {
        if (result == ArchiveTableResult::Undecodable)
            logs::Out("Error decode. ReadLen/sizeof(TYPE_FILE_INFO) != FileNumbers\n");
        // A damaged archive must not pass for a missing one: the loose files
        // beside it may be old.
        logs::Logf("Error(LDataFile::Open): %s %s; the loose files are read instead\n", path.c_str(), problem.c_str());
        // Closes the handle and empties the table, so nothing from the rejected archive is used
        // later.
        Close();
        return false;
    }
    if (damaged > 0)
        logs::Logf("Error(LDataFile::Open): %d damaged records of %s skipped\n", damaged, name);
    archiveMode = true;
    return true;
}

int LDataFile::FileSize(const char *name)
{
    if (name == nullptr)
        return -1;
    if (archiveMode) {
        int size = -1;
        for (const TYPE_FILE_INFO &record : table)
            if (std::strcmp(record.Name, name) == 0)
                size = record.Size;
        return size;
    }
    long long length = 0;
    std::FILE *file = OpenLoose(name, length);
    if (file == nullptr)
        return -1;
    std::fclose(file);
    // Sizes are passed around as int, so a longer loose file is reported as -1 rather than with a
    // truncated size.
    return length <= INT_MAX ? static_cast<int>(length) : -1;
}

int LDataFile::ReadFile(const char *name, void *buffer, int capacity)
{
    if (name == nullptr || buffer == nullptr)
        return -1;
    if (archiveMode) {
        // A record that cannot be read does not end the search: a later record of the same name is
        // tried before giving up with -1.
        for (const TYPE_FILE_INFO &record : table) {
            if (std::strcmp(record.Name, name) != 0)
                continue;
            platform::ArchiveRead(record.Name, record.End);
            int got = ReadArchiveFile(archive, record, cipher, buffer, capacity);
            if (got >= 0)
                return got;
        }
        return -1;
    }
    long long length = 0;
    std::FILE *file = OpenLoose(name, length);
    if (file == nullptr)
        return -1;
    // Stays -1 unless the whole file fits and is read in full; a short read counts as failure. An
    // empty file gives 0, so callers must test for negative values, not for zero.
    int result = -1;
    if (length <= capacity && std::fread(buffer, 1, static_cast<size_t>(length), file) == static_cast<size_t>(length))
        result = static_cast<int>(length);
    std::fclose(file);
    return result;
}

int LDataFile::ReadFileAlloc(const char *name, unsigned char *&buffer)
{
    buffer = nullptr;
    int size = FileSize(name);
    // Keeps size + 100 within int, both for the allocation and for the capacity passed to
    // ReadFile.
    if (size < 0 || size > INT_MAX - 100)
        return -1;
    // The nothrow form returns null when memory runs out, which the next check turns into -1. The
    // bytes start uninitialised, and no terminator is added here.
    buffer = new (std::nothrow) unsigned char[static_cast<size_t>(size) + 100];
    if (buffer == nullptr)
        return -1;
    int got = ReadFile(name, buffer, size + 100);
    if (got < 0) {
        FreeBuffer(buffer);
        buffer = nullptr;
    }
    return got;
}

// Matches the new[] in ReadFileAlloc; null is allowed.
void LDataFile::FreeBuffer(unsigned char *buffer)
{
    delete[] buffer;
}

std::vector<std::string> LDataFile::ListFiles(const char *pattern)
{
    std::vector<std::string> names;
    if (!archiveMode)
        return names;
    // "../200/a*.b" becomes the prefix "../200/a"; text after the last '*' is ignored. Without a
    // '*' the prefix stays empty, and comparing zero characters matches every record, even if the
    // pattern is a full file name.
    std::string prefix;
    if (pattern != nullptr) {
        const char *star = std::strrchr(pattern, '*');
        if (star != nullptr)
            prefix.assign(pattern, static_cast<size_t>(star - pattern));
    }
    for (const TYPE_FILE_INFO &record : table)
        if (std::strncmp(record.Name, prefix.c_str(), prefix.size()) == 0)
            names.emplace_back(record.Name);
    return names;
}
