/*
 * Checks the code that reads and changes single pixels: free functions on SDL surfaces, and the
 * clip methods for alpha, hit testing and subpixel placement. Most tests paint a few pixels into a
 * small canvas, attach a mask where one is needed, run one operation and read the alpha back
 * through the surface's own format. The mask is the lasting source of alpha for a clip, so tests
 * give the pixels and the mask different values to show which of the two was used. A video mode
 * must exist first, since the screen format decides the pixel layout.
 */
#include "clips/Surface.h"
#include "clips/AlphaMask.h"
#include "clips/LClip.h"
#include "support/ImageFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

namespace {

// A clip holding a blank w x h screen-format image with alpha.
class AlphaCanvas {
public:
    // The canvas starts as a single frame as wide as the image. A test that wants several frames
    // narrows the frame width afterwards.
    AlphaCanvas(int w, int h)
    {
        clip.frameWidth = w;
        clip.frameHeight = h;
        clip.MakeCanvas(true);
    }

    SDL_Surface *Surface() const { return clip.Surface(); }

    Uint8 AlphaAt(int x, int y) const
    {
        Uint8 r, g, b, a;
        SDL_GetRGBA(GetPixel(Surface(), x, y), Surface()->format, &r, &g, &b, &a);
        return a;
    }

    // Overwrites the whole pixel without blending. The offset assumes 4 bytes per pixel and (x, y)
    // isn't checked, so callers must stay inside the image.
    void Put(int x, int y, Uint8 r, Uint8 g, Uint8 b, Uint8 a)
    {
        Uint32 value = SDL_MapRGBA(Surface()->format, r, g, b, a);
        std::memcpy(static_cast<Uint8 *>(Surface()->pixels) + y * Surface()->pitch + x * 4, &value, 4);
    }

    void FillAlpha(Uint8 a)
    {
        for (int y = 0; y < Surface()->h; ++y)
            for (int x = 0; x < Surface()->w; ++x)
                Put(x, y, 10, 20, 30, a);
    }

    // Gives the clip an alpha mask whose byte at (x, y) is grey(x, y).
    void KeepMask(const fixtures::GreyAt &grey)
    {
        clip.alphaMask = AlphaMask::Create(Surface()->w, Surface()->h);
        // Mask bytes are packed with exactly w to a row, while surface rows are pitch bytes apart.
        for (int y = 0; y < Surface()->h; ++y)
            for (int x = 0; x < Surface()->w; ++x)
                clip.alphaMask->bytes[y * Surface()->w + x] = grey(x, y);
    }

    LClip clip;
};

class SurfaceTest : public ::testing::Test {
protected:
    // SDL_DisplayFormatAlpha converts for the current video mode, so without one the surfaces
    // below could not be made.
    void SetUp() override { ASSERT_TRUE(fixtures::EnsureVideo32()); }
};

// The conversion returns a new surface, so the plain one is freed here and the caller must free
// the result.
SDL_Surface *ScreenAlphaSurface(int w, int h)
{
    SDL_Surface *plain = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 32, 0, 0, 0, 0);
    SDL_Surface *converted = SDL_DisplayFormatAlpha(plain);
    SDL_FreeSurface(plain);
    return converted;
}

} // namespace

TEST_F(SurfaceTest, AlphaByteOffsetFollowsTheAlphaMask)
{
    SDL_Surface *argb = SDL_CreateRGBSurface(SDL_SWSURFACE, 2, 2, 32, 0xff0000, 0xff00, 0xff, 0xff000000);
    SDL_Surface *rgba = SDL_CreateRGBSurface(SDL_SWSURFACE, 2, 2, 32, 0xff000000, 0xff0000, 0xff00, 0xff);
    SDL_Surface *noAlpha = SDL_CreateRGBSurface(SDL_SWSURFACE, 2, 2, 32, 0xff0000, 0xff00, 0xff, 0);
    // On a little-endian machine the top byte of a pixel value is stored last, at offset 3, and
    // the lowest byte first, at offset 0.
    EXPECT_EQ(3, AlphaByteOffset(argb));
    EXPECT_EQ(0, AlphaByteOffset(rgba));
    // Cleared so that the text compared below must come from the refused call.
    SDL_ClearError();
    EXPECT_EQ(-1, AlphaByteOffset(noAlpha));
    EXPECT_STREQ("Unsupported surface alpha mask format", SDL_GetError());
    SDL_FreeSurface(argb);
    SDL_FreeSurface(rgba);
    SDL_FreeSurface(noAlpha);
}

