// The version text and the window icon, and the web page's large icons.

#include "Families.h"
#include "Paint.h"

#include <filesystem>
#include <stdexcept>

namespace {

constexpr double Pi = 3.14159265358979323846;

// The icon's sky on a 32-unit square.
void DrawSky(cairo_t *cr)
{
    cairo_pattern_t *sky = cairo_pattern_create_linear(0, 0, 0, 32);
    Stop(sky, 0, Rgb(120, 180, 240));
    Stop(sky, 1, Rgb(215, 238, 255));
    cairo_rectangle(cr, 0, 0, 32, 32);
    cairo_set_source(cr, sky);
    cairo_fill(cr);
    cairo_pattern_destroy(sky);
}

// The rainbow and the drop in front of the sky, on the same square.
void DrawRainbowAndDrop(cairo_t *cr)
{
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
}

Image Icon()
{
    Canvas c(32, 32);
    DrawSky(c.Cr());
    DrawRainbowAndDrop(c.Cr());
    return c.ToImage();
}

// The icon drawn at size x size pixels. A maskable icon keeps the picture
// within the central circle of 80 % that every mask leaves whole, on a
// background that fills the square to its edges.
void SaveLargeIcon(const std::string &path, int size, bool maskable)
{
    Canvas c(size, size);
    cairo_t *cr = c.Cr();
    cairo_scale(cr, size / 32.0, size / 32.0);
    DrawSky(cr);
    if (maskable) {
        cairo_translate(cr, 3.2, 3.2);
        cairo_scale(cr, 0.8, 0.8);
    }
    DrawRainbowAndDrop(cr);
    cairo_surface_flush(c.Surface());
    if (cairo_surface_write_to_png(c.Surface(), path.c_str()) != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error("cannot write " + path);
}

} // namespace

void WriteWebIcons(const std::string &folder)
{
    std::filesystem::create_directories(folder);
    SaveLargeIcon(folder + "/icon-192.png", 192, false);
    SaveLargeIcon(folder + "/icon-512.png", 512, false);
    SaveLargeIcon(folder + "/icon-maskable-512.png", 512, true);
}

void MakeSmallFiles(AssetSet &assets, const std::string &versionText)
{
    // The version text is stored byte for byte, without a line break added.
    assets.File("../200/ver.txt", Bytes(versionText.begin(), versionText.end()));
    assets.File("../200/icon.bmp", EncodeBmp(Icon()));
}
