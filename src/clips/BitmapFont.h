#pragma once

#include "clips/ClipRows.h"

#include <SDL/SDL.h>

#include <cstdint>
#include <map>
#include <string>

class LClip;

// Glyph order of the text fonts: printable ASCII from space to tilde.
extern const char GlyphOrderAscii[];
// Glyph order of the score font.
extern const char GlyphOrderDigits[];

// Text drawn from a strip of glyphs. The strip's top pixel row is a marker
// row: the colour at (0, 0) separates glyphs, and every run of columns of any
// other colour in that row is one glyph, in the order given when the font is
// built. Glyphs are drawn from row 1 down.
class BitmapFont {
public:
    BitmapFont() = default;
    ~BitmapFont();
    BitmapFont(const BitmapFont &) = delete;
    BitmapFont &operator=(const BitmapFont &) = delete;

    // Builds the font over a surface it does not own.
    bool FromSurface(SDL_Surface *strip, const char *order);
    // Loads the clip library row as the font's own clip and builds over it.
    bool FromRow(int row, const char *order);
    bool FromRow(ClipRow row, const char *order) { return FromRow(Index(row), order); }

    // The glyphs a strip's marker row holds, counted up to wanted.
    static int CountGlyphs(SDL_Surface *strip, int wanted);

    int GlyphWidth(unsigned char ch) const;
    // Sum of glyph width + spacing over the first n characters (-1: all),
    // the spacing after the last one included.
    int TextWidth(const char *text, int n, int spacing) const;

    // Returns the glyph's width; 0 and nothing drawn without a glyph.
    int DrawChar(SDL_Surface *dst, int x, int y, unsigned char ch);
    void DrawText(SDL_Surface *dst, int x, int y, const char *text, int spacing);
    void DrawCentered(SDL_Surface *dst, int y, const char *text, int spacing);
    void DrawNumber(SDL_Surface *dst, int y, int value, int spacing);
    // One line spread over a box of width pixels centred in dst (-1: dst's
    // width); a line without spaces, one that leaves no room, or one whose
    // gaps would grow by more than a space each, is drawn left-aligned.
    void DrawJustified(SDL_Surface *dst, int y, const char *line, int spacing, int width = -1);
    // Lines separated by zero bytes, as WrapText makes them: all but the last
    // justified, the last left-aligned at the box's x. No box: dst's width
    // from (0, 0).
    void DrawParagraph(SDL_Surface *dst, const std::string &text, const SDL_Rect *box, int spacing, int lineGap);
    // Puts zero bytes between words so that lines fit maxWidth.
    std::string WrapText(const char *text, int maxWidth, int spacing) const;

    int Height() const { return height; }
    bool IsReady() const { return ready != 0; }

    int32_t height = 0; // the strip's height, marker row included
    SDL_Surface *surface = nullptr;
    LClip *ownedClip = nullptr;
    std::map<unsigned char, SDL_Rect> glyphs;
    uint8_t opaque = 0; // 1: copy pixels without blending
    uint8_t ready = 0;

private:
    void Release();
    bool Scan(SDL_Surface *strip, const char *order);
};