TEST_F(SurfaceTest, GreyMaskBecomesAlphaAndKeepsColour)
{
    const Uint8 greys[4] = {0, 128, 255, 77};
    SDL_Surface *picture = ScreenAlphaSurface(4, 1);
    SDL_Surface *mask = ScreenAlphaSurface(4, 1);
    for (int x = 0; x < 4; ++x) {
        // The last picture pixel already has some alpha: the mask can only lower it.
        Uint32 p = SDL_MapRGBA(picture->format, 200, 100, 50, x == 3 ? 0xf0 : 255);
        Uint32 m = SDL_MapRGBA(mask->format, greys[x], greys[x], greys[x], 255);
        std::memcpy(static_cast<Uint8 *>(picture->pixels) + x * 4, &p, 4);
        std::memcpy(static_cast<Uint8 *>(mask->pixels) + x * 4, &m, 4);
    }
    AlphaMask *keep = AlphaMask::Create(4, 1);
    ASSERT_TRUE(ApplyMaskToAlpha(picture, mask, keep));
    // The new alpha is the old alpha AND the grey. For an opaque pixel that is the grey itself;
    // for the last one 0xf0 & 77 is 64, neither a product nor a minimum.
    const Uint8 expectedAlpha[4] = {0, 128, 255, 0xf0 & 77};
    for (int x = 0; x < 4; ++x) {
        Uint8 r, g, b, a;
        SDL_GetRGBA(GetPixel(picture, x, 0), picture->format, &r, &g, &b, &a);
        EXPECT_EQ(expectedAlpha[x], a) << "pixel " << x;
        EXPECT_EQ(200, r);
        EXPECT_EQ(100, g);
        EXPECT_EQ(50, b);
        // The kept mask holds the plain grey, 77 for the last pixel, and not the combined 64.
        EXPECT_EQ(greys[x], keep->bytes[x]);
    }
    AlphaMask::Release(keep);
    SDL_FreeSurface(picture);
    SDL_FreeSurface(mask);
}

TEST_F(SurfaceTest, GetPixelReadsEverySizeAndRefusesColumnsOutside)
{
    SDL_Surface *wide = SDL_CreateRGBSurface(SDL_SWSURFACE, 3, 2, 32, 0xff0000, 0xff00, 0xff, 0);
    Uint32 value = 0x00123456;
    // Row 1, column 2: one pitch plus 8 bytes. Both coordinates are non-zero, so a mix-up of row
    // and column would show.
    std::memcpy(static_cast<Uint8 *>(wide->pixels) + wide->pitch + 2 * 4, &value, 4);
    EXPECT_EQ(value, GetPixel(wide, 2, 1));

    SDL_Surface *rgb = SDL_CreateRGBSurface(SDL_SWSURFACE, 2, 1, 24, 0xff0000, 0xff00, 0xff, 0);
    // The second pixel of a 24-bit row starts at byte 3. Each shift divided by 8 gives the byte of
    // that channel within the pixel on a little-endian machine.
    Uint8 *p = static_cast<Uint8 *>(rgb->pixels) + 3;
    p[rgb->format->Rshift / 8] = 0xaa;
    p[rgb->format->Gshift / 8] = 0xbb;
    p[rgb->format->Bshift / 8] = 0xcc;
    EXPECT_EQ(SDL_MapRGB(rgb->format, 0xaa, 0xbb, 0xcc), GetPixel(rgb, 1, 0));

    SDL_Surface *indexed = SDL_CreateRGBSurface(SDL_SWSURFACE, 2, 1, 8, 0, 0, 0, 0);
    static_cast<Uint8 *>(indexed->pixels)[1] = 42;
    // For an 8-bit surface the result is the palette index, not a colour.
    EXPECT_EQ(42u, GetPixel(indexed, 1, 0));

    // A refused column gives 0, which is also a valid pixel value, so only the line on stderr
    // tells the two apart. Column 3 is the first one too big for a width of 3.
    testing::internal::CaptureStderr();
    EXPECT_EQ(0u, GetPixel(wide, -1, 0));
    EXPECT_EQ("x too small in GetPixel!\n", testing::internal::GetCapturedStderr());
    testing::internal::CaptureStderr();
    EXPECT_EQ(0u, GetPixel(wide, 3, 0));
    EXPECT_EQ("x too big in GetPixel!\n", testing::internal::GetCapturedStderr());
    SDL_FreeSurface(wide);
    SDL_FreeSurface(rgb);
    SDL_FreeSurface(indexed);
}

