/*
 * Keeps SDL 1.2 surfaces, pixel formats and palettes on the heap and does their fills, blits and
 * conversions in plain code. UpperBlit clips and hands on to LowerBlit, which picks a row routine
 * from the source's flags and the two formats; GeneralRows takes what the faster ones do not.
 * ConvertSurface creates a new surface, changes the source's flags for the length of one
 * LowerBlit, then puts them back. A surface made here owns its format and palette, and FreeSurface
 * releases them together. Failed allocations and refused blits or fills leave their text in one
 * shared string.
 */
#include "web/media/SoftSurface.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace soft {
namespace {

// A later failure replaces the text; success does not clear it.
std::string lastError;

// How a blit treats its source, from the source's flags.
enum BlitKind { Copy = 0, Key = 1, Blend = 2, KeyBlend = 3 };

// For 0xf800 this is 11. An empty mask gives 0, because the loop also stops when no bits are left.
int LowestBit(Uint32 mask)
{
    int shift = 0;
    while (mask && !(mask & 1u)) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

int BitCount(Uint32 mask)
{
    int bits = 0;
    for (; mask; mask >>= 1)
        bits += static_cast<int>(mask & 1u);
    return bits;
}

// Derives the shift and loss that Split and Compose work with. Mask 0xf800 has five bits starting
// at bit 11, so shift 11 and loss 3. An empty mask gives shift 0 and loss 8, and a loss of 8 makes
// Compose drop an 8-bit value whole.
void SetChannel(Uint32 mask, Uint32 &field, Uint8 &shift, Uint8 &loss)
{
    field = mask;
    shift = static_cast<Uint8>(LowestBit(mask));
    loss = static_cast<Uint8>(8 - BitCount(mask) > 0 ? 8 - BitCount(mask) : 0);
}

// No bounds check: the caller must have clipped x and y to the surface.
Uint8 *PixelAt(SDL_Surface *surface, int x, int y)
{
    return static_cast<Uint8 *>(surface->pixels) + y * surface->pitch + x * surface->format->BytesPerPixel;
}

Uint32 Read(const Uint8 *p, int bytes)
{
    // memcpy is used since a pixel's address need not be aligned for a wider type. Pixels of 2 and
    // 4 bytes are in the machine's byte order, those of 3 bytes are low byte first.
    switch (bytes) {
    case 1:
        return *p;
    case 2: {
        Uint16 v;
        std::memcpy(&v, p, 2);
        return v;
    }
    case 3:
        return static_cast<Uint32>(p[0]) | static_cast<Uint32>(p[1]) << 8 | static_cast<Uint32>(p[2]) << 16;
    default: {
        Uint32 v;
        std::memcpy(&v, p, 4);
        return v;
    }
    }
}

// Stores just the low bytes of v, so whatever Compose spilled above a 16-bit or 24-bit pixel is
// cut off here.
void Write(Uint8 *p, int bytes, Uint32 v)
{
    switch (bytes) {
    case 1:
        *p = static_cast<Uint8>(v);
        break;
    case 2: {
        Uint16 w = static_cast<Uint16>(v);
        std::memcpy(p, &w, 2);
        break;
    }
    case 3:
        p[0] = static_cast<Uint8>(v);
        p[1] = static_cast<Uint8>(v >> 8);
        p[2] = static_cast<Uint8>(v >> 16);
        break;
    default:
        std::memcpy(p, &v, 4);
        break;
    }
}

// A pixel's channels as SDL's general blitters hold them: unsigned 32-bit
// values, so that their arithmetic wraps as SDL's does.
struct Rgba {
    Uint32 r = 0;
    Uint32 g = 0;
    Uint32 b = 0;
    Uint32 a = 0;
};

// The channels as SDL's blitters read them: the lost low bits stay zero,
// and a palette gives its colour.
Rgba Split(Uint32 pixel, const SDL_PixelFormat *f)
{
    Rgba c;
    if (f->palette) {
        const SDL_Color &colour = f->palette->colors[pixel & 0xffu];
        c.r = colour.r;
        c.g = colour.g;
        c.b = colour.b;
        c.a = 255;
        return c;
    }
    // The left shift by the loss brings a channel back to the 8-bit scale: a five-bit 31 becomes
    // 248, where GetRGBA would give 255. A channel with an empty mask reads as 0.
    c.r = ((pixel & f->Rmask) >> f->Rshift) << f->Rloss;
    c.g = ((pixel & f->Gmask) >> f->Gshift) << f->Gloss;
    c.b = ((pixel & f->Bmask) >> f->Bshift) << f->Bloss;
    c.a = ((pixel & f->Amask) >> f->Ashift) << f->Aloss;
    return c;
}

// Channels packed unmasked, as SDL 1.2 packs them: a channel that wrapped
// past 8 bits spills into the bytes above it.
Uint32 Compose(const SDL_PixelFormat *f, Uint32 r, Uint32 g, Uint32 b, Uint32 a)
{
    return (r >> f->Rloss) << f->Rshift | (g >> f->Gloss) << f->Gshift | (b >> f->Bloss) << f->Bshift
        | (a >> f->Aloss) << f->Ashift;
}

// The blend of SDL 1.2's general blitters: d + ((s - d) x a + 255) / 256,
// in unsigned arithmetic.
inline Uint32 Mix(Uint32 s, Uint32 d, Uint32 a)
{
    // For s 255, d 0, a 128 this is (32640 + 255) >> 8 = 128. When s is below d the product wraps
    // and a stray bit stays above the low byte: s 0, d 255, a 255 gives 0x1000001. So the result
    // is not limited to 0..255.
    return (((s - d) * a + 255) >> 8) + d;
}

// The blend of its 32-bit blitters for pixels of the same colour layout:
// d + (s - d) x a / 256 rounded down, per channel.
inline Uint32 Mix32(Uint32 s, Uint32 d, Uint32 a)
{
    // Two channels share one multiplication, and the empty byte between them takes the fraction,
    // which the mask then drops. With a up to 255 the largest product, 0xff00ff x 255, still fits
    // 32 bits. For s 255, d 0, a 128 a channel gets 127, one less than from Mix.
    const Uint32 outer = ((d & 0xff00ffu) + (((s & 0xff00ffu) - (d & 0xff00ffu)) * a >> 8)) & 0xff00ffu;
    const Uint32 middle = ((d & 0xff00u) + (((s & 0xff00u) - (d & 0xff00u)) * a >> 8)) & 0xff00u;
    return outer | middle;
}

bool SameLayout(const SDL_PixelFormat *a, const SDL_PixelFormat *b)
{
    if (a->BytesPerPixel != b->BytesPerPixel || a->BitsPerPixel != b->BitsPerPixel)
        return false;
    // Paletted pixels are indexes, so copying them raw keeps the colours only if both palettes
    // agree entry by entry.
    if (a->palette || b->palette) {
        if (!a->palette || !b->palette || a->palette->ncolors != b->palette->ncolors)
            return false;
        return std::memcmp(a->palette->colors, b->palette->colors,
                           sizeof(SDL_Color) * static_cast<size_t>(a->palette->ncolors))
            == 0;
    }
    return a->Rmask == b->Rmask && a->Gmask == b->Gmask && a->Bmask == b->Bmask && a->Amask == b->Amask;
}

BlitKind KindOf(const SDL_Surface *src)
{
    // The kinds work as bits: Key (1) and Blend (2) together make KeyBlend (3).
    int kind = (src->flags & SDL_SRCCOLORKEY) ? Key : Copy;
    // SDL_SRCALPHA alone does not make a blend. With surface alpha 255 and no alpha mask the
    // source is copied, which lets LowerBlit take the faster routines.
    if ((src->flags & SDL_SRCALPHA) && (src->format->alpha != SDL_ALPHA_OPAQUE || src->format->Amask))
        kind |= Blend;
    return static_cast<BlitKind>(kind);
}

// The rows of a w x h block, with their first pixels.
struct Block {
    Uint8 *from;
    int fromPitch;
    Uint8 *to;
    int toPitch;
    int w;
    int h;
};

void CopyRows(const Block &k, int bytes, bool overlap)
{
    const size_t rowBytes = static_cast<size_t>(k.w) * bytes;
    // When the target lies earlier in memory, going down reads each source row before a write
    // reaches it. memmove covers the overlap inside a single row.
    if (!overlap || k.to < k.from) {
        for (int y = 0; y < k.h; ++y)
            std::memmove(k.to + y * k.toPitch, k.from + y * k.fromPitch, rowBytes);
        return;
    }
    // A target later in the same surface is filled from the last row up. Moving a block down one
    // row from the top would put row 0 over row 1 before row 1 was read, and so repeat row 0 to
    // the bottom.
    for (int y = k.h - 1; y >= 0; --y)
        std::memmove(k.to + y * k.toPitch, k.from + y * k.fromPitch, rowBytes);
}

// 32-bit colour-key copy between surfaces of the same layout, the common
// case of the game's keyed pictures.
void KeyRows32(const Block &k, Uint32 key, Uint32 keyMask, Uint32 colourMask, Uint32 alphaBits)
{
    for (int y = 0; y < k.h; ++y) {
        const Uint8 *in = k.from + y * k.fromPitch;
        Uint8 *out = k.to + y * k.toPitch;
        for (int x = 0; x < k.w; ++x, in += 4, out += 4) {
            Uint32 s;
            std::memcpy(&s, in, 4);
            // key must come in already masked with keyMask, as LowerBlit passes it; a key with
            // bits outside the mask would match no pixel.
            if ((s & keyMask) == key)
                continue;
            // The source's top byte is replaced, not copied: alphaBits holds one alpha for the
            // whole block, or 0 when the destination has no alpha mask.
            s = (s & colourMask) | alphaBits;
            std::memcpy(out, &s, 4);
        }
    }
}

// Per-pixel alpha between 32-bit surfaces with the same colour bytes and
// alpha in the top byte: alpha 0 leaves the pixel, 255 takes the colour,
// and the destination's top byte is kept.
void BlendRows32(const Block &k)
{
    for (int y = 0; y < k.h; ++y) {
        const Uint8 *in = k.from + y * k.fromPitch;
        Uint8 *out = k.to + y * k.toPitch;
        for (int x = 0; x < k.w; ++x, in += 4, out += 4) {
            Uint32 s;
            Uint32 d;
            std::memcpy(&s, in, 4);
            const Uint32 a = s >> 24;
            if (a == 0)
                continue;
            std::memcpy(&d, out, 4);
            // Full alpha bypasses Mix32, which divides by 256 and would fall short: s 255 over d 0
            // would give 255 x 255 >> 8 = 254.
            d = a == 0xffu ? (s & 0xffffffu) | (d & 0xff000000u) : Mix32(s, d, a) | (d & 0xff000000u);
            std::memcpy(out, &d, 4);
        }
    }
}

// Surface alpha between 32-bit surfaces with the same colour bytes and no
// alpha channel in the source: every pixel is blended, even at alpha 0, and
// its top byte set.
void SurfaceAlphaRows32(const Block &k, Uint32 a)
{
    for (int y = 0; y < k.h; ++y) {
        const Uint8 *in = k.from + y * k.fromPitch;
        Uint8 *out = k.to + y * k.toPitch;
        for (int x = 0; x < k.w; ++x, in += 4, out += 4) {
            Uint32 s;
            Uint32 d;
            std::memcpy(&s, in, 4);
            std::memcpy(&d, out, 4);
            // Mix32 leaves the top byte 0, so the destination's former top byte is lost here,
            // unlike in BlendRows32.
            d = Mix32(s, d, a) | 0xff000000u;
            std::memcpy(out, &d, 4);
        }
    }
}

bool Is32SameColours(const SDL_PixelFormat *s, const SDL_PixelFormat *d)
{
    // Alpha masks are not compared; LowerBlit tests them itself, differently for each row routine.
    return s->BytesPerPixel == 4 && d->BytesPerPixel == 4 && !s->palette && !d->palette && s->Rmask == d->Rmask
        && s->Gmask == d->Gmask && s->Bmask == d->Bmask;
}

// Every other case, one pixel at a time through the channels, following
// SDL 1.2's general blitters.
void GeneralRows(const Block &k, const SDL_Surface *src, const SDL_Surface *dst, BlitKind kind)
{
    const SDL_PixelFormat *sf = src->format;
    const SDL_PixelFormat *df = dst->format;
    const int sb = sf->BytesPerPixel;
    const int db = df->BytesPerPixel;
    // A source with an alpha mask blends by its pixels' alpha, one without by the surface alpha.
    // The two are not multiplied together.
    const bool pixelAlpha = sf->Amask != 0;
    const bool copyAlpha = sf->Amask && df->Amask;
    const Uint32 surfaceAlpha = sf->alpha;
    // Alpha written by copies and surface-alpha blends into a destination
    // with an alpha channel.
    const Uint32 setAlpha = df->Amask ? ((kind & Blend) ? 255u : sf->alpha) : 0u;
    Uint32 key = sf->colorkey;
    Uint32 keyMask = 0xffffffffu;
    // A plain keyed copy compares the colour bits and ignores alpha. The other kinds, and paletted
    // sources, compare the whole pixel value.
    if (kind == Key && !sf->palette) {
        keyMask = ~sf->Amask;
        key &= keyMask;
    }
    for (int y = 0; y < k.h; ++y) {
        const Uint8 *in = k.from + y * k.fromPitch;
        Uint8 *out = k.to + y * k.toPitch;
        for (int x = 0; x < k.w; ++x, in += sb, out += db) {
            const Uint32 pixel = Read(in, sb);
            // When a source has both a key and per-pixel alpha in use, the key is ignored and
            // alpha alone decides what shows.
            if ((kind & Key) && !(kind == KeyBlend && pixelAlpha) && (pixel & keyMask) == key)
                continue;
            Rgba s = Split(pixel, sf);
            if (!(kind & Blend)) {
                // The source's own alpha is carried over only if both formats have the channel.
                // Otherwise a destination with alpha gets the source's surface alpha.
                Write(out, db, Compose(df, s.r, s.g, s.b, copyAlpha ? s.a : setAlpha));
                continue;
            }
            const Uint32 a = pixelAlpha ? s.a : surfaceAlpha;
            // Leaves the whole destination pixel, its alpha included. Going on would keep the
            // colours, as Mix adds 255 >> 8 = 0, but could overwrite the alpha with setAlpha.
            if (a == 0)
                continue;
            Rgba d = Split(Read(out, db), df);
            d.r = Mix(s.r, d.r, a);
            d.g = Mix(s.g, d.g, a);
            d.b = Mix(s.b, d.b, a);
            Write(out, db, Compose(df, d.r, d.g, d.b, pixelAlpha ? d.a : setAlpha));
        }
    }
}

// One axis of SDL_UpperBlit's clipping: the source span [from, from +
// length) against the source's size, then the destination's start to
// against the clip span; from and to move together. Returns the length
// that remains.
int ClipAxis(int &from, int length, int sourceSize, Sint16 &to, int clipStart, int clipLength)
{
    // A start before the source's edge moves the target along by the missing part: from -5, length
    // 20, to 10 becomes from 0, length 15, to 15.
    if (from < 0) {
        length += from;
        to = static_cast<Sint16>(to - from);
        from = 0;
    }
    if (sourceSize - from < length)
        length = sourceSize - from;
    // Continuing that example with a clip span starting at 20, cut is 5, which leaves length 10,
    // to 20 and from 5.
    int cut = clipStart - to;
    if (cut > 0) {
        length -= cut;
        to = static_cast<Sint16>(to + cut);
        from += cut;
    }
    cut = to + length - clipStart - clipLength;
    if (cut > 0)
        length -= cut;
    // Can be zero or negative when nothing is left, so the caller must test it before narrowing it
    // to Uint16.
    return length;
}

bool IntersectRect(const SDL_Rect &a, const SDL_Rect &b, SDL_Rect &out)
{
    // Both ends of an axis are worked out before out is written, so out may be the same rectangle
    // as a or b. FillRect and SetClipRect rely on the results being written this way or into a
    // separate rectangle.
    int lo = a.x > b.x ? a.x : b.x;
    int hi = (a.x + a.w < b.x + b.w) ? a.x + a.w : b.x + b.w;
    out.x = static_cast<Sint16>(lo);
    out.w = static_cast<Uint16>(hi - lo > 0 ? hi - lo : 0);
    lo = a.y > b.y ? a.y : b.y;
    hi = (a.y + a.h < b.y + b.h) ? a.y + a.h : b.y + b.h;
    out.y = static_cast<Sint16>(lo);
    out.h = static_cast<Uint16>(hi - lo > 0 ? hi - lo : 0);
    return out.w && out.h;
}

} // namespace

const char *Error()
{
    // The pointer leads into lastError itself, so the next SetError may change the text or make
    // the pointer invalid.
    return lastError.c_str();
}

void SetError(const char *text)
{
    lastError = text ? text : "";
}

// Above 8 bits the format gets masks and no palette; at 8 or fewer it gets a palette of
// 2^bitsPerPixel entries and no masks. The other functions tell the two sorts apart by the palette
// pointer. The caller releases the result with FreeFormat.
SDL_PixelFormat *AllocFormat(int bitsPerPixel, Uint32 rmask, Uint32 gmask, Uint32 bmask, Uint32 amask)
{
    auto *f = static_cast<SDL_PixelFormat *>(std::calloc(1, sizeof(SDL_PixelFormat)));
    if (!f) {
        SetError("Out of memory");
        return nullptr;
    }
    f->BitsPerPixel = static_cast<Uint8>(bitsPerPixel);
    // Rounded up to whole bytes: 15 bits take 2, and 1 bit takes 1.
    f->BytesPerPixel = static_cast<Uint8>((bitsPerPixel + 7) / 8);
    f->alpha = SDL_ALPHA_OPAQUE;
    if (bitsPerPixel > 8) {
        // Default masks apply at 24 bits and more. At 15 or 16 bits, masks passed as 0 stay 0.
        if (!rmask && !gmask && !bmask && bitsPerPixel >= 24) {
            rmask = 0xff0000u;
            gmask = 0xff00u;
            bmask = 0xffu;
        }
        SetChannel(rmask, f->Rmask, f->Rshift, f->Rloss);
        SetChannel(gmask, f->Gmask, f->Gshift, f->Gloss);
        SetChannel(bmask, f->Bmask, f->Bshift, f->Bloss);
        SetChannel(amask, f->Amask, f->Ashift, f->Aloss);
        return f;
    }
    // Paletted: the channels are lost whole; colours come from the palette.
    f->Rloss = f->Gloss = f->Bloss = f->Aloss = 8;
    auto *palette = static_cast<SDL_Palette *>(std::calloc(1, sizeof(SDL_Palette)));
    const int count = 1 << bitsPerPixel;
    SDL_Color *colours = static_cast<SDL_Color *>(std::calloc(static_cast<size_t>(count), sizeof(SDL_Color)));
    if (!palette || !colours) {
        // Either allocation may have failed alone; free accepts null, so one path serves both
        // cases.
        std::free(palette);
        std::free(colours);
        std::free(f);
        SetError("Out of memory");
        return nullptr;
    }
    palette->ncolors = count;
    palette->colors = colours;
    // In a two-entry palette index 0 is white and 1 is black. Larger ones stay black from calloc
    // until SetPalette fills them.
    if (count == 2) {
        colours[0] = {255, 255, 255, 0};
        colours[1] = {0, 0, 0, 0};
    }
    f->palette = palette;
    return f;
}

void FreeFormat(SDL_PixelFormat *format)
{
    if (!format)
        return;
    if (format->palette) {
        std::free(format->palette->colors);
        std::free(format->palette);
    }
    std::free(format);
}

SDL_Surface *CreateRGBSurface(Uint32, int width, int height, int depth, Uint32 rmask, Uint32 gmask, Uint32 bmask,
                              Uint32 amask)
{
    // These limits keep the 16-bit fields in range: the widest 32-bit row is 16383 x 4 = 65532
    // bytes, which still fits the pitch.
    if (width >= 16384 || height >= 65536 || width < 0 || height < 0) {
        SetError("Width or height is too large");
        return nullptr;
    }
    auto *s = static_cast<SDL_Surface *>(std::calloc(1, sizeof(SDL_Surface)));
    if (!s) {
        SetError("Out of memory");
        return nullptr;
    }
    s->format = AllocFormat(depth, rmask, gmask, bmask, amask);
    if (!s->format) {
        std::free(s);
        return nullptr;
    }
    // A surface created with an alpha mask starts with blending on when it is used as a source.
    s->flags = amask ? SDL_SRCALPHA : SDL_SWSURFACE;
    s->w = width;
    s->h = height;
    // Rows are padded to a multiple of 4 bytes: three 24-bit pixels take 12 bytes, not 9. Step
    // between rows by pitch, not by width.
    s->pitch = static_cast<Uint16>((width * s->format->BytesPerPixel + 3) & ~3);
    s->refcount = 1;
    // Must follow the setting of w and h, from which the full clip rectangle is made.
    SetClipRect(s, nullptr);
    if (width && height) {
        // The zeroing matters to ConvertSurface: keyed pixels that its copy skips stay 0 and so
        // have alpha 0. A surface with no width or height keeps a null pixel pointer and is still
        // a valid result.
        s->pixels = std::calloc(static_cast<size_t>(s->pitch), static_cast<size_t>(height));
        if (!s->pixels) {
            FreeFormat(s->format);
            std::free(s);
            SetError("Out of memory");
            return nullptr;
        }
    }
    return s;
}

void FreeSurface(SDL_Surface *surface)
{
    // Gives up one reference; the memory goes only with the last one.
    if (!surface || --surface->refcount > 0)
        return;
    FreeFormat(surface->format);
    // SDL_PREALLOC marks pixels that were supplied from outside, which the surface does not own.
    if (!(surface->flags & SDL_PREALLOC))
        std::free(surface->pixels);
    std::free(surface);
}

int LockSurface(SDL_Surface *surface)
{
    // Locks nest by count. UpperBlit refuses a surface until the count is back to 0; LowerBlit and
    // FillRect do not look at it.
    ++surface->locked;
    return 0;
}

void UnlockSurface(SDL_Surface *surface)
{
    // An unlock without a lock is ignored, so the count cannot wrap below 0.
    if (surface->locked)
        --surface->locked;
}

Uint32 MapRGB(const SDL_PixelFormat *f, Uint8 r, Uint8 g, Uint8 b)
{
    if (f->palette) {
        // The nearest palette entry, the first of equals.
        int best = 0;
        // The greatest real distance, 3 x 255 x 255 = 195075, is below this start value, so entry
        // 0 is taken first and later ones must be strictly nearer.
        unsigned bestDistance = ~0u;
        for (int i = 0; i < f->palette->ncolors; ++i) {
            const SDL_Color &c = f->palette->colors[i];
            const int dr = c.r - r, dg = c.g - g, db = c.b - b;
            const unsigned distance = static_cast<unsigned>(dr * dr + dg * dg + db * db);
            if (distance < bestDistance) {
                best = i;
                bestDistance = distance;
                if (distance == 0)
                    break;
            }
        }
        return static_cast<Uint32>(best);
    }
    // Setting every bit of the alpha mask makes the colour opaque. With 5-6-5 masks, 255, 128, 0
    // gives 31 << 11 | 32 << 5 = 0xfc00.
    return Compose(f, r, g, b, 0) | f->Amask;
}

Uint32 MapRGBA(const SDL_PixelFormat *f, Uint8 r, Uint8 g, Uint8 b, Uint8 a)
{
    // A palette index has no room for alpha, so a is dropped.
    if (f->palette)
        return MapRGB(f, r, g, b);
    return Compose(f, r, g, b, 0) | ((static_cast<Uint32>(a) >> f->Aloss) << f->Ashift & f->Amask);
}

void GetRGBA(Uint32 pixel, const SDL_PixelFormat *f, Uint8 *r, Uint8 *g, Uint8 *b, Uint8 *a)
{
    if (f->palette) {
        const SDL_Color &c = f->palette->colors[pixel & 0xffu];
        *r = c.r;
        *g = c.g;
        *b = c.b;
        *a = SDL_ALPHA_OPAQUE;
        return;
    }
    // The lost low bits are filled from the high ones, so that full
    // intensity stays 255.
    auto expand = [pixel](Uint32 mask, int shift, int loss) {
        const Uint32 v = (pixel & mask) >> shift;
        // For a five-bit channel at 31 with loss 3: 31 << 3 is 248, and 31 >> 2 adds 7, which
        // makes 255. With loss 0 the second term is 0 and the value passes unchanged.
        return static_cast<Uint8>((v << loss) + (v >> (8 - (loss << 1))));
    };
    *r = expand(f->Rmask, f->Rshift, f->Rloss);
    *g = expand(f->Gmask, f->Gshift, f->Gloss);
    *b = expand(f->Bmask, f->Bshift, f->Bloss);
    *a = f->Amask ? expand(f->Amask, f->Ashift, f->Aloss) : SDL_ALPHA_OPAQUE;
}

void GetRGB(Uint32 pixel, const SDL_PixelFormat *f, Uint8 *r, Uint8 *g, Uint8 *b)
{
    Uint8 a;
    GetRGBA(pixel, f, r, g, b, &a);
}

namespace {

// Switches a blit flag and its field as SDL_SetColorKey and SDL_SetAlpha
// do; asking for run-length acceleration only records the wish.
template <typename Field>
void SetBlitFlag(SDL_Surface *surface, Uint32 flag, Uint32 bit, Field &field, Field on, Field off)
{
    if (flag & bit) {
        surface->flags |= bit;
        field = on;
        if (flag & (SDL_RLEACCEL | SDL_RLEACCELOK))
            surface->flags |= SDL_RLEACCELOK;
        else
            surface->flags &= ~SDL_RLEACCELOK;
    } else {
        // Switching the key off also clears the run-length flag, while switching alpha off leaves
        // it as it was.
        surface->flags &= ~(bit | (bit == SDL_SRCCOLORKEY ? SDL_RLEACCELOK : 0u));
        field = off;
    }
}

} // namespace

// key is a raw pixel value in the surface's own format, such as MapRGB returns. Without
// SDL_SRCCOLORKEY in flag it is ignored and the stored key becomes 0.
int SetColorKey(SDL_Surface *surface, Uint32 flag, Uint32 key)
{
    SetBlitFlag<Uint32>(surface, flag, SDL_SRCCOLORKEY, surface->format->colorkey, key, 0);
    return 0;
}

int SetAlpha(SDL_Surface *surface, Uint32 flag, Uint8 value)
{
    // Without SDL_SRCALPHA in flag, value is ignored and the surface alpha goes back to 255.
    SetBlitFlag<Uint8>(surface, flag, SDL_SRCALPHA, surface->format->alpha, value, SDL_ALPHA_OPAQUE);
    return 0;
}

SDL_bool SetClipRect(SDL_Surface *surface, const SDL_Rect *rect)
{
    if (!surface)
        return SDL_FALSE;
    const SDL_Rect whole = {0, 0, static_cast<Uint16>(surface->w), static_cast<Uint16>(surface->h)};
    if (!rect) {
        surface->clip_rect = whole;
        return SDL_TRUE;
    }
    // An empty overlap is stored too, with a zero width or height, and reported as SDL_FALSE;
    // fills and clipped blits then draw nothing.
    return IntersectRect(*rect, whole, surface->clip_rect) ? SDL_TRUE : SDL_FALSE;
}

int SetPalette(SDL_Surface *surface, const SDL_Color *colors, int first, int count)
{
    SDL_Palette *palette = surface->format->palette;
    if (!palette)
        return 0;
    if (first < 0 || first >= palette->ncolors)
        return 0;
    // The tail that does not fit is dropped: 10 colours from entry 250 of a 256-entry palette set
    // 6.
    if (first + count > palette->ncolors)
        count = palette->ncolors - first;
    std::memcpy(palette->colors + first, colors, sizeof(SDL_Color) * static_cast<size_t>(count));
    return 1;
}

// color is a pixel value already in dst's format; it is written as it is, with no blending.
int FillRect(SDL_Surface *dst, SDL_Rect *rect, Uint32 color)
{
    if (dst->format->BitsPerPixel < 8) {
        SetError("Fill rect on unsupported surface format");
        return -1;
    }
    if (rect) {
        if (!IntersectRect(*rect, dst->clip_rect, *rect))
            return 0;
    } else {
        // Points at the surface's own clip rectangle, which the loops below only read.
        rect = &dst->clip_rect;
    }
    const int bytes = dst->format->BytesPerPixel;
    for (int y = 0; y < rect->h; ++y) {
        Uint8 *out = PixelAt(dst, rect->x, rect->y + y);
        for (int x = 0; x < rect->w; ++x, out += bytes)
            Write(out, bytes, color);
    }
    return 0;
}

int UpperBlit(SDL_Surface *src, SDL_Rect *srcRect, SDL_Surface *dst, SDL_Rect *dstRect)
{
    if (!src || !dst) {
        SetError("SDL_UpperBlit: passed a NULL surface");
        return -1;
    }
    if (src->locked || dst->locked) {
        SetError("Surfaces must not be locked during blit");
        return -1;
    }
    SDL_Rect whole = {0, 0, 0, 0};
    // Only x and y of the caller's rectangle are read; its size on entry has no effect. Without
    // one, the blit goes to 0, 0.
    SDL_Rect &to = dstRect ? *dstRect : whole;
    int sx = srcRect ? srcRect->x : 0;
    int sy = srcRect ? srcRect->y : 0;
    const SDL_Rect &clip = dst->clip_rect;
    const int w = ClipAxis(sx, srcRect ? srcRect->w : src->w, src->w, to.x, clip.x, clip.w);
    const int h = ClipAxis(sy, srcRect ? srcRect->h : src->h, src->h, to.y, clip.y, clip.h);
    if (w > 0 && h > 0) {
        // Clipping works on copies, so the caller's srcRect stays as it was.
        SDL_Rect from = {static_cast<Sint16>(sx), static_cast<Sint16>(sy), static_cast<Uint16>(w),
                         static_cast<Uint16>(h)};
        to.w = static_cast<Uint16>(w);
        to.h = static_cast<Uint16>(h);
        return LowerBlit(src, &from, dst, &to);
    }
    // Nothing is left to draw, which counts as success; the zero size tells the caller so.
    to.w = 0;
    to.h = 0;
    return 0;
}

// Does no clipping and no lock check: both rectangles must already lie inside their surfaces. The
// size comes from srcRect, and dstRect gives only the position.
int LowerBlit(SDL_Surface *src, SDL_Rect *srcRect, SDL_Surface *dst, SDL_Rect *dstRect)
{
    if (dst->format->BytesPerPixel == 1 && !SameLayout(src->format, dst->format)) {
        SetError("Blit combination not supported");
        return -1;
    }
    if (!srcRect->w || !srcRect->h)
        return 0;
    Block k;
    // Reading the signed fields as Uint16 recovers positions past 32767: 40000 is held as -25536
    // and comes back as 40000.
    k.from = PixelAt(src, static_cast<Uint16>(srcRect->x), static_cast<Uint16>(srcRect->y));
    k.fromPitch = src->pitch;
    k.to = PixelAt(dst, static_cast<Uint16>(dstRect->x), static_cast<Uint16>(dstRect->y));
    k.toPitch = dst->pitch;
    k.w = srcRect->w;
    k.h = srcRect->h;
    const BlitKind kind = KindOf(src);
    const SDL_PixelFormat *sf = src->format;
    const SDL_PixelFormat *df = dst->format;
    if (kind == Copy && SameLayout(sf, df)) {
        CopyRows(k, sf->BytesPerPixel, src == dst);
    } else if (kind == Key && Is32SameColours(sf, df) && !(sf->Amask && df->Amask)) {
        // Not used when both formats have alpha, since KeyRows32 writes one fixed alpha and could
        // not carry over each pixel's own.
        const Uint32 keyMask = ~sf->Amask;
        const Uint32 alphaBits = df->Amask ? (static_cast<Uint32>(sf->alpha) >> df->Aloss) << df->Ashift : 0;
        KeyRows32(k, sf->colorkey & keyMask, keyMask, sf->Rmask | sf->Gmask | sf->Bmask, alphaBits);
    } else if (kind == Blend && !sf->Amask && Is32SameColours(sf, df)
               && (sf->Rmask | sf->Gmask | sf->Bmask) == 0xffffffu) {
        // The mask test ensures the colours fill the low three bytes, the layout Mix32 works on.
        SurfaceAlphaRows32(k, sf->alpha);
    } else if ((kind & Blend) && sf->Amask == 0xff000000u && Is32SameColours(sf, df)) {
        // Takes KeyBlend as well as Blend, so here too per-pixel alpha overrides the key.
        BlendRows32(k);
    } else {
        GeneralRows(k, src, dst, kind);
    }
    return 0;
}

SDL_Surface *ConvertSurface(SDL_Surface *surface, const SDL_PixelFormat *format, Uint32 flags)
{
    SDL_Surface *convert = CreateRGBSurface(flags, surface->w, surface->h, format->BitsPerPixel, format->Rmask,
                                            format->Gmask, format->Bmask, format->Amask);
    if (!convert)
        return nullptr;
    // Must come before the copy, because LowerBlit accepts an 8-bit target only if the palettes
    // match.
    if (format->palette && convert->format->palette)
        SetPalette(convert, format->palette->colors, 0, format->palette->ncolors);

    // The copy runs without the source's key and surface alpha, except that
    // a keyed picture converted to a format with alpha keeps its key for
    // the copy, so that the keyed pixels stay transparent.
    Uint32 surfaceFlags = surface->flags;
    Uint32 colorkey = 0;
    Uint8 alpha = 0;
    if (surfaceFlags & SDL_SRCCOLORKEY) {
        if (!(flags & SDL_SRCCOLORKEY) && format->Amask) {
            // Only the local flags lose the key. The surface still has it, so the copy skips the
            // keyed pixels, and the result gets no key of its own.
            surfaceFlags &= ~SDL_SRCCOLORKEY;
        } else {
            colorkey = surface->format->colorkey;
            // With the key off, key-coloured pixels are copied like the rest; the key is saved
            // above and put back below.
            SetColorKey(surface, 0, 0);
        }
    }
    if (surfaceFlags & SDL_SRCALPHA) {
        if (format->Amask) {
            // Only the flag is cleared. The alpha value stays in the format, so the copy of a
            // source without an alpha channel writes it into the new pixels.
            surface->flags &= ~SDL_SRCALPHA;
        } else {
            alpha = surface->format->alpha;
            SetAlpha(surface, 0, 0);
        }
    }
    SDL_Rect bounds = {0, 0, static_cast<Uint16>(surface->w), static_cast<Uint16>(surface->h)};
    SDL_Rect to = bounds;
    LowerBlit(surface, &bounds, convert, &to);
    SetClipRect(convert, &surface->clip_rect);

    if (surfaceFlags & SDL_SRCCOLORKEY) {
        const Uint32 keyFlags = surfaceFlags & (SDL_SRCCOLORKEY | SDL_RLEACCELOK);
        Uint8 r, g, b;
        // The raw key belongs to the source's format, so it is carried across as a colour and
        // mapped again.
        GetRGB(colorkey, surface->format, &r, &g, &b);
        SetColorKey(convert, keyFlags | (flags & SDL_RLEACCELOK), MapRGB(convert->format, r, g, b));
        // Gives the source back its key together with the run-length flag that SetColorKey
        // cleared.
        SetColorKey(surface, keyFlags, colorkey);
    }
    if (surfaceFlags & SDL_SRCALPHA) {
        const Uint32 alphaFlags = surfaceFlags & (SDL_SRCALPHA | SDL_RLEACCELOK);
        SetAlpha(convert, alphaFlags | (flags & SDL_RLEACCELOK), alpha);
        if (format->Amask)
            surface->flags |= SDL_SRCALPHA;
        else
            SetAlpha(surface, alphaFlags, alpha);
    }
    return convert;
}

SDL_Surface *DisplayFormat(SDL_Surface *surface, const SDL_PixelFormat *display)
{
    // Passing the key flag on makes ConvertSurface keep a key as a key, even for a format with
    // alpha.
    const Uint32 flags = surface->flags & (SDL_SRCCOLORKEY | SDL_SRCALPHA | SDL_RLEACCELOK);
    return ConvertSurface(surface, display, flags);
}

SDL_Surface *DisplayFormatAlpha(SDL_Surface *surface, const SDL_PixelFormat *display)
{
    // Alpha in the top byte; the colour bytes keep the display's order
    // where it is red-green-blue from either end.
    Uint32 rmask = 0xff0000u;
    Uint32 bmask = 0xffu;
    if (display->BytesPerPixel >= 3 && display->Rmask == 0xffu && display->Bmask == 0xff0000u) {
        rmask = 0xffu;
        bmask = 0xff0000u;
    }
    SDL_PixelFormat *format = AllocFormat(32, rmask, 0xff00u, bmask, 0xff000000u);
    if (!format)
        return nullptr;
    // The key flag is left out of the request, so a keyed picture comes out with alpha 0 where the
    // key was.
    SDL_Surface *converted = ConvertSurface(surface, format, surface->flags & (SDL_SRCALPHA | SDL_RLEACCELOK));
    // The new surface has a format of its own, so this temporary one can go.
    FreeFormat(format);
    return converted;
}

} // namespace soft
