// The page's own surfaces and blits against real SDL 1.2, case by case: the
// same pictures, flags and rectangles go through both, and the pixels, the
// results and the rectangles written back must be the same.
#include "web/media/SoftSurface.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// Asks the library loaded at run time, not the headers compiled against. Patch numbers from 50 up
// belong to sdl12-compat, which offers the 1.2 interface on top of SDL 2, so its pixels are no
// measure for these tests.
bool RealSdl12()
{
    const SDL_version *v = SDL_Linked_Version();
    return v->major == 1 && v->minor == 2 && v->patch < 50;
}

// Channel masks apply to a pixel's value as a number, not to its bytes in memory. An alpha mask of
// 0 means the format has no alpha channel; Paint, Shown and the key computations all build on
// these masks.
struct Format {
    const char *name;
    int bits;
    Uint32 r, g, b, a;
};

const Format Xrgb = {"XRGB", 32, 0xff0000u, 0xff00u, 0xffu, 0};
const Format Argb = {"ARGB", 32, 0xff0000u, 0xff00u, 0xffu, 0xff000000u};
const Format Xbgr = {"XBGR", 32, 0xffu, 0xff00u, 0xff0000u, 0};
const Format Abgr = {"ABGR", 32, 0xffu, 0xff00u, 0xff0000u, 0xff000000u};
const Format Rgb24 = {"RGB24", 24, 0xffu, 0xff00u, 0xff0000u, 0};
const Format Rgb565 = {"RGB565", 16, 0xf800u, 0x7e0u, 0x1fu, 0};

// One side of the comparison: SDL itself or the page's layer.
struct Side {
    // Both sides work on the same SDL_Surface type, so Paint and Shown can handle a surface from
    // either. A surface must be freed through the side that created it.
    std::function<SDL_Surface *(const Format &, int, int)> create;
    std::function<void(SDL_Surface *)> free;
    std::function<int(SDL_Surface *, Uint32, Uint32)> setColorKey;
    std::function<int(SDL_Surface *, Uint32, Uint8)> setAlpha;
    std::function<SDL_bool(SDL_Surface *, const SDL_Rect *)> setClipRect;
    std::function<int(SDL_Surface *, SDL_Rect *, Uint32)> fill;
    std::function<int(SDL_Surface *, SDL_Rect *, SDL_Surface *, SDL_Rect *)> blit;
    // The second surface is only a model that lends its pixel format, so a test needs no format
    // object of its own.
    std::function<SDL_Surface *(SDL_Surface *, SDL_Surface *, Uint32)> convert;
    std::function<SDL_Surface *(SDL_Surface *)> displayFormat;
    std::function<SDL_Surface *(SDL_Surface *)> displayFormatAlpha;
};

Side RealSide()
{
    Side s;
    s.create = [](const Format &f, int w, int h) {
        return SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, f.bits, f.r, f.g, f.b, f.a);
    };
    s.free = SDL_FreeSurface;
    s.setColorKey = SDL_SetColorKey;
    s.setAlpha = SDL_SetAlpha;
    s.setClipRect = SDL_SetClipRect;
    s.fill = SDL_FillRect;
    // SDL_BlitSurface is a macro for this function in SDL 1.2, so the real function is named here
    // to be stored.
    s.blit = SDL_UpperBlit;
    s.convert = [](SDL_Surface *from, SDL_Surface *model, Uint32 flags) {
        return SDL_ConvertSurface(from, model->format, flags);
    };
    s.displayFormat = SDL_DisplayFormat;
    s.displayFormatAlpha = SDL_DisplayFormatAlpha;
    return s;
}

Side SoftSide()
{
    Side s;
    s.create = [](const Format &f, int w, int h) {
        return soft::CreateRGBSurface(SDL_SWSURFACE, w, h, f.bits, f.r, f.g, f.b, f.a);
    };
    s.free = soft::FreeSurface;
    s.setColorKey = soft::SetColorKey;
    s.setAlpha = soft::SetAlpha;
    s.setClipRect = soft::SetClipRect;
    s.fill = soft::FillRect;
    s.blit = soft::UpperBlit;
    s.convert = [](SDL_Surface *from, SDL_Surface *model, Uint32 flags) {
        return soft::ConvertSurface(from, model->format, flags);
    };
    // SDL_DisplayFormat looks up the screen's format itself, while the page's version is handed
    // it. Both therefore aim at the same format, provided a video mode has been set, as SetUp
    // does.
    s.displayFormat = [](SDL_Surface *from) { return soft::DisplayFormat(from, SDL_GetVideoSurface()->format); };
    s.displayFormatAlpha = [](SDL_Surface *from) {
        return soft::DisplayFormatAlpha(from, SDL_GetVideoSurface()->format);
    };
    return s;
}

