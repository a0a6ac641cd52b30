/*
 * Measures and draws text on a Cairo context in faces loaded through FreeType. Strings are handled
 * under UseFont, which sets face, size and hinting, so a measured width matches what is later
 * painted in the same font. Loaded faces stay in a static cache shared for the whole run. Plain
 * drawing restores the context, while measuring and outlining leave the font set on it.
 */
#include "Text.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <map>
#include <sstream>
#include <stdexcept>

#ifndef RD_FONT_DIR
#define RD_FONT_DIR "/usr/share/fonts/truetype/dejavu"
#endif

namespace {

cairo_font_face_t *CairoFace(Face face)
{
    static FT_Library library = nullptr;
    static std::map<Face, cairo_font_face_t *> faces;
    auto found = faces.find(face);
    if (found != faces.end()) {
        return found->second;
    }
    if (!library && FT_Init_FreeType(&library) != 0) {
        throw std::runtime_error("FreeType init failed");
    }
    const char *file = face == Face::Sans ? "DejaVuSans.ttf"
        : face == Face::SansBold          ? "DejaVuSans-Bold.ttf"
                                          : "DejaVuSerif-Bold.ttf";
    std::string path = std::string(RD_FONT_DIR) + "/" + file;
    FT_Face ft = nullptr;
    if (FT_New_Face(library, path.c_str(), 0, &ft) != 0) {
        throw std::runtime_error("cannot open font " + path);
    }
    // Faces live until the program ends.
    cairo_font_face_t *cf = cairo_ft_font_face_create_for_ft_face(ft, 0);
    // Stored only after the file has opened: a failed open throws and leaves no entry, so the next
    // call tries again.
    faces[face] = cf;
    return cf;
}

} // namespace

void UseFont(cairo_t *cr, Font font)
{
    cairo_set_font_face(cr, CairoFace(font.face));
    cairo_set_font_size(cr, font.size);
    cairo_font_options_t *options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
}

double TextWidth(cairo_t *cr, Font font, const std::string &text)
{
    UseFont(cr, font);
    cairo_text_extents_t e;
    cairo_text_extents(cr, text.c_str(), &e);
    return e.x_advance;
}

void DrawText(cairo_t *cr, Font font, double x, double y, const std::string &text, Col colour, double alpha)
{
    cairo_save(cr);
    UseFont(cr, font);
    Source(cr, colour, alpha);
    cairo_move_to(cr, x, y);
    cairo_show_text(cr, text.c_str());
    // Showing text leaves a current point, which cairo_restore would not undo. A path the caller
    // had begun is dropped too.
    cairo_new_path(cr);
    cairo_restore(cr);
}

void DrawTextCentred(cairo_t *cr, Font font, double cx, double y, const std::string &text, Col colour, double alpha)
{
    double w = TextWidth(cr, font, text);
    // Rounded to start on a whole pixel: cx 88 and width 151 give 12.5, drawn at 13.
    DrawText(cr, font, std::round(cx - w / 2), y, text, colour, alpha);
}

void TextOutline(cairo_t *cr, Font font, double x, double y, const std::string &text)
{
    UseFont(cr, font);
    cairo_move_to(cr, x, y);
    cairo_text_path(cr, text.c_str());
}

void DrawTextHalo(cairo_t *cr, Font font, double x, double y, const std::string &text, Col colour, Col halo,
                  double haloWidth, double haloAlpha)
{
    cairo_save(cr);
    cairo_new_path(cr);
    TextOutline(cr, font, x, y, text);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    // A stroke straddles the outline, so the doubled width leaves haloWidth outside the glyphs;
    // DrawText then covers the inner half.
    cairo_set_line_width(cr, haloWidth * 2);
    Source(cr, halo, haloAlpha);
    cairo_stroke(cr);
    cairo_restore(cr);
    DrawText(cr, font, x, y, text, colour);
}

// Fills lines greedily; blank text gives no lines. With words 40 wide, a space of 5 and maxWidth
// 100, two words make 85 and fit, while a third would make 130 and starts a new line.
std::vector<std::string> WrapWords(cairo_t *cr, Font font, const std::string &text, double maxWidth)
{
    std::vector<std::string> lines;
    std::istringstream words(text);
    std::string word;
    std::string line;
    while (words >> word) {
        std::string candidate = line.empty() ? word : line + " " + word;
        // A word wider than maxWidth still gets a line of its own, uncut; the empty check keeps a
        // blank line from going before it.
        if (!line.empty() && TextWidth(cr, font, candidate) > maxWidth) {
            lines.push_back(line);
            line = word;
        } else {
            line = candidate;
        }
    }
    if (!line.empty()) {
        lines.push_back(line);
    }
    return lines;
}

double FontAscent(cairo_t *cr, Font font)
{
    UseFont(cr, font);
    cairo_font_extents_t e;
    cairo_font_extents(cr, &e);
    return e.ascent;
}

double FontDescent(cairo_t *cr, Font font)
{
    UseFont(cr, font);
    cairo_font_extents_t e;
    cairo_font_extents(cr, &e);
    return e.descent;
}
