#include "clips/BitmapFont.h"

#include <gtest/gtest.h>
#include <SDL/SDL.h>

#include <string>
#include <vector>

namespace {

const Uint32 Separator = 0xff0000ffu; // marker-row colour between glyphs
const Uint32 Marker = 0xff00ff00u;    // marker-row colour over a glyph

SDL_Surface *NewSurface(int w, int h, bool alpha)
{
    return SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 32, 0x00ff0000, 0x0000ff00, 0x000000ff, alpha ? 0xff000000 : 0);
}

void Put(SDL_Surface *s, int x, int y, Uint32 v)
{
    static_cast<Uint32 *>(s->pixels)[y * (s->pitch / 4) + x] = v;
}

Uint32 Rgb(SDL_Surface *s, int x, int y)
{
    return static_cast<Uint32 *>(s->pixels)[y * (s->pitch / 4) + x] & 0x00ffffff;
}

// A strip of glyphs of the given widths, each one separator column apart,
// 6 pixels tall. Glyph j's body has the colour BodyColour(j); a space glyph
// (body alpha 0) draws nothing visible.
struct Strip {
    static Uint32 BodyColour(int j) { return 0x101010u * static_cast<Uint32>(j + 1); }

    Strip(const std::vector<int> &widths, int transparentGlyph = -1, int trailing = 2)
    {
        int width = 1;
        for (int w : widths)
            width += w + 1;
        width += trailing - 1;
        surface = NewSurface(width, 6, true);
        for (int x = 0; x < width; x++)
            for (int y = 0; y < 6; y++)
                Put(surface, x, y, y == 0 ? Separator : 0);
        int x = 1;
        for (size_t j = 0; j < widths.size(); j++) {
            for (int i = 0; i < widths[j]; i++, x++) {
                Put(surface, x, 0, Marker);
                for (int y = 1; y < 6; y++) {
                    Uint32 alpha = static_cast<int>(j) == transparentGlyph ? 0 : 0xff000000u;
                    Put(surface, x, y, alpha | BodyColour(static_cast<int>(j)));
                }
            }
            x++;
        }
    }
    ~Strip() { SDL_FreeSurface(surface); }

    SDL_Surface *surface;
};

// Glyphs ' ' 3, 'a' 2, 'b' 4, 'c' 1, 'd' 5 wide; the space is invisible.
const char Order[] = " abcd";
const std::vector<int> Widths = {3, 2, 4, 1, 5};

class FontOnStrip : public ::testing::Test {
protected:
    FontOnStrip()
        : strip(Widths, 0)
    {
        font.FromSurface(strip.surface, Order);
        target = NewSurface(40, 12, false);
        SDL_FillRect(target, nullptr, 0);
    }
    ~FontOnStrip() override { SDL_FreeSurface(target); }

    // First column of row y showing glyph j's colour, -1 when none.
    int FindGlyph(int j, int y = 2, int from = 0) const
    {
        for (int x = from; x < target->w; x++)
            if (Rgb(target, x, y) == Strip::BodyColour(j))
                return x;
        return -1;
    }

    Strip strip;
    BitmapFont font;
    SDL_Surface *target;
};

TEST_F(FontOnStrip, ScansTheMarkerRowIntoGlyphRectangles)
{
    ASSERT_TRUE(font.IsReady());
    EXPECT_EQ(font.Height(), 6);
    const int expectX[] = {1, 5, 8, 13, 15};
    for (int j = 0; j < 5; j++) {
        SDL_Rect r = font.glyphs.at(static_cast<unsigned char>(Order[j]));
        EXPECT_EQ(r.x, expectX[j]) << Order[j];
        EXPECT_EQ(r.y, 1);
        EXPECT_EQ(r.w, Widths[j]);
        EXPECT_EQ(r.h, 6);
    }

    // More characters than runs: the rest measure 0 and draw nothing.
    BitmapFont longer;
    longer.FromSurface(strip.surface, " abcdef");
    EXPECT_EQ(longer.GlyphWidth('d'), 5);
    EXPECT_EQ(longer.GlyphWidth('e'), 0);
    EXPECT_EQ(longer.DrawChar(target, 0, 0, 'e'), 0);
    EXPECT_EQ(longer.TextWidth("ee", -1, 1), 2);

    // A glyph that starts in the strip's last column is never reached.
    Strip tight({2, 1}, -1, 0);
    BitmapFont edge;
    edge.FromSurface(tight.surface, "xy");
    EXPECT_EQ(edge.GlyphWidth('x'), 2);
    EXPECT_EQ(edge.GlyphWidth('y'), 0);
}

