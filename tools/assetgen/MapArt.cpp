// The level map: a meadow seen from above with a winding path through the 51
// level markers, the markers themselves and the map's button.

#include "Families.h"
#include "Paint.h"
#include "Text.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Draws the pictures of the level map with cairo and hands each one to the asset set as a row.
// MakeMap at the end calls one painter per row; the animated ones draw their frames on separate
// canvases and join them with StackFrames. The table of marker centres drives both the painted
// path and the distance test that keeps plants off it, so moving a marker changes both. Random
// placement starts from fixed seeds inside the painters, not from a generator they share.
constexpr double Pi = 3.14159265358979323846;

// Marker centres of levels 1..51, as the level map places them.
const double Marks[51][2] = {
    {119, 198}, {102, 202}, {80, 195},  {91, 176},  {119, 179}, {140, 175}, {163, 165}, {183, 155}, {161, 142},
    {141, 148}, {115, 152}, {93, 156},  {91, 138},  {112, 130}, {140, 126}, {158, 126}, {190, 136}, {206, 148},
    {226, 136}, {240, 140}, {262, 140}, {282, 126}, {264, 127}, {248, 116}, {222, 119}, {194, 121}, {170, 113},
    {153, 108}, {136, 108}, {116, 109}, {101, 105}, {82, 110},  {78, 132},  {57, 124},  {63, 98},   {11, 110},
    {37, 108},  {45, 82},   {67, 78},   {87, 80},   {110, 86},  {130, 86},  {157, 94},  {181, 99},  {159, 81},
    {143, 63},  {121, 61},  {110, 68},  {90, 62},   {98, 50},   {84, 26}};

