/*
 * Drawing helpers over cairo, from colour arithmetic and path shapes to clouds, button faces and
 * noise grain. Colours are plain doubles that reach cairo through Source and Stop. The shape
 * helpers add a closed outline to the current path and leave filling or stroking to the caller,
 * while PaintCloud and GlossyPanel paint for themselves. A cloud takes two steps: CloudPuffs picks
 * circles from the caller's Rng and PaintCloud draws them. Grain edits the canvas pixels directly,
 * so its writes sit between cairo's flush and mark-dirty calls.
 */
#include "Paint.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double Pi = 3.14159265358979323846;

double Clamp01(double v)
{
    return std::min(1.0, std::max(0.0, v));
}

} // namespace

Col Rgb(int r, int g, int b)
{
    return Col{r / 255.0, g / 255.0, b / 255.0};
}

Col Mix(Col a, Col b, double t)
{
    // t is not clamped: 0 gives a, 1 gives b, and values outside 0..1 run past either colour.
    // Scale, in contrast, clamps its channels.
    return Col{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Col Lighten(Col c, double t)
{
    return Mix(c, White, t);
}

Col Darken(Col c, double t)
{
    return Mix(c, Col{0, 0, 0}, t);
}

Col Desaturate(Col c, double t)
{
    // The weights add up to 1, so a colour that is already grey keeps its brightness.
    double grey = 0.3 * c.r + 0.59 * c.g + 0.11 * c.b;
    return Mix(c, Col{grey, grey, grey}, t);
}

Col Scale(Col c, double f)
{
    return Col{Clamp01(c.r * f), Clamp01(c.g * f), Clamp01(c.b * f)};
}

Col DropColour(int colour)
{
    static const Col colours[7] = {Rgb(230, 40, 40),  Rgb(245, 140, 30), Rgb(250, 215, 40), Rgb(60, 190, 70),
                                   Rgb(50, 180, 230), Rgb(40, 80, 220),  Rgb(150, 60, 200)};
    // An index outside the table takes the nearest end: -1 gives entry 0 and 9 gives entry 6.
    return colours[std::clamp(colour, 0, 6)];
}

Col BallShade(int shade)
{
    shade = std::clamp(shade, 0, 13);
    // Shades 4 and 5 both halve to colour 2; the even one is lightened and the odd one darkened.
    Col c = DropColour(shade / 2);
    return shade % 2 == 0 ? Lighten(c, 0.35) : Darken(c, 0.12);
}

void Source(cairo_t *cr, Col c, double alpha)
{
    cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha);
}

void Stop(cairo_pattern_t *p, double offset, Col c, double alpha)
{
    cairo_pattern_add_color_stop_rgba(p, offset, c.r, c.g, c.b, alpha);
}

void RoundedRect(cairo_t *cr, double x, double y, double w, double h, double r)
{
    // Corners may not overlap, so the radius stops at half the shorter side: a 10 x 4 box with r 6
    // gets r 2 and half-round ends.
    r = std::min(r, std::min(w, h) / 2);
    // Without a new sub-path, the first arc would be joined by a line to whatever point the path
    // last reached. The straight sides come from that same joining between the four arcs.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -Pi / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, Pi / 2);
    cairo_arc(cr, x + r, y + h - r, r, Pi / 2, Pi);
    cairo_arc(cr, x + r, y + r, r, Pi, 1.5 * Pi);
    cairo_close_path(cr);
}

void Circle(cairo_t *cr, double x, double y, double r)
{
    cairo_new_sub_path(cr);
    cairo_arc(cr, x, y, r, 0, 2 * Pi);
    cairo_close_path(cr);
}

void Ellipse(cairo_t *cr, double cx, double cy, double rx, double ry)
{
    // A zero scale would leave the cairo context in a lasting error state, and every later drawing
    // call on it would do nothing.
    if (rx <= 0 || ry <= 0) {
        return;
    }
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * Pi);
    cairo_close_path(cr);
    // Restoring drops the scale but keeps the path, so a later stroke has an even width all round.
    cairo_restore(cr);
}

void DropPath(cairo_t *cr, double cx, double cy, double rx, double ry, double tipY)
{
    // Handle length, as a fraction of the radius, with which one cubic curve closely follows a
    // quarter ellipse. It shapes the lower half; the upper curves use looser handles that narrow
    // towards the tip.
    const double k = 0.5523;
    const double span = cy - tipY;
    cairo_new_sub_path(cr);
    cairo_move_to(cr, cx, tipY);
    cairo_curve_to(cr, cx + rx * 0.2, tipY + span * 0.3, cx + rx, cy - ry * 0.75, cx + rx, cy);
    cairo_curve_to(cr, cx + rx, cy + ry * k, cx + rx * k, cy + ry, cx, cy + ry);
    cairo_curve_to(cr, cx - rx * k, cy + ry, cx - rx, cy + ry * k, cx - rx, cy);
    cairo_curve_to(cr, cx - rx, cy - ry * 0.75, cx - rx * 0.2, tipY + span * 0.3, cx, tipY);
    cairo_close_path(cr);
}

