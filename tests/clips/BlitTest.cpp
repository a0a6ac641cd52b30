// The clips' blit (BlitSurface, LowerBlitSurface) and DisplayFormatAlpha:
// on SDL 1.2 they give exactly SDL's own pixels, and on any SDL 1.2
// interface (sdl12-compat included) the pixels SDL 1.2 gives.
#include "clips/Surface.h"
#include "support/ImageFixtures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// sdl12-compat reports versions from 1.2.50 on.
bool RealSdl12()
{
    // This asks the library loaded at run time rather than the headers' version macros, because
    // the same test binary can run on either library.
    const SDL_version *v = SDL_Linked_Version();
    return v->major == 1 && v->minor == 2 && v->patch < 50;
}

// Channel order from the high byte of the Uint32 down. X stands for a fourth byte without a mask,
// A for one declared as alpha.
enum Layout { Xrgb, Argb, Xbgr, Abgr };

// A 32-bit surface; with alpha it blends by its alpha channel.
SDL_Surface *Surface32(int w, int h, Layout layout)
{
    // The two orders swap the red and blue masks; green sits at 0xff00 in both.
    const bool bgr = layout == Xbgr || layout == Abgr;
    const bool alpha = layout == Argb || layout == Abgr;
    SDL_Surface *s = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 32, bgr ? 0xffu : 0xff0000u, 0xff00u,
                                          bgr ? 0xff0000u : 0xffu, alpha ? 0xff000000u : 0);
    // Blending is switched on outright, so the tests don't depend on what creating a surface with
    // an alpha mask does to the flag. A surface that could not be created is returned as null,
    // which the tests assert on before using it.
    if (s && alpha)
        SDL_SetAlpha(s, SDL_SRCALPHA, SDL_ALPHA_OPAQUE);
    return s;
}

Uint32 &At(SDL_Surface *s, int x, int y)
{
    // The row is found in bytes through the pitch, since rows may be padded beyond w * 4, and only
    // then read as Uint32. The coordinates are not checked, and the surface must be 32 bits deep.
    return reinterpret_cast<Uint32 *>(static_cast<Uint8 *>(s->pixels) + y * s->pitch)[x];
}

// The value comes from a plain function pointer, so a lambda passed here can't capture anything.
// What varies between calls has to travel through k, such as a destination colour or a seed for
// Scramble.
void Fill(SDL_Surface *s, Uint32 (*value)(int x, int y, int k), int k)
{
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x)
            At(s, x, y) = value(x, y, k);
}

// Row by row without the pitch's padding, so pixel (x, y) is at index y * w + x. Difference turns
// an index back into coordinates on that assumption.
std::vector<Uint32> Pixels(SDL_Surface *s)
{
    std::vector<Uint32> out;
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x)
            out.push_back(At(s, x, y));
    return out;
}

// A second destination for SDL's own blit. The blend flag, surface alpha and clip rectangle are
// set again on the copy, because a different clip rectangle alone would make the two results
// differ. The caller frees it.
SDL_Surface *Copy(SDL_Surface *s)
{
    SDL_Surface *copy = SDL_ConvertSurface(s, s->format, SDL_SWSURFACE);
    if (copy) {
        SDL_SetAlpha(copy, s->flags & SDL_SRCALPHA, s->format->alpha);
        SDL_SetClipRect(copy, &s->clip_rect);
    }
    return copy;
}

// Compares w * 4 bytes of each row and leaves the padding out, as its content means nothing. Both
// surfaces must have the same size; only that of a is looked at.
bool SamePixels(SDL_Surface *a, SDL_Surface *b)
{
    for (int y = 0; y < a->h; ++y)
        if (std::memcmp(&At(a, 0, y), &At(b, 0, y), static_cast<size_t>(a->w) * 4) != 0)
            return false;
    return true;
}

