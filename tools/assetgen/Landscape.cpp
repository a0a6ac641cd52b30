/*
 * Paints landscape backgrounds from back to front: sky, clouds, optional mountains, hills, meadow
 * and a final grain. LevelStyle turns a level's place in the sequence into a LandscapeStyle of
 * colours, positions and switches, and PaintLandscape renders it. A single generator seeded from
 * the style runs through the clouds and then the hills, so an extra random draw in an early layer
 * changes the layers after it.
 */
#include "Landscape.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr double Pi = 3.14159265358979323846;

// Eases from 0 to 1 with zero slope at both ends, so blends pass through key colours without a
// visible crease; 0.25 gives about 0.16. The clamp lets callers pass values beyond the range.
double Smooth(double t)
{
    t = std::clamp(t, 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

// Key colours of the day: dawn, morning, noon, afternoon, dusk.
const SkyColours DayKeys[5] = {
    {Rgb(128, 150, 208), Rgb(226, 188, 208), Rgb(255, 218, 184), Rgb(255, 226, 188)},
    {Rgb(104, 168, 230), Rgb(176, 212, 240), Rgb(246, 238, 222), Rgb(255, 246, 214)},
    {Rgb(78, 152, 230), Rgb(150, 204, 245), Rgb(222, 238, 250), Rgb(255, 255, 238)},
    {Rgb(96, 152, 218), Rgb(182, 206, 232), Rgb(252, 230, 192), Rgb(255, 236, 186)},
    {Rgb(112, 112, 182), Rgb(222, 158, 178), Rgb(255, 192, 138), Rgb(255, 212, 152)},
};
const Col GrassKeys[5] = {Rgb(118, 168, 112), Rgb(112, 186, 96), Rgb(108, 192, 86), Rgb(132, 184, 84),
                          Rgb(150, 160, 92)};

// Each channel gets its own noise value, so the hue shifts as well as the brightness. Three draws
// are used per call, in the order red, green, blue.
Col Jitter(Col c, Rng &rng, double amount)
{
    return Col{std::clamp(c.r + rng.Noise() * amount, 0.0, 1.0), std::clamp(c.g + rng.Noise() * amount, 0.0, 1.0),
               std::clamp(c.b + rng.Noise() * amount, 0.0, 1.0)};
}

// A smooth hill profile: a few sine waves with random phases.
struct Profile {
    double base;
    double amp;
    double f[3];
    double p[3];
    double w[3];

    double At(double x) const
    {
        double y = 0;
        for (int i = 0; i < 3; ++i) {
            y += w[i] * std::sin(x * f[i] + p[i]);
        }
        // Subtracted because y points down: a positive wave raises the hill above base.
        return base - amp * y;
    }
};

Profile RandomProfile(Rng &rng, double base, double amp)
{
    Profile pr{base, amp, {}, {}, {}};
    for (int i = 0; i < 3; ++i) {
        // Frequencies in radians per pixel, centred near 0.008, 0.020 and 0.032. The weights below
        // shrink as the frequency rises, so broad swells dominate and the crest strays at most
        // about 1.83 * amp from base.
        pr.f[i] = (0.008 + 0.012 * i) * rng.Range(0.7, 1.4);
        pr.p[i] = rng.Range(0, 2 * Pi);
        pr.w[i] = 1.0 / (1 + i) * rng.Range(0.6, 1.0);
    }
    return pr;
}

// groundY is the foot of the trunk, and the crown's top lies 2 * size above it. Trunk and leaves
// are both mixed towards the haze, so a distant tree fades along with its hill.
void PaintTree(cairo_t *cr, double x, double groundY, double size, Col leaf, Col haze, double hazeAmount)
{
    Col trunk = Mix(Rgb(110, 82, 60), haze, hazeAmount);
    Source(cr, trunk);
    cairo_rectangle(cr, x - size * 0.12, groundY - size * 1.0, size * 0.24, size * 1.0);
    cairo_fill(cr);
    Col body = Mix(leaf, haze, hazeAmount);
    cairo_pattern_t *g =
        cairo_pattern_create_radial(x - size * 0.4, groundY - size * 1.6, 0, x, groundY - size * 1.2, size * 1.1);
    Stop(g, 0, Lighten(body, 0.35));
    Stop(g, 1, Darken(body, 0.15));
    Circle(cr, x, groundY - size * 1.25, size * 0.75);
    Circle(cr, x - size * 0.45, groundY - size * 0.95, size * 0.5);
    Circle(cr, x + size * 0.45, groundY - size * 0.95, size * 0.55);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
}

} // namespace

LandscapeStyle LevelStyle(int index, int count)
{
    // Every random field below takes its value from this one sequence. Inserting or reordering
    // draws changes the later fields of all levels, so a new one disturbs least at the end.
    Rng rng(1000 + uint64_t(index) * 7919);
    LandscapeStyle s;
    s.seed = 5000 + uint64_t(index) * 104729;
    // A single level would divide by zero, so it takes the dawn end.
    const double t = count > 1 ? double(index) / (count - 1) : 0.0;
    const double pos = t * 4.0;
    // Capped at 3 because k + 1 is read too: the last level has pos = 4 and blends keys 3 and 4
    // with f = 1. Level 8 of 52 has pos = 0.63, so it lies about 0.69 of the way from dawn to
    // morning after easing.
    const int k = std::min(3, int(pos));
    const double f = Smooth(pos - k);
    s.sky.zenith = Jitter(Mix(DayKeys[k].zenith, DayKeys[k + 1].zenith, f), rng, 0.03);
    s.sky.mid = Jitter(Mix(DayKeys[k].mid, DayKeys[k + 1].mid, f), rng, 0.03);
    s.sky.horizon = Jitter(Mix(DayKeys[k].horizon, DayKeys[k + 1].horizon, f), rng, 0.02);
    s.sky.glow = Mix(DayKeys[k].glow, DayKeys[k + 1].glow, f);
    s.grass = Jitter(Mix(GrassKeys[k], GrassKeys[k + 1], f), rng, 0.03);
    // The sun rises to its noon height and sinks again, always upper left.
    const double height = std::sin(t * Pi);
    s.sunX = 26 + 40 * rng.Unit();
    // Before the random shift of up to 4 pixels, the sun stands at y = 64 for the first and last
    // levels and y = 18 at the middle of the day.
    s.sunY = 64 - 46 * height + rng.Range(-4, 4);
    s.sunGlow = 120 + 50 * rng.Unit();
    s.sunDisc = index % 3 == 0;
    s.clouds = 2 + rng.Int(5);
    s.wisps = 1 + rng.Int(4);
    s.mountains = rng.Chance(0.4);
    s.hillLayers = 2 + rng.Int(2);
    s.hillTop = rng.Range(138, 162);
    s.meadowY = rng.Range(196, 204);
    s.trees = rng.Chance(0.7);
    s.flowers = rng.Chance(0.75);
    return s;
}

void PaintSkyGradient(Canvas &canvas, const LandscapeStyle &style)
{
    const int w = canvas.Width();
    const int h = canvas.Height();
    Image img(w, h);
    Noise2D noise(style.seed ^ 0x5151);
    // The floor of 40 keeps the gradient from collapsing, or dividing by zero, when the hills
    // start near the top.
    const double horizon = std::max(40.0, style.hillTop + 10);
    for (int y = 0; y < h; ++y) {
        double v = y / horizon;
        // The upper half blends zenith to mid, the lower half mid to horizon. Below the horizon v
        // passes 1, and Smooth's clamp holds the horizon colour there.
        Col base = v < 0.5 ? Mix(style.sky.zenith, style.sky.mid, Smooth(v / 0.5))
                           : Mix(style.sky.mid, style.sky.horizon, Smooth((v - 0.5) / 0.5));
        for (int x = 0; x < w; ++x) {
            double dx = x - style.sunX;
            // Stretching vertical distance makes the glow a little wider than it is tall.
            double dy = (y - style.sunY) * 1.15;
            double d = std::sqrt(dx * dx + dy * dy) / style.sunGlow;
            // A tight core plus a long faint tail. They add up to 1.1 at the sun itself, hence the
            // cap below; at a distance of sunGlow about 0.27 remains.
            double halo = 0.85 * std::exp(-d * d * 1.6) + 0.25 * std::exp(-d * 0.9);
            Col c = Mix(base, style.sky.glow, std::min(1.0, halo));
            // Broad, soft brush strokes.
            double n = noise.At(x / 48.0, y / 22.0, 4) - 0.5;
            double m = 1.0 + 0.045 * n;
            uint8_t *p = img.At(x, y);
            p[0] = uint8_t(std::clamp(c.r * m, 0.0, 1.0) * 255 + 0.5);
            p[1] = uint8_t(std::clamp(c.g * m, 0.0, 1.0) * 255 + 0.5);
            p[2] = uint8_t(std::clamp(c.b * m * (1.0 + 0.01 * n), 0.0, 1.0) * 255 + 0.5);
            p[3] = 255;
        }
    }
    // The pixels are opaque and cover the whole canvas, so this replaces whatever was there. The
    // sky therefore has to be painted before the other layers.
    Canvas painted(img);
    canvas.Draw(painted, 0, 0);
    if (style.sunDisc) {
        cairo_t *cr = canvas.Cr();
        cairo_pattern_t *g = cairo_pattern_create_radial(style.sunX, style.sunY, 0, style.sunX, style.sunY, 16);
        Stop(g, 0.0, White, 0.95);
        Stop(g, 0.45, White, 0.8);
        Stop(g, 0.6, style.sky.glow, 0.35);
        // Fades to nothing at the circle's radius of 16, so the disc has no hard edge.
        Stop(g, 1.0, style.sky.glow, 0.0);
        Circle(cr, style.sunX, style.sunY, 16);
        cairo_set_source(cr, g);
        cairo_fill(cr);
        cairo_pattern_destroy(g);
    }
}

void PaintSkyClouds(Canvas &canvas, const LandscapeStyle &style, Rng &rng)
{
    const int w = canvas.Width();
    // Wisps and puffs each get a transparent canvas, so they can be blurred by different amounts
    // without softening the sky beneath.
    Canvas layer(w, canvas.Height());
    cairo_t *cr = layer.Cr();
    // Thin streaks low in the sky: very soft so the field stays calm.
    for (int i = 0; i < style.wisps; ++i) {
        double cx = rng.Range(0, w);
        // Needs hillTop above 50 to keep the range in order; LevelStyle gives at least 138.
        double cy = rng.Range(30, style.hillTop - 20);
        double rx = rng.Range(30, 80);
        double ry = rng.Range(2.5, 5);
        Source(cr, Lighten(style.sky.horizon, 0.5), rng.Range(0.25, 0.45));
        Ellipse(cr, cx, cy, rx, ry);
        cairo_fill(cr);
    }
    layer.Blur(5);
    canvas.Draw(layer, 0, 0);

    Canvas puffs(w, canvas.Height());
    Col light = Mix(White, style.sky.glow, 0.3);
    Col shade = Lighten(Mix(style.sky.mid, style.sky.zenith, 0.45), 0.3);
    for (int i = 0; i < style.clouds; ++i) {
        double cw = rng.Range(44, 110);
        double ch = cw * rng.Range(0.28, 0.4);
        // Centres may lie up to 10 pixels outside the picture, so some clouds are cut by its
        // edges.
        double cx = rng.Range(-10, w + 10);
        double cy = rng.Range(14, 76);
        auto shape = CloudPuffs(rng, cx, cy, cw, ch);
        PaintCloud(puffs.Cr(), shape, light, shade, rng.Range(0.7, 0.92));
    }
    puffs.Blur(1.2);
    canvas.Draw(puffs, 0, 0);
}

void PaintHills(Canvas &canvas, const LandscapeStyle &style, Rng &rng)
{
    const int w = canvas.Width();
    const int h = canvas.Height();
    cairo_t *cr = canvas.Cr();
    const Col haze = Mix(style.sky.horizon, style.sky.mid, 0.3);
    if (style.mountains) {
        // Far blue mountains by midpoint displacement.
        std::vector<double> ys(65);
        ys.front() = style.hillTop - rng.Range(8, 24);
        ys.back() = style.hillTop - rng.Range(8, 24);
        for (int step = 32; step >= 1; step /= 2) {
            for (int i = step; i < 64; i += 2 * step) {
                // Both neighbours are already set, by the ends or by a coarser step. The noise
                // shrinks with the step, from a factor of 28.8 at the middle point to 0.9 at the
                // finest, giving large peaks with small ragged detail.
                ys[size_t(i)] = (ys[size_t(i - step)] + ys[size_t(i + step)]) / 2 + rng.Noise() * step * 0.9;
            }
        }
        cairo_move_to(cr, 0, h);
        for (int i = 0; i <= 64; ++i) {
            cairo_line_to(cr, i * w / 64.0, ys[size_t(i)]);
        }
        cairo_line_to(cr, w, h);
        cairo_close_path(cr);
        Col m = Mix(style.sky.zenith, haze, 0.7);
        cairo_pattern_t *g = cairo_pattern_create_linear(0, style.hillTop - 40, 0, style.hillTop + 10);
        Stop(g, 0, Lighten(m, 0.2), 0.9);
        Stop(g, 1, haze, 0.9);
        cairo_set_source(cr, g);
        cairo_fill(cr);
        cairo_pattern_destroy(g);
    }
    const int layers = style.hillLayers;
    for (int k = 0; k < layers; ++k) {
        // A single layer counts as near, which also avoids dividing by zero.
        double depth = layers > 1 ? double(k) / (layers - 1) : 1.0; // 0 far .. 1 near
        // With hillTop 150 and meadowY 196 the bases run from 156 for the farthest hill to 194 for
        // the nearest, just above the meadow. Nearer hills are also flatter and less hazy.
        double base = style.hillTop + 6 + (style.meadowY - style.hillTop - 8) * depth;
        Profile pr = RandomProfile(rng, base, 10 - 3 * depth);
        double hazeAmount = 0.62 - 0.42 * depth;
        Col top = Mix(Lighten(style.grass, 0.18), haze, hazeAmount);
        Col low = Mix(style.grass, haze, hazeAmount * 0.8);
        cairo_move_to(cr, 0, h);
        for (int x = 0; x <= w; x += 2) {
            cairo_line_to(cr, x, pr.At(x));
        }
        cairo_line_to(cr, w, h);
        cairo_close_path(cr);
        cairo_pattern_t *g = cairo_pattern_create_linear(0, base - 12, 0, base + 30);
        Stop(g, 0, top);
        Stop(g, 1, low);
        cairo_set_source(cr, g);
        cairo_fill(cr);
        cairo_pattern_destroy(g);
        // Sunlit rim along the crest.
        for (int x = 0; x <= w; x += 2) {
            if (x == 0) {
                // Lowered by half the line width, so the rim lies on the hill rather than sticking
                // out into the sky.
                cairo_move_to(cr, x, pr.At(x) + 0.6);
            } else {
                cairo_line_to(cr, x, pr.At(x) + 0.6);
            }
        }
        Source(cr, Lighten(top, 0.5), 0.35);
        cairo_set_line_width(cr, 1.2);
        cairo_stroke(cr);
        // The farthest layer gets no trees. They are drawn before the next layer, so a nearer hill
        // can hide their feet.
        if (style.trees && k > 0) {
            int n = 2 + rng.Int(5);
            for (int i = 0; i < n; ++i) {
                double x = rng.Range(4, w - 4);
                double size = (2.2 + 2.6 * depth) * rng.Range(0.8, 1.2);
                // Sinks the foot 2 pixels below the crest, so no gap shows under the trunk on a
                // slope.
                PaintTree(cr, x, pr.At(x) + 2, size, Darken(style.grass, 0.25), haze, hazeAmount * 0.9);
                if (rng.Chance(0.5)) {
                    // The companion looks up the crest at its own x, so it stands on the slope
                    // rather than level with its neighbour.
                    PaintTree(cr, x + size * 1.3, pr.At(x + size * 1.3) + 2, size * 0.8, Darken(style.grass, 0.3), haze,
                              hazeAmount * 0.9);
                }
            }
        }
    }
    // The meadow in front.
    Profile meadow = RandomProfile(rng, style.meadowY, 2.5);
    cairo_move_to(cr, 0, h);
    for (int x = 0; x <= w; x += 2) {
        cairo_line_to(cr, x, meadow.At(x));
    }
    cairo_line_to(cr, w, h);
    cairo_close_path(cr);
    cairo_pattern_t *g = cairo_pattern_create_linear(0, style.meadowY - 4, 0, h);
    Stop(g, 0, Lighten(style.grass, 0.22));
    Stop(g, 1, Darken(style.grass, 0.05));
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    if (style.flowers) {
        const Col petals[4] = {White, Rgb(255, 236, 120), Rgb(255, 190, 210), Rgb(200, 190, 255)};
        for (int i = 0; i < 90; ++i) {
            double x = rng.Range(0, w);
            // Starts a little below the meadow's base line and needs h to be greater than meadowY
            // + 3.
            double y = rng.Range(style.meadowY + 3, h);
            Source(cr, petals[rng.Int(4)], rng.Range(0.5, 0.9));
            Circle(cr, x, y, rng.Range(0.5, 1.0));
            cairo_fill(cr);
        }
    }
}

// Style positions are in pixels and don't scale with w or h; LevelStyle's meadow at 196 to 204
// suits a picture 240 high. Layers overlap, so the order of the calls decides what covers what.
Image PaintLandscape(const LandscapeStyle &style, int w, int h)
{
    Canvas canvas(w, h);
    Rng rng(style.seed);
    PaintSkyGradient(canvas, style);
    PaintSkyClouds(canvas, style, rng);
    PaintHills(canvas, style, rng);
    // Comes last so the grain lies over all layers alike. It takes its own seed, leaving the
    // shared generator out of it.
    Grain(canvas, style.seed ^ 0xABCD, 0.02, 1.6);
    return canvas.ToImage();
}