// Bytes of a picture with every kind of value a blit must treat apart:
// alpha 0, 1, 128, 254 and 255 among others, the key colour here and there,
// and nothing in a byte that the format leaves unused.
void Paint(SDL_Surface *s, const Format &f, int seed, Uint32 key)
{
    // Start of a xorshift generator, which must not be 0 or it would stay there. The picture
    // depends only on the seed, size, format and key, so painting once for each side gives both
    // the same bytes.
    Uint32 state = 2463534242u + static_cast<Uint32>(seed) * 7919u;
    const Uint32 used = f.r | f.g | f.b | f.a;
    const int bytes = s->format->BytesPerPixel;
    const Uint8 alphas[] = {0, 1, 128, 254, 255, 77};
    for (int y = 0; y < s->h; ++y) {
        for (int x = 0; x < s->w; ++x) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            Uint32 v = state & used;
            // The alpha is picked from the table by position, not left to the generator: x = 1, y
            // = 0, seed 1 gives index 2, so 128. The shift by 24 requires the alpha mask to be the
            // top byte, as it is in Argb and Abgr.
            if (f.a)
                v = (v & ~f.a) | (static_cast<Uint32>(alphas[(x + y * 3 + seed) % 6]) << 24 & f.a);
            // Puts the key on one pixel in seven along a row; in row 0 that is x = 2 and x = 9.
            // Such a pixel keeps its own alpha, so key pixels turn up with different alpha values.
            if ((x * 5 + y) % 7 == 3)
                v = (key & ~f.a) | (v & f.a);
            // Rows are stepped by pitch because they may be padded: 13 pixels of 3 bytes are 39
            // bytes, which SDL rounds up to 40. Copying the first bytes of v takes its low ones,
            // which relies on a little-endian machine.
            Uint8 *p = static_cast<Uint8 *>(s->pixels) + y * s->pitch + x * bytes;
            std::memcpy(p, &v, static_cast<size_t>(bytes));
        }
    }
}

// The pixels that show: every byte where the format has a channel.
std::vector<Uint32> Shown(SDL_Surface *s)
{
    const SDL_PixelFormat *f = s->format;
    // Bits outside the channels are masked away, so the two sides may leave different values in an
    // unused byte without failing a test.
    const Uint32 used = f->Rmask | f->Gmask | f->Bmask | f->Amask;
    std::vector<Uint32> out;
    for (int y = 0; y < s->h; ++y) {
        for (int x = 0; x < s->w; ++x) {
            // Cleared for each pixel because the copy fills only 2 or 3 of the 4 bytes in the
            // smaller formats.
            Uint32 v = 0;
            std::memcpy(&v, static_cast<Uint8 *>(s->pixels) + y * s->pitch + x * f->BytesPerPixel, f->BytesPerPixel);
            out.push_back(v & used);
        }
    }
    return out;
}

// Returns an empty string when the pictures agree, which the tests compare against. The first
// argument must be SDL's pixels, as the message labels them so. The width turns an index back into
// a position: index 20 at width 17 is (3, 1).
std::string FirstDifference(const std::vector<Uint32> &a, const std::vector<Uint32> &b, int width)
{
    if (a.size() != b.size())
        return "sizes differ";
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i]) {
            char text[96];
            std::snprintf(text, sizeof text, "at (%d, %d): SDL %08x, page %08x", static_cast<int>(i % width),
                          static_cast<int>(i / width), a[i], b[i]);
            return text;
        }
    }
    return "";
}

// SDL_Rect has no comparison of its own; as text, two rectangles can be compared and a failure
// shows both, for example "0,8 15x3".
std::string RectText(const SDL_Rect &r)
{
    return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.w) + "x" + std::to_string(r.h);
}

// How the source is set up for a blit.
struct Mode {
    // The alpha flag and value go to setAlpha in every mode, and a flag of 0 switches blending
    // off. The key flag only decides whether setColorKey is called.
    const char *name;
    bool key;
    Uint32 alphaFlag;
    Uint8 alpha;
};

const Mode Modes[] = {
    {"copy", false, 0, 255},
    {"key", true, 0, 255},
    {"alpha 0", false, SDL_SRCALPHA, 0},
    {"alpha 77", false, SDL_SRCALPHA, 77},
    {"alpha 128", false, SDL_SRCALPHA, 128},
    {"alpha 255", false, SDL_SRCALPHA, 255},
    {"key alpha 77", true, SDL_SRCALPHA, 77},
    {"key alpha 255", true, SDL_SRCALPHA, 255},
};

