#include "clips/PictureDecoder.h"

#include "base/Log.h"
#include "clips/StbImage.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int JpegMaxHuffmanCodes = 256;

int limitWidth = 0;
int limitHeight = 0;
long decodedPictures = 0;

int Byte(const unsigned char *p, int length, int at)
{
    // Past the end the decoder reads zeros.
    return at < length ? p[at] : 0;
}

// The decoder fills a Huffman table with as many values as the counts of
// the table add up to, into room for 256, and trusts them. It follows the
// file's markers in ways that depend on the entropy-coded data, but each
// table it reads follows the two bytes FF C4, so every such pair is checked
// as it would be read: a segment length, then tables of a class and slot
// byte, sixteen counts and their values, while the length lasts. Only a
// table the decoder would accept this far is judged.
bool JpegHuffmanTablesFit(const unsigned char *p, int length)
{
    for (int at = 0; at + 1 < length; ++at) {
        if (p[at] != 0xff || p[at + 1] != 0xc4)
            continue;
        int cursor = at + 2;
        int left = (Byte(p, length, cursor) << 8 | Byte(p, length, cursor + 1)) - 2;
        cursor += 2;
        while (left > 0 && cursor < length) {
            const int kind = Byte(p, length, cursor);
            if ((kind >> 4) > 1 || (kind & 15) > 3)
                break;
            int codes = 0;
            for (int i = 1; i <= 16; ++i)
                codes += Byte(p, length, cursor + i);
            if (codes > JpegMaxHuffmanCodes)
                return false;
            cursor += 17 + codes;
            left -= 17 + codes;
        }
    }
    return true;
}

// As the decoder tells one: a start of image marker, which may follow any
// number of fill bytes.
bool IsJpeg(const unsigned char *p, int length)
{
    int at = 0;
    while (at < length && p[at] == 0xff)
        ++at;
    return at > 0 && at < length && p[at] == 0xd8;
}

// The general bound and the limit in force.
bool SizeAllowed(const PictureSize &size)
{
    if (size.width <= 0 || size.height <= 0 || size.width > MaxPictureSide || size.height > MaxPictureSide)
        return false;
    if (static_cast<long>(size.width) * size.height > MaxPicturePixels)
        return false;
    return (limitWidth <= 0 || size.width <= limitWidth) && (limitHeight <= 0 || size.height <= limitHeight);
}

void RefuseSize(const PictureSize &size)
{
    const int maxWidth = limitWidth > 0 ? std::min(limitWidth, MaxPictureSide) : MaxPictureSide;
    const int maxHeight = limitHeight > 0 ? std::min(limitHeight, MaxPictureSide) : MaxPictureSide;
    SDL_SetError("Picture of %dx%d pixels is larger than %dx%d or %d pixels", size.width, size.height, maxWidth,
                 maxHeight, MaxPicturePixels);
    logs::Logf("Error(DecodePicture):  %s; not decoded\n", SDL_GetError());
}

// The colour a GIF names as transparent, from its logical screen's or its
// first image's colour table and the graphic control extension before
// that image. False when it names none.
bool GifTransparentColour(const unsigned char *p, int length, SDL_Color &colour)
{
    if (length < 13 || std::memcmp(p, "GIF8", 4) != 0)
        return false;
    const unsigned char *table = nullptr;
    int tableSize = 0;
    int at = 13;
    if (p[10] & 0x80) {
        table = p + at;
        tableSize = 2 << (p[10] & 7);
        at += 3 * tableSize;
    }
    int transparent = -1;
    while (at < length) {
        if (p[at] == 0x21 && at + 2 < length) {
            // Extension: a graphic control block names the transparent index.
            if (p[at + 1] == 0xf9 && at + 7 < length && p[at + 2] >= 4 && (p[at + 3] & 1))
                transparent = p[at + 6];
            at += 2;
            while (at < length && p[at] != 0)
                at += p[at] + 1;
            ++at;
        } else if (p[at] == 0x2c && at + 9 < length) {
            if (p[at + 9] & 0x80) {
                table = p + at + 10;
                tableSize = 2 << (p[at + 9] & 7);
            }
            break;
        } else {
            return false;
        }
    }
    if (transparent < 0 || !table || transparent >= tableSize || table + 3 * (transparent + 1) > p + length)
        return false;
    colour.r = table[3 * transparent];
    colour.g = table[3 * transparent + 1];
    colour.b = table[3 * transparent + 2];
    return true;
}

} // namespace

