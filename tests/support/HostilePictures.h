#pragma once

// Picture files built to hurt a decoder: headers that claim huge sizes over
// a few bytes of data, and JPEG Huffman tables that list more codes than a
// table holds.

#include <cstdint>
#include <vector>

namespace hostile {

using Bytes = std::vector<uint8_t>;

inline void PutLe16(Bytes &out, unsigned v)
{
    out.push_back(static_cast<uint8_t>(v & 0xff));
    out.push_back(static_cast<uint8_t>((v >> 8) & 0xff));
}

inline void PutBe16(Bytes &out, unsigned v)
{
    out.push_back(static_cast<uint8_t>((v >> 8) & 0xff));
    out.push_back(static_cast<uint8_t>(v & 0xff));
}

// The 18-byte header of an uncompressed 32-bit TGA, without pixels.
inline Bytes TgaHeader(int w, int h)
{
    Bytes out = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    PutLe16(out, static_cast<unsigned>(w));
    PutLe16(out, static_cast<unsigned>(h));
    out.push_back(32);
    out.push_back(0x28);
    return out;
}

// A GIF's logical screen of w x h with a two-colour table and one image
// descriptor as large, and no image data.
inline Bytes GifHeader(int w, int h)
{
    Bytes out = {'G', 'I', 'F', '8', '9', 'a'};
    PutLe16(out, static_cast<unsigned>(w));
    PutLe16(out, static_cast<unsigned>(h));
    out.insert(out.end(), {0x80, 0, 0, 0, 0, 0, 255, 255, 255});
    out.push_back(0x2c);
    PutLe16(out, 0);
    PutLe16(out, 0);
    PutLe16(out, static_cast<unsigned>(w));
    PutLe16(out, static_cast<unsigned>(h));
    out.insert(out.end(), {0, 2, 0, 0x3b});
    return out;
}

// The start of a baseline JPEG of w x h with three components: SOI and the
// frame header, nothing after.
inline Bytes JpegFrameHeader(int w, int h)
{
    Bytes out = {0xff, 0xd8, 0xff, 0xc0};
    PutBe16(out, 17);
    out.push_back(8);
    PutBe16(out, static_cast<unsigned>(h));
    PutBe16(out, static_cast<unsigned>(w));
    out.push_back(3);
    for (uint8_t id = 1; id <= 3; ++id)
        out.insert(out.end(), {id, 0x11, 0});
    return out;
}

// A DHT segment of one table per entry of codes: each lists that many codes
// of one length (8 bits up to 256 codes, longer lengths for the rest, as a
// count byte holds at most 255), followed by as many value bytes.
inline Bytes HuffmanSegment(const std::vector<int> &codes, bool fillByte = false)
{
    Bytes tables;
    uint8_t slot = 0;
    for (int n : codes) {
        tables.push_back(slot++ & 3);
        uint8_t counts[16] = {};
        for (int length = 7, left = n; left > 0 && length < 16; ++length) {
            counts[length] = static_cast<uint8_t>(left > 255 ? 255 : left);
            left -= counts[length];
        }
        tables.insert(tables.end(), counts, counts + 16);
        tables.insert(tables.end(), static_cast<size_t>(n), 0);
    }
    Bytes out = {0xff};
    if (fillByte)
        out.push_back(0xff);
    out.push_back(0xc4);
    PutBe16(out, static_cast<unsigned>(tables.size() + 2));
    out.insert(out.end(), tables.begin(), tables.end());
    return out;
}

// A small JPEG frame header with a DHT segment (before the frame, or after
// it) of the given tables.
inline Bytes JpegWithHuffmanTables(const std::vector<int> &codes, bool afterFrame = false, bool fillByte = false)
{
    Bytes frame = JpegFrameHeader(8, 8);
    const Bytes table = HuffmanSegment(codes, fillByte);
    if (afterFrame) {
        frame.insert(frame.end(), table.begin(), table.end());
        return frame;
    }
    frame.insert(frame.begin() + 2, table.begin(), table.end());
    return frame;
}

} // namespace hostile
