#include "clips/Surface.h"

#include "base/Log.h"
#include "clips/AlphaMask.h"
#include "clips/LClip.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

const char UnsupportedAlphaText[] = "Unsupported surface alpha mask format";

Uint8 *PixelRow(SDL_Surface *surface, int y)
{
    return static_cast<Uint8 *>(surface->pixels) + static_cast<ptrdiff_t>(y) * surface->pitch;
}

Uint32 Read32(const Uint8 *p)
{
    Uint32 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

void Write32(Uint8 *p, Uint32 v)
{
    std::memcpy(p, &v, sizeof v);
}

// Clamps an area in place to a width x height image, in the order the alpha
// operations have always used: a start left of or above the image moves to
// 0 keeping its size; a start beyond the last column or row moves onto it.
void ClampArea(SDL_Rect &area, int width, int height)
{
    int x = area.x;
    int y = area.y;
    int w = area.w;
    int h = area.h;
    y = std::max(y, 0);
    x = std::max(x, 0);
    x = std::min(x, width - 1);
    y = std::min(y, height - 1);
    w = x + w < width ? w : width - x;
    h = y + h < height ? h : height - y;
    area.x = static_cast<Sint16>(x);
    area.y = static_cast<Sint16>(y);
    area.w = static_cast<Uint16>(w);
    area.h = static_cast<Uint16>(h);
}

Uint8 ClampByte(double v)
{
    if (!(v > 0))
        return 0;
    if (v >= 255)
        return 255;
    return static_cast<Uint8>(v);
}

}

Uint32 GetPixel(SDL_Surface *surface, int x, int y)
{
    if (x < 0) {
        logs::Log("x too small in GetPixel!\n");
        return 0;
    }
    if (!surface || !surface->pixels)
        return 0;
    if (x >= surface->w) {
        logs::Log("x too big in GetPixel!\n");
        return 0;
    }
    if (y < 0 || y >= surface->h)
        return 0;
    const SDL_PixelFormat *format = surface->format;
    const Uint8 *p = PixelRow(surface, y) + x * format->BytesPerPixel;
    switch (format->BytesPerPixel) {
    case 1:
        return *p;
    case 2: {
        Uint16 v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }
    case 3:
        return SDL_MapRGB(surface->format, p[format->Rshift / 8], p[format->Gshift / 8], p[format->Bshift / 8]);
    case 4:
        return Read32(p);
    default:
        return 0;
    }
}

int AlphaByteOffset(const SDL_Surface *surface)
{
    if (surface && surface->format->BytesPerPixel == 4) {
#if SDL_BYTEORDER == SDL_LIL_ENDIAN
        if (surface->format->Amask == 0xff000000u)
            return 3;
        if (surface->format->Amask == 0xffu)
            return 0;
#else
        if (surface->format->Amask == 0xff000000u)
            return 0;
        if (surface->format->Amask == 0xffu)
            return 3;
#endif
    }
    SDL_SetError("%s", UnsupportedAlphaText);
    return -1;
}

bool LockForPixels(SDL_Surface *surface)
{
    return !SDL_MUSTLOCK(surface) || SDL_LockSurface(surface) == 0;
}

void UnlockForPixels(SDL_Surface *surface)
{
    if (SDL_MUSTLOCK(surface))
        SDL_UnlockSurface(surface);
}

bool MakeAlphaMaskFromImage(LClip &clip)
{
    AlphaMask::Release(clip.alphaMask);
    clip.alphaMask = nullptr;
    SDL_Surface *surface = clip.Surface();
    if (!surface)
        return false;
    int offset = AlphaByteOffset(surface);
    if (offset < 0 || !LockForPixels(surface))
        return false;
    AlphaMask *mask = AlphaMask::Create(surface->w, surface->h);
    if (mask) {
        for (int y = 0; y < surface->h; ++y) {
            const Uint8 *row = PixelRow(surface, y) + offset;
            uint8_t *out = mask->bytes + static_cast<size_t>(y) * surface->w;
            for (int x = 0; x < surface->w; ++x)
                out[x] = row[x * 4];
        }
    }
    UnlockForPixels(surface);
    clip.alphaMask = mask;
    return mask != nullptr;
}

int FadeAlpha(SDL_Surface *surface, int step)
{
    int offset = AlphaByteOffset(surface);
    if (offset < 0 || !LockForPixels(surface))
        return -1;
    unsigned amount = static_cast<unsigned>(step) & 0xffu;
    for (int y = surface->h - 1; y >= 0; --y) {
        Uint8 *row = PixelRow(surface, y) + offset;
        for (int x = 0; x < surface->w; ++x) {
            Uint8 &a = row[x * 4];
            if (a == 0)
                continue;
            a = a >= amount ? static_cast<Uint8>(a - amount) : 0;
        }
    }
    UnlockForPixels(surface);
    return 0;
}

