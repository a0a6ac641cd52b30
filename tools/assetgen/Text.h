#pragma once

#include "Paint.h"

#include <cairo.h>

#include <string>
#include <vector>

// Text rendered from the DejaVu TrueType files through FreeType, anti-aliased.
enum class Face {
    Sans,
    SansBold,
    SerifBold,
};

struct Font {
    Face face = Face::Sans;
    double size = 10; // pixels per em
};

// Selects the font on the context (grey anti-aliasing, slight hinting,
// whole-pixel advances).
void UseFont(cairo_t *cr, Font font);
double TextWidth(cairo_t *cr, Font font, const std::string &text);
// Draws a line with its baseline at y.
void DrawText(cairo_t *cr, Font font, double x, double y, const std::string &text, Col colour, double alpha = 1.0);
void DrawTextCentred(cairo_t *cr, Font font, double cx, double y, const std::string &text, Col colour,
                     double alpha = 1.0);
// Text with a soft halo of another colour around it (for text over pictures).
void DrawTextHalo(cairo_t *cr, Font font, double x, double y, const std::string &text, Col colour, Col halo,
                  double haloWidth, double haloAlpha);
// Adds the outline of the text to the current path.
void TextOutline(cairo_t *cr, Font font, double x, double y, const std::string &text);
// Words wrapped to lines of at most maxWidth pixels.
std::vector<std::string> WrapWords(cairo_t *cr, Font font, const std::string &text, double maxWidth);
// Ascent and descent of the font in pixels.
double FontAscent(cairo_t *cr, Font font);
double FontDescent(cairo_t *cr, Font font);
