/*
 * Turns archive bytes into records and file contents and checks them on the way, and converts
 * records and integers to and from their little-endian form. ReadArchiveTable measures the open
 * file, tests the three header numbers against that length, deciphers the table and keeps the
 * records that RecordFits accepts. A record kept there is what ReadArchiveFile needs to find and
 * decipher one file's frame. The two share only the caller's FILE, whose position both move, and
 * the cipher context, which must hold the key the archive was made with.
 */
#include "storage/ArchiveFormat.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <new>
#include <string>

namespace {

// Length of an open file, or -1; leaves the position at the start.
long long LengthOf(std::FILE *file)
{
    if (fseeko(file, 0, SEEK_END) != 0)
        return -1;
    // A failed ftello gives -1, which passes through as this function's own failure value.
    long long length = ftello(file);
    // ReadArchiveTable reads the header straight after this call, so the position has to be back
    // at 0.
    if (fseeko(file, 0, SEEK_SET) != 0)
        return -1;
    return length;
}

bool RecordFits(const TYPE_FILE_INFO &record, long long archiveLength)
{
    // Later code takes Name as a C string, so a name filling its 152 bytes without a NUL would be
    // read past its end.
    if (std::memchr(record.Name, '\0', sizeof record.Name) == nullptr)
        return false;
    if (record.Start < 0 || record.End < record.Start || record.End > archiveLength)
        return false;
    // The frame holds the text plus at least one padding byte and the trailer.
    long long framed = static_cast<long long>(record.End) - record.Start;
    // The 1LL widens the sum, so a Size near the int32_t limit cannot overflow. A Size of 10 needs
    // a frame of at least 11 + FrameTrailerSize bytes.
    return record.Size >= 0 && record.Size + 1LL + FrameTrailerSize <= framed;
}

} // namespace

// Shifting instead of copying memory makes the result the same on any host: 0x01020304 is stored
// as 04 03 02 01.
void StoreLittle(unsigned char *p, uint32_t value)
{
    p[0] = static_cast<unsigned char>(value);
    p[1] = static_cast<unsigned char>(value >> 8);
    p[2] = static_cast<unsigned char>(value >> 16);
    p[3] = static_cast<unsigned char>(value >> 24);
}

