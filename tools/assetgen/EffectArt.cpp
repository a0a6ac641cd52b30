// The sky's effects: the rainbow, the nine clouds and both lightnings.

#include "Families.h"
#include "Paint.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Band edges of the rainbow picture (the game's own tables), y per column.
const double UpperX[] = {3, 23, 40, 60, 80, 100, 120, 140, 160, 180, 200, 220, 240, 260, 280, 284};
const double UpperY[] = {0, 0, 0, 0, 0, 0, 0, 6, 11, 17, 25, 37, 52, 72, 97, 116};
const double LowerY[] = {50, 42, 38, 36, 35, 35, 37, 40, 45, 52, 61, 72, 86, 106, 128, 128};
// Both y tables are read with the UpperX positions, so all three need this many entries, and
// UpperX must stay in rising order for the search in Edge.
constexpr int EdgePoints = 16;

// Interpolates linearly between the two table columns around x and holds the end values outside
// them. With UpperY, x = 130 lies halfway between 120 (y 0) and 140 (y 6) and gives 3.
double Edge(const double *ys, double x)
{
    if (x <= UpperX[0]) {
        return ys[0];
    }
    for (int i = 1; i < EdgePoints; ++i) {
        if (x < UpperX[i]) {
            double t = (x - UpperX[i - 1]) / (UpperX[i] - UpperX[i - 1]);
            return ys[i - 1] + (ys[i] - ys[i - 1]) * t;
        }
    }
    return ys[EdgePoints - 1];
}

Image Rainbow()
{
    const int w = 286;
    const int h = 130;
    Image img(w, h);
    for (int x = 0; x < w; ++x) {
        // Edges sampled at the pixel centre.
        const double u = Edge(UpperY, x + 0.5);
        const double l = Edge(LowerY, x + 0.5);
        // The floor of 1 keeps the division for t valid if an edited table ever lets the two edges
        // meet.
        const double thickness = std::max(1.0, l - u);
        // Fades out the right end: column 280 is still at full strength, column 285 at one sixth.
        const double endFade = std::clamp((w - x) / 6.0, 0.0, 1.0);
        for (int y = 0; y < h; ++y) {
            const double yc = y + 0.5;
            const double t = (yc - u) / thickness;
            // Shifted by half a stripe so that s is a whole number at a stripe's middle: the
            // middle of stripe 2 has t * 7 = 2.5 and s = 2.
            double s = std::clamp(t * 7.0 - 0.5, 0.0, 6.0);
            // Capped at 5 because k + 1 is looked up too; at s = 6 the blend f reaches 1 and
            // yields colour 6.
            int k = std::min(5, int(s));
            // Colours mix only in the middle half of the way between two stripe centres, so each
            // stripe keeps a plain core.
            double f = std::clamp((s - k - 0.25) / 0.5, 0.0, 1.0);
            f = f * f * (3 - 2 * f);
            Col c = Mix(DropColour(k), DropColour(k + 1), f);
            // Luminous: lighter toward each stripe's middle.
            double centre = 1.0 - std::abs(std::fmod(t * 7.0, 1.0) - 0.5) * 2;
            c = Lighten(c, 0.12 + 0.12 * centre);
            // Ramps of 1.6 pixels smooth both edges, and the clamp makes rows outside the band
            // fully transparent.
            double top = std::clamp((yc - u) / 1.6, 0.0, 1.0);
            double bottom = std::clamp((l - yc) / 1.6, 0.0, 1.0);
            double a = top * bottom * endFade * 0.94;
            uint8_t *p = img.At(x, y);
            // The cast truncates, so adding 0.5 rounds to nearest. Colour is stored without being
            // multiplied by alpha.
            p[0] = uint8_t(c.r * 255 + 0.5);
            p[1] = uint8_t(c.g * 255 + 0.5);
            p[2] = uint8_t(c.b * 255 + 0.5);
            p[3] = uint8_t(a * 255 + 0.5);
        }
    }
    return img;
}