// Where two pictures first differ, as text; empty when equal.
std::string Difference(const std::vector<Uint32> &expected, const std::vector<Uint32> &actual, int width,
                       Uint32 mask = 0xffffffffu)
{
    if (expected.size() != actual.size())
        return "sizes differ";
    for (size_t i = 0; i < expected.size(); ++i) {
        // The mask leaves out bits that the libraries may set differently, such as the fourth
        // byte.
        if ((expected[i] & mask) != (actual[i] & mask)) {
            char text[96];
            // With width 30, index 95 is reported as x 5, y 3.
            std::snprintf(text, sizeof text, "at x %d, y %d: expected %08x, got %08x", static_cast<int>(i % width),
                          static_cast<int>(i / width), expected[i], actual[i]);
            return text;
        }
    }
    return "";
}

// Hash-like pixel values with every bit pattern likely.
Uint32 Scramble(int x, int y, int k)
{
    // The result depends on nothing but x, y and k, so two surfaces filled with the same k start
    // out with identical pixels. The shifts carry high bits down into the low ones, which the
    // products alone would not do.
    Uint32 v =
        static_cast<Uint32>(x) * 73856093u ^ static_cast<Uint32>(y) * 19349663u ^ static_cast<Uint32>(k) * 83492791u;
    v ^= v >> 13;
    v *= 0x5bd1e995u;
    return v ^ (v >> 15);
}

class BlitTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running. A video mode is needed because
    // SDL_DisplayFormatAlpha converts to the display's format and fails without one.
    void SetUp() override { ASSERT_TRUE(fixtures::EnsureVideo32()); }
};

} // namespace

// Column x is alpha x; row y is each channel's source value; the
// destination's colour runs through every value (k), so every channel meets
// every (source, destination, alpha) triple. The destination's fourth byte
// is scrambled: it must come through untouched.
TEST_F(BlitTest, BlendEqualsSdl12sOwnForEveryAlphaAndChannelValue)
{
    if (!RealSdl12())
        GTEST_SKIP() << "SDL's own blend is SDL 1.2's only on SDL 1.2";
    struct Case {
        Layout source;
        Layout destination;
        Uint8 surfaceAlpha; // ignored by blending with an alpha channel
    };
    // Both channel orders, each onto a destination without and with an alpha mask. The last case
    // repeats the second with a surface alpha of 77, which must not change the result.
    const Case cases[] = {{Argb, Xrgb, 255}, {Argb, Argb, 255}, {Abgr, Xbgr, 255}, {Abgr, Abgr, 255}, {Argb, Argb, 77}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "layouts " << c.source << " onto " << c.destination << ", alpha "
                                        << int(c.surfaceAlpha));
        SDL_Surface *src = Surface32(256, 256, c.source);
        SDL_Surface *theirs = Surface32(256, 256, c.destination);
        SDL_Surface *ours = Surface32(256, 256, c.destination);
        ASSERT_TRUE(src && theirs && ours);
        SDL_SetAlpha(src, SDL_SRCALPHA, c.surfaceAlpha);
        // Column 128 of row 10 becomes 0x800af50a: alpha 128, then 10, 245 and 10.
        Fill(
            src,
            [](int x, int y, int) {
                return static_cast<Uint32>(x) << 24 | static_cast<Uint32>(y) << 16 | static_cast<Uint32>(255 - y) << 8
                    | static_cast<Uint32>(y);
            },
            0);
        for (int k = 0; k < 256; ++k) {
            // From the high colour byte down, a pixel's pairs of source and destination value are
            // (y, k), (255 - y, 255 - k) and (y, 255 - k). No two of them are equal within a
            // pixel, so each channel gets a different sum to work out.
            auto destination = [](int x, int y, int k) {
                return (Scramble(x, y, k) & 0xff000000u) | static_cast<Uint32>(k) << 16
                    | static_cast<Uint32>(255 - k) << 8 | static_cast<Uint32>(255 - k);
            };
            // The blits of the previous round have overwritten both destinations, so they are
            // filled again for each k.
            Fill(theirs, destination, k);
            Fill(ours, destination, k);
            ASSERT_EQ(0, SDL_BlitSurface(src, nullptr, theirs, nullptr));
            ASSERT_EQ(0, BlitSurface(src, nullptr, ours, nullptr));
            // The quick comparison runs first because building the pixel lists for 65536 pixels in
            // each of 256 rounds would be slow. They are built only to say where a mismatch is,
            // and the assertion then ends the test at the first wrong colour.
            if (!SamePixels(theirs, ours)) {
                ASSERT_EQ("", Difference(Pixels(theirs), Pixels(ours), 256)) << "destination colour " << k;
            }
        }
        SDL_FreeSurface(src);
        SDL_FreeSurface(theirs);
        SDL_FreeSurface(ours);
    }
}