// Measures to the straight lines between neighbouring markers, not to the smooth curve that is
// painted, so callers need some margin. Two equal neighbours in the table would make the division
// below zero by zero.
double DistanceToPath(double x, double y)
{
    double best = 1e9;
    for (int i = 0; i + 1 < 51; ++i) {
        double ax = Marks[i][0];
        double ay = Marks[i][1];
        double bx = Marks[i + 1][0];
        double by = Marks[i + 1][1];
        double dx = bx - ax;
        double dy = by - ay;
        // The clamp keeps the nearest point on the segment instead of its endless line. For (110,
        // 200) and the first segment, (119, 198) to (102, 202), t is 161 / 305 = 0.53 and the
        // distance about 0.11.
        double t = std::clamp(((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
        double ex = ax + dx * t - x;
        double ey = ay + dy * t - y;
        best = std::min(best, std::sqrt(ex * ex + ey * ey));
    }
    return best;
}

// Only builds the path; the caller strokes it, and can do so several times.
void PathThroughMarks(cairo_t *cr)
{
    // Catmull-Rom through the centres, as Bezier segments.
    cairo_move_to(cr, Marks[0][0], Marks[0][1]);
    // The curve meets every marker because each segment ends on p2. At both ends the missing
    // neighbour is replaced by the end marker itself: for i = 0, p0 equals p1, and the first
    // control point is (119 - 17 / 6, 198 + 4 / 6). The limits 51 and 50 must follow the size of
    // the table.
    for (int i = 0; i + 1 < 51; ++i) {
        const double *p0 = Marks[std::max(0, i - 1)];
        const double *p1 = Marks[i];
        const double *p2 = Marks[i + 1];
        const double *p3 = Marks[std::min(50, i + 2)];
        cairo_curve_to(cr, p1[0] + (p2[0] - p0[0]) / 6, p1[1] + (p2[1] - p0[1]) / 6, p2[0] - (p3[0] - p1[0]) / 6,
                       p2[1] - (p3[1] - p1[1]) / 6, p2[0], p2[1]);
    }
}

Image MapBackground()
{
    const int w = 320;
    const int h = 240;
    Image base(w, h);
    Noise2D noise(118);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            double n = noise.At(x / 40.0, y / 40.0, 4);
            double m = noise.At(x / 9.0 + 50, y / 9.0, 2);
            Col c = Mix(Rgb(150, 200, 110), Rgb(110, 175, 90), n);
            c = Mix(c, Rgb(185, 215, 130), 0.25 * m);
            // Hazy toward the top: the rainbow's far end.
            c = Mix(c, Rgb(220, 235, 240), 0.35 * (1 - y / double(h)) * (1 - y / double(h)));
            uint8_t *p = base.At(x, y);
            p[0] = uint8_t(c.r * 255);
            p[1] = uint8_t(c.g * 255);
            p[2] = uint8_t(c.b * 255);
            p[3] = 255;
        }
    }
    Canvas c(base);
    cairo_t *cr = c.Cr();
    Rng rng(119);
    // A river along the right side.
    cairo_move_to(cr, 330, 10);
    // The river starts at x = 330 and ends at y = 250, both outside the 320 by 240 picture, so its
    // cut ends stay out of view.
    cairo_curve_to(cr, 300, 60, 318, 100, 296, 160);
    cairo_curve_to(cr, 282, 200, 300, 220, 290, 250);
    Source(cr, Rgb(200, 230, 240));
    cairo_set_line_width(cr, 13);
    // Keeping the path lets the same curve be stroked three times, each narrower. Widths 13 and 9
    // leave a pale bank of 2 pixels on either side.
    cairo_stroke_preserve(cr);
    Source(cr, Rgb(90, 160, 220));
    cairo_set_line_width(cr, 9);
    cairo_stroke_preserve(cr);
    Source(cr, Rgb(160, 210, 245), 0.7);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    // A rainbow over the last level.
    for (int k = 0; k < 7; ++k) {
        cairo_new_path(cr);
        // The radius shrinks by 2.2 per band, which is also the line width, so the seven bands
        // touch without gaps. With y pointing down, these angles give the upper arc.
        cairo_arc(cr, 84, 40, 30 - k * 2.2, Pi * 1.05, Pi * 1.95);
        Source(cr, DropColour(k), 0.75);
        cairo_set_line_width(cr, 2.2);
        cairo_stroke(cr);
    }
    // The path.
    PathThroughMarks(cr);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    Source(cr, Rgb(160, 130, 80), 0.55);
    cairo_set_line_width(cr, 8);
    cairo_stroke_preserve(cr);
    Source(cr, Rgb(238, 218, 168));
    cairo_set_line_width(cr, 5.5);
    cairo_stroke_preserve(cr);
    const double dash[2] = {1.5, 4};
    // The round caps set above also apply to the dashes and add 0.6 at each end, so a dash of 1.5
    // shows as about 2.7 with a gap of 2.8.
    cairo_set_dash(cr, dash, 2, 0);
    Source(cr, Rgb(200, 170, 110), 0.8);
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
    // The dash pattern stays in the context until changed; without this reset the outline of the
    // plaque would be dashed too.
    cairo_set_dash(cr, nullptr, 0, 0);
    // Trees and flowers away from the path.
    for (int i = 0; i < 260; ++i) {
        double x = rng.Range(0, w);
        double y = rng.Range(0, h);
        double r = rng.Range(3, 6);
        // The 260 rounds are attempts, not plants. The path test leaves 9 pixels beyond the crown,
        // and the last test clears the plaque: a crown of radius 6 centred at y = 40 reaches up to
        // 34, below the plaque's edge at 30. A rejected spot skips the random draws further down,
        // so changing a limit or a marker also moves the plants that come after it.
        if (DistanceToPath(x, y) < r + 9 || (x > 196 && y > 192 && x < 268) || (x > 190 && y < 40)) {
            continue;
        }
        bool tree = rng.Chance(0.35);
        if (tree) {
            Ellipse(cr, x + 1.5, y + r * 0.8, r, r * 0.45);
            Source(cr, Rgb(40, 80, 40), 0.3);
            cairo_fill(cr);
            cairo_pattern_t *g = cairo_pattern_create_radial(x - r * 0.4, y - r * 0.4, 0, x, y, r);
            Stop(g, 0, Rgb(120, 190, 90));
            Stop(g, 1, Rgb(50, 120, 60));
            Circle(cr, x, y, r);
            cairo_set_source(cr, g);
            cairo_fill(cr);
            cairo_pattern_destroy(g);
        } else {
            const Col petals[3] = {White, Rgb(255, 230, 110), Rgb(255, 180, 200)};
            Source(cr, petals[rng.Int(3)], 0.85);
            Circle(cr, x, y, 0.9);
            cairo_fill(cr);
        }
    }
    // Title plaque, top right: the map writes the level into it.
    RoundedRect(cr, 204, 6, 108, 24, 8);
    Source(cr, Rgb(255, 252, 240), 0.9);
    cairo_fill_preserve(cr);
    Source(cr, Rgb(120, 150, 200));
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    Grain(c, 1180, 0.02, 1.5);
    return c.ToImage();
}

// Draws the sun, not just its path. The rays go first and begin 0.8 outside the disc. They stand
// 45 degrees apart, so a turn of Pi / 4 gives the same picture again.
void SunPath(cairo_t *cr, double cx, double cy, double r, double rays, double turn, Col core, Col ray)
{
    for (int i = 0; i < 8; ++i) {
        double a = turn + i * Pi / 4;
        cairo_move_to(cr, cx + std::cos(a) * (r + 0.8), cy + std::sin(a) * (r + 0.8));
        cairo_line_to(cr, cx + std::cos(a) * (r + rays), cy + std::sin(a) * (r + rays));
    }
    Source(cr, ray);
    cairo_set_line_width(cr, 1.3);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
    cairo_pattern_t *g = cairo_pattern_create_radial(cx - r * 0.3, cy - r * 0.3, 0, cx, cy, r);
    Stop(g, 0, Rgb(255, 255, 220));
    Stop(g, 1, core);
    Circle(cr, cx, cy, r);
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    Source(cr, Darken(core, 0.35), 0.8);
    cairo_set_line_width(cr, 0.8);
    cairo_stroke(cr);
}

Image SmallSun()
{
    std::vector<Image> frames;
    for (int f = 0; f < 2; ++f) {
        Canvas c(14, 14);
        // The second frame turns by Pi / 8, half the space between rays, so its rays fall in the
        // gaps of the first.
        SunPath(c.Cr(), 7, 7, 3.4, 3.0 + f * 0.6, f * Pi / 8, Rgb(255, 200, 50), Rgb(255, 170, 40));
        frames.push_back(c.ToImage());
    }
    return StackFrames(frames);
}

Image ActiveSun()
{
    std::vector<Image> frames;
    for (int f = 0; f < 7; ++f) {
        Canvas c(22, 22);
        cairo_t *cr = c.Cr();
        cairo_pattern_t *glow = cairo_pattern_create_radial(11, 11, 0, 11, 11, 11);
        Stop(glow, 0, Rgb(255, 250, 200), 0.9);
        Stop(glow, 1, Rgb(255, 250, 200), 0);
        Circle(cr, 11, 11, 11);
        cairo_set_source(cr, glow);
        cairo_fill(cr);
        cairo_pattern_destroy(glow);
        // Each frame turns by Pi / 14, and a seventh step would reach Pi / 2, which looks like no
        // turn at all. The step from the last frame back to the first is therefore as large as the
        // others, while disc and rays grow from frame 0 to 6.
        SunPath(cr, 11, 11, 5.2 + 0.1 * f, 3.5 + 0.4 * f, f * Pi / 14, Rgb(255, 190, 40), Rgb(255, 150, 30));
        frames.push_back(c.ToImage());
    }
    return StackFrames(frames);
}

// A rain cloud; darkness 0 light grey .. 1 storm.
Image RainCloud(int w, int h, int frames, double darkness, bool storm)
{
    std::vector<Image> out;
    for (int f = 0; f < frames; ++f) {
        Canvas c(w, h);
        cairo_t *cr = c.Cr();
        // Seeding anew in each frame gives the same puffs every time, so the cloud stands still
        // and only rain and lightning change.
        Rng rng(121);
        double cw = w - 2;
        double ch = h * 0.62;
        auto puffs = CloudPuffs(rng, w / 2.0, ch / 2 + 0.5, cw, ch);
        for (int i = 0; i < 3; ++i) {
            double x = w * (0.3 + 0.2 * i);
            // A drop falls 1.5 per frame and wraps at 3, so two frames make a full cycle and an
            // even number of frames loops without a jump. The second drop goes from 1.7 to 0.2.
            double y = ch + 1.5 + std::fmod(f * 1.5 + i * 1.7, 3.0);
            cairo_move_to(cr, x, y);
            cairo_line_to(cr, x - 0.8, y + 2);
            Source(cr, Rgb(70, 130, 220));
            cairo_set_line_width(cr, 1);
            cairo_stroke(cr);
        }
        // Lightning shows in the odd frames, 1 and 3 of four. Like the rain it is drawn before the
        // cloud, which then covers its upper end.
        if (storm && f % 2 == 1) {
            cairo_move_to(cr, w * 0.55, ch - 1);
            cairo_line_to(cr, w * 0.42, ch + 3);
            cairo_line_to(cr, w * 0.55, ch + 3);
            cairo_line_to(cr, w * 0.45, h - 0.5);
            Source(cr, Rgb(255, 240, 120));
            cairo_set_line_width(cr, 1.2);
            cairo_stroke(cr);
        }
        Col light = Mix(Rgb(245, 248, 252), Rgb(120, 125, 145), darkness);
        Col shade = Mix(Rgb(170, 180, 200), Rgb(60, 62, 80), darkness);
        // Circles half a pixel larger than the puffs leave a dark rim around the cloud painted
        // over them. One fill for all of them keeps the 0.7 opacity even where they overlap.
        for (const Puff &p : puffs) {
            Circle(cr, p.x, p.y, p.r + 0.5);
        }
        Source(cr, Darken(shade, 0.3), 0.7);
        cairo_fill(cr);
        PaintCloud(cr, puffs, light, shade);
        out.push_back(c.ToImage());
    }
    return StackFrames(out);
}

Image MapButton()
{
    std::vector<Image> frames;
    for (int f = 0; f < 3; ++f) {
        Canvas c(52, 20);
        cairo_t *cr = c.Cr();
        if (f == 2) {
            RoundedRect(cr, 0, 0, 52, 20, 8);
            Source(cr, Rgb(255, 245, 180), 0.7);
            cairo_fill(cr);
        }
        double shift = f == 1 ? 1 : 0;
        // In frame 1 the panel's top drops by half a pixel while its height shrinks by the same,
        // so the lower edge stays at 19.5. The label moves by a full pixel.
        GlossyPanel(cr, 0.5, 0.5 + shift * 0.5, 51, 19 - shift * 0.5, 7, Rgb(240, 150, 60),
                    f == 0       ? 1.0
                        : f == 1 ? 0.82
                                 : 1.15);
        Font font{Face::SansBold, 11};
        DrawTextHalo(cr, font, std::round(26 - TextWidth(cr, font, "Play") / 2), 14 + shift, "Play", White,
                     Rgb(120, 60, 20), 1.0, 0.8);
        frames.push_back(c.ToImage());
    }
    return StackFrames(frames);
}

} // namespace

void MakeMap(AssetSet &assets)
{
    assets.Row(ClipRow::MapBackground, MapBackground());
    assets.Row(ClipRow::MapSunPlayed, SmallSun());
    assets.Row(ClipRow::MapSunCurrent, ActiveSun());
    assets.Row(ClipRow::MapRainFirst, RainCloud(14, 12, 2, 0.0, false));
    // The offsets 1 and 2 are added to the first rain row, so the two row numbers after it must
    // stay reserved for these darker clouds.
    assets.Row(ClipRow::MapRainFirst + 1, RainCloud(14, 12, 2, 0.3, false));
    assets.Row(ClipRow::MapRainFirst + 2, RainCloud(14, 12, 2, 0.55, false));
    assets.Row(ClipRow::MapStorm, RainCloud(20, 18, 4, 0.75, true));
    assets.Row(ClipRow::MapOk, MapButton());
}
