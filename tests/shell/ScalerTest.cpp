/*
 * Tests the arithmetic and pixel copying of an integer-factor enlargement, from a source surface
 * onto a target at an offset. The ScaledArea cases check only the resulting rectangle, while the
 * ScaleArea tests also look at the pixels. Those fill the source with a pattern computed from
 * coordinates and the target with one background value, run the copy, then compare the target with
 * the recomputed pattern inside the returned rectangle and with the background outside it. Both
 * fills must therefore come before the copy.
 */
#include "shell/Scaler.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

using SurfacePtr = std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)>;

// The pointer is null when SDL cannot create the surface, so the tests assert on it before
// filling.
SurfacePtr MakeSurface(int w, int h, int bitsPerPixel)
{
    // Masks only for the depths that have them; the 8-bit surface is
    // paletted, which the byte copy does not care about.
    Uint32 r = 0, g = 0, b = 0;
    if (bitsPerPixel == 16) {
        r = 0xF800;
        g = 0x07E0;
        b = 0x001F;
    } else if (bitsPerPixel >= 24) {
        r = 0xFF0000;
        g = 0x00FF00;
        b = 0x0000FF;
    }
    // A software surface keeps its pixels in ordinary memory, which lets the helpers below use
    // them without locking.
    return SurfacePtr(SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, bitsPerPixel, r, g, b, 0), SDL_FreeSurface);
}

// Rows are stepped by pitch because they may be padded. Copying bytes also handles three-byte
// pixels, and the zeroed value keeps unused bytes equal in comparisons.
Uint32 PixelAt(SDL_Surface *surface, int x, int y)
{
    const int bpp = surface->format->BytesPerPixel;
    const Uint8 *at = static_cast<const Uint8 *>(surface->pixels) + y * surface->pitch + x * bpp;
    Uint32 value = 0;
    std::memcpy(&value, at, static_cast<size_t>(bpp));
    return value;
}

void SetPixel(SDL_Surface *surface, int x, int y, Uint32 value)
{
    const int bpp = surface->format->BytesPerPixel;
    Uint8 *at = static_cast<Uint8 *>(surface->pixels) + y * surface->pitch + x * bpp;
    std::memcpy(at, &value, static_cast<size_t>(bpp));
}

Uint32 Background(int bpp)
{
    // Four bytes need their own case, since shifting a 32-bit value by 32 is undefined. With bpp 2
    // the result is 0xA5A5.
    return 0xA5A5A5A5u & (bpp == 4 ? 0xFFFFFFFFu : (1u << (8 * bpp)) - 1);
}

// A value for every source pixel that differs from its neighbours and from
// the target's background, within the bytes of the depth.
Uint32 SourceValue(int x, int y, int bpp)
{
    const Uint32 mask = bpp == 4 ? 0xFFFFFFFFu : (1u << (8 * bpp)) - 1;
    Uint32 value = (static_cast<Uint32>(x) * 2654435761u) ^ (static_cast<Uint32>(y) * 40503u + 17u);
    value &= mask;
    // Flipping the lowest bit on a clash keeps a pixel that was never written from passing as a
    // copied one.
    return value == Background(bpp) ? value ^ 1u : value;
}

void FillSource(SDL_Surface *source)
{
    const int bpp = source->format->BytesPerPixel;
    for (int y = 0; y < source->h; ++y)
        for (int x = 0; x < source->w; ++x)
            SetPixel(source, x, y, SourceValue(x, y, bpp));
}

void FillBackground(SDL_Surface *target)
{
    const int bpp = target->format->BytesPerPixel;
    for (int y = 0; y < target->h; ++y)
        for (int x = 0; x < target->w; ++x)
            SetPixel(target, x, y, Background(bpp));
}

bool Inside(const SDL_Rect &r, int x, int y)
{
    // Right and bottom edges are exclusive, so a rectangle of zero width or height contains no
    // pixel.
    return x >= r.x && y >= r.y && x < r.x + r.w && y < r.y + r.h;
}

// Every target pixel inside written is its source pixel; every other one is
// untouched. Returns the number of mismatches (reported for the first few).
int CheckTarget(SDL_Surface *target, const SDL_Rect &written, int k, int ox, int oy)
{
    const int bpp = target->format->BytesPerPixel;
    int mismatches = 0;
    for (int y = 0; y < target->h; ++y) {
        for (int x = 0; x < target->w; ++x) {
            // The enlargement is undone by division: with ox -5 and k 3, target column 0 belongs
            // to source column 5 / 3 = 1. The pattern is recomputed, not read from the source
            // surface.
            const Uint32 expected =
                Inside(written, x, y) ? SourceValue((x - ox) / k, (y - oy) / k, bpp) : Background(bpp);
            // The counter rises only on a difference; beyond three, mismatches are still counted
            // but no longer reported.
            if (PixelAt(target, x, y) != expected && ++mismatches <= 3)
                ADD_FAILURE() << "pixel " << x << "," << y;
        }
    }
    return mismatches;
}

void ExpectRect(const SDL_Rect &expected, const SDL_Rect &actual)
{
    EXPECT_EQ(expected.x, actual.x);
    EXPECT_EQ(expected.y, actual.y);
    EXPECT_EQ(expected.w, actual.w);
    EXPECT_EQ(expected.h, actual.h);
}

} // namespace