bool ApplyMaskToAlpha(SDL_Surface *picture, SDL_Surface *mask, AlphaMask *keep)
{
    int bytes = picture->format->BytesPerPixel;
    if (bytes >= 1 && bytes <= 3) {
        logs::Log("Error(Unsupported surface format)\n");
        return false;
    }
    if (bytes != 4)
        return true;
    if (mask->w != picture->w || mask->h != picture->h || mask->format->BytesPerPixel != 4)
        return false;
    if (keep && (keep->width != picture->w || keep->height != picture->h))
        return false;
    if (!LockForPixels(picture))
        return false;
    if (!LockForPixels(mask)) {
        UnlockForPixels(picture);
        return false;
    }
    const Uint32 blueMask = mask->format->Bmask;
    const Uint8 blueShift = mask->format->Bshift;
    for (int y = 0; y < picture->h; ++y) {
        Uint8 *out = PixelRow(picture, y);
        const Uint8 *in = PixelRow(mask, y);
        for (int x = 0; x < picture->w; ++x) {
            Uint8 m = static_cast<Uint8>((Read32(in + x * 4) & blueMask) >> blueShift);
            Write32(out + x * 4, Read32(out + x * 4) & SDL_MapRGBA(picture->format, 255, 255, 255, m));
            if (keep)
                keep->bytes[static_cast<size_t>(y) * keep->width + x] = m;
        }
    }
    UnlockForPixels(mask);
    UnlockForPixels(picture);
    return true;
}

SDL_Surface *CreateSurfaceLike(SDL_Surface *model, int width, int height)
{
    const SDL_PixelFormat *f = model->format;
    SDL_Surface *surface = SDL_CreateRGBSurface(SDL_SWSURFACE, width, height, f->BitsPerPixel,
                                                f->Rmask, f->Gmask, f->Bmask, f->Amask);
    if (!surface)
        return nullptr;
    if (f->palette && surface->format->palette)
        SDL_SetPalette(surface, SDL_LOGPAL, f->palette->colors, 0, f->palette->ncolors);
    SDL_SetAlpha(surface, model->flags & (SDL_SRCALPHA | SDL_RLEACCELOK), f->alpha);
    if (model->flags & SDL_SRCCOLORKEY)
        SDL_SetColorKey(surface, model->flags & (SDL_SRCCOLORKEY | SDL_RLEACCELOK), f->colorkey);
    return surface;
}

SDL_Surface *CopySurface(SDL_Surface *source)
{
    if (!source)
        return nullptr;
    SDL_Surface *copy = CreateSurfaceLike(source, source->w, source->h);
    if (!copy)
        return nullptr;
    if (!LockForPixels(source)) {
        SDL_FreeSurface(copy);
        return nullptr;
    }
    if (!LockForPixels(copy)) {
        UnlockForPixels(source);
        SDL_FreeSurface(copy);
        return nullptr;
    }
    size_t rowBytes = std::min(source->pitch, copy->pitch);
    for (int y = 0; y < source->h; ++y)
        std::memcpy(PixelRow(copy, y), PixelRow(source, y), rowBytes);
    UnlockForPixels(copy);
    UnlockForPixels(source);
    return copy;
}

bool BuildSubpixelCopies(LClip &clip, int columns, int rows)
{
    ClipImage *old = clip.image;
    if (!old || !old->surface || columns < 1 || rows < 1 || columns * rows < 2)
        return false;
    SDL_Surface *top = old->surface;
    const int width = top->w;
    const int height = top->h;
    const int copies = columns * rows;
    // The shown copy is addressed by a 16-bit source rectangle.
    if (static_cast<long long>(height) * copies > 32767)
        return false;
    SDL_Surface *grown = CreateSurfaceLike(top, width, height * copies);
    if (!grown)
        return false;
    if (!LockForPixels(top) || !LockForPixels(grown)) {
        SDL_FreeSurface(grown);
        return false;
    }
    size_t rowBytes = std::min(top->pitch, grown->pitch);
    for (int y = 0; y < height; ++y)
        std::memcpy(PixelRow(grown, y), PixelRow(top, y), rowBytes);
    UnlockForPixels(grown);
    UnlockForPixels(top);

    ClipImage *image = new ClipImage;
    image->frameCount = old->frameCount;
    image->surface = grown;
    ClipImage::Release(old);
    clip.image = image;

    if (AlphaByteOffset(grown) < 0 || !LockForPixels(grown))
        return true;
    for (int i = 0; i < columns; ++i) {
        for (int g = 0; g < rows; ++g) {
            if (i == 0 && g == 0)
                continue;
            const double fx = static_cast<double>(g) / columns;
            const double fy = static_cast<double>(i) / rows;
            const double wCur = (1 - fx) * (1 - fy);
            const double wLeft = fx * (1 - fy);
            const double wUp = (1 - fx) * fy;
            const double wUpLeft = fx * fy;
            const int k = g + i * columns;
            for (int y = 0; y < height; ++y) {
                const Uint8 *row = PixelRow(grown, y);
                const Uint8 *rowUp = y > 0 ? PixelRow(grown, y - 1) : nullptr;
                Uint8 *out = PixelRow(grown, k * height + y);
                for (int x = 0; x < width; ++x) {
                    Uint8 cur[4] = {0, 0, 0, 0};
                    Uint8 left[4] = {0, 0, 0, 0};
                    Uint8 up[4] = {0, 0, 0, 0};
                    Uint8 upLeft[4] = {0, 0, 0, 0};
                    SDL_GetRGBA(Read32(row + x * 4), grown->format, &cur[0], &cur[1], &cur[2], &cur[3]);
                    if (x > 0)
                        SDL_GetRGBA(Read32(row + (x - 1) * 4), grown->format, &left[0], &left[1], &left[2], &left[3]);
                    if (rowUp) {
                        SDL_GetRGBA(Read32(rowUp + x * 4), grown->format, &up[0], &up[1], &up[2], &up[3]);
                        if (x > 0)
                            SDL_GetRGBA(Read32(rowUp + (x - 1) * 4), grown->format,
                                        &upLeft[0], &upLeft[1], &upLeft[2], &upLeft[3]);
                    }
                    Uint8 result[4];
                    for (int c = 3; c >= 0; --c) {
                        double v = upLeft[c] * wUpLeft + up[c] * wUp + left[c] * wLeft + cur[c] * wCur;
                        result[c] = static_cast<Uint8>(std::trunc(v));
                    }
                    Write32(out + x * 4, SDL_MapRGBA(grown->format, result[0], result[1], result[2], result[3]));
                }
            }
        }
    }
    UnlockForPixels(grown);
    return true;
}

