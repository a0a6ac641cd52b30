// The four bitmap fonts: glyph strips with a marker row on top. Row 0 holds
// the separator colour in column 0 and between glyphs, and a marker colour
// over every column that belongs to a glyph; rows 1.. hold the glyphs.

#include "Families.h"
#include "Paint.h"
#include "Text.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

const uint8_t Separator[4] = {255, 0, 255, 255};
const uint8_t Marker[4] = {0, 255, 0, 255};

struct StripStyle {
    Font font;
    int height;       // strip height, marker row included
    double baseline;  // baseline, in glyph-area rows (row 1 of the strip is 0)
    int extraAdvance; // pixels added to every glyph's width
    Col colour;
    double outline; // width of a dark rim around the glyphs (0 = none)
    Col outlineColour;
};

std::string PrintableAscii()
{
    std::string s;
    for (int c = 32; c <= 126; ++c) {
        s.push_back(char(c));
    }
    return s;
}

Image RenderStrip(const std::string &order, const StripStyle &style)
{
    // Measure every glyph: its width is its advance, widened where the ink
    // (and rim) would otherwise spill out of it.
    Canvas scratch(8, 8);
    cairo_t *s = scratch.Cr();
    UseFont(s, style.font);
    struct Cell {
        int x;
        int w;
        double offset;
    };
    std::vector<Cell> cells;
    int x = 1;
    const double pad = std::ceil(style.outline);
    for (char ch : order) {
        char text[2] = {ch, 0};
        cairo_text_extents_t e;
        cairo_text_extents(s, text, &e);
        int advance = int(std::lround(e.x_advance)) + style.extraAdvance;
        double inkLeft = ch == ' ' ? 0 : std::floor(e.x_bearing - pad);
        double inkRight = ch == ' ' ? 0 : std::ceil(e.x_bearing + e.width + pad);
        double offset = std::max(0.0, -inkLeft);
        int w = std::max({1, advance, int(inkRight + offset)});
        cells.push_back(Cell{x, w, offset});
        x += w + 1; // one separator column after each glyph
    }
    const int width = x;
    Canvas canvas(width, style.height);
    cairo_t *cr = canvas.Cr();
    for (size_t i = 0; i < order.size(); ++i) {
        if (order[i] == ' ') {
            continue;
        }
        const Cell &cell = cells[i];
        char text[2] = {order[i], 0};
        cairo_save(cr);
        cairo_rectangle(cr, cell.x, 1, cell.w, style.height - 1);
        cairo_clip(cr);
        double gx = cell.x + cell.offset;
        double gy = 1 + style.baseline;
        if (style.outline > 0) {
            TextOutline(cr, style.font, gx, gy, text);
            cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
            cairo_set_line_width(cr, style.outline * 2);
            Source(cr, style.outlineColour, 0.85);
            cairo_stroke(cr);
        }
        DrawText(cr, style.font, gx, gy, text, style.colour);
        cairo_restore(cr);
    }
    Image image = canvas.ToImage();
    // Glyph pixels keep the text colour where only coverage varies, so that
    // blending never darkens their edges.
    if (style.outline <= 0) {
        for (int yy = 1; yy < image.h; ++yy) {
            for (int xx = 0; xx < image.w; ++xx) {
                uint8_t *p = image.At(xx, yy);
                p[0] = uint8_t(std::lround(style.colour.r * 255));
                p[1] = uint8_t(std::lround(style.colour.g * 255));
                p[2] = uint8_t(std::lround(style.colour.b * 255));
            }
        }
    }
    for (int xx = 0; xx < image.w; ++xx) {
        std::copy(Separator, Separator + 4, image.At(xx, 0));
    }
    for (const Cell &cell : cells) {
        for (int xx = cell.x; xx < cell.x + cell.w; ++xx) {
            std::copy(Marker, Marker + 4, image.At(xx, 0));
        }
    }
    return image;
}

} // namespace

void MakeFonts(AssetSet &assets)
{
    const std::string ascii = PrintableAscii();
    // Small font (help window): a GIF whose grey mask carries the coverage.
    assets.Row(ClipRow::SmallFont, RenderStrip(ascii, StripStyle{Font{Face::Sans, 8.5}, 12, 8.0, 0, Ink, 0, Ink}));
    // Window font (message and options windows, drawn with spacing -1).
    assets.Row(ClipRow::WindowFont, RenderStrip(ascii, StripStyle{Font{Face::SansBold, 11}, 15, 11.0, 1, Ink, 0, Ink}));
    // Tips font: lines are drawn 10 pixels apart (height 13, gap -3).
    assets.Row(ClipRow::TipFont, RenderStrip(ascii, StripStyle{Font{Face::Sans, 9}, 13, 9.0, 0, Ink, 0, Ink}));
    // Score digits, light on the dark number boxes of the bar below the field.
    assets.Row(ClipRow::ScoreFont,
               RenderStrip("0123456789",
                           StripStyle{Font{Face::SansBold, 11}, 12, 9.0, 0, Rgb(255, 246, 210), 1.1, Rgb(40, 30, 70)}));
    // Label font: light text on the game's dark panels (the ring's count,
    // the lost level's plaque).
    assets.Row(ClipRow::LabelFont,
               RenderStrip(ascii, StripStyle{Font{Face::SansBold, 9}, 12, 9.0, 0, Rgb(255, 246, 210), 0, Ink}));
}
