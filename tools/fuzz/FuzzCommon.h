#pragma once

// Helpers shared by the fuzz targets and the seed writer.

#include "BuildConfig.h"
#include "base/Platform.h"
#include "storage/ArchiveFormat.h"
#include "storage/Blowfish.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace fuzz {

// First input byte: how the rest is turned into a file.
constexpr uint8_t RawFile = 1;       // the bytes are the file
constexpr uint8_t EncipheredText = 0; // the bytes are plain text the harness frames

inline BlowfishContext GameContext()
{
    BlowfishContext ctx;
    SetKey(ctx, build::AppTitle);
    return ctx;
}

inline std::vector<unsigned char> Frame(const unsigned char *plain, size_t size, const BlowfishContext &ctx)
{
    std::vector<unsigned char> framed(static_cast<size_t>(FramedSize(static_cast<long long>(size))));
    EncipherBuffer(plain, int(size), framed.data(), int(framed.size()), ctx, false);
    return framed;
}

// Replaces the file by a new one: truncating a written file in place would
// make the file system flush it on every close.
inline bool WriteFile(const std::string &path, const unsigned char *data, size_t size)
{
    std::remove(path.c_str());
    std::FILE *file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    bool ok = size == 0 || std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && ok;
}

// A scratch installation, removed at exit: ExePath points at <temp>/bin/.
// Returns bin/.
inline std::string MakeScratchFolder()
{
    static std::string scratch;
    char pattern[] = "/tmp/rdfuzz.XXXXXX";
    if (mkdtemp(pattern) == nullptr)
        std::abort();
    scratch = pattern;
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(scratch, ignored);
    });
    std::string bin = scratch + "/bin/";
    if (!std::filesystem::create_directory(bin))
        std::abort();
    platform::SetExeFolderForTests(bin);
    return bin;
}

// An archive whose table is given in plain: count records (the plain table,
// cut or padded with zeros to count x 168 bytes), framed with the game key,
// followed by rest as file data. Lets the fuzzer reach the record checks
// past the table's checksum.
inline std::vector<unsigned char> ArchiveFromPlainTable(int count, const unsigned char *table, size_t tableSize,
                                                        const unsigned char *rest, size_t restSize,
                                                        const BlowfishContext &ctx)
{
    std::vector<unsigned char> plain(size_t(count) * ArchiveRecordSize, 0);
    if (!plain.empty() && tableSize > 0)
        std::memcpy(plain.data(), table, std::min(tableSize, plain.size()));
    std::vector<unsigned char> framed = Frame(plain.data(), plain.size(), ctx);
    std::vector<unsigned char> image(ArchiveHeaderSize);
    StoreLittle(image.data(), uint32_t(framed.size()));
    StoreLittle(image.data() + 4, uint32_t(count));
    StoreLittle(image.data() + 8, uint32_t(framed.size()));
    image.insert(image.end(), framed.begin(), framed.end());
    image.insert(image.end(), rest, rest + restSize);
    return image;
}

}