TEST_F(FontOnStrip, MeasuresWithSpacingAfterEveryCharacter)
{
    EXPECT_EQ(font.TextWidth("ab", -1, 1), 2 + 4 + 2);
    EXPECT_EQ(font.TextWidth("abcd", 2, 0), 6);
    EXPECT_EQ(font.TextWidth("ab", 5, 0), 6);
    EXPECT_EQ(font.TextWidth("a?", -1, 2), 2 + 2 + 0 + 2);
    EXPECT_EQ(font.TextWidth("", -1, 3), 0);
}

TEST_F(FontOnStrip, DrawsGlyphsBelowTheMarkerRow)
{
    EXPECT_EQ(font.DrawChar(target, 3, 1, 'b'), 4);
    EXPECT_EQ(Rgb(target, 3, 1), Strip::BodyColour(2));
    EXPECT_EQ(Rgb(target, 6, 5), Strip::BodyColour(2));
    EXPECT_EQ(Rgb(target, 7, 1), 0u);
    EXPECT_EQ(Rgb(target, 3, 6), 0u) << "glyphs are height - 1 pixels tall";
    EXPECT_EQ(Rgb(target, 3, 0), 0u);

    SDL_FillRect(target, nullptr, 0);
    font.DrawText(target, 2, 0, "a b", 1);
    EXPECT_EQ(FindGlyph(1), 2);
    EXPECT_EQ(FindGlyph(2), 2 + 3 + 4);

    // Centred: 40 / 2 - 8 / 2.
    SDL_FillRect(target, nullptr, 0);
    font.DrawCentered(target, 0, "ab", 1);
    EXPECT_EQ(FindGlyph(1), 16);

    // Wider than the target: starts left of it and is clipped.
    SDL_FillRect(target, nullptr, 0);
    font.DrawCentered(target, 0, "dddddddddd", 0);
    EXPECT_EQ(FindGlyph(4), 0);
    EXPECT_EQ(Rgb(target, 39, 2), Strip::BodyColour(4));
}

TEST_F(FontOnStrip, OpaqueFontCopiesPixelsAndKeepsBlending)
{
    font.opaque = 1;
    SDL_FillRect(target, nullptr, 0x123456);
    font.DrawChar(target, 0, 0, ' ');
    EXPECT_EQ(Rgb(target, 0, 2), Strip::BodyColour(0)) << "invisible space copied as it is";
    EXPECT_TRUE(strip.surface->flags & SDL_SRCALPHA);

    font.opaque = 0;
    SDL_FillRect(target, nullptr, 0x123456);
    font.DrawChar(target, 0, 0, ' ');
    EXPECT_EQ(Rgb(target, 0, 2), 0x123456u);
}

// Text drawn into an image with alpha (a tip's box, a score box): the
// glyph's colour is blended in and the image keeps its own alpha, so its
// transparent parts stay transparent.
TEST_F(FontOnStrip, TextBlendsIntoAnImageAndKeepsItsAlpha)
{
    const SDL_Rect glyph = font.glyphs['a'];
    for (int y = 1; y < 6; y++)
        for (int x = glyph.x; x < glyph.x + glyph.w; x++)
            Put(strip.surface, x, y, 0x80000000u | 0x00ff8000u); // half-transparent orange
    SDL_Surface *box = NewSurface(6, 6, true);
    ASSERT_TRUE(box->flags & SDL_SRCALPHA);
    for (int y = 0; y < 6; y++)
        for (int x = 0; x < 6; x++)
            Put(box, x, y, (x < 3 ? 0x00000000u : 0xc8000000u) | 0x000040ffu);
    EXPECT_EQ(font.DrawChar(box, 2, 0, 'a'), 2);
    const Uint32 *row = static_cast<Uint32 *>(box->pixels) + 2 * (box->pitch / 4);
    EXPECT_EQ(row[1], 0x000040ffu) << "outside the glyph";
    EXPECT_EQ(row[2], 0x007f607fu) << "blended, still transparent";
    EXPECT_EQ(row[3], 0xc87f607fu) << "blended, alpha kept";
    SDL_FreeSurface(box);
}

