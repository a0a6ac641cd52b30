#pragma once

#include "storage/Blowfish.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// Layout of "data.dat" (integers little-endian):
//   T (framed table length) | FileNumbers | S (table bytes that follow)
//   | table: FileNumbers records, framed | each file's bytes, framed
// Shared by the game's reader and the packer so both agree on one format.

constexpr int ArchiveNameSize = 152;
constexpr int ArchiveRecordSize = 168;
constexpr int ArchiveHeaderSize = 12;
// Every resource name starts with this; loose files sit in a folder "200"
// beside the executable's folder.
constexpr const char *ArchiveNamePrefix = "../200/";

// One table record. Name is NUL-terminated; Start and End are offsets from
// the start of the archive (framed length = End - Start); Size is the plain
// length.
struct TYPE_FILE_INFO {
    char Name[ArchiveNameSize];
    int32_t Start;
    int32_t End;
    int32_t Size;
    int32_t Reserved;
};
static_assert(sizeof(TYPE_FILE_INFO) == ArchiveRecordSize, "archive records are 168 bytes");

void EncodeRecord(const TYPE_FILE_INFO &record, unsigned char *out);
void DecodeRecord(const unsigned char *in, TYPE_FILE_INFO &record);
void StoreLittle(unsigned char *p, uint32_t value);
uint32_t LoadLittle(const unsigned char *p);

enum class ArchiveTableResult {
    Ok,
    // The header or the table bytes are cut short.
    Short,
    // The table does not decipher into FileNumbers records.
    Undecodable,
};

// Reads and deciphers the table of an archive open for binary reading.
// Records that cannot be trusted (name not terminated, data outside the
// file, End before Start, a size the framed data cannot hold) are left out
// and counted in damaged. Unless the result is Ok, problem (when given)
// receives what is wrong with the archive, as words that follow its name
// in a log line ("is empty").
ArchiveTableResult ReadArchiveTable(std::FILE *file, const BlowfishContext &ctx, std::vector<TYPE_FILE_INFO> &records,
                                    int &fileNumbers, int &damaged, std::string *problem = nullptr);

// Reads one file of the archive into buffer. Returns the plain size, or -1
// when its framed data does not fit capacity, cannot be read, does not
// decipher or does not decipher to record.Size bytes.
int ReadArchiveFile(std::FILE *file, const TYPE_FILE_INFO &record, const BlowfishContext &ctx, void *buffer,
                    int capacity);
