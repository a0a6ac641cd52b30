// A bitmap font over any strip, and any text measured, wrapped and drawn
// with it. The input is a header of four bytes, the strip's marker row and
// the text: byte 0 is the strip's width less one, byte 1 its height (low
// four bits, plus one) and which glyph order it is read with (bit 0x80:
// the score font's digits), byte 2 the spacing (signed, low four bits) and
// the line gap (high four bits), byte 3 the width text is wrapped to; then
// one byte a column for the marker row (a grey level: equal to the first
// column's, the column separates glyphs) and the text, up to the first
// zero byte. The strip is a surface of the screen's format, as the clip
// library makes them.

#include "FuzzPictures.h"

#include "clips/BitmapFont.h"
#include "clips/Surface.h"

#include <algorithm>
#include <string>

namespace {

constexpr size_t HeaderSize = 4;
constexpr uint8_t DigitsBit = 0x80;

SDL_Surface *screen = nullptr;

struct FontInput {
    int width = 0;
    int height = 0;
    const char *order = GlyphOrderAscii;
    int spacing = 0;
    int lineGap = 0;
    int wrapWidth = 0;
    const uint8_t *marker = nullptr; // width bytes
    std::string text;
};

bool ReadInput(const uint8_t *data, size_t size, FontInput &in)
{
    if (size < HeaderSize)
        return false;
    in.width = data[0] + 1;
    in.height = (data[1] & 0x0f) + 1;
    in.order = (data[1] & DigitsBit) != 0 ? GlyphOrderDigits : GlyphOrderAscii;
    in.spacing = int(int8_t(uint8_t(data[2] << 4))) >> 4;
    in.lineGap = data[2] >> 4;
    in.wrapWidth = data[3];
    if (size < HeaderSize + size_t(in.width))
        return false;
    in.marker = data + HeaderSize;
    const char *text = reinterpret_cast<const char *>(in.marker + in.width);
    in.text.assign(text, strnlen(text, size - HeaderSize - size_t(in.width)));
    return true;
}

// The strip: the marker row from the input, glyph pixels below it.
SDL_Surface *MakeStrip(const FontInput &in)
{
    SDL_Surface *strip =
        SDL_CreateRGBSurface(SDL_SWSURFACE, in.width, in.height, 32, 0xff0000u, 0xff00u, 0xffu, 0xff000000u);
    if (!strip)
        std::abort();
    SDL_LockSurface(strip);
    for (int y = 0; y < in.height; ++y) {
        Uint32 *row = reinterpret_cast<Uint32 *>(static_cast<Uint8 *>(strip->pixels) + y * strip->pitch);
        for (int x = 0; x < in.width; ++x) {
            const Uint8 grey = y == 0 ? in.marker[x] : Uint8(x * 37 + y * 11);
            row[x] = SDL_MapRGBA(strip->format, grey, grey, grey, y == 0 ? 255 : grey);
        }
    }
    SDL_UnlockSurface(strip);
    return strip;
}

std::string WithoutSpaces(const std::string &text)
{
    std::string kept;
    for (char c : text)
        if (c != ' ' && c != '\0')
            kept += c;
    return kept;
}

// What the font promises of any strip and text.
void CheckMeasures(const BitmapFont &font, SDL_Surface *strip, const FontInput &in)
{
    if (!font.IsReady() || font.Height() != in.height)
        __builtin_trap();
    const int glyphs = BitmapFont::CountGlyphs(strip, int(std::strlen(in.order)));
    if (size_t(glyphs) != font.glyphs.size())
        __builtin_trap();
    for (const auto &glyph : font.glyphs) {
        const SDL_Rect &r = glyph.second;
        if (r.w == 0 || r.x + r.w > in.width || r.y != 1 || r.h != in.height)
            __builtin_trap();
    }
    long sum = 0;
    for (unsigned char c : in.text)
        sum += font.GlyphWidth(c) + in.spacing;
    if (sum != font.TextWidth(in.text.c_str(), -1, in.spacing))
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    screen = fuzz::HeadlessScreen();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FontInput in;
    if (!ReadInput(data, size, in))
        return 0;
    SDL_Surface *strip = MakeStrip(in);
    BitmapFont font;
    if (!font.FromSurface(strip, in.order))
        __builtin_trap();
    CheckMeasures(font, strip, in);

    const char *text = in.text.c_str();
    font.DrawText(screen, -3, 5, text, in.spacing);
    font.DrawCentered(screen, 100, text, in.spacing);
    font.DrawNumber(screen, 200, int(in.text.size()) - 1000 * in.spacing, in.spacing);
    font.DrawJustified(screen, 60, text, in.spacing, in.wrapWidth);
    font.DrawJustified(screen, 70, text, in.spacing);
    const std::string wrapped = font.WrapText(text, in.wrapWidth, in.spacing);
    // Wrapping only breaks lines and drops the spaces before a break.
    if (WithoutSpaces(wrapped) != WithoutSpaces(in.text))
        __builtin_trap();
    SDL_Rect box = {Sint16(in.spacing * 7), Sint16(in.lineGap), Uint16(in.wrapWidth), 0};
    font.DrawParagraph(screen, wrapped, &box, in.spacing, in.lineGap);
    font.DrawParagraph(screen, wrapped, nullptr, in.spacing, in.lineGap);
    SDL_FreeSurface(strip);
    return 0;
}