void StarPath(cairo_t *cr, double cx, double cy, double outer, double inner, int points)
{
    cairo_new_sub_path(cr);
    for (int i = 0; i < points * 2; ++i) {
        // Corners alternate between outer and inner radius, 36 degrees apart for five points.
        // Starting at -Pi / 2 puts the first point straight up, as y grows downwards.
        double a = -Pi / 2 + i * Pi / points;
        double r = i % 2 == 0 ? outer : inner;
        double x = cx + r * std::cos(a);
        double y = cy + r * std::sin(a);
        if (i == 0) {
            cairo_move_to(cr, x, y);
        } else {
            cairo_line_to(cr, x, y);
        }
    }
    cairo_close_path(cr);
}

std::vector<Puff> CloudPuffs(Rng &rng, double cx, double cy, double w, double h)
{
    std::vector<Puff> puffs;
    const double left = cx - w / 2;
    const double right = cx + w / 2;
    const double top = cy - h / 2;
    const double bottom = cy + h / 2;
    auto add = [&](double x, double y, double r) {
        // Shrinks a puff until it fits inside the cloud's box. Very small ones, and those centred
        // outside the box, are dropped, so the list can be shorter than the counts below suggest.
        r = std::min({r, x - left, right - x, y - top, bottom - y});
        if (r > 0.8) {
            puffs.push_back(Puff{x, y, r});
        }
    };
    // A flat base of smaller puffs, then a crown of larger ones a little left
    // of centre, where the light comes from.
    const double baseR = h * 0.28;
    // For w 100 and h 40, baseR is 11.2 and this gives 6 puffs. h must be above 0 because it
    // divides here.
    int baseCount = std::max(3, int(w / (baseR * 1.3)));
    for (int i = 0; i < baseCount; ++i) {
        double t = (i + 0.5) / baseCount;
        double x = left + baseR + t * (w - 2 * baseR) * 1.0 + rng.Range(-1.0, 1.0) * baseR * 0.15;
        add(std::clamp(x, left + baseR * 0.8, right - baseR * 0.8), bottom - baseR - rng.Range(0, h * 0.05),
            baseR * rng.Range(0.9, 1.1));
    }
    int crown = std::max(2, int(w / (h * 0.9)));
    for (int i = 0; i < crown; ++i) {
        double t = (i + 0.5) / crown;
        // Zero at the ends and 1 in the middle, so central puffs are larger and sit higher: three
        // crown puffs get 0.5, 1 and 0.5.
        double spread = std::sin(t * Pi);
        double r = h * (0.28 + 0.2 * spread) * rng.Range(0.9, 1.08);
        double x = left + w * (0.12 + 0.76 * t) - w * 0.03 + rng.Range(-0.04, 0.04) * w;
        double y = bottom - baseR * 1.1 - r * 0.55 * spread - rng.Range(0, h * 0.04);
        add(x, y, r);
    }
    return puffs;
}

void PaintCloud(cairo_t *cr, const std::vector<Puff> &puffs, Col light, Col shade, double alpha)
{
    if (puffs.empty()) {
        return;
    }
    double top = 1e9;
    double bottom = -1e9;
    for (const Puff &p : puffs) {
        top = std::min(top, p.y - p.r);
        bottom = std::max(bottom, p.y + p.r);
    }
    cairo_save(cr);
    // The cloud is built up in a group and faded once as a whole. Applying alpha to each step
    // would let the overlapping puffs show through one another.
    cairo_push_group(cr);
    // Body: light above, shade below.
    for (const Puff &p : puffs) {
        // All circles join one path and are filled once, so the gradient runs over the cloud as a
        // whole and overlaps leave no seams.
        Circle(cr, p.x, p.y, p.r);
    }
    cairo_pattern_t *body = cairo_pattern_create_linear(0, top, 0, bottom);
    Stop(body, 0.0, light);
    Stop(body, 0.55, Mix(light, shade, 0.35));
    Stop(body, 1.0, shade);
    cairo_set_source(cr, body);
    cairo_fill(cr);
    cairo_pattern_destroy(body);
    // Each puff catches light on its upper left.
    for (const Puff &p : puffs) {
        cairo_pattern_t *glow = cairo_pattern_create_radial(p.x - p.r * 0.35, p.y - p.r * 0.4, 0, p.x - p.r * 0.1,
                                                            p.y - p.r * 0.1, p.r * 1.05);
        Stop(glow, 0.0, White, 0.85);
        Stop(glow, 0.55, Lighten(light, 0.5), 0.35);
        Stop(glow, 1.0, light, 0.0);
        Circle(cr, p.x, p.y, p.r);
        cairo_set_source(cr, glow);
        cairo_fill(cr);
        cairo_pattern_destroy(glow);
    }
    cairo_pop_group_to_source(cr);
    cairo_paint_with_alpha(cr, alpha);
    cairo_restore(cr);
}