TEST_F(FontOnStrip, JustifiesOneLineInACentredBox)
{
    // "a b c" with spacing 1 measures 18.
    struct Case {
        const char *line;
        int width;
        std::vector<int> glyph; // glyph index per expected word start
        std::vector<int> x;
    };
    const Case cases[] = {
        // g = 30 - 18 - 5 = 7: extra 3 (the space's width, the most a gap
        // grows), rest 1, so both gaps get one pixel more.
        {"a b c", 30, {1, 2, 3}, {5, 16, 29}},
        // g = 0: left-aligned in the box at (40 - 23) / 2.
        {"a b c", 23, {1, 2, 3}, {8, 15, 24}},
        // No space: left-aligned.
        {"ab", 30, {1, 2}, {5, 8}},
        // g = 8: extra 4 would more than double the space (3), so the line
        // stays left-aligned in the box at (40 - 31) / 2.
        {"a b c", 31, {1, 2, 3}, {4, 11, 20}},
        // Two spaces make an empty word; g = 40 - 16 - 5 = 19 over two gaps
        // is too wide a spread as well.
        {"a  b", -1, {1, 2}, {0, 11}},
    };
    for (const Case &c : cases) {
        SDL_FillRect(target, nullptr, 0);
        font.DrawJustified(target, 0, c.line, 1, c.width);
        for (size_t i = 0; i < c.x.size(); i++)
            EXPECT_EQ(FindGlyph(c.glyph[i]), c.x[i]) << c.line << " width " << c.width << " word " << i;
    }
}

TEST_F(FontOnStrip, ParagraphJustifiesAllButTheLastLine)
{
    // Without zero bytes: one left-aligned line at the box's x.
    SDL_Rect box = {7, 1, 30, 0};
    font.DrawParagraph(target, "a b c", &box, 1, 0);
    EXPECT_EQ(FindGlyph(1, 2), 7);
    EXPECT_EQ(FindGlyph(2, 2), 7 + 3 + 4);

    // Two lines: the first spread over a box centred in the target, the
    // last at the box's x, one line height plus the gap lower.
    SDL_FillRect(target, nullptr, 0);
    font.DrawParagraph(target, std::string("a b c\0c a", 9), &box, 1, 1);
    EXPECT_EQ(FindGlyph(1, 2), 5);
    EXPECT_EQ(FindGlyph(3, 2), 29);
    EXPECT_EQ(FindGlyph(3, 2 + 7), 7);
    EXPECT_EQ(FindGlyph(1, 2 + 7), 7 + 2 + 4);
    EXPECT_EQ(FindGlyph(1, 1 + 5 + 1), -1) << "nothing drawn between the lines";
}

TEST_F(FontOnStrip, WrapsBeforeTheWordThatFillsTheLine)
{
    struct Case {
        const char *text;
        int maxWidth;
        std::string expected;
    };
    const Case cases[] = {
        {"ab cd", 100, "ab cd"},
        {"ab cd", 10, std::string("ab\0cd", 5)},
        // After a break the new line already holds the whole word.
        {"ab cd ab", 12, std::string("ab\0cd\0ab", 8)},
        // Punctuation ends a word and stays with it.
        {"ab,cd", 9, std::string("ab,\0cd", 6)},
        // Narrower than any glyph: every character of a word breaks again
        // before that word, never inside it.
        {"ab c", 1, std::string("\0\0\0ab\0c", 7)},
        {"", 10, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(font.WrapText(c.text, c.maxWidth, 0), c.expected) << c.text << " / " << c.maxWidth;
}

} // namespace
