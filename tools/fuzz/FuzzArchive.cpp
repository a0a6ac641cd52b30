// The archive reader on any data.dat: open, list, size and read every file.

#include "FuzzCommon.h"
#include "storage/LDataFile.h"

namespace {

std::string folder;

}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    folder = fuzz::MakeScratchFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const BlowfishContext ctx = fuzz::GameContext();
    if (size < 2)
        return 0;
    std::vector<unsigned char> image;
    if (data[0] == fuzz::RawFile) {
        image.assign(data + 1, data + size);
    } else {
        // Byte 1 is the record count, then the plain table, then file data.
        const int count = data[1] % 16;
        const size_t tableSize = std::min(size - 2, size_t(count) * ArchiveRecordSize);
        image =
            fuzz::ArchiveFromPlainTable(count, data + 2, tableSize, data + 2 + tableSize, size - 2 - tableSize, ctx);
    }
    if (!fuzz::WriteFile(folder + "data.dat", image.data(), image.size()))
        std::abort();

    LDataFile archive;
    archive.Open("data.dat", build::AppTitle);
    for (const std::string &name : archive.ListFiles("*")) {
        int size = archive.FileSize(name.c_str());
        unsigned char *buffer = nullptr;
        int got = archive.ReadFileAlloc(name.c_str(), buffer);
        // The size is the last record's of that name, the read the first one
        // that fits: with duplicate names they may differ.
        if ((got >= 0) != (buffer != nullptr) || got > size + 100)
            __builtin_trap();
        LDataFile::FreeBuffer(buffer);
        unsigned char small[40];
        archive.ReadFile(name.c_str(), small, sizeof small);
    }
    archive.ListFiles("../200/midi/*");
    unsigned char *buffer = nullptr;
    if (archive.ReadFileAlloc("../200/ver.txt", buffer) < 0 && buffer != nullptr)
        __builtin_trap();
    LDataFile::FreeBuffer(buffer);
    return 0;
}
