#pragma once

// Tiny image files written in code (BMP, TGA, GIF), the scratch game folder
// they are written into, and a 32-bit dummy video mode for tests that need
// real pixels.

#include "base/Platform.h"
#include "support/ScratchFolder.h"

#include <SDL/SDL.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace fixtures {

using Bytes = std::vector<uint8_t>;

struct Rgba {
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    uint8_t a = 255;
};

using RgbaAt = std::function<Rgba(int x, int y)>;
using GreyAt = std::function<uint8_t(int x, int y)>;

inline void Put16(Bytes &out, unsigned v)
{
    out.push_back(static_cast<uint8_t>(v & 0xff));
    out.push_back(static_cast<uint8_t>((v >> 8) & 0xff));
}

inline void Put32(Bytes &out, uint32_t v)
{
    Put16(out, v & 0xffff);
    Put16(out, v >> 16);
}

namespace detail {

inline Bytes BmpHeaders(int w, int h, int bitsPerPixel, int paletteEntries, int rowBytes)
{
    const uint32_t offset = 14 + 40 + 4 * static_cast<uint32_t>(paletteEntries);
    const uint32_t imageSize = static_cast<uint32_t>(rowBytes) * static_cast<uint32_t>(h);
    Bytes out;
    out.push_back('B');
    out.push_back('M');
    Put32(out, offset + imageSize);
    Put32(out, 0);
    Put32(out, offset);
    Put32(out, 40);
    Put32(out, static_cast<uint32_t>(w));
    Put32(out, static_cast<uint32_t>(h)); // positive: rows bottom-up
    Put16(out, 1);
    Put16(out, static_cast<unsigned>(bitsPerPixel));
    Put32(out, 0); // no compression
    Put32(out, imageSize);
    Put32(out, 2835);
    Put32(out, 2835);
    Put32(out, static_cast<uint32_t>(paletteEntries));
    Put32(out, 0);
    return out;
}

// Packs variable-width codes least significant bit first.
struct BitWriter {
    Bytes bytes;
    uint32_t accumulator = 0;
    int bits = 0;

    void Put(unsigned code, int width)
    {
        accumulator |= code << bits;
        bits += width;
        while (bits >= 8) {
            bytes.push_back(static_cast<uint8_t>(accumulator & 0xff));
            accumulator >>= 8;
            bits -= 8;
        }
    }

    void Flush()
    {
        if (bits > 0)
            bytes.push_back(static_cast<uint8_t>(accumulator & 0xff));
        accumulator = 0;
        bits = 0;
    }
};

} // namespace detail

// Uncompressed 24-bit BMP.
inline Bytes MakeBmp24(int w, int h, const RgbaAt &pixel)
{
    const int rowBytes = (w * 3 + 3) & ~3;
    Bytes out = detail::BmpHeaders(w, h, 24, 0, rowBytes);
    for (int y = h - 1; y >= 0; --y) {
        for (int x = 0; x < w; ++x) {
            Rgba c = pixel(x, y);
            out.push_back(c.b);
            out.push_back(c.g);
            out.push_back(c.r);
        }
        for (int pad = w * 3; pad < rowBytes; ++pad)
            out.push_back(0);
    }
    return out;
}

// 8-bit BMP with a grey palette (index = grey level).
inline Bytes MakeBmp8Grey(int w, int h, const GreyAt &grey)
{
    const int rowBytes = (w + 3) & ~3;
    Bytes out = detail::BmpHeaders(w, h, 8, 256, rowBytes);
    for (int i = 0; i < 256; ++i) {
        out.push_back(static_cast<uint8_t>(i));
        out.push_back(static_cast<uint8_t>(i));
        out.push_back(static_cast<uint8_t>(i));
        out.push_back(0);
    }
    for (int y = h - 1; y >= 0; --y) {
        for (int x = 0; x < w; ++x)
            out.push_back(grey(x, y));
        for (int pad = w; pad < rowBytes; ++pad)
            out.push_back(0);
    }
    return out;
}

// Uncompressed 32-bit true-colour TGA with 8 alpha bits, rows top-down.
inline Bytes MakeTga32(int w, int h, const RgbaAt &pixel)
{
    Bytes out = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    Put16(out, static_cast<unsigned>(w));
    Put16(out, static_cast<unsigned>(h));
    out.push_back(32);
    out.push_back(0x28); // 8 alpha bits, origin at the top left
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            Rgba c = pixel(x, y);
            out.push_back(c.b);
            out.push_back(c.g);
            out.push_back(c.r);
            out.push_back(c.a);
        }
    }
    return out;
}

// GIF with a 256-entry grey palette. The LZW stream sends every pixel as a
// literal 9-bit code and restarts the code table often enough that its
// width never grows, which any decoder reads back exactly.
inline Bytes MakeGifGrey(int w, int h, const GreyAt &grey)
{
    Bytes out = {'G', 'I', 'F', '8', '9', 'a'};
    Put16(out, static_cast<unsigned>(w));
    Put16(out, static_cast<unsigned>(h));
    out.push_back(0xf7); // global colour table of 256 entries
    out.push_back(0);
    out.push_back(0);
    for (int i = 0; i < 256; ++i) {
        out.push_back(static_cast<uint8_t>(i));
        out.push_back(static_cast<uint8_t>(i));
        out.push_back(static_cast<uint8_t>(i));
    }
    out.push_back(0x2c);
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, static_cast<unsigned>(w));
    Put16(out, static_cast<unsigned>(h));
    out.push_back(0);
    out.push_back(8); // minimum code size

    const unsigned clearCode = 256;
    const unsigned endCode = 257;
    detail::BitWriter codes;
    int sinceClear = 0;
    codes.Put(clearCode, 9);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (sinceClear == 100) {
                codes.Put(clearCode, 9);
                sinceClear = 0;
            }
            codes.Put(grey(x, y), 9);
            ++sinceClear;
        }
    }
    codes.Put(endCode, 9);
    codes.Flush();
    for (size_t at = 0; at < codes.bytes.size(); at += 255) {
        size_t n = std::min<size_t>(255, codes.bytes.size() - at);
        out.push_back(static_cast<uint8_t>(n));
        out.insert(out.end(), codes.bytes.begin() + static_cast<long>(at),
                   codes.bytes.begin() + static_cast<long>(at + n));
    }
    out.push_back(0);
    out.push_back(0x3b);
    return out;
}

// The picture fixtures' name of the scratch game folder.
using LooseDataFolder = ScratchFolder;

// Sets a 320x240 32-bit software video mode (the dummy driver in tests), so
// that conversions to the screen format produce 32-bit pixels.
inline bool EnsureVideo32()
{
    if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return false;
    SDL_Surface *screen = SDL_GetVideoSurface();
    if (screen && screen->format->BitsPerPixel == 32)
        return true;
    return SDL_SetVideoMode(320, 240, 32, SDL_SWSURFACE) != nullptr;
}

} // namespace fixtures