bool ReadPictureSize(const unsigned char *bytes, int length, PictureSize &size)
{
    size = PictureSize();
    if (!bytes || length <= 0) {
        SDL_SetError("Unsupported image format");
        return false;
    }
    // The decoder reads a JPEG's tables while it looks for the size.
    if (IsJpeg(bytes, length) && !JpegHuffmanTablesFit(bytes, length)) {
        SDL_SetError("Corrupt JPEG: a Huffman table of more than %d codes", JpegMaxHuffmanCodes);
        return false;
    }
    if (!stbi_info_from_memory(bytes, length, &size.width, &size.height, &size.channels)) {
        size = PictureSize();
        SDL_SetError("Unsupported image format");
        return false;
    }
    return true;
}

PictureLimit::PictureLimit(int maxWidth, int maxHeight)
    : previousWidth(limitWidth),
      previousHeight(limitHeight)
{
    limitWidth = maxWidth;
    limitHeight = maxHeight;
}

PictureLimit::~PictureLimit()
{
    limitWidth = previousWidth;
    limitHeight = previousHeight;
}

long DecodedPictureCount()
{
    return decodedPictures;
}

SDL_Surface *DecodePicture(const unsigned char *bytes, int length)
{
    PictureSize size;
    if (!ReadPictureSize(bytes, length, size))
        return nullptr;
    if (!SizeAllowed(size)) {
        RefuseSize(size);
        return nullptr;
    }
    SDL_Color key = {0, 0, 0, 0};
    const bool keyed = GifTransparentColour(bytes, length, key);
    const bool alpha = !keyed && (size.channels == 2 || size.channels == 4);
    const int wanted = keyed ? 4 : alpha ? 4 : 3;
    int w = 0, h = 0, channels = 0;
    ++decodedPictures;
    unsigned char *pixels = stbi_load_from_memory(bytes, length, &w, &h, &channels, wanted);
    if (!pixels) {
        SDL_SetError("%s", stbi_failure_reason());
        return nullptr;
    }
    if (w != size.width || h != size.height) {
        // Only the size read from the header was checked.
        stbi_image_free(pixels);
        SDL_SetError("Picture of %dx%d pixels decodes to %dx%d", size.width, size.height, w, h);
        return nullptr;
    }
    SDL_Surface *surface = alpha ? SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 32, 0xffu, 0xff00u, 0xff0000u, 0xff000000u)
                                 : SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 24, 0xffu, 0xff00u, 0xff0000u, 0);
    if (surface) {
        const int outBytes = alpha ? 4 : 3;
        for (int y = 0; y < h; ++y) {
            const unsigned char *in = pixels + static_cast<size_t>(y) * w * wanted;
            Uint8 *out = static_cast<Uint8 *>(surface->pixels) + y * surface->pitch;
            for (int x = 0; x < w; ++x, in += wanted, out += outBytes) {
                // Transparent GIF pixels hold the transparent colour itself.
                const bool clear = keyed && in[3] == 0;
                out[0] = clear ? key.r : in[0];
                out[1] = clear ? key.g : in[1];
                out[2] = clear ? key.b : in[2];
                if (alpha)
                    out[3] = in[3];
            }
        }
        if (keyed)
            SDL_SetColorKey(surface, SDL_SRCCOLORKEY, SDL_MapRGB(surface->format, key.r, key.g, key.b));
    }
    stbi_image_free(pixels);
    return surface;
}