void GlossyPanel(cairo_t *cr, double x, double y, double w, double h, double r, Col base, double brightness)
{
    Col mid = Scale(base, brightness);
    cairo_save(cr);
    RoundedRect(cr, x, y, w, h, r);
    cairo_pattern_t *fill = cairo_pattern_create_linear(0, y, 0, y + h);
    Stop(fill, 0.0, Lighten(mid, 0.45));
    Stop(fill, 0.5, mid);
    Stop(fill, 1.0, Darken(mid, 0.18));
    cairo_set_source(cr, fill);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(fill);
    // Taken from base instead of mid, so the outline stays the same at every brightness.
    Source(cr, Darken(base, 0.45), 0.9);
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);
    // Gloss over the upper half.
    RoundedRect(cr, x + 1.5, y + 1.2, w - 3, h * 0.45, std::max(0.5, r - 1.5));
    cairo_pattern_t *gloss = cairo_pattern_create_linear(0, y + 1, 0, y + h * 0.5);
    Stop(gloss, 0.0, White, 0.65 * std::min(1.2, brightness));
    Stop(gloss, 1.0, White, 0.08);
    cairo_set_source(cr, gloss);
    cairo_fill(cr);
    cairo_pattern_destroy(gloss);
    cairo_restore(cr);
}

Noise2D::Noise2D(uint64_t s)
    : seed(s)
{
}

double Noise2D::Lattice(int x, int y) const
{
    // Casting through uint32_t gives negative coordinates a defined value. The result depends only
    // on seed, x and y, so neighbouring cells agree on the corners they share.
    uint64_t h =
        seed ^ (uint64_t(uint32_t(x)) * 0x9E3779B97F4A7C15ull) ^ (uint64_t(uint32_t(y)) * 0xC2B2AE3D27D4EB4Full);
    h ^= h >> 31;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 29;
    h *= 0x94D049BB133111EBull;
    h ^= h >> 32;
    return double(h & 0xFFFFFF) / double(0xFFFFFF);
}

double Noise2D::At(double x, double y, int octaves) const
{
    double sum = 0;
    double amp = 1;
    double norm = 0;
    for (int o = 0; o < octaves; ++o) {
        // floor, not truncation, keeps the fraction in 0..1 for negative input: -0.25 lies in cell
        // -1 at 0.75.
        int ix = int(std::floor(x));
        int iy = int(std::floor(y));
        double fx = x - ix;
        double fy = y - iy;
        // Eases the fraction so that its slope is 0 at both cell borders, which hides creases
        // along the lattice.
        fx = fx * fx * (3 - 2 * fx);
        fy = fy * fy * (3 - 2 * fy);
        int shift = o * 1013;
        double a = Lattice(ix + shift, iy);
        double b = Lattice(ix + 1 + shift, iy);
        double c = Lattice(ix + shift, iy + 1);
        double d = Lattice(ix + 1 + shift, iy + 1);
        sum += amp * (a + (b - a) * fx + (c - a) * fy + (a - b - c + d) * fx * fy);
        norm += amp;
        amp *= 0.5;
        x *= 2.03;
        y *= 2.03;
    }
    // Dividing by the summed amplitudes, 1.75 for three octaves, keeps the result in 0..1. octaves
    // must be at least 1.
    return sum / norm;
}

void Grain(Canvas &canvas, uint64_t seed, double strength, double scale)
{
    Noise2D noise(seed);
    cairo_surface_t *s = canvas.Surface();
    // Pending drawing has to reach memory before the pixels are read.
    cairo_surface_flush(s);
    unsigned char *data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < canvas.Height(); ++y) {
        uint32_t *row = reinterpret_cast<uint32_t *>(data + size_t(y) * stride);
        for (int x = 0; x < canvas.Width(); ++x) {
            uint32_t v = row[x];
            uint32_t a = v >> 24;
            if (a == 0) {
                continue;
            }
            // The factor stays within 1 - strength and 1 + strength: strength 0.1 and noise 0.75
            // give 1.05.
            double f = 1.0 + strength * (noise.At(x / scale, y / scale, 3) - 0.5) * 2.0;
            auto ch = [&](int shift) {
                double c = double((v >> shift) & 255) * f;
                // Channels are premultiplied and may not exceed alpha: with a 128, a channel of
                // 126 times 1.05 rounds to 132 and is cut to 128.
                return uint32_t(std::clamp(std::lround(c), 0l, long(a)));
            };
            row[x] = (a << 24) | (ch(16) << 16) | (ch(8) << 8) | ch(0);
        }
    }
    cairo_surface_mark_dirty(s);
}
