/*
 * Reads, rewrites and blends clip pixels directly in SDL surface memory. A clip's alpha is first
 * captured into an AlphaMask; later alpha changes are computed from that mask and written into the
 * surface, so they do not build on one another. Functions that write alpha ask AlphaByteOffset
 * where the byte lies, lock, walk the rows by pitch and unlock. Blits pass through BlendsHere,
 * which sends 32-bit per-pixel blending to the integer code here and leaves the rest to SDL;
 * BlitSurface clips first and then hands the final rectangles to LowerBlitSurface.
 */
#include "clips/Surface.h"

#include "base/Log.h"
#include "clips/AlphaMask.h"
#include "clips/LClip.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

const char UnsupportedAlphaText[] = "Unsupported surface alpha mask format";

// Rows are pitch bytes apart, which can be more than width times pixel size, so rows must be
// reached this way and not by counting pixels. The row number is not checked; callers keep it
// inside the surface.
Uint8 *PixelRow(SDL_Surface *surface, int y)
{
    return static_cast<Uint8 *>(surface->pixels) + static_cast<ptrdiff_t>(y) * surface->pitch;
}

// Going through memcpy avoids alignment and aliasing trouble with a byte pointer. The value comes
// out in machine byte order, which is the order SDL's channel masks and shifts refer to.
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
    // The work is done in int because SDL_Rect holds 16-bit fields, where x + w could wrap. With
    // width 100, x = -5 and w = 10 become x = 0 and w = 10, while x = 120 and w = 10 become x = 99
    // and w = 1.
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

// The area an alpha operation works on: the caller's area, clamped in
// place, or else the whole picture as loaded. The mask covers the picture
// as loaded; sub-pixel copies below it have no mask bytes.
SDL_Rect &MaskedArea(const SDL_Surface *surface, const AlphaMask &mask, SDL_Rect *area, SDL_Rect &whole)
{
    // Taking the smaller of surface and mask in each direction keeps later reads inside both,
    // since the surface may have grown taller than its mask.
    const int width = std::min(surface->w, static_cast<int>(mask.width));
    const int height = std::min(surface->h, static_cast<int>(mask.height));
    whole = {0, 0, static_cast<Uint16>(width), static_cast<Uint16>(height)};
    // The result refers either to the caller's rectangle, which is changed, or to the
    // caller-supplied whole, so it stays valid after this function returns.
    SDL_Rect &r = area ? *area : whole;
    ClampArea(r, width, height);
    return r;
}

Uint8 ClampByte(double v)
{
    // Written as a negated comparison so that a NaN also ends as 0; converting a NaN or an
    // out-of-range double to Uint8 would be undefined.
    if (!(v > 0))
        return 0;
    if (v >= 255)
        return 255;
    return static_cast<Uint8>(v);
}

} // namespace

// Returns the raw pixel value, not a colour: on an 8-bit surface that is the palette index. Since
// 0 is also the answer for a bad position, callers that must tell the two apart have to check the
// bounds themselves.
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
        // There is no 3-byte integer to load, so each channel's byte is found from its shift (a
        // shift of 16 is byte 2) and the three are packed again by SDL_MapRGB.
        return SDL_MapRGB(surface->format, p[format->Rshift / 8], p[format->Gshift / 8], p[format->Bshift / 8]);
    case 4:
        return Read32(p);
    default:
        return 0;
    }
}

// Accepts a null surface and answers -1 for it, which lets callers pass a clip's surface on
// without a check of their own. Callers must test for a negative result before adding it to a row
// pointer.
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

// Success does not mean that a lock was taken, only that the pixels may be touched. Each success
// is paired with UnlockForPixels on the same surface, which repeats the SDL_MUSTLOCK test and so
// releases only what needed a lock.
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
    // The old mask goes before anything is checked, so a failure below leaves the clip without a
    // mask, and SetAlpha and SetAlphaChannel then refuse to work. Clearing the pointer keeps the
    // early returns from leaving it dangling.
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
            // Mask rows are packed, exactly one byte per pixel with no padding, so the step here
            // is the width and not the surface's pitch.
            uint8_t *out = mask->bytes + static_cast<size_t>(y) * surface->w;
            for (int x = 0; x < surface->w; ++x)
                out[x] = row[x * 4];
        }
    }
    UnlockForPixels(surface);
    clip.alphaMask = mask;
    return mask != nullptr;
}