// The same rule as numbers, checked on every library.
TEST_F(BlitTest, BlendRoundsDownAndKeepsTheDestinationsFourthByte)
{
    struct Case {
        Uint32 source;      // ARGB
        Uint32 destination; // the fourth byte is alpha or unused
        Uint32 expected;
    };
    // Each channel is d + (s - d) * alpha / 256, rounded down. Alpha 255 needs a rule of its own:
    // by the formula 0xab over 0 would give 171 * 255 / 256, that is 170, while the last case
    // expects the full 171.
    const Case cases[] = {
        {0x80c86432u, 0x640000ffu, 0x64643298u}, // 50 over 255 at 128: 255 - 102.5 rounded down
        {0x0100ff5au, 0x000000ffu, 0x000000feu}, // the smallest alpha still moves 255 towards 90
        {0xfeffffffu, 0x33000000u, 0x33fdfdfdu}, // 255 x 254 / 256 = 253.0
        {0x80000000u, 0x5a102030u, 0x5a081018u}, // half of each channel
        {0x00abcdefu, 0x11223344u, 0x11223344u}, // alpha 0 leaves the pixel
        {0xffabcdefu, 0x12000000u, 0x12abcdefu}, // alpha 255 copies the colour only
    };
    // The expected value is the same for both layouts, so the fourth byte has to survive whether
    // it is declared as alpha or unused.
    for (Layout layout : {Xrgb, Argb}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(testing::Message()
                         << std::hex << c.source << " onto " << c.destination << " layout " << layout);
            SDL_Surface *src = Surface32(3, 2, Argb);
            SDL_Surface *dst = Surface32(3, 2, layout);
            ASSERT_TRUE(src && dst);
            Fill(
                src, [](int, int, int) { return 0u; }, 0);
            Fill(
                dst, [](int, int, int) { return 0x01020304u; }, 0);
            // The blit goes to x 1, so source pixel (1, 1) lands on (2, 1). The source's last
            // column falls past the right edge and is cut off.
            At(src, 1, 1) = c.source;
            At(dst, 2, 1) = c.destination;
            // Only the position is read from the destination rectangle; its zero size does not
            // limit the blit.
            SDL_Rect to = {1, 0, 0, 0};
            EXPECT_EQ(0, BlitSurface(src, nullptr, dst, &to));
            EXPECT_EQ(c.expected, At(dst, 2, 1));
            EXPECT_EQ(0x01020304u, At(dst, 1, 1)) << "transparent pixels leave the destination";
            SDL_FreeSurface(src);
            SDL_FreeSurface(dst);
        }
    }
}

