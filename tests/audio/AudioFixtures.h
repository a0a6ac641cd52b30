/*
 * Builds the audio tests' inputs in memory and packs them into archives on disk. The little-endian
 * writers append to a growing byte vector, and both the WAV maker and the archive writer rely on
 * them, so fields land in the order of the calls. An archive is three 32-bit numbers, the
 * enciphered record table, then the enciphered contents in the order the files were given.
 */
#pragma once

#include "base/Platform.h"
#include "storage/ArchiveFormat.h"
#include "storage/Blowfish.h"
#include "support/ScratchFolder.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace audiotest {

using Bytes = std::vector<unsigned char>;

// Appends the low 16 bits, low byte first; higher bits are dropped, so 0x12345 goes out as 45 23.
inline void Put16(Bytes &out, uint32_t v)
{
    out.push_back(static_cast<unsigned char>(v));
    out.push_back(static_cast<unsigned char>(v >> 8));
}

inline void Put32(Bytes &out, uint32_t v)
{
    Put16(out, v & 0xffff);
    Put16(out, v >> 16);
}

inline void PutText(Bytes &out, const char *text)
{
    while (*text)
        out.push_back(static_cast<unsigned char>(*text++));
}

// An 8-bit mono PCM WAV at 11025 Hz holding a quiet square wave.
inline Bytes MakeWav(int milliseconds)
{
    const uint32_t rate = 11025;
    // Whole samples, rounded down: 10 ms gives 110, 3000 ms gives 33075. The 32-bit product fits
    // up to 389566 ms.
    uint32_t samples = rate * static_cast<uint32_t>(milliseconds) / 1000;
    Bytes out;
    PutText(out, "RIFF");
    Put32(out, 36 + samples);
    PutText(out, "WAVEfmt ");
    Put32(out, 16);
    Put16(out, 1); // PCM
    Put16(out, 1); // mono
    Put32(out, rate);
    Put32(out, rate); // bytes per second
    Put16(out, 1);    // block align
    Put16(out, 8);    // bits per sample
    PutText(out, "data");
    Put32(out, samples);
    // 8-bit WAV samples are unsigned around 0x80, so the wave swings by 4 either way; 20 samples a
    // half makes about 276 Hz.
    for (uint32_t i = 0; i < samples; i++)
        out.push_back((i / 20) % 2 ? 0x84 : 0x7c);
    return out;
}

// The scratch game folder (bin/ and 200/) that packs archives too.
class GameFolder : public fixtures::ScratchFolder {
public:
    // Packs the files into bin/<archive> enciphered with key.
    void WriteArchive(const char *archive, const char *key, const std::vector<std::pair<std::string, Bytes>> &files)
    {
        BlowfishContext ctx;
        SetKey(ctx, reinterpret_cast<const unsigned char *>(key), static_cast<int>(std::string(key).size()));
        int count = static_cast<int>(files.size());
        // The table's length must be known before the loop: the contents follow the table, and
        // each record holds their position counted from the start of the archive.
        int tableLength = static_cast<int>(FramedSize(count * ArchiveRecordSize));
        Bytes table(static_cast<size_t>(count) * ArchiveRecordSize);
        Bytes contents;
        int offset = ArchiveHeaderSize + tableLength;
        for (int i = 0; i < count; i++) {
            const Bytes &plain = files[i].second;
            Bytes framed(static_cast<size_t>(FramedSize(static_cast<long long>(plain.size()))));
            int length = EncipherBuffer(plain.data(), static_cast<int>(plain.size()), framed.data(),
                                        static_cast<int>(framed.size()), ctx, false);
            TYPE_FILE_INFO record{};
            std::snprintf(record.Name, sizeof record.Name, "%s", files[i].first.c_str());
            record.Start = offset;
            record.End = offset + length;
            record.Size = static_cast<int32_t>(plain.size());
            EncodeRecord(record, table.data() + i * ArchiveRecordSize);
            // Only the length the cipher returned is stored and counted, so the next file starts
            // right at this one's End.
            contents.insert(contents.end(), framed.begin(), framed.begin() + length);
            offset += length;
        }
        Bytes framedTable(static_cast<size_t>(tableLength));
        EncipherBuffer(table.data(), static_cast<int>(table.size()), framedTable.data(), tableLength, ctx, false);
        Bytes out;
        Put32(out, static_cast<uint32_t>(tableLength));
        Put32(out, static_cast<uint32_t>(count));
        Put32(out, static_cast<uint32_t>(tableLength));
        out.insert(out.end(), framedTable.begin(), framedTable.end());
        out.insert(out.end(), contents.begin(), contents.end());
        Write(archive, out);
    }
};

} // namespace audiotest
