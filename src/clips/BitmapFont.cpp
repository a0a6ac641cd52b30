/*
 * Turns a picture strip into a map from character code to rectangle, then measures, wraps and
 * draws text from that map. Scan fills it by pairing the runs found in the marker row with the
 * characters of the order string. A font has to be built before use: until then every lookup gives
 * width 0 and nothing is drawn. Wrapped text travels from WrapText to DrawParagraph as one string,
 * which is why it is a std::string and not a C string.
 */
#include "clips/BitmapFont.h"

#include "clips/ClipLib.h"
#include "clips/LClip.h"
#include "clips/Surface.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

const char GlyphOrderAscii[] =
    " !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~";
const char GlyphOrderDigits[] = "0123456789";

namespace {

// The least a justified gap may grow, for fonts whose space is narrower.
constexpr int MinJustifyExtra = 2;

// Any other character ends a word for WrapText, so a line can break after a hyphen as well as
// after a space.
bool IsWordChar(unsigned char ch)
{
    return (ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z');
}

} // namespace

BitmapFont::~BitmapFont()
{
    Release();
}

// The surface may belong to ownedClip, so both pointers are dropped together. A surface given to
// FromSurface is only forgotten, not freed, and its owner must keep it alive while the font draws.
void BitmapFont::Release()
{
    delete ownedClip;
    ownedClip = nullptr;
    glyphs.clear();
    surface = nullptr;
    height = 0;
    ready = 0;
}

bool BitmapFont::FromSurface(SDL_Surface *strip, const char *order)
{
    Release();
    return Scan(strip, order);
}

bool BitmapFont::FromRow(int row, const char *order)
{
    Release();
    ownedClip = ClipLibrary.Load(row, false);
    if (!ownedClip)
        return false;
    return Scan(ownedClip->Surface(), order);
}

namespace {

// Walks the glyphs of a locked strip's marker row, at most count of them,
// handing each one's rectangle to take; returns how many there were.
template <class Take> int WalkGlyphs(SDL_Surface *strip, int count, Take take)
{
    // With S for a separator column, a top row of S G G S G S yields two glyphs: x 1 with width 2,
    // and x 4 with width 1. Separators side by side are stepped over one at a time and make no
    // empty glyph.
    const Uint32 separator = GetPixel(strip, 0, 0);
    const int width = strip->w;
    int found = 0;
    if (width < 2)
        return found;
    int i = 0;
    while (found < count) {
        int k;
        if (GetPixel(strip, i, 0) == separator) {
            k = i + 1;
        } else {
            k = i;
            while (k < width && GetPixel(strip, k, 0) != separator)
                k++;
            SDL_Rect rect;
            rect.x = static_cast<Sint16>(i);
            rect.y = 1;
            rect.w = static_cast<Uint16>(k - i);
            rect.h = static_cast<Uint16>(strip->h);
            take(found, rect);
            found++;
        }
        // A glyph starting in the last column is never reached.
        if (k >= width - 1)
            break;
        i = k;
    }
    return found;
}

} // namespace

int BitmapFont::CountGlyphs(SDL_Surface *strip, int wanted)
{
    if (!strip || !LockForPixels(strip))
        return 0;
    const int found = WalkGlyphs(strip, wanted, [](int, const SDL_Rect &) {});
    UnlockForPixels(strip);
    return found;
}

bool BitmapFont::Scan(SDL_Surface *strip, const char *order)
{
    if (!strip || !order)
        return false;
    if (!LockForPixels(strip))
        return false;
    surface = strip;
    // A strip with fewer runs than the order string leaves the last characters out of the map, and
    // the font still becomes ready. Runs beyond the order's length are not visited.
    WalkGlyphs(strip, static_cast<int>(std::strlen(order)), [this, order](int index, const SDL_Rect &rect) {
        glyphs[static_cast<unsigned char>(order[index])] = rect;
    });
    height = strip->h;
    UnlockForPixels(strip);
    ready = 1;
    return true;
}

int BitmapFont::GlyphWidth(unsigned char ch) const
{
    auto found = glyphs.find(ch);
    return found == glyphs.end() ? 0 : found->second.w;
}

int BitmapFont::TextWidth(const char *text, int n, int spacing) const
{
    int width = 0;
    // A character without a glyph still adds the spacing, just as DrawText advances by it, so
    // measured and drawn widths agree.
    for (int i = 0; text[i] != '\0' && (n < 0 || i < n); i++)
        width += GlyphWidth(static_cast<unsigned char>(text[i])) + spacing;
    return width;
}

int BitmapFont::DrawChar(SDL_Surface *dst, int x, int y, unsigned char ch)
{
    auto found = glyphs.find(ch);
    if (found == glyphs.end() || !surface || !dst)
        return 0;
    SDL_Rect source = found->second;
    SDL_Rect target;
    target.x = static_cast<Sint16>(x);
    target.y = static_cast<Sint16>(y);
    target.w = 0;
    target.h = 0;
    if (opaque) {
        // Flags and alpha are read before the first SDL_SetAlpha, which switches blending off on
        // the surface itself; the call after the blit puts both back for later users of the strip.
        Uint32 alphaFlags = surface->flags & (SDL_SRCALPHA | SDL_RLEACCELOK);
        Uint8 alpha = surface->format->alpha;
        SDL_SetAlpha(surface, 0, alpha);
        BlitSurface(surface, &source, dst, &target);
        SDL_SetAlpha(surface, alphaFlags, alpha);
    } else {
        BlitSurface(surface, &source, dst, &target);
    }
    return found->second.w;
}

void BitmapFont::DrawText(SDL_Surface *dst, int x, int y, const char *text, int spacing)
{
    for (int i = 0; text[i] != '\0'; i++)
        x += DrawChar(dst, x, y, static_cast<unsigned char>(text[i])) + spacing;
}

void BitmapFont::DrawCentered(SDL_Surface *dst, int y, const char *text, int spacing)
{
    int x = dst->w / 2 - TextWidth(text, -1, spacing) / 2;
    DrawText(dst, x, y, text, spacing);
}

void BitmapFont::DrawNumber(SDL_Surface *dst, int y, int value, int spacing)
{
    // The longest int, -2147483648, takes 11 characters and the closing zero.
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    DrawCentered(dst, y, text, spacing);
}

void BitmapFont::DrawJustified(SDL_Surface *dst, int y, const char *line, int spacing, int width)
{
    if (width == -1)
        width = dst->w;
    int margin = (dst->w - width) / 2;
    int spaces = 0;
    for (const char *p = line; *p; p++)
        if (*p == ' ')
            spaces++;
    int gap = width - TextWidth(line, -1, spacing) - 5;
    const int spaceWidth = GlyphWidth(' ');
    // A line of few words spread over the box would leave holes: a gap may
    // at most double a space, else the line stays left-aligned.
    const int maxExtra = std::max(spaceWidth, MinJustifyExtra);
    // The test for no spaces comes first, which keeps the division after it from dividing by zero.
    if (spaces == 0 || gap <= 0 || gap / spaces > maxExtra) {
        DrawText(dst, margin, y, line, spacing);
        return;
    }
    // A gap of 10 over 4 spaces gives extra 2 and rest 2: three gaps grow by 3 pixels and one by
    // 2. That adds 11, one more than gap, which the 5 pixels held back above absorb.
    int extra = gap / spaces;
    int rest = gap % spaces;
    int x = margin;
    std::string word;
    const char *p = line;
    for (int n = 0; n < spaces; n++) {
        // The loop runs once per counted space, so strchr finds one each time.
        const char *space = std::strchr(p, ' ');
        word.assign(p, space);
        DrawText(dst, x, y, word.c_str(), spacing);
        x += TextWidth(word.c_str(), -1, spacing) + spaceWidth + extra + spacing;
        // The first rest + 1 gaps are one pixel wider.
        if (rest >= 0)
            x += 1;
        rest -= 1;
        p = space + 1;
    }
    DrawText(dst, x, y, p, spacing);
}

void BitmapFont::DrawParagraph(SDL_Surface *dst, const std::string &text, const SDL_Rect *box, int spacing, int lineGap)
{
    int left = box ? box->x : 0;
    int y = box ? box->y : 0;
    int width = box ? box->w : dst->w;
    size_t start = 0;
    for (;;) {
        size_t end = text.find('\0', start);
        std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (end == std::string::npos) {
            DrawText(dst, left, y, line.c_str(), spacing);
            return;
        }
        // Only the width is passed on, and DrawJustified centres it in dst; the box must itself be
        // centred for these lines to share a left edge with the last one.
        DrawJustified(dst, y, line.c_str(), spacing, width);
        y += height + lineGap;
        start = end + 1;
    }
}

// Collects a word at a time and, when the line fills up, puts the zero byte ahead of the
// unfinished word. With glyphs 10 wide, no spacing and maxWidth 50, "ab cdef g" fills up at the d
// and becomes "ab", "cdef" and "g".
std::string BitmapFont::WrapText(const char *text, int maxWidth, int spacing) const
{
    std::string result;
    std::string word;
    int lineWidth = 0;
    int wordWidth = 0;
    bool broke = false;
    for (const char *p = text; *p; p++) {
        unsigned char ch = static_cast<unsigned char>(*p);
        int advance = GlyphWidth(ch) + spacing;
        word += *p;
        lineWidth += advance;
        if (lineWidth >= maxWidth) {
            // Break before the word during which the line filled up.
            while (!result.empty() && result.back() == ' ')
                result.pop_back();
            result += '\0';
            broke = true;
            lineWidth = 0;
        }
        wordWidth += advance;
        if (!IsWordChar(ch)) {
            result += word;
            word.clear();
            // The word moved to the new line as a whole, so the line's width restarts from the
            // full word, including the letters counted before the break.
            if (broke)
                lineWidth = wordWidth;
            broke = false;
            wordWidth = 0;
        }
    }
    // The last word may have no character after it to end it, so it is added here.
    result += word;
    return result;
}
