#pragma once

#include "storage/ArchiveFormat.h"
#include "storage/Blowfish.h"

#include <cstdio>
#include <string>
#include <vector>

// Serves the game's resources by name ("../200/..."): from the enciphered
// archive when it opens and its table deciphers, otherwise as loose files
// under the same names beside the executable. Names are case-sensitive.
class LDataFile {
public:
    LDataFile() = default;
    LDataFile(const LDataFile &) = delete;
    LDataFile &operator=(const LDataFile &) = delete;
    ~LDataFile();

    // Opens the archive ExePath(name) and keys its cipher with key. False
    // means loose-file mode.
    bool Open(const char *name, const char *key);
    // Plain size of the named file, or -1.
    int FileSize(const char *name);
    // Reads the named file into buffer; its byte count, or -1 when it is
    // missing, damaged or does not fit capacity.
    int ReadFile(const char *name, void *buffer, int capacity);
    // Reads the named file into a new buffer of FileSize + 100 bytes (room
    // for the cipher padding and a terminator). Returns the byte count; on -1
    // buffer is null. The caller releases the buffer with FreeBuffer.
    int ReadFileAlloc(const char *name, unsigned char *&buffer);
    static void FreeBuffer(unsigned char *buffer);
    // Archive names starting with the pattern cut before its last '*' (all
    // names when it has none), in table order; empty in loose-file mode.
    std::vector<std::string> ListFiles(const char *pattern);
    bool ArchiveMode() const { return archiveMode; }
    // Closes the archive and returns to loose-file mode.
    void Close();

private:
    // The usable records; damaged ones are left out when the table is read.
    std::vector<TYPE_FILE_INFO> table;
    int32_t fileNumbers = 0;
    std::FILE *archive = nullptr;
    bool archiveMode = false;
    BlowfishContext cipher{};
};

// The game's resources, opened by the entry function.
extern LDataFile DataFile;