// Rectangles reaching past the source or the destination's clip rectangle
// are cut exactly as SDL_BlitSurface cuts them, and the destination
// rectangle tells the area drawn.
TEST_F(BlitTest, ClipsLikeSdlBlitSurfaceAndReportsTheAreaDrawn)
{
    struct Case {
        bool sourceRect;
        SDL_Rect from;
        bool destinationRect;
        Sint16 x, y;
        SDL_Rect drawn;
    };
    // The clip rectangle covers x 5 to 24 and y 4 to 15. In the first case a 20x10 source at 0,0
    // loses 5 columns and 4 rows, which leaves 15x6 at 5,4. In the third, the source rectangle
    // starts at -3,-2, so 10x8 shrinks to 7x6 and the destination moves from 6,5 to 9,7. A blit
    // with nothing left to draw still succeeds and reports a zero size.
    const Case cases[] = {
        {false, {0, 0, 0, 0}, true, 0, 0, {5, 4, 15, 6}},   {false, {0, 0, 0, 0}, false, 0, 0, {5, 4, 15, 6}},
        {true, {-3, -2, 10, 8}, true, 6, 5, {9, 7, 7, 6}},  {true, {15, 5, 10, 10}, true, 22, 14, {22, 14, 3, 2}},
        {true, {2, 1, 6, 4}, true, -5, -5, {5, 4, 0, 0}},   {false, {0, 0, 0, 0}, true, 40, 40, {40, 40, 0, 0}},
        {true, {0, 0, 20, 10}, true, 8, 6, {8, 6, 17, 10}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "to " << c.x << "," << c.y);
        SDL_Surface *src = Surface32(20, 10, Argb);
        SDL_Surface *ours = Surface32(30, 20, Xrgb);
        ASSERT_TRUE(src && ours);
        Fill(
            src, [](int x, int y, int) { return 0xff000000u | Scramble(x, y, 1); }, 0);
        Fill(ours, Scramble, 2);
        SDL_Rect clip = {5, 4, 20, 12};
        SDL_SetClipRect(ours, &clip);
        // The copy is made after the clip rectangle is set and before anything is drawn, so both
        // blits start from the same pixels and limits.
        SDL_Surface *theirs = Copy(ours);
        ASSERT_NE(nullptr, theirs);

        // Each blit gets rectangles of its own, because the destination rectangle is written back
        // and would carry the first result into the second call.
        SDL_Rect fromOurs = c.from;
        SDL_Rect fromTheirs = c.from;
        SDL_Rect toOurs = {c.x, c.y, 0, 0};
        SDL_Rect toTheirs = toOurs;
        EXPECT_EQ(0, BlitSurface(src, c.sourceRect ? &fromOurs : nullptr, ours, c.destinationRect ? &toOurs : nullptr));
        EXPECT_EQ(0,
                  SDL_BlitSurface(src, c.sourceRect ? &fromTheirs : nullptr, theirs,
                                  c.destinationRect ? &toTheirs : nullptr));
        // The fixed numbers hold the result down on every library; the comparison with SDL's
        // rectangle then shows that the linked library agrees.
        if (c.destinationRect) {
            EXPECT_EQ(c.drawn.x, toOurs.x);
            EXPECT_EQ(c.drawn.y, toOurs.y);
            EXPECT_EQ(c.drawn.w, toOurs.w);
            EXPECT_EQ(c.drawn.h, toOurs.h);
            EXPECT_EQ(toTheirs.x, toOurs.x);
            EXPECT_EQ(toTheirs.y, toOurs.y);
            EXPECT_EQ(toTheirs.w, toOurs.w);
            EXPECT_EQ(toTheirs.h, toOurs.h);
        }
        // An opaque source: the colour is SDL's on every library; the
        // fourth byte only on SDL 1.2.
        const Uint32 mask = RealSdl12() ? 0xffffffffu : 0xffffffu;
        EXPECT_EQ("", Difference(Pixels(theirs), Pixels(ours), 30, mask));
        SDL_FreeSurface(src);
        SDL_FreeSurface(ours);
        SDL_FreeSurface(theirs);
    }
}