Image CloudPicture(int index)
{
    // Cloud1 (the start of a level) is the largest, Cloud9 the smallest.
    const double t = index / 8.0;
    // Sizes shrink evenly from 110 x 46 at index 0, through 75 x 32 at index 4, to 40 x 18 at
    // index 8.
    const int w = int(std::lround(110 - 70 * t));
    const int h = int(std::lround(46 - 28 * t));
    // A fixed seed for each index gives every cloud its own shape, repeated on each run.
    Rng rng(149 + uint64_t(index) * 31);
    Canvas c(w, h);
    auto puffs = CloudPuffs(rng, w / 2.0, h / 2.0 + 0.5, w - 3.0, h - 3.0);
    // A soft blue-grey underside: rain is on its way.
    PaintCloud(c.Cr(), puffs, White, Rgb(160, 176, 210));
    c.Blur(0.7);
    return c.ToImage();
}

// A jagged bolt between two points with a glowing halo; returns its points.
std::vector<std::pair<double, double>> BoltPath(Rng &rng, double x0, double y0, double x1, double y1, double roughness)
{
    std::vector<std::pair<double, double>> pts = {{x0, y0}, {x1, y1}};
    // Each pass splits every segment at a displaced midpoint, so five passes turn one segment into
    // 32, with 33 points. The two end points never move, which lets bolts be joined there.
    for (int level = 0; level < 5; ++level) {
        std::vector<std::pair<double, double>> next;
        for (size_t i = 0; i + 1 < pts.size(); ++i) {
            next.push_back(pts[i]);
            double mx = (pts[i].first + pts[i + 1].first) / 2;
            double my = (pts[i].second + pts[i + 1].second) / 2;
            double dx = pts[i + 1].first - pts[i].first;
            double dy = pts[i + 1].second - pts[i].second;
            double len = std::sqrt(dx * dx + dy * dy);
            // The offset scales with segment length, so early passes set the broad bends and later
            // ones add finer jags.
            double off = rng.Noise() * len * roughness;
            // Moves the midpoint along the segment's unit normal; this divides by len, so the end
            // points passed in must differ.
            next.emplace_back(mx - dy / len * off, my + dx / len * off);
        }
        // The loop stores only the start of each segment, so the final point is added here.
        next.push_back(pts.back());
        pts.swap(next);
    }
    return pts;
}

void StrokeBolt(cairo_t *cr, const std::vector<std::pair<double, double>> &pts, double width, double brightness)
{
    // cairo_stroke clears the current path, so it is rebuilt for each of the three passes, which
    // go from wide and faint to narrow and bright.
    auto path = [&]() {
        cairo_move_to(cr, pts[0].first, pts[0].second);
        for (size_t i = 1; i < pts.size(); ++i) {
            cairo_line_to(cr, pts[i].first, pts[i].second);
        }
    };
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    path();
    Source(cr, Rgb(110, 140, 255), 0.35 * brightness);
    cairo_set_line_width(cr, width * 5);
    cairo_stroke(cr);
    path();
    Source(cr, Rgb(180, 200, 255), 0.75 * brightness);
    cairo_set_line_width(cr, width * 2.4);
    cairo_stroke(cr);
    path();
    Source(cr, Rgb(255, 255, 235), brightness);
    cairo_set_line_width(cr, width * 1.1);
    cairo_stroke(cr);
}