// Works on the alpha bytes in place, without a mask, so repeated calls add up and what is lost at
// 0 cannot be recovered. It covers the whole surface, including any sub-pixel copies stacked below
// the picture.
int FadeAlpha(SDL_Surface *surface, int step)
{
    int offset = AlphaByteOffset(surface);
    if (offset < 0 || !LockForPixels(surface))
        return -1;
    // Only the low byte counts: a step of 256 changes nothing, and -1 acts as 255.
    unsigned amount = static_cast<unsigned>(step) & 0xffu;
    for (int y = surface->h - 1; y >= 0; --y) {
        Uint8 *row = PixelRow(surface, y) + offset;
        for (int x = 0; x < surface->w; ++x) {
            Uint8 &a = row[x * 4];
            if (a == 0)
                continue;
            // Comparing first prevents the unsigned subtraction from wrapping: alpha 10 less 16
            // gives 0, not 250.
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
    // Only sizes SDL does not normally use for pixels get here; they count as success with nothing
    // changed, and keep is not filled.
    if (bytes != 4)
        return true;
    if (mask->w != picture->w || mask->h != picture->h || mask->format->BytesPerPixel != 4)
        return false;
    // The loop indexes keep by the picture's coordinates, so a size mismatch would write outside
    // its bytes or into the wrong rows.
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
            // The mapped word has all colour bits set, so the AND leaves the colour alone and
            // affects only alpha. It is a bitwise AND, not a product: old alpha 255 with level 128
            // gives 128, but old alpha 128 with level 127 gives 0.
            Write32(out + x * 4, Read32(out + x * 4) & SDL_MapRGBA(picture->format, 255, 255, 255, m));
            if (keep)
                keep->bytes[static_cast<size_t>(y) * keep->width + x] = m;
        }
    }
    UnlockForPixels(mask);
    UnlockForPixels(picture);
    return true;
}

// The new surface belongs to the caller and lies in system memory whatever the model uses. Null
// means SDL could not create it.
SDL_Surface *CreateSurfaceLike(SDL_Surface *model, int width, int height)
{
    const SDL_PixelFormat *f = model->format;
    SDL_Surface *surface =
        SDL_CreateRGBSurface(SDL_SWSURFACE, width, height, f->BitsPerPixel, f->Rmask, f->Gmask, f->Bmask, f->Amask);
    if (!surface)
        return nullptr;
    if (f->palette && surface->format->palette)
        SDL_SetPalette(surface, SDL_LOGPAL, f->palette->colors, 0, f->palette->ncolors);
    // Called even when the model does not blend: SDL 1.2 turns SDL_SRCALPHA on for a new surface
    // that has an alpha mask, and passing no flag turns it off again.
    SDL_SetAlpha(surface, model->flags & (SDL_SRCALPHA | SDL_RLEACCELOK), f->alpha);
    if (model->flags & SDL_SRCCOLORKEY)
        SDL_SetColorKey(surface, model->flags & (SDL_SRCCOLORKEY | SDL_RLEACCELOK), f->colorkey);
    return surface;
}

// The caller owns the copy and frees it. Each early return undoes the locks and the allocation
// made so far, so a failure leaves the source as it was.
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
    // The two pitches may differ, so rows are copied one at a time, and only as many bytes as both
    // rows hold.
    size_t rowBytes = std::min(source->pitch, copy->pitch);
    for (int y = 0; y < source->h; ++y)
        std::memcpy(PixelRow(copy, y), PixelRow(source, y), rowBytes);
    UnlockForPixels(copy);
    UnlockForPixels(source);
    return copy;
}