// The lower blit takes rectangles that already lie inside both surfaces. Both name the same 3x4
// size here, and the pixels around that area must stay as they were.
TEST_F(BlitTest, LowerBlitBlendsTheGivenRectanglesOnly)
{
    SDL_Surface *src = Surface32(8, 8, Argb);
    SDL_Surface *ours = Surface32(8, 8, Xrgb);
    ASSERT_TRUE(src && ours);
    Fill(src, Scramble, 3);
    Fill(ours, Scramble, 4);
    // Copied before our blit, so that SDL's own blit further down starts from the same
    // destination.
    SDL_Surface *theirs = Copy(ours);
    ASSERT_NE(nullptr, theirs);
    const std::vector<Uint32> before = Pixels(ours);
    SDL_Rect from = {1, 2, 3, 4};
    SDL_Rect to = {4, 3, 3, 4};
    EXPECT_EQ(0, LowerBlitSurface(src, &from, ours, &to));
    const std::vector<Uint32> after = Pixels(ours);
    int changed = 0;
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            // The destination rectangle 4,3 of size 3x4 covers x 4 to 6 and y 3 to 6, which is 12
            // pixels.
            const bool inside = x >= 4 && x < 7 && y >= 3 && y < 7;
            const size_t i = static_cast<size_t>(y) * 8 + x;
            if (!inside)
                EXPECT_EQ(before[i], after[i]) << x << "," << y;
            else if (before[i] != after[i])
                ++changed;
        }
    }
    // Not all 12 pixels have to change: a scrambled source pixel with a very low alpha can leave
    // its destination as it was.
    EXPECT_GT(changed, 8);
    if (RealSdl12()) {
        SDL_Rect f = from;
        SDL_Rect t = to;
        EXPECT_EQ(0, SDL_LowerBlit(src, &f, theirs, &t));
        EXPECT_EQ("", Difference(Pixels(theirs), after, 8));
    }
    SDL_FreeSurface(src);
    SDL_FreeSurface(ours);
    SDL_FreeSurface(theirs);
}