bool LClip::SetAlpha(unsigned level, SDL_Rect *area, bool changedFlag)
{
    if (!alphaMask) {
        logs::Log("SetAlpha() need AlphaMask\n");
        return false;
    }
    SDL_Surface *surface = Surface();
    const double factor = std::min(level, 255u) * (1.0 / 255);
    int offset = AlphaByteOffset(surface);
    if (offset < 0 || !LockForPixels(surface))
        return false;
    // The mask covers the picture as loaded; sub-pixel copies below it have
    // no mask bytes.
    const int width = std::min(surface->w, static_cast<int>(alphaMask->width));
    const int height = std::min(surface->h, static_cast<int>(alphaMask->height));
    SDL_Rect whole = {0, 0, static_cast<Uint16>(width), static_cast<Uint16>(height)};
    SDL_Rect &r = area ? *area : whole;
    ClampArea(r, width, height);
    for (int row = 0; row < r.h; ++row) {
        Uint8 *pixels = PixelRow(surface, r.y + row) + offset;
        for (int column = 0; column < r.w; ++column) {
            Uint8 m = alphaMask->At(r.x + column, r.y + row);
            if (m != 0)
                pixels[(r.x + column) * 4] = static_cast<Uint8>(m * factor);
        }
    }
    UnlockForPixels(surface);
    changed = changedFlag ? 1 : 0;
    return true;
}

bool LClip::SetAlphaChannel(unsigned from, unsigned to, SDL_Rect *area)
{
    if (!alphaMask) {
        logs::Log("SetAlphaChannel() need AlphaMask\n");
        return false;
    }
    SDL_Surface *surface = Surface();
    int offset = AlphaByteOffset(surface);
    if (offset < 0 || !LockForPixels(surface))
        return false;
    const int width = std::min(surface->w, static_cast<int>(alphaMask->width));
    const int height = std::min(surface->h, static_cast<int>(alphaMask->height));
    SDL_Rect whole = {0, 0, static_cast<Uint16>(width), static_cast<Uint16>(height)};
    SDL_Rect &r = area ? *area : whole;
    ClampArea(r, width, height);
    const double start = from;
    const double step = (static_cast<double>(to) - start) / r.w;
    for (int row = 0; row < r.h; ++row) {
        Uint8 *pixels = PixelRow(surface, r.y + row) + offset;
        for (int i = 0; i < r.w; ++i) {
            Uint8 m = alphaMask->At(r.x + i, r.y + row);
            pixels[(r.x + i) * 4] = ClampByte(std::trunc((i * step + start) * m * (1.0 / 255)));
        }
    }
    UnlockForPixels(surface);
    return true;
}

bool LClip::IsTransparentAt(int px, int py) const
{
    SDL_Surface *surface = Surface();
    if (!surface)
        return false;
    int lx = px + anchorX - static_cast<int>(std::trunc(x));
    int ly = py + anchorY - static_cast<int>(std::trunc(y));
    if (lx < 0 || lx >= frameWidth || ly < 0 || ly >= frameHeight)
        return true;
    if (surface->format->Amask == 0)
        return false;
    int sx = lx + source.x;
    int sy = ly + source.y;
    // A frame outside the image (a negative frame number) shows nothing.
    if (sx < 0 || sy < 0 || sx >= surface->w || sy >= surface->h)
        return true;
    Uint32 value = 0;
    switch (surface->format->BytesPerPixel) {
    case 1:
    case 2:
    case 4:
        if (!LockForPixels(surface))
            return false;
        value = GetPixel(surface, sx, sy) & surface->format->Amask;
        UnlockForPixels(surface);
        break;
    case 3:
        logs::Log("Error(Unsupported surface format)\n");
        return false;
    default:
        return true;
    }
    return value == 0;
}