// The unshifted picture stays as the topmost copy and is the sole source for the shifted ones,
// which are computed into the rows below it.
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
    // Only the height grows; the width stays, so a shifted picture has no extra column, and what
    // moves past the right edge is dropped.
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

    // A new record is made instead of changing the old one, so only this clip is pointed at the
    // grown image. The frame count and the pixels of top must be taken before the release, which
    // may end the old record.
    ClipImage *image = new ClipImage;
    image->frameCount = old->frameCount;
    image->surface = grown;
    ClipImage::Release(old);
    clip.image = image;

    // The clip already holds the grown image, so the answer is true here as well. The added rows
    // then keep the zeros they were created with.
    if (AlphaByteOffset(grown) < 0 || !LockForPixels(grown))
        return true;
    for (int i = 0; i < columns; ++i) {
        for (int g = 0; g < rows; ++g) {
            // Copy 0 is the picture itself. Writing to it would change the pixels the other copies
            // are still computed from.
            if (i == 0 && g == 0)
                continue;
            // The shift is turned into four weights that add up to 1. For 2 x 2 copies, g = 1 with
            // i = 0 takes half of the pixel and half of its left neighbour; g = 1 with i = 1 takes
            // a quarter of each of the four.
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
                    // Neighbours outside the picture stay at zero, transparent black, so the left
                    // and top edges of a shifted copy fade out and no memory before the picture is
                    // read.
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
                            SDL_GetRGBA(Read32(rowUp + (x - 1) * 4), grown->format, &upLeft[0], &upLeft[1], &upLeft[2],
                                        &upLeft[3]);
                    }
                    Uint8 result[4];
                    for (int c = 3; c >= 0; --c) {
                        double v = upLeft[c] * wUpLeft + up[c] * wUp + left[c] * wLeft + cur[c] * wCur;
                        // Fractions are cut off, not rounded: alpha 255 beside a transparent left
                        // neighbour at half weight is 127.5 and becomes 127.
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

// Each new alpha is mask x level / 255, worked out from the mask and not from the current alpha.
// Level 255 therefore brings back the mask's values after any number of fades, and lower levels do
// not accumulate. A given area is clamped in the caller's rectangle.
bool LClip::SetAlpha(unsigned level, SDL_Rect *area, bool changedFlag)
{
    if (!alphaMask) {
        logs::Log("SetAlpha() need AlphaMask\n");
        return false;
    }
    SDL_Surface *surface = Surface();
    // Levels above 255 count as 255, which keeps the products within a byte. At level 128 a mask
    // value of 200 gives 100.39, stored as 100.
    const double factor = std::min(level, 255u) * (1.0 / 255);
    int offset = AlphaByteOffset(surface);
    if (offset < 0 || !LockForPixels(surface))
        return false;
    SDL_Rect whole;
    const SDL_Rect &r = MaskedArea(surface, *alphaMask, area, whole);
    for (int row = 0; row < r.h; ++row) {
        Uint8 *pixels = PixelRow(surface, r.y + row) + offset;
        for (int column = 0; column < r.w; ++column) {
            Uint8 m = alphaMask->At(r.x + column, r.y + row);
            // Where the mask is 0 the surface's alpha byte is left as it is, not set to 0.
            if (m != 0)
                pixels[(r.x + column) * 4] = static_cast<Uint8>(m * factor);
        }
    }
    UnlockForPixels(surface);
    // Reached only after the pixels were written; a failed call leaves the field as it was.
    changed = changedFlag ? 1 : 0;
    return true;
}

// Lays a left-to-right alpha ramp over the area, scaled by the mask. Unlike SetAlpha it also
// writes where the mask is 0, giving alpha 0 there, and it does not touch changed.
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
    SDL_Rect whole;
    const SDL_Rect &r = MaskedArea(surface, *alphaMask, area, whole);
    const double start = from;
    // The width is the one left after clamping, so a cut area still runs the whole ramp. The end
    // value itself is not reached: 0 to 255 over 5 columns gives 0, 51, 102, 153, 204. Subtracting
    // as doubles lets the ramp fall when to is less than from.
    const double step = (static_cast<double>(to) - start) / r.w;
    for (int row = 0; row < r.h; ++row) {
        Uint8 *pixels = PixelRow(surface, r.y + row) + offset;
        for (int i = 0; i < r.w; ++i) {
            Uint8 m = alphaMask->At(r.x + i, r.y + row);
            // The ends of the ramp are not limited to 255, so the result is clamped here. A ramp
            // value of 51 under mask 128 is 25.6 and is stored as 25.
            pixels[(r.x + i) * 4] = ClampByte(std::trunc((i * step + start) * m * (1.0 / 255)));
        }
    }
    UnlockForPixels(surface);
    return true;
}

// Tests the alpha of the pixel shown at a given point, for the frame the source rectangle selects
// now. Only alpha 0 counts as transparent. A missing image, a failed lock or a 3-byte format with
// alpha answers false.
bool LClip::IsTransparentAt(int px, int py) const
{
    SDL_Surface *surface = Surface();
    if (!surface)
        return false;
    // The clip's position is where its anchor pixel lies, and its fraction is dropped. With x =
    // 100.7 and anchorX = 10, point 105 is column 15 of the frame.
    int lx = px + anchorX - static_cast<int>(std::trunc(x));
    int ly = py + anchorY - static_cast<int>(std::trunc(y));
    if (lx < 0 || lx >= frameWidth || ly < 0 || ly >= frameHeight)
        return true;
    // Without an alpha channel every point inside the frame counts as solid; a colour key is not
    // considered.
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

namespace {

// Whether a blit from src to dst blends by per-pixel alpha on 32-bit pixels
// with alpha in the top byte (the unused byte of a destination without
// alpha) and the same colour bytes below it on both sides: the layout of
// SDL 1.2's own fast blend, and of every image converted for the screen.
bool BlendsHere(const SDL_Surface *src, const SDL_Surface *dst)
{
    // An RLE-accelerated surface may hold encoded runs instead of plain pixels, so it is left to
    // SDL.
    if (!(src->flags & SDL_SRCALPHA) || (src->flags & SDL_RLEACCEL))
        return false;
    const SDL_PixelFormat *s = src->format;
    const SDL_PixelFormat *d = dst->format;
    if (s->BytesPerPixel != 4 || d->BytesPerPixel != 4 || s->Amask != 0xff000000u
        || (d->Amask != 0 && d->Amask != 0xff000000u) || s->Rmask != d->Rmask || s->Gmask != d->Gmask
        || s->Bmask != d->Bmask)
        return false;
    // Each colour must fill exactly one of the three low bytes, and the union test below then
    // proves that they are three different ones. Their order does not matter, because the blend
    // treats the bytes alike.
    for (Uint32 mask : {s->Rmask, s->Gmask, s->Bmask})
        if (mask != 0xffu && mask != 0xff00u && mask != 0xff0000u)
            return false;
    return (s->Rmask | s->Gmask | s->Bmask) == 0xffffffu;
}

// One pixel of BlendBlock. The two outer colour bytes are worked out
// together, 16 bits apart: d x (256 - a) + s x a never needs more than 16
// bits and is never negative, so shifting it right by 8 is SDL 1.2's
// d + (s - d) x a / 256 rounded down.
inline void BlendPixel(const Uint8 *in, Uint8 *out)
{
    constexpr Uint32 Colour = 0xffffffu;
    const Uint32 s = Read32(in);
    const Uint32 a = s >> 24;
    if (a == 0)
        return;
    const Uint32 d = Read32(out);
    // The general formula would fall short here: source 200 over 0 at alpha 255 gives 200 x 255 /
    // 256, which is 199.
    if (a == 0xffu) {
        Write32(out, (s & Colour) | (d & ~Colour));
        return;
    }
    const Uint32 keep = 256 - a;
    // Each sum is at most 255 x 256 = 65280, so the lower channel cannot carry into the upper one.
    // After the shift, the mask removes the upper channel's fraction bits. Source 200 over 100 at
    // alpha 128 gives 38400 / 256 = 150.
    const Uint32 outer = (((s & 0xff00ffu) * a + (d & 0xff00ffu) * keep) >> 8) & 0xff00ffu;
    const Uint32 middle = (((s & 0xff00u) * a + (d & 0xff00u) * keep) >> 8) & 0xff00u;
    Write32(out, outer | middle | (d & ~Colour));
}

#ifdef __SSE2__
// Four pixels of BlendBlock at once, each byte in a 16-bit lane: the same
// (s x a + d x (256 - a)) >> 8 per byte, which gives d itself at alpha 0;
// alpha 255 takes the source colour as the pixel rule does.
inline void BlendFour(const Uint8 *in, Uint8 *out)
{
    const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in));
    const __m128i zero = _mm_setzero_si128();
    const __m128i alpha = _mm_srli_epi32(s, 24);
    // Four fully transparent pixels leave the destination as it is, so it need not be read or
    // written.
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(alpha, zero)) == 0xffff)
        return;
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i *>(out));
    // Alpha is copied into both halves of its 32-bit lane, and the unpacking doubles that, so all
    // four channels of a pixel get the same 16-bit multiplier.
    const __m128i alphaPairs = _mm_or_si128(alpha, _mm_slli_epi32(alpha, 16));
    const __m128i aLow = _mm_unpacklo_epi32(alphaPairs, alphaPairs);
    const __m128i aHigh = _mm_unpackhi_epi32(alphaPairs, alphaPairs);
    const __m128i full = _mm_set1_epi16(256);
    const __m128i low =
        _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(s, zero), aLow),
                                     _mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), _mm_sub_epi16(full, aLow))),
                       8);
    const __m128i high =
        _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(s, zero), aHigh),
                                     _mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), _mm_sub_epi16(full, aHigh))),
                       8);
    const __m128i blended = _mm_packus_epi16(low, high);
    const __m128i opaque = _mm_cmpeq_epi32(alpha, _mm_set1_epi32(0xff));
    const __m128i colour = _mm_or_si128(_mm_and_si128(opaque, s), _mm_andnot_si128(opaque, blended));
    const __m128i colourBytes = _mm_set1_epi32(0x00ffffff);
    // The fourth byte comes from the destination, since the blend above has also mixed alpha into
    // that lane.
    const __m128i result = _mm_or_si128(_mm_and_si128(colourBytes, colour), _mm_andnot_si128(colourBytes, d));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(out), result);
}
#endif