uint32_t LoadLittle(const unsigned char *p)
{
    // The casts come before the shifts because an unsigned char is promoted to int, where a top
    // byte of 0x80 or more would run into the sign bit.
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// Writes exactly ArchiveRecordSize bytes to out. The name goes out with its full 152 bytes, so
// whatever follows its NUL is stored too; BuildArchive zeroes the record first.
void EncodeRecord(const TYPE_FILE_INFO &record, unsigned char *out)
{
    std::memcpy(out, record.Name, ArchiveNameSize);
    StoreLittle(out + 152, static_cast<uint32_t>(record.Start));
    StoreLittle(out + 156, static_cast<uint32_t>(record.End));
    StoreLittle(out + 160, static_cast<uint32_t>(record.Size));
    StoreLittle(out + 164, static_cast<uint32_t>(record.Reserved));
}

void DecodeRecord(const unsigned char *in, TYPE_FILE_INFO &record)
{
    std::memcpy(record.Name, in, ArchiveNameSize);
    // The cast brings negative values back as negative (FF FF FF FF becomes -1), which lets
    // RecordFits reject them.
    record.Start = static_cast<int32_t>(LoadLittle(in + 152));
    record.End = static_cast<int32_t>(LoadLittle(in + 156));
    record.Size = static_cast<int32_t>(LoadLittle(in + 160));
    record.Reserved = static_cast<int32_t>(LoadLittle(in + 164));
}

ArchiveTableResult ReadArchiveTable(std::FILE *file, const BlowfishContext &ctx, std::vector<TYPE_FILE_INFO> &records,
                                    int &fileNumbers, int &damaged, std::string *problem)
{
    // The outputs are reset before the first check, so on failure the caller finds no records and
    // zero counts. On Ok, records.size() + damaged equals fileNumbers.
    records.clear();
    fileNumbers = 0;
    damaged = 0;
    std::string ignored;
    std::string &why = problem != nullptr ? *problem : ignored;
    why.clear();
    const long long archiveLength = LengthOf(file);
    unsigned char header[ArchiveHeaderSize];
    if (archiveLength < 0) {
        why = "cannot be measured";
        return ArchiveTableResult::Short;
    }
    if (archiveLength < ArchiveHeaderSize) {
        why = archiveLength == 0 ? "is empty"
                                 : "is " + std::to_string(archiveLength) + " bytes long, shorter than its "
                + std::to_string(ArchiveHeaderSize) + "-byte header";
        return ArchiveTableResult::Short;
    }
    if (std::fread(header, 1, sizeof header, file) != sizeof header) {
        why = "cannot be read: " + std::string(std::strerror(errno));
        return ArchiveTableResult::Short;
    }
    // The numbers are read as signed, so a set top bit shows up as a negative value, then widened
    // so that count * ArchiveRecordSize cannot overflow.
    const long long framedLength = static_cast<int32_t>(LoadLittle(header));
    const long long count = static_cast<int32_t>(LoadLittle(header + 4));
    const long long stored = static_cast<int32_t>(LoadLittle(header + 8));
    // This bounds the allocation below by the length of the file, whatever the header claims.
    if (stored < 0 || stored > archiveLength - ArchiveHeaderSize) {
        why = "gives a table of " + std::to_string(stored) + " bytes where "
            + std::to_string(archiveLength - ArchiveHeaderSize) + " follow its header (cut short or damaged)";
        return ArchiveTableResult::Short;
    }

    std::vector<unsigned char> framed(static_cast<size_t>(stored));
    if (stored > 0 && std::fread(framed.data(), 1, framed.size(), file) != framed.size()) {
        why = "cannot be read: " + std::string(std::strerror(errno));
        return ArchiveTableResult::Short;
    }

    // The frame must lie within the bytes read, and hold the records plus at
    // least one padding byte; the output may use the 1024 spare bytes.
    const long long plain = count * ArchiveRecordSize;
    const long long room = plain + 1024;
    if (count < 0) {
        why = "gives a negative number of files (" + std::to_string(count) + ")";
        return ArchiveTableResult::Undecodable;
    }
    if (framedLength < FrameMinSize || framedLength > stored) {
        why = "gives a table frame of " + std::to_string(framedLength) + " bytes, outside its " + std::to_string(stored)
            + " table bytes";
        return ArchiveTableResult::Undecodable;
    }
    // Two files make 336 plain bytes, so their frame must be at least 337 and at most 1360 bytes,
    // plus FrameTrailerSize in both cases. Passing this also keeps plain below framedLength, so
    // both fit the int casts in the call below.
    if (plain + 1 + FrameTrailerSize > framedLength || framedLength - FrameTrailerSize > room) {
        why = "gives " + std::to_string(count) + " files, which do not fit its table frame of "
            + std::to_string(framedLength) + " bytes";
        return ArchiveTableResult::Undecodable;
    }

    // The nothrow form gives null instead of an exception, so running out of memory is reported
    // like the other failures.
    std::unique_ptr<unsigned char[]> table(new (std::nothrow) unsigned char[static_cast<size_t>(room)]);
    if (!table) {
        why = "gives a table of " + std::to_string(count) + " files, too many to hold in memory";
        return ArchiveTableResult::Undecodable;
    }
    // The capacity passed is plain, not room, so a table longer than the header's count is
    // reported as -1 rather than accepted into the spare bytes.
    int got = DecipherBuffer(framed.data(), static_cast<int>(framedLength), table.get(), static_cast<int>(plain), ctx);
    if (got == -1) {
        why = "has a table of more than the " + std::to_string(count) + " files its header gives";
        return ArchiveTableResult::Undecodable;
    }
    if (got < 0) {
        why = "has a table that does not decipher (a wrong key or damaged bytes)";
        return ArchiveTableResult::Undecodable;
    }
    // A shorter table is caught here: 335 bytes where two files are expected divide to 1. A count
    // of 0 with 0 bytes passes as an archive without files.
    if (static_cast<unsigned>(got) / ArchiveRecordSize != static_cast<unsigned long long>(count)) {
        why = "has a table of " + std::to_string(got / ArchiveRecordSize) + " files where its header gives "
            + std::to_string(count);
        return ArchiveTableResult::Undecodable;
    }

    fileNumbers = static_cast<int>(count);
    records.reserve(static_cast<size_t>(count));
    for (long long i = 0; i < count; ++i) {
        TYPE_FILE_INFO record;
        DecodeRecord(table.get() + i * ArchiveRecordSize, record);
        // Dropping a record shifts those after it, so an index into records is not always the
        // position in the table.
        if (RecordFits(record, archiveLength))
            records.push_back(record);
        else
            ++damaged;
    }
    return ArchiveTableResult::Ok;
}

int ReadArchiveFile(std::FILE *file, const TYPE_FILE_INFO &record, const BlowfishContext &ctx, void *buffer,
                    int capacity)
{
    const long long framedLength = static_cast<long long>(record.End) - record.Start;
    // The limit applies to the framed length, not the plain one: a buffer of exactly record.Size
    // bytes is too small.
    if (framedLength < FrameMinSize || framedLength > capacity)
        return -1;
    std::unique_ptr<unsigned char[]> framed(new (std::nothrow) unsigned char[static_cast<size_t>(framedLength)]);
    if (!framed || fseeko(file, record.Start, SEEK_SET) != 0
        || std::fread(framed.get(), 1, static_cast<size_t>(framedLength), file) != static_cast<size_t>(framedLength))
        return -1;
    int got = DecipherBuffer(framed.get(), static_cast<int>(framedLength), static_cast<unsigned char *>(buffer),
                             capacity, ctx);
    // An empty file returns 0, so callers must test for a negative result. After a size mismatch
    // buffer may already have been written to.
    return got >= 0 && got == record.Size ? got : -1;
}