TEST_F(SurfaceTest, SetAlphaScalesTheKeptMaskAndSkipsMaskZeroPixels)
{
    const Uint8 greys[5] = {0, 1, 100, 200, 255};
    AlphaCanvas canvas(5, 1);
    // 99 appears nowhere in the mask, so a pixel that still shows it was skipped.
    canvas.FillAlpha(99);
    canvas.KeepMask([&](int x, int) { return greys[x]; });

    struct Case {
        unsigned level;
        Uint8 expected[5];
    };
    // Each result is mask x level / 255, rounded down: at level 128 the mask 100 gives 50.2, so
    // 50, and the mask 1 gives 0. As the mask and not the current alpha is scaled, that second
    // pixel can return to 1 afterwards. A mask byte of 0 leaves the pixel's alpha alone, even at
    // level 0.
    const Case cases[] = {
        {0, {99, 0, 0, 0, 0}},
        {255, {99, 1, 100, 200, 255}},
        {128, {99, 0, 50, 100, 128}},
        {255, {99, 1, 100, 200, 255}}, // no rounding loss after the 128 pass
    };
    for (const Case &c : cases) {
        canvas.clip.changed = 0;
        ASSERT_TRUE(canvas.clip.SetAlpha(c.level, nullptr, true));
        EXPECT_EQ(1, canvas.clip.changed);
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(c.expected[x], canvas.AlphaAt(x, 0)) << "level " << c.level << " pixel " << x;
    }
    // The loop left changed at 1, so the 0 below shows that passing false resets the mark and
    // doesn't merely leave it alone.
    ASSERT_TRUE(canvas.clip.SetAlpha(255, nullptr, false));
    EXPECT_EQ(0, canvas.clip.changed);
}

TEST_F(SurfaceTest, AlphaOperationsWithoutMaskAreLoggedAndRefused)
{
    AlphaCanvas canvas(3, 3);
    canvas.FillAlpha(70);
    // Both messages are caught together, so the order of the two calls matters for the text
    // compared.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(canvas.clip.SetAlpha(255, nullptr, true));
    EXPECT_FALSE(canvas.clip.SetAlphaChannel(0, 255, nullptr));
    EXPECT_EQ("SetAlpha() need AlphaMask\nSetAlphaChannel() need AlphaMask\n", testing::internal::GetCapturedStderr());
    EXPECT_EQ(70, canvas.AlphaAt(1, 1));
}