// Copies and colour keys are SDL's own on every library; these are the
// results SDL 1.2 gives and the game relies on.
TEST_F(BlitTest, CopiesAndColourKeysGiveSdl12sPixels)
{
    // The expected functions and the fill below spell this value out again, so all of them have to
    // change together.
    const Uint32 key = 0x00123456u;
    struct Case {
        const char *name;
        Layout source;
        bool keyed;
        Layout destination;
        // Gives the pixel wanted after the blit from the source and destination pixels before it.
        Uint32 (*expected)(Uint32 source, Uint32 destination);
    };
    const Case cases[] = {
        {"alpha image without blending onto alpha", Argb, false, Argb, [](Uint32 s, Uint32) { return s; }},
        {"alpha image without blending onto plain", Argb, false, Xrgb, [](Uint32 s, Uint32) { return s & 0xffffffu; }},
        {"plain onto alpha", Xrgb, false, Argb, [](Uint32 s, Uint32) { return s | 0xff000000u; }},
        {"plain onto plain", Xrgb, false, Xrgb, [](Uint32 s, Uint32) { return s; }},
        {"keyed onto plain", Xrgb, true, Xrgb, [](Uint32 s, Uint32 d) { return s == 0x00123456u ? d : s; }},
        {"keyed onto alpha", Xrgb, true, Argb,
         [](Uint32 s, Uint32 d) { return s == 0x00123456u ? d : s | 0xff000000u; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SDL_Surface *src = Surface32(16, 16, c.source);
        SDL_Surface *dst = Surface32(16, 16, c.destination);
        ASSERT_TRUE(src && dst);
        // Surface32 turns blending on for alpha surfaces. It is switched off here so that the blit
        // copies the pixels, alpha included, instead of mixing them.
        if (c.source == Argb)
            SDL_SetAlpha(src, 0, SDL_ALPHA_OPAQUE);
        if (c.keyed)
            SDL_SetColorKey(src, SDL_SRCCOLORKEY, key);
        // Converted images have a zero unused byte; every third pixel is
        // the key.
        Fill(
            src, [](int x, int y, int) { return (x + y) % 3 == 0 ? 0x00123456u : Scramble(x, y, 5) & 0x00ffffffu; }, 0);
        for (int i = 0; i < 16; i += 5)
            At(src, i, 1) = Scramble(i, 1, 6) | 0x80000000u; // some alpha on alpha images
        // On plain images these four pixels keep their scrambled colour but lose the fourth byte,
        // so that byte is zero over the whole picture.
        if (c.source == Xrgb)
            for (int i = 0; i < 16; i += 5)
                At(src, i, 1) &= 0x00ffffffu;
        Fill(dst, Scramble, 7);
        // Both pictures are read before the blit, since the keyed cases need the destination's old
        // pixels to work out the result.
        const std::vector<Uint32> source = Pixels(src);
        const std::vector<Uint32> before = Pixels(dst);
        EXPECT_EQ(0, BlitSurface(src, nullptr, dst, nullptr));
        std::vector<Uint32> expected;
        for (size_t i = 0; i < source.size(); ++i)
            expected.push_back(c.expected(source[i], before[i]));
        EXPECT_EQ("", Difference(expected, Pixels(dst), 16));
        SDL_FreeSurface(src);
        SDL_FreeSurface(dst);
    }
}

TEST_F(BlitTest, RefusesWhatSdlRefuses)
{
    SDL_Surface *src = Surface32(4, 4, Argb);
    SDL_Surface *dst = Surface32(4, 4, Xrgb);
    ASSERT_TRUE(src && dst);
    Fill(
        src, [](int, int, int) { return 0xff00ff00u; }, 0);
    Fill(
        dst, [](int, int, int) { return 0u; }, 0);
    // Either surface missing gives -1. The error text is read after the second call, so it is the
    // null destination that sets it last.
    EXPECT_EQ(-1, BlitSurface(nullptr, nullptr, dst, nullptr));
    EXPECT_EQ(-1, BlitSurface(src, nullptr, nullptr, nullptr));
    EXPECT_STREQ("SDL_UpperBlit: passed a NULL surface", SDL_GetError());
    SDL_Rect area = {0, 0, 4, 4};
    EXPECT_EQ(-1, LowerBlitSurface(src, &area, nullptr, &area));
    EXPECT_EQ(-1, LowerBlitSurface(src, nullptr, dst, &area));
    // The source and the destination are locked in turn while the other is unlocked, so each lock
    // has to cause the refusal by itself.
    ASSERT_EQ(0, SDL_LockSurface(src));
    EXPECT_EQ(-1, BlitSurface(src, nullptr, dst, nullptr));
    EXPECT_STREQ("Surfaces must not be locked during blit", SDL_GetError());
    SDL_UnlockSurface(src);
    ASSERT_EQ(0, SDL_LockSurface(dst));
    EXPECT_EQ(-1, BlitSurface(src, nullptr, dst, nullptr));
    SDL_UnlockSurface(dst);
    // The source is opaque green, so any of the refused calls that had drawn after all would show
    // here.
    EXPECT_EQ(0u, At(dst, 2, 2)) << "nothing drawn";
    SDL_FreeSurface(src);
    SDL_FreeSurface(dst);
}

// SDL 1.2 marks every image converted with alpha for blending; sdl12-compat
// leaves the mark off when the picture had no alpha of its own.
TEST_F(BlitTest, ImagesConvertedWithAlphaBlend)
{
    // The pixels are opaque in both layouts. What differs is whether the picture declares an alpha
    // channel, and the converted image must be marked for blending either way.
    for (Layout layout : {Xrgb, Argb}) {
        SCOPED_TRACE(layout);
        SDL_Surface *picture = Surface32(5, 3, layout);
        ASSERT_NE(nullptr, picture);
        Fill(
            picture, [](int x, int y, int) { return Scramble(x, y, 8) | 0xff000000u; }, 0);
        SDL_Surface *ours = DisplayFormatAlpha(picture);
        SDL_Surface *theirs = SDL_DisplayFormatAlpha(picture);
        ASSERT_TRUE(ours && theirs);
        EXPECT_TRUE(ours->flags & SDL_SRCALPHA);
        EXPECT_EQ(0xff000000u, ours->format->Amask);
        EXPECT_EQ("", Difference(Pixels(theirs), Pixels(ours), 5));
        // The full flags can be compared only where SDL sets the blending mark for both layouts
        // itself.
        if (RealSdl12()) {
            EXPECT_EQ(theirs->flags, ours->flags);
        }
        SDL_FreeSurface(picture);
        SDL_FreeSurface(ours);
        SDL_FreeSurface(theirs);
    }
}
