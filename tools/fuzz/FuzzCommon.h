#pragma once

// Helpers shared by the fuzz targets and the seed writer.

#include "base/Globals.h"
#include "base/Platform.h"
#include "BuildConfig.h"
#include "storage/ArchiveFormat.h"
#include "storage/Blowfish.h"
#include "support/SaveFiles.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace fuzz {

// First input byte (its low two bits): how the rest is turned into a file.
constexpr uint8_t RawFile = 1;        // the bytes are the file
constexpr uint8_t EncipheredText = 0; // the bytes are plain text the harness frames
constexpr uint8_t KeyValueLines = 2;  // "key=value" lines the harness makes a property file of
// A byte choosing one of the real files a target keeps, then edits of six
// bytes: a key (by its index in that file), which number of its value to
// set (0xff: remove the key; with bit 0x80 the number is the next byte
// alone, as a signed byte), and the number as a little-endian int32. Small
// inputs in which a mutated byte is a new key, a small number such as a
// state, a width or a colour, or a number at the ends of an int.
constexpr uint8_t EditedFile = 3;
constexpr size_t EditSize = 6;
constexpr uint8_t RemoveKey = 0xff;
constexpr uint8_t SmallNumber = 0x80;
constexpr uint8_t ModeBits = 3;

using Pairs = savefiles::Pairs;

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

// The pairs of "key=value" lines; a line without '=' is a key with an
// empty value. The fuzzer can change a value's length freely.
inline Pairs PairsOfLines(const unsigned char *text, size_t size)
{
    Pairs pairs;
    size_t start = 0;
    while (start < size) {
        size_t end = start;
        while (end < size && text[end] != '\n')
            ++end;
        const std::string line(reinterpret_cast<const char *>(text) + start, end - start);
        const size_t eq = line.find('=');
        pairs.emplace_back(line.substr(0, eq), eq == std::string::npos ? std::string() : line.substr(eq + 1));
        start = end + 1;
    }
    return pairs;
}

// value with its slot-th space-separated number (counted round) replaced.
inline std::string WithNumber(const std::string &value, size_t slot, int32_t number)
{
    std::vector<std::string> words;
    for (size_t start = 0; start < value.size();) {
        const size_t end = std::min(value.find(' ', start), value.size());
        if (end > start)
            words.push_back(value.substr(start, end - start));
        start = end + 1;
    }
    if (words.empty())
        words.emplace_back();
    words[slot % words.size()] = std::to_string(number);
    std::string joined = words.front();
    for (size_t i = 1; i < words.size(); ++i)
        joined += " " + words[i];
    return joined;
}

// Applies edits (see EditedFile) to pairs.
inline void ApplyEdits(Pairs &pairs, const unsigned char *edits, size_t size)
{
    std::vector<std::string> keys;
    for (const auto &pair : pairs)
        keys.push_back(pair.first);
    for (size_t at = 0; !keys.empty() && at + EditSize <= size; at += EditSize) {
        const std::string &key = keys[edits[at] % keys.size()];
        auto found = std::find_if(pairs.begin(), pairs.end(), [&](const auto &p) { return p.first == key; });
        if (found == pairs.end())
            continue;
        const uint8_t how = edits[at + 1];
        if (how == RemoveKey) {
            pairs.erase(found);
            continue;
        }
        const int32_t number = (how & SmallNumber) != 0
            ? int32_t(int8_t(edits[at + 2]))
            : int32_t(uint32_t(edits[at + 2]) | uint32_t(edits[at + 3]) << 8 | uint32_t(edits[at + 4]) << 16
                      | uint32_t(edits[at + 5]) << 24);
        found->second = WithNumber(found->second, how & ~SmallNumber, number);
    }
}

// An edit setting number slot of key's value in pairs.
inline std::vector<unsigned char> Edit(const Pairs &pairs, const std::string &key, uint8_t slot, int32_t number)
{
    uint8_t index = 0;
    for (size_t i = 0; i < pairs.size() && i < 256; ++i)
        if (pairs[i].first == key)
            index = uint8_t(i);
    if (number >= INT8_MIN && number <= INT8_MAX)
        slot |= SmallNumber;
    const uint32_t bits = uint32_t(number);
    return {index, slot, uint8_t(bits), uint8_t(bits >> 8), uint8_t(bits >> 16), uint8_t(bits >> 24)};
}

// Whether two settings records hold the same values (the version text
// included, its known flag not).
inline bool SameSettings(const GlobalSettings &a, const GlobalSettings &b)
{
    for (const SettingRow &row : SettingTable) {
        const bool same = row.type == SettingType::Text ? a.*row.text == b.*row.text : row.Get(a) == row.Get(b);
        if (!same)
            return false;
    }
    return a.ver == b.ver;
}

// Settings of a player, other than the defaults wherever they can be.
inline void ChoosePlayersSettings(GlobalSettings &g)
{
    g.SoundVolume = 12;
    g.MusicVolume = 100;
    g.Speed = 1;
    g.ShowTips = false;
    g.FullScreen = false;
    g.DontShowBeginHelp = true;
    g.PlayerName = "Ann";
    g.MainWindowPosX = 40;
    g.MainWindowPosY = 30;
}

inline std::vector<unsigned char> FrameImage(const std::string &image, const BlowfishContext &ctx)
{
    return Frame(reinterpret_cast<const unsigned char *>(image.data()), image.size(), ctx);
}

// The file an input stands for, by its first byte (see the modes above);
// bases are the real files that EditedFile inputs start from.
inline std::vector<unsigned char> FileOfInput(const uint8_t *data, size_t size, const BlowfishContext &ctx,
                                              const std::vector<Pairs> &bases = {})
{
    if (size < 1)
        return {};
    switch (data[0] & ModeBits) {
    case RawFile:
        return std::vector<unsigned char>(data + 1, data + size);
    case KeyValueLines:
        return FrameImage(savefiles::ImageOf(PairsOfLines(data + 1, size - 1)), ctx);
    case EditedFile: {
        if (bases.empty() || size < 2)
            return {};
        Pairs pairs = bases[data[1] % bases.size()];
        ApplyEdits(pairs, data + 2, size - 2);
        return FrameImage(savefiles::ImageOf(pairs), ctx);
    }
    default:
        return Frame(data + 1, size - 1, ctx);
    }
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
// Returns bin/. It lies in memory where there is a memory file system: the
// game syncs every file it saves to disk.
inline std::string MakeScratchFolder()
{
    static std::vector<std::string> made;
    char inMemory[] = "/dev/shm/rdfuzz.XXXXXX";
    char onDisk[] = "/tmp/rdfuzz.XXXXXX";
    const char *folder = mkdtemp(inMemory);
    if (folder == nullptr)
        folder = mkdtemp(onDisk);
    if (folder == nullptr)
        std::abort();
    if (made.empty())
        std::atexit([] {
            std::error_code ignored;
            for (const std::string &scratch : made)
                std::filesystem::remove_all(scratch, ignored);
        });
    made.emplace_back(folder);
    std::string bin = made.back() + "/bin/";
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

} // namespace fuzz