TEST_F(SurfaceTest, AlphaAreaIsClampedInPlace)
{
    struct Case {
        SDL_Rect given;
        SDL_Rect clamped;
    };
    // Image 10 x 8.
    const Case cases[] = {
        {{2, 1, 3, 2}, {2, 1, 3, 2}},    // inside: untouched
        {{-3, -2, 4, 3}, {0, 0, 4, 3}},  // left of and above: moved to 0, size kept
        {{6, 5, 10, 10}, {6, 5, 4, 3}},  // overrunning: cut at the edges
        {{12, 9, 5, 5}, {9, 7, 1, 1}},   // beyond: moved onto the last column and row
        {{-5, 0, 20, 8}, {0, 0, 10, 8}}, // wider than the image after the move
    };
    // The corner is moved inside first and the size cut afterwards. So {-3, -2, 4, 3} keeps its 4
    // x 3 pixels, although only one of them lay on the image, and {-5, 0, 20, 8} starts at 0 and
    // is cut from 20 to 10.
    for (const Case &c : cases) {
        AlphaCanvas canvas(10, 8);
        canvas.FillAlpha(7);
        canvas.KeepMask([](int, int) { return 200; });
        // The call writes the clamped values back into the rectangle, so it works on a copy and
        // the case stays usable for the second call.
        SDL_Rect area = c.given;
        ASSERT_TRUE(canvas.clip.SetAlpha(255, &area, true));
        EXPECT_EQ(c.clamped.x, area.x);
        EXPECT_EQ(c.clamped.y, area.y);
        EXPECT_EQ(c.clamped.w, area.w);
        EXPECT_EQ(c.clamped.h, area.h);
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 10; ++x) {
                bool inside = x >= area.x && x < area.x + area.w && y >= area.y && y < area.y + area.h;
                // At level 255 the mask value 200 is written unscaled, and the fill value 7 must
                // survive everywhere outside the clamped area.
                ASSERT_EQ(inside ? 200 : 7, canvas.AlphaAt(x, y)) << "at " << x << "," << y;
            }
        }
        SDL_Rect channelArea = c.given;
        ASSERT_TRUE(canvas.clip.SetAlphaChannel(0, 255, &channelArea));
        EXPECT_EQ(area.x, channelArea.x);
        EXPECT_EQ(area.w, channelArea.w);
        EXPECT_EQ(area.h, channelArea.h);
    }
}

TEST_F(SurfaceTest, SetAlphaChannelRampsAcrossTheAreaAndWritesMaskZeroPixels)
{
    AlphaCanvas canvas(100, 3);
    canvas.FillAlpha(99);
    const Uint8 rowMask[3] = {255, 128, 0};
    canvas.KeepMask([&](int, int y) { return rowMask[y]; });
    canvas.clip.changed = 0;
    // The level rises by 255 / 100 = 2.55 per column. The range is divided by the width and not by
    // the width less one, so the last column stops at 252 and the end value 255 is never reached.
    // Column 50 gives 127.5, cut to 127.
    ASSERT_TRUE(canvas.clip.SetAlphaChannel(0, 255, nullptr));
    EXPECT_EQ(0, canvas.clip.changed);
    EXPECT_EQ(0, canvas.AlphaAt(0, 0));
    EXPECT_EQ(252, canvas.AlphaAt(99, 0)); // 99 x 2.55 = 252.45
    EXPECT_EQ(126, canvas.AlphaAt(99, 1)); // 252.45 x 128 / 255 = 126.7
    EXPECT_EQ(127, canvas.AlphaAt(50, 0));
    // Unlike SetAlpha, a mask byte of 0 is applied here: the pixel becomes 0 and loses its 99.
    EXPECT_EQ(0, canvas.AlphaAt(99, 2));

    // A falling ramp over part of a row.
    SDL_Rect area = {10, 0, 10, 1};
    // The ramp is measured from the left edge of the area, so column 10 gets the full start value
    // and each further column loses 25.5.
    ASSERT_TRUE(canvas.clip.SetAlphaChannel(255, 0, &area));
    EXPECT_EQ(255, canvas.AlphaAt(10, 0));
    EXPECT_EQ(25, canvas.AlphaAt(19, 0)); // 255 - 9 x 25.5 = 25.5
    EXPECT_EQ(2, canvas.AlphaAt(1, 0));   // outside the area: the first ramp
}