TEST(ScaledArea, ARectangleBecomesItsEnlargedPlaceOnTheDisplayCutToIt)
{
    // k is the factor, ox and oy place the picture's corner, and dw and dh are the display size.
    // In the first case x is 320 + 10 * 4 = 360 and y is 60 + 20 * 4 = 140.
    struct Case {
        SDL_Rect area;
        int k, ox, oy, dw, dh;
        SDL_Rect expected;
    };
    const Case cases[] = {
        {{10, 20, 30, 40}, 4, 320, 60, 1920, 1080, {360, 140, 120, 160}},
        {{0, 0, 320, 240}, 4, 320, 60, 1920, 1080, {320, 60, 1280, 960}},
        {{0, 0, 320, 240}, 3, 203, 24, 1366, 768, {203, 24, 960, 720}},
        {{5, 7, 1, 1}, 1, 0, 0, 320, 240, {5, 7, 1, 1}},
        {{300, 230, 20, 10}, 2, 0, 0, 620, 470, {600, 460, 20, 10}}, // cut right and bottom
        {{0, 0, 10, 10}, 3, -4, -5, 100, 100, {0, 0, 26, 25}},       // cut left and top
        {{100, 100, 10, 10}, 2, 0, 0, 150, 150, {0, 0, 0, 0}},       // off the display
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.area.x << "," << c.area.y << " x" << c.k);
        const SDL_Rect out = ScaledArea(c.area, c.k, c.ox, c.oy, c.dw, c.dh);
        // An area off the display needs only one empty side; its position is left open.
        if (c.expected.w == 0) {
            EXPECT_TRUE(out.w == 0 || out.h == 0);
        } else {
            ExpectRect(c.expected, out);
        }
    }
}

TEST(ScaleArea, EveryEnlargedPixelIsItsSourcePixelAtEveryDepthAndScale)
{
    for (int bits : {8, 16, 24, 32}) {
        for (int k : {1, 2, 3, 4}) {
            SCOPED_TRACE(testing::Message() << bits << " bits, x" << k);
            SurfacePtr source = MakeSurface(40, 30, bits);
            // The extra 13 columns and 9 rows exceed the offsets 7 and 4, leaving a margin on all
            // four sides where stray writes show up.
            SurfacePtr target = MakeSurface(40 * k + 13, 30 * k + 9, bits);
            ASSERT_TRUE(source && target);
            FillSource(source.get());
            FillBackground(target.get());
            const int ox = 7;
            const int oy = 4;
            const SDL_Rect area = {3, 5, 17, 11};
            const SDL_Rect written = ScaleArea(source.get(), area, target.get(), k, ox, oy);
            // SDL_Rect has 16-bit fields, so the int results need casts inside braces. For k 4
            // this expects 19, 24, 68, 44.
            ExpectRect({static_cast<Sint16>(ox + 3 * k), static_cast<Sint16>(oy + 5 * k), static_cast<Uint16>(17 * k),
                        static_cast<Uint16>(11 * k)},
                       written);
            EXPECT_EQ(0, CheckTarget(target.get(), written, k, ox, oy));
        }
    }
}

TEST(ScaleArea, ClipsAtTheSourceAndTheTargetBordersMidBlock)
{
    for (int bits : {8, 32}) {
        SCOPED_TRACE(testing::Message() << bits << " bits");
        SurfacePtr source = MakeSurface(40, 30, bits);
        // The picture starts left of and above the target and runs past its
        // right and bottom edges, so that the first and last blocks of each
        // row and column are cut.
        SurfacePtr target = MakeSurface(50, 41, bits);
        ASSERT_TRUE(source && target);
        FillSource(source.get());
        FillBackground(target.get());
        const int k = 3;
        const int ox = -5;
        const int oy = -4;
        const SDL_Rect area = {-6, -2, 60, 50}; // reaches past the source on every side
        const SDL_Rect written = ScaleArea(source.get(), area, target.get(), k, ox, oy);
        ExpectRect({0, 0, 50, 41}, written);
        EXPECT_EQ(0, CheckTarget(target.get(), written, k, ox, oy));

        // The previous copy covered the whole target, so the background must be restored before
        // the smaller one is checked.
        FillBackground(target.get());
        // The block starts at -5 + 14 * 3 = 37 and -4 + 11 * 3 = 29; its 15 by 15 pixels are cut
        // at 50 and 41 to 13 by 12.
        const SDL_Rect corner = {14, 11, 5, 5};
        const SDL_Rect cut = ScaleArea(source.get(), corner, target.get(), k, ox, oy);
        ExpectRect({37, 29, 13, 12}, cut);
        EXPECT_EQ(0, CheckTarget(target.get(), cut, k, ox, oy));
    }
}

TEST(ScaleArea, CopiesNothingBetweenDepthsOrForAnEmptyArea)
{
    SurfacePtr source = MakeSurface(20, 20, 32);
    SurfacePtr target = MakeSurface(40, 40, 16);
    SurfacePtr same = MakeSurface(40, 40, 32);
    ASSERT_TRUE(source && target && same);
    FillSource(source.get());
    FillBackground(target.get());
    FillBackground(same.get());
    const SDL_Rect all = {0, 0, 20, 20};
    EXPECT_EQ(0, ScaleArea(source.get(), all, target.get(), 2, 0, 0).w);
    EXPECT_EQ(Background(2), PixelAt(target.get(), 0, 0));

    const SDL_Rect empty = {5, 5, 0, 4};
    EXPECT_EQ(0, ScaleArea(source.get(), empty, same.get(), 2, 0, 0).w);
    // Starts at column 25 of a source only 20 wide, so nothing remains after clipping.
    const SDL_Rect outside = {25, 0, 5, 5};
    EXPECT_EQ(0, ScaleArea(source.get(), outside, same.get(), 2, 0, 0).w);
    EXPECT_EQ(0, ScaleArea(source.get(), all, same.get(), 0, 0, 0).w);
    // An empty written rectangle demands background everywhere, which covers the three preceding
    // calls at once.
    EXPECT_EQ(0, CheckTarget(same.get(), SDL_Rect{0, 0, 0, 0}, 2, 0, 0));
}
