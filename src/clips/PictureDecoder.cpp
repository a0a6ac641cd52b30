#include "clips/PictureDecoder.h"

#include "clips/StbImage.h"

#include <cstring>

namespace {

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

SDL_Surface *DecodePicture(const unsigned char *bytes, int length)
{
    int w = 0, h = 0, channels = 0;
    if (!bytes || length <= 0 || !stbi_info_from_memory(bytes, length, &w, &h, &channels)) {
        SDL_SetError("Unsupported image format");
        return nullptr;
    }
    SDL_Color key = {0, 0, 0, 0};
    const bool keyed = GifTransparentColour(bytes, length, key);
    const bool alpha = !keyed && (channels == 2 || channels == 4);
    const int wanted = keyed ? 4 : alpha ? 4 : 3;
    unsigned char *pixels = stbi_load_from_memory(bytes, length, &w, &h, &channels, wanted);
    if (!pixels) {
        SDL_SetError("%s", stbi_failure_reason());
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