// Without srcRect the blit gets a null source rectangle and the from field is ignored. The size in
// the to field is not an input: a blit takes only the position from there and writes the clipped
// area back.
struct Placement {
    const char *name;
    bool srcRect;
    SDL_Rect from;
    SDL_Rect to;
    bool clip;
    SDL_Rect clipRect;
};

// Expected areas on the 17x10 target: "part left above" first loses 3 columns and 2 rows outside
// the source, moving to -1,5 6x4, then one more column at the target's left edge, leaving 0,5 5x4.
// "clipped" is cut from 5,2 11x7 to 5,2 7x4 by the clip rectangle.
const Placement Placements[] = {
    {"whole", false, {0, 0, 0, 0}, {2, 1, 0, 0}, false, {0, 0, 0, 0}},
    {"part left above", true, {-3, -2, 9, 6}, {-4, 3, 0, 0}, false, {0, 0, 0, 0}},
    {"clipped", true, {1, 1, 11, 7}, {5, 2, 0, 0}, true, {3, 1, 9, 5}},
    {"outside", true, {0, 0, 5, 5}, {30, 2, 0, 0}, false, {0, 0, 0, 0}},
};

class SoftSurfaceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        // The screen is needed even though nothing is drawn on it: the display format conversions
        // of both sides take their target format from it.
        ASSERT_NE(SDL_SetVideoMode(320, 240, 32, SDL_SWSURFACE), nullptr) << SDL_GetError();
        if (!RealSdl12())
            GTEST_SKIP() << "held to SDL 1.2's own pixels, which only SDL 1.2 gives";
    }
    // GoogleTest calls this after a skipped or failed SetUp too, so SDL is shut down in those
    // cases as well.
    void TearDown() override { SDL_Quit(); }

    struct Result {
        int code = 0;
        SDL_Rect written = {0, 0, 0, 0};
        std::vector<Uint32> pixels;
    };

    // Runs one case on one side with fresh surfaces. Called with equal arguments for both sides,
    // it starts them from identical pictures and settings, so a difference in the Result comes
    // from the side's own functions.
    static Result Blit(const Side &side, const Format &sf, const Format &df, const Mode &m, const Placement &p,
                       int seed)
    {
        Result out;
        SDL_Surface *src = side.create(sf, 13, 8);
        SDL_Surface *dst = side.create(df, 17, 10);
        // Cut down to the source's colour bits, and handed to both Paint and setColorKey so that
        // the picture really contains the key.
        const Uint32 key = (0x5a3c1eu & (sf.r | sf.g | sf.b));
        Paint(src, sf, seed, key);
        Paint(dst, df, seed + 1, 0);
        if (m.key)
            side.setColorKey(src, SDL_SRCCOLORKEY, key);
        // Called even for the modes without blending, because SDL 1.2 switches SDL_SRCALPHA on by
        // itself for a surface created with an alpha mask; "copy" has to clear it.
        side.setAlpha(src, m.alphaFlag, m.alpha);
        if (p.clip)
            side.setClipRect(dst, &p.clipRect);
        // The blit takes rectangles it may change, so it works on copies and the shared placement
        // table stays as it is for the next case.
        SDL_Rect from = p.from;
        out.written = p.to;
        out.code = side.blit(src, p.srcRect ? &from : nullptr, dst, &out.written);
        out.pixels = Shown(dst);
        side.free(src);
        side.free(dst);
        return out;
    }
};

// Runs 5 sources, 4 targets, 8 modes and 4 placements, 640 cases in all. The checks are EXPECTs,
// so one failing case does not hide the rest, and the text built for each names the combination.
TEST_F(SoftSurfaceTest, BlitsGiveSdlsPixelsAndRectanglesForEveryFormatModeAndPlacement)
{
    const Format sources[] = {Xrgb, Argb, Xbgr, Abgr, Rgb24};
    const Format targets[] = {Xrgb, Argb, Xbgr, Rgb24};
    const Side real = RealSide();
    const Side page = SoftSide();
    int seed = 0;
    for (const Format &sf : sources)
        for (const Format &df : targets)
            for (const Mode &m : Modes)
                for (const Placement &p : Placements) {
                    // A new seed for each case varies the pictures, yet both sides share it within
                    // a case.
                    ++seed;
                    const Result want = Blit(real, sf, df, m, p, seed);
                    const Result got = Blit(page, sf, df, m, p, seed);
                    const std::string what = std::string(sf.name) + " -> " + df.name + ", " + m.name + ", " + p.name;
                    EXPECT_EQ(got.code, want.code) << what;
                    EXPECT_EQ(RectText(got.written), RectText(want.written)) << what;
                    EXPECT_EQ(FirstDifference(want.pixels, got.pixels, 17), "") << what;
                }
}

