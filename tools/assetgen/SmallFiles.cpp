// The version text and the window icon.

#include "Families.h"
#include "Paint.h"

namespace {

constexpr double Pi = 3.14159265358979323846;

Image Icon()
{
    Canvas c(32, 32);
    cairo_t *cr = c.Cr();
    cairo_pattern_t *sky = cairo_pattern_create_linear(0, 0, 0, 32);
    Stop(sky, 0, Rgb(120, 180, 240));
    Stop(sky, 1, Rgb(215, 238, 255));
    cairo_rectangle(cr, 0, 0, 32, 32);
    cairo_set_source(cr, sky);
    cairo_fill(cr);
    cairo_pattern_destroy(sky);
    for (int k = 0; k < 7; ++k) {
        cairo_new_path(cr);
        cairo_arc(cr, 16, 24, 15 - k * 1.5, Pi, 2 * Pi);
        Source(cr, DropColour(k));
        cairo_set_line_width(cr, 1.6);
        cairo_stroke(cr);
    }
    DropPath(cr, 16, 23, 6, 6.3, 10);
    cairo_pattern_t *g = cairo_pattern_create_radial(14, 20, 0.5, 16, 22, 8);
    Stop(g, 0, Rgb(225, 248, 255));
    Stop(g, 1, Rgb(40, 120, 220));
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    Source(cr, Rgb(20, 60, 140));
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    Ellipse(cr, 13.5, 20, 1.6, 1.1);
    Source(cr, White, 0.9);
    cairo_fill(cr);
    return c.ToImage();
}

} // namespace

void MakeSmallFiles(AssetSet &assets, const std::string &versionText)
{
    // The version text is stored byte for byte, without a line break added.
    assets.File("../200/ver.txt", Bytes(versionText.begin(), versionText.end()));
    assets.File("../200/icon.bmp", EncodeBmp(Icon()));
}