// Blends a w x h block of src onto dst, both in a layout BlendsHere accepts.
void BlendBlock(const SDL_Surface *src, int sx, int sy, SDL_Surface *dst, int dx, int dy, int w, int h)
{
    for (int row = 0; row < h; ++row) {
        const Uint8 *in = static_cast<const Uint8 *>(src->pixels) + static_cast<ptrdiff_t>(sy + row) * src->pitch
            + static_cast<ptrdiff_t>(sx) * 4;
        Uint8 *out = PixelRow(dst, dy + row) + static_cast<ptrdiff_t>(dx) * 4;
        int i = 0;
#ifdef __SSE2__
        // A width of 10 is done as two groups of four and two single pixels. Both routines must
        // give identical results, or the last columns would differ from the rest.
        for (; i + 4 <= w; i += 4, in += 16, out += 16)
            BlendFour(in, out);
#endif
        for (; i < w; ++i, in += 4, out += 4)
            BlendPixel(in, out);
    }
}

} // namespace

// The result is a new surface owned by the caller; the one passed in is not freed. Null from SDL
// is passed on.
SDL_Surface *DisplayFormatAlpha(SDL_Surface *surface)
{
    SDL_Surface *converted = SDL_DisplayFormatAlpha(surface);
    if (converted && converted->format->Amask && !(converted->flags & SDL_SRCALPHA))
        SDL_SetAlpha(converted, SDL_SRCALPHA, SDL_ALPHA_OPAQUE);
    return converted;
}