Image VerticalLightning()
{
    const double bright[5] = {0.55, 1.0, 0.85, 1.0, 0.5};
    std::vector<Image> frames;
    for (int f = 0; f < 5; ++f) {
        // Reseeding per frame gives each of the five frames a different bolt.
        Rng rng(133 + uint64_t(f) * 17);
        Canvas glowLayer(18, 124);
        Canvas c(18, 124);
        auto main = BoltPath(rng, 9 + rng.Range(-2, 2), 0, 9 + rng.Range(-2, 2), 124, 0.22);
        for (auto &p : main) {
            // Keeps the bolt's bright core off the sides of the 18 pixel wide canvas.
            p.first = std::clamp(p.first, 3.0, 15.0);
        }
        cairo_t *g = glowLayer.Cr();
        cairo_rectangle(g, 0, 0, 18, 124);
        cairo_pattern_t *halo = cairo_pattern_create_linear(0, 0, 18, 0);
        Stop(halo, 0, Rgb(180, 210, 255), 0);
        Stop(halo, 0.5, Rgb(200, 225, 255), 0.35 * bright[f]);
        Stop(halo, 1, Rgb(180, 210, 255), 0);
        cairo_set_source(g, halo);
        cairo_fill(g);
        cairo_pattern_destroy(halo);
        // The glow has its own layer so that the blur leaves the bolt, drawn afterwards, sharp.
        glowLayer.Blur(2);
        c.Draw(glowLayer, 0, 0);
        StrokeBolt(c.Cr(), main, 1.6, bright[f]);
        // Small forks.
        for (int b = 0; b < 2; ++b) {
            // With 33 points the index starts at 8 and Int receives 17, so forks leave the middle
            // of the bolt, not its ends.
            const auto &from = main[size_t(8 + rng.Int(int(main.size()) - 16))];
            auto fork = BoltPath(rng, from.first, from.second, std::clamp(from.first + rng.Range(-7, 7), 1.0, 17.0),
                                 from.second + rng.Range(10, 20), 0.25);
            StrokeBolt(c.Cr(), fork, 0.6, bright[f] * 0.8);
        }
        frames.push_back(c.ToImage());
    }
    return StackFrames(frames);
}

Image HorizontalLightning()
{
    // The bolt falls from under the cloud (screen 144, 57) to the bottom row
    // (screen y 217) and spreads along it: frame 3 is the widest.
    const int w = 160;
    const int h = 167;
    const double spread[4] = {0.0, 0.25, 0.6, 1.0};
    const double bright[4] = {0.7, 1.0, 1.0, 1.0};
    std::vector<Image> frames;
    // One generator outside the frame loop: all four frames share the same paths, and only
    // brightness and spread change.
    Rng shape(134);
    auto trunk = BoltPath(shape, 70, 0, 76, 158, 0.18);
    // Both arms start at (76, 158), exactly where the trunk ends, so the three paths meet without
    // a gap.
    auto left = BoltPath(shape, 76, 158, 2, 160, 0.08);
    auto right = BoltPath(shape, 76, 158, 158, 159, 0.08);
    for (int f = 0; f < 4; ++f) {
        Canvas glowLayer(w, h);
        Canvas c(w, h);
        cairo_t *g = glowLayer.Cr();
        Ellipse(g, 76, 159, 10 + 70 * spread[f], 6);
        Source(g, Rgb(200, 225, 255), 0.5 * bright[f]);
        cairo_fill(g);
        glowLayer.Blur(4);
        c.Draw(glowLayer, 0, 0);
        StrokeBolt(c.Cr(), trunk, 2.0, bright[f]);
        auto part = [&](const std::vector<std::pair<double, double>> &pts) {
            // Counts the points to draw, outward from the trunk: for 33 points the frames get 1,
            // 9, 20 and 33. A single point makes no line, so frame 0 shows no arms.
            size_t n = size_t(std::lround(spread[f] * (pts.size() - 1))) + 1;
            if (n >= 2) {
                StrokeBolt(c.Cr(), std::vector<std::pair<double, double>>(pts.begin(), pts.begin() + long(n)), 1.6,
                           bright[f]);
            }
        };
        part(left);
        part(right);
        frames.push_back(c.ToImage());
    }
    return StackFrames(frames);
}

} // namespace

void MakeEffects(AssetSet &assets)
{
    assets.Row(ClipRow::Rainbow, Rainbow());
    for (int i = 0; i < 9; ++i) {
        // Relies on the nine cloud rows following one another from CloudFirst, largest first.
        assets.Row(ClipRow::CloudFirst + i, CloudPicture(i));
    }
    assets.Row(ClipRow::Light, VerticalLightning());
    assets.Row(ClipRow::LightGor, HorizontalLightning());
}