TEST_F(SoftSurfaceTest, FillsClipAndWriteTheAreaBack)
{
    struct Case {
        const char *name;
        const Format *format;
        bool whole;
        SDL_Rect rect;
        bool clip;
        SDL_Rect clipRect;
    };
    // On the 15x11 surface "over the edges" shrinks to 0,8 15x3, and "clip rectangle" to 4,2 9x3,
    // where the fill and the clip overlap.
    const Case cases[] = {
        {"whole", &Xrgb, true, {0, 0, 0, 0}, false, {0, 0, 0, 0}},
        {"inside", &Argb, false, {2, 3, 4, 2}, false, {0, 0, 0, 0}},
        {"over the edges", &Rgb24, false, {-3, 8, 40, 9}, false, {0, 0, 0, 0}},
        {"clip rectangle", &Xbgr, false, {1, 1, 12, 6}, true, {4, 2, 20, 3}},
        {"outside", &Rgb565, false, {20, 20, 5, 5}, false, {0, 0, 0, 0}},
    };
    // Index 0 must be SDL and index 1 the page, since the comparisons below pass them to
    // FirstDifference in that order.
    const Side sides[] = {RealSide(), SoftSide()};
    for (const Case &c : cases) {
        std::vector<Uint32> pixels[2];
        SDL_Rect written[2];
        for (int i = 0; i < 2; ++i) {
            SDL_Surface *s = sides[i].create(*c.format, 15, 11);
            Paint(s, *c.format, 3, 0);
            if (c.clip)
                sides[i].setClipRect(s, &c.clipRect);
            written[i] = c.rect;
            // The colour is a raw pixel value, not mapped to the format; Shown drops the bits that
            // have no channel. A fill that covers nothing must still return 0. For a whole fill
            // the null rectangle leaves written untouched.
            EXPECT_EQ(sides[i].fill(s, c.whole ? nullptr : &written[i], 0x9a7b5c3du), 0) << c.name;
            pixels[i] = Shown(s);
            sides[i].free(s);
        }
        EXPECT_EQ(RectText(written[1]), RectText(written[0])) << c.name;
        EXPECT_EQ(FirstDifference(pixels[0], pixels[1], 15), "") << c.name;
    }
}

TEST_F(SoftSurfaceTest, ConversionsKeepSdlsPixelsKeysAndAlpha)
{
    // The order must match wayNames, and ToScreen and ToRgb24 must stay first and last, because
    // the loop runs from one to the other.
    enum Way { ToScreen, ToScreenWithAlpha, ToArgb, ToRgb24 };
    const char *const wayNames[] = {"display format", "display format with alpha", "to ARGB", "to RGB24"};
    const Format sources[] = {Xrgb, Argb, Abgr, Rgb24};
    const Side sides[] = {RealSide(), SoftSide()};
    int seed = 100;
    for (const Format &sf : sources)
        for (const Mode &m : Modes)
            for (int way = ToScreen; way <= ToRgb24; ++way) {
                ++seed;
                struct Out {
                    std::vector<Uint32> pixels;
                    Uint32 flags = 0;
                    Uint32 key = 0;
                    int alpha = 0;
                    Uint32 sourceFlags = 0;
                    int sourceAlpha = 0;
                } out[2];
                for (int i = 0; i < 2; ++i) {
                    const Side &side = sides[i];
                    SDL_Surface *src = side.create(sf, 9, 6);
                    const Uint32 key = 0x203040u & (sf.r | sf.g | sf.b);
                    Paint(src, sf, seed, key);
                    if (m.key)
                        side.setColorKey(src, SDL_SRCCOLORKEY, key);
                    side.setAlpha(src, m.alphaFlag, m.alpha);
                    // Made for every way but used only by the two that call convert. It is freed
                    // after the results have been read.
                    SDL_Surface *model = side.create(way == ToArgb ? Argb : Rgb24, 1, 1);
                    SDL_Surface *converted = way == ToScreen ? side.displayFormat(src)
                        : way == ToScreenWithAlpha           ? side.displayFormatAlpha(src)
                                                             : side.convert(src, model, 0);
                    // Stops the whole test, as the lines after it read through the pointer.
                    ASSERT_NE(converted, nullptr);
                    out[i].pixels = Shown(converted);
                    out[i].flags = converted->flags & (SDL_SRCCOLORKEY | SDL_SRCALPHA);
                    out[i].key = converted->format->colorkey;
                    out[i].alpha = converted->format->alpha;
                    // The source is checked after the conversion too: one that changed the
                    // source's key or alpha settings for its own copying and did not restore them
                    // would show here.
                    out[i].sourceFlags = src->flags & (SDL_SRCCOLORKEY | SDL_SRCALPHA);
                    out[i].sourceAlpha = src->format->alpha;
                    side.free(converted);
                    side.free(model);
                    side.free(src);
                }
                const std::string what = std::string(sf.name) + ", " + m.name + ", " + wayNames[way];
                EXPECT_EQ(FirstDifference(out[0].pixels, out[1].pixels, 9), "") << what;
                EXPECT_EQ(out[1].flags, out[0].flags) << what;
                EXPECT_EQ(out[1].key, out[0].key) << what;
                EXPECT_EQ(out[1].alpha, out[0].alpha) << what;
                EXPECT_EQ(out[1].sourceFlags, out[0].sourceFlags) << what;
                EXPECT_EQ(out[1].sourceAlpha, out[0].sourceAlpha) << what;
            }
}