int LowerBlitSurface(SDL_Surface *src, SDL_Rect *srcRect, SDL_Surface *dst, SDL_Rect *dstRect)
{
    if (!src || !dst || !srcRect || !dstRect) {
        SDL_SetError("SDL_LowerBlit: passed a NULL surface or rectangle");
        return -1;
    }
    if (!BlendsHere(src, dst))
        return SDL_LowerBlit(src, srcRect, dst, dstRect);
    // These locks matter even for surfaces with plain memory access rules that SDL_MUSTLOCK
    // reports as needing none, for which they cost nothing and succeed.
    if (!LockForPixels(src))
        return -1;
    if (!LockForPixels(dst)) {
        UnlockForPixels(src);
        return -1;
    }
    // The size comes from srcRect alone; of dstRect only the position is used on this path.
    BlendBlock(src, srcRect->x, srcRect->y, dst, dstRect->x, dstRect->y, srcRect->w, srcRect->h);
    UnlockForPixels(dst);
    UnlockForPixels(src);
    return 0;
}

int BlitSurface(SDL_Surface *src, SDL_Rect *srcRect, SDL_Surface *dst, SDL_Rect *dstRect)
{
    // sdl12-compat crashes on a missing destination.
    if (!src || !dst) {
        SDL_SetError("SDL_UpperBlit: passed a NULL surface");
        return -1;
    }
    if (!BlendsHere(src, dst))
        return SDL_BlitSurface(src, srcRect, dst, dstRect);
    // SDL's own answer for locked surfaces (sdl12-compat keeps no lock count
    // in the surface record): a blit of nothing.
    SDL_Rect nothing = {0, 0, 0, 0};
    // The probe has a rectangle of its own because SDL writes the clipped result back, which must
    // not reach the caller's dstRect.
    SDL_Rect nowhere = {0, 0, 0, 0};
    if (SDL_BlitSurface(src, &nothing, dst, &nowhere) < 0)
        return -1;
    // SDL_UpperBlit's clipping: the source rectangle against the source,
    // then against the destination's clip rectangle.
    SDL_Rect whole = {0, 0, 0, 0};
    // Without a dstRect the blit goes to the top left corner, and the written-back values end in
    // the local rectangle.
    SDL_Rect &to = dstRect ? *dstRect : whole;
    int sx = 0;
    int sy = 0;
    int w = src->w;
    int h = src->h;
    if (srcRect) {
        sx = srcRect->x;
        w = srcRect->w;
        if (sx < 0) {
            w += sx;
            // Cutting columns off the left moves the target right by the same amount: x = -3 with
            // w = 10 leaves 7 columns, drawn 3 further right, so the visible pixels keep their
            // places.
            to.x = static_cast<Sint16>(to.x - sx);
            sx = 0;
        }
        w = std::min(w, src->w - sx);
        sy = srcRect->y;
        h = srcRect->h;
        if (sy < 0) {
            h += sy;
            to.y = static_cast<Sint16>(to.y - sy);
            sy = 0;
        }
        h = std::min(h, src->h - sy);
    }
    const SDL_Rect &clip = dst->clip_rect;
    // The left cut must come before the right one, which uses the corrected position and width.
    // With the clip rectangle at 0, a target x of -4 and w = 10 become x = 0, w = 6 and sx = 4.
    int cut = clip.x - to.x;
    if (cut > 0) {
        w -= cut;
        to.x = static_cast<Sint16>(to.x + cut);
        sx += cut;
    }
    cut = to.x + w - clip.x - clip.w;
    if (cut > 0)
        w -= cut;
    cut = clip.y - to.y;
    if (cut > 0) {
        h -= cut;
        to.y = static_cast<Sint16>(to.y + cut);
        sy += cut;
    }
    cut = to.y + h - clip.y - clip.h;
    if (cut > 0)
        h -= cut;
    // The cuts can push the size below zero, so this test must precede the casts: -3 as a Uint16
    // would be 65533. A blit clipped away entirely is a success with size 0 written back.
    if (w <= 0 || h <= 0) {
        to.w = 0;
        to.h = 0;
        return 0;
    }
    to.w = static_cast<Uint16>(w);
    to.h = static_cast<Uint16>(h);
    SDL_Rect from = {static_cast<Sint16>(sx), static_cast<Sint16>(sy), static_cast<Uint16>(w), static_cast<Uint16>(h)};
    return LowerBlitSurface(src, &from, dst, &to);
}