TEST_F(SurfaceTest, FadeAlphaLowersAlphaDownToZero)
{
    AlphaCanvas canvas(3, 2);
    canvas.Put(0, 0, 1, 2, 3, 200);
    canvas.Put(1, 0, 1, 2, 3, 30);
    canvas.Put(2, 0, 1, 2, 3, 0);
    canvas.Put(0, 1, 1, 2, 3, 50);
    canvas.Put(1, 1, 1, 2, 3, 255);
    canvas.Put(2, 1, 1, 2, 3, 51);
    // 306 & 0xff is 50, and each alpha drops by 50 but stops at 0: 200 becomes 150, 51 becomes 1,
    // and 30 ends at 0 without wrapping round.
    ASSERT_EQ(0, FadeAlpha(canvas.Surface(), 256 + 50)); // only the low 8 bits count
    const Uint8 afterFifty[2][3] = {{150, 0, 0}, {0, 205, 1}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(afterFifty[y][x], canvas.AlphaAt(x, y)) << x << "," << y;
    Uint8 r, g, b, a;
    SDL_GetRGBA(GetPixel(canvas.Surface(), 0, 0), canvas.Surface()->format, &r, &g, &b, &a);
    EXPECT_EQ(1, r);
    EXPECT_EQ(3, b);

    // The second fade starts from the lowered values, of which 205 is the highest, so 240 clears
    // them all.
    ASSERT_EQ(0, FadeAlpha(canvas.Surface(), 240));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(0, canvas.AlphaAt(x, y));

    // A surface without an alpha channel is refused with -1.
    SDL_Surface *opaque = SDL_CreateRGBSurface(SDL_SWSURFACE, 2, 2, 24, 0xff0000, 0xff00, 0xff, 0);
    EXPECT_EQ(-1, FadeAlpha(opaque, 10));
    SDL_FreeSurface(opaque);
}

TEST_F(SurfaceTest, MaskFromImageCopiesEveryAlphaByte)
{
    AlphaCanvas canvas(3, 2);
    // The six values 0, 40, 80, 100, 140 and 180 all differ, so a swapped row or column would be
    // noticed.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            canvas.Put(x, y, 9, 9, 9, static_cast<Uint8>(x * 40 + y * 100));
    // An earlier mask full of 1s must be replaced by a new one that has the clip as its single
    // owner.
    canvas.KeepMask([](int, int) { return 1; });
    ASSERT_TRUE(MakeAlphaMaskFromImage(canvas.clip));
    ASSERT_NE(nullptr, canvas.clip.alphaMask);
    EXPECT_EQ(1, canvas.clip.alphaMask->refCount);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(x * 40 + y * 100, canvas.clip.alphaMask->At(x, y));
}

TEST_F(SurfaceTest, IsTransparentAtFollowsPositionAnchorAndFrame)
{
    // Two frames of 4 x 3: frame 0 opaque except its pixel (1, 1), frame 1 clear.
    AlphaCanvas canvas(8, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 8; ++x)
            canvas.Put(x, y, 50, 50, 50, x < 4 && !(x == 1 && y == 1) ? 255 : 0);
    LClip &clip = canvas.clip;
    clip.image->frameCount = 2;
    clip.frameWidth = 4;
    clip.source.w = 4;
    clip.SetPosition(20.9, 30.2); // drawn at (20, 30)

    EXPECT_FALSE(clip.IsTransparentAt(20, 30));
    // Points outside the drawn rectangle count as transparent, just like clear pixels inside it.
    EXPECT_TRUE(clip.IsTransparentAt(19, 30)); // one pixel left of the drawn rectangle
    EXPECT_TRUE(clip.IsTransparentAt(20, 29));
    EXPECT_TRUE(clip.IsTransparentAt(24, 30)); // right of it
    EXPECT_FALSE(clip.IsTransparentAt(23, 32));
    EXPECT_TRUE(clip.IsTransparentAt(21, 31)); // the clear pixel

    // The anchor is subtracted from the position, so the frame is now drawn from (18, 29), and
    // (19, 30) falls on the clear pixel (1, 1).
    clip.anchorX = 2;
    clip.anchorY = 1;
    EXPECT_TRUE(clip.IsTransparentAt(19, 30)); // (1, 1) of the frame
    EXPECT_FALSE(clip.IsTransparentAt(18, 29));

    clip.anchorX = 0;
    clip.anchorY = 0;
    clip.source.x = 4; // frame 1
    EXPECT_TRUE(clip.IsTransparentAt(20, 30));
    clip.source.x = -4; // frame -1 lies outside the image
    EXPECT_TRUE(clip.IsTransparentAt(20, 30));

    // A clip without an image answers false, so callers can't take that answer as proof of a
    // visible pixel.
    LClip empty;
    EXPECT_FALSE(empty.IsTransparentAt(0, 0));
}

TEST_F(SurfaceTest, SubpixelCopiesShiftTheImageBilinearly)
{
    const int w = 6;
    const int h = 4;
    AlphaCanvas canvas(w, h);
    canvas.Put(2, 1, 255, 255, 255, 255); // one white pixel on a clear image
    // Set only to see that the count is carried over to the new image.
    canvas.clip.image->frameCount = 3;
    ClipImage *before = canvas.clip.image;
    // The clip gives up just one reference when it takes its new image, so the old one goes from 2
    // to 1 and the test has to release the rest.
    ++before->refCount; // a second clip still shows the unshifted image
    ASSERT_TRUE(BuildSubpixelCopies(canvas.clip, 3, 3));
    ASSERT_NE(before, canvas.clip.image);
    EXPECT_EQ(1, before->refCount);
    ClipImage::Release(before);

    SDL_Surface *s = canvas.Surface();
    ASSERT_EQ(w, s->w);
    // The nine copies are stacked from top to bottom. Copy number = 3 x down + right, in thirds of
    // a pixel, and copy n starts at row n x h.
    ASSERT_EQ(h * 9, s->h);
    EXPECT_EQ(3, canvas.clip.image->frameCount);
    EXPECT_EQ(1, canvas.clip.image->refCount);

    auto alphaIn = [&](int copy, int x, int y) { return canvas.AlphaAt(x, copy * h + y); };
    EXPECT_EQ(255, alphaIn(0, 2, 1));
    // Copy 1: a third of a pixel to the right.
    EXPECT_EQ(170, alphaIn(1, 2, 1));
    // A third of a pixel moves a third of the weight to the right neighbour: 255 x 2/3 = 170 stays
    // and 255 x 1/3 = 85 arrives.
    EXPECT_EQ(85, alphaIn(1, 3, 1));
    EXPECT_EQ(0, alphaIn(1, 1, 1));
    // Copy 6: two thirds of a pixel down.
    EXPECT_EQ(85, alphaIn(6, 2, 1));
    EXPECT_EQ(170, alphaIn(6, 2, 2));
    // Copy 4: a third right and a third down.
    EXPECT_EQ(113, alphaIn(4, 2, 1)); // 255 x 4/9
    // Shifted both ways, the weights are products: 1/3 x 2/3 = 2/9 gives 56.7, cut to 56, for the
    // two side neighbours, and 1/9 gives 28 for the diagonal one.
    EXPECT_EQ(56, alphaIn(4, 3, 1));
    EXPECT_EQ(56, alphaIn(4, 2, 2));
    EXPECT_EQ(28, alphaIn(4, 3, 2));
    Uint8 r, g, b, a;
    // Colour is blended with the same weights as alpha, so the white pixel arrives in its
    // neighbour with red 85.
    SDL_GetRGBA(GetPixel(s, 3, 1 * h + 1), s->format, &r, &g, &b, &a);
    EXPECT_EQ(85, r);
}

TEST_F(SurfaceTest, PositionSelectsTheSubpixelCopy)
{
    AlphaCanvas canvas(6, 4);
    ASSERT_TRUE(BuildSubpixelCopies(canvas.clip, 3, 3));
    // SetPosition picks a copy by these two counts, which must match the copies built above.
    canvas.clip.image->columns = 3;
    canvas.clip.image->rows = 3;
    struct Case {
        double x, y;
        int copy;
    };
    // Each fraction is multiplied by 3 and cut: 0.7 x 3 = 2.1 gives 2 down, which is copy 6, and
    // 0.99 in both directions gives 2 + 3 x 2 = 8.
    const Case cases[] = {
        {10.5, 20.0, 1},   {10.0, 20.7, 6},   {10.0, 20.0, 0},
        {10.34, 20.34, 4}, {10.99, 20.99, 8}, {-0.5, 3.0, 0}, // left of the origin: the unshifted copy
    };
    for (const Case &c : cases) {
        canvas.clip.SetPosition(c.x, c.y);
        EXPECT_EQ(c.copy * 4, canvas.clip.source.y) << c.x << "," << c.y;
    }
    canvas.clip.SetPosition(1.5, 0);
    canvas.clip.changed = 0;
    // 1.5 and 2.5 have the same fraction and so the same copy 1. Going to 2.0 selects copy 0, and
    // only that sets the mark.
    canvas.clip.SetPosition(2.5, 0);
    EXPECT_EQ(0, canvas.clip.changed); // same copy: nothing to redraw
    canvas.clip.SetPosition(2.0, 0);
    EXPECT_EQ(1, canvas.clip.changed);
}