TEST_F(SoftSurfaceTest, MapsAndReadsColoursAsSdlDoes)
{
    const Format formats[] = {Xrgb, Argb, Abgr, Rgb24, Rgb565};
    // 7 and 8 lie on either side of a step in a 5-bit channel, which drops the lowest three bits:
    // 7 becomes 0 and 8 becomes 1.
    const Uint8 values[] = {0, 1, 7, 8, 127, 128, 200, 254, 255};
    for (const Format &f : formats) {
        SDL_Surface *real = SDL_CreateRGBSurface(SDL_SWSURFACE, 1, 1, f.bits, f.r, f.g, f.b, f.a);
        SDL_Surface *page = soft::CreateRGBSurface(SDL_SWSURFACE, 1, 1, f.bits, f.r, f.g, f.b, f.a);
        for (Uint8 v : values) {
            // Three different channel values, so that swapped channels show: 200 gives red 200,
            // green 55 and blue 146.
            const Uint8 r = v, g = static_cast<Uint8>(255 - v), b = static_cast<Uint8>(v ^ 0x5a);
            EXPECT_EQ(soft::MapRGB(page->format, r, g, b), SDL_MapRGB(real->format, r, g, b)) << f.name;
            EXPECT_EQ(soft::MapRGBA(page->format, r, g, b, v), SDL_MapRGBA(real->format, r, g, b, v)) << f.name;
            const Uint32 pixel = 0x9d3c71e5u + v * 0x01010101u;
            Uint8 want[4], got[4];
            SDL_GetRGBA(pixel, real->format, &want[0], &want[1], &want[2], &want[3]);
            soft::GetRGBA(pixel, page->format, &got[0], &got[1], &got[2], &got[3]);
            EXPECT_EQ(std::memcmp(want, got, 4), 0) << f.name << " pixel " << pixel;
        }
        SDL_FreeSurface(real);
        soft::FreeSurface(page);
    }
}

// Tests the page's layer alone against fixed results, without a run through SDL for comparison.
TEST_F(SoftSurfaceTest, RefusesLockedSurfacesAndMissingOnes)
{
    SDL_Surface *a = soft::CreateRGBSurface(SDL_SWSURFACE, 4, 4, 32, Argb.r, Argb.g, Argb.b, Argb.a);
    SDL_Surface *b = soft::CreateRGBSurface(SDL_SWSURFACE, 4, 4, 32, Xrgb.r, Xrgb.g, Xrgb.b, 0);
    EXPECT_EQ(soft::UpperBlit(nullptr, nullptr, b, nullptr), -1);
    EXPECT_EQ(soft::UpperBlit(a, nullptr, nullptr, nullptr), -1);
    soft::LockSurface(a);
    EXPECT_EQ(soft::UpperBlit(a, nullptr, b, nullptr), -1);
    EXPECT_STREQ(soft::Error(), "Surfaces must not be locked during blit");
    soft::UnlockSurface(a);
    // The same blit succeeds once the lock is released, so the lock alone caused the refusal and
    // the refusal left both surfaces usable.
    EXPECT_EQ(soft::UpperBlit(a, nullptr, b, nullptr), 0);
    soft::FreeSurface(a);
    soft::FreeSurface(b);
}

} // namespace
