// The play screen's frame: the border along the left and top, the tree whose
// branch carries the seven slots, the panel behind the buttons, the grass and
// ground strip; and the main window's buttons, logo and score boxes.

#include "Families.h"
#include "Paint.h"
#include "Text.h"

#include "clips/ClipTable.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr double Pi = 3.14159265358979323846;

// Slot points of the tree (top-left of a drop resting there), colour 0..6.
const double SlotX[7] = {223, 232, 240, 244, 248, 250, 254};
const double SlotY[7] = {72, 90, 108, 124, 142, 160, 178};

const Col Bark = Rgb(122, 88, 62);
const Col Leaf = Rgb(86, 160, 72);

// Trunk centre line from the ground up into the crown; x at a given y.
double TrunkX(double y)
{
    // A gentle curve bending left toward the top, right of the slots.
    const double t = (214 - y) / 170.0;
    return 273 - 30 * t * t - 4 * t;
}

double TrunkWidth(double y)
{
    return 5 + 7 * std::clamp((y - 40) / 170.0, 0.0, 1.0);
}

void LeafShape(cairo_t *cr, double x, double y, double len, double angle, Col c, double alpha = 1.0)
{
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rotate(cr, angle);
    cairo_move_to(cr, 0, 0);
    cairo_curve_to(cr, len * 0.3, -len * 0.35, len * 0.75, -len * 0.3, len, 0);
    cairo_curve_to(cr, len * 0.75, len * 0.3, len * 0.3, len * 0.35, 0, 0);
    cairo_close_path(cr);
    cairo_pattern_t *g = cairo_pattern_create_linear(0, -len * 0.3, 0, len * 0.3);
    Stop(g, 0, Lighten(c, 0.3), alpha);
    Stop(g, 1, Darken(c, 0.15), alpha);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    cairo_restore(cr);
}

// A rounded wooden bar from (x0, y0) to (x1, y1), lit from the upper left.
void Branch(cairo_t *cr, double x0, double y0, double x1, double y1, double w0, double w1)
{
    double dx = x1 - x0;
    double dy = y1 - y0;
    double len = std::sqrt(dx * dx + dy * dy);
    if (len < 0.01) {
        return;
    }
    double nx = -dy / len;
    double ny = dx / len;
    cairo_move_to(cr, x0 + nx * w0 / 2, y0 + ny * w0 / 2);
    cairo_line_to(cr, x1 + nx * w1 / 2, y1 + ny * w1 / 2);
    cairo_line_to(cr, x1 - nx * w1 / 2, y1 - ny * w1 / 2);
    cairo_line_to(cr, x0 - nx * w0 / 2, y0 - ny * w0 / 2);
    cairo_close_path(cr);
    double mx = (x0 + x1) / 2;
    double my = (y0 + y1) / 2;
    double w = std::max(w0, w1);
    // Light falls from the upper left: the side facing it is lighter.
    double sx = nx;
    double sy = ny;
    if (sx + sy > 0) {
        sx = -sx;
        sy = -sy;
    }
    cairo_pattern_t *g =
        cairo_pattern_create_linear(mx + sx * w / 2, my + sy * w / 2, mx - sx * w / 2, my - sy * w / 2);
    Stop(g, 0, Lighten(Bark, 0.35));
    Stop(g, 0.45, Bark);
    Stop(g, 1, Darken(Bark, 0.35));
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    Circle(cr, x1, y1, w1 / 2);
    Source(cr, Bark);
    cairo_fill(cr);
}

// The border, the tree and the panel on one transparent 320 x 240 layer,
// from which the frame pieces are cut.
Image FrameLayer()
{
    Canvas canvas(320, 240);
    cairo_t *cr = canvas.Cr();
    Rng rng(61);

    // Panel behind the buttons: frosted glass with a light rim.
    {
        Canvas panel(320, 240);
        cairo_t *p = panel.Cr();
        RoundedRect(p, 262, -10, 70, 232, 9);
        cairo_pattern_t *g = cairo_pattern_create_linear(262, 0, 320, 0);
        Stop(g, 0, Rgb(255, 252, 240), 0.62);
        Stop(g, 1, Rgb(236, 246, 255), 0.5);
        cairo_set_source(p, g);
        cairo_fill_preserve(p);
        cairo_pattern_destroy(g);
        Source(p, White, 0.85);
        cairo_set_line_width(p, 1.2);
        cairo_stroke(p);
        RoundedRect(p, 263.5, -10, 70, 232, 8);
        Source(p, Rgb(120, 140, 170), 0.25);
        cairo_set_line_width(p, 0.8);
        cairo_stroke(p);
        canvas.Draw(panel, 0, 0);
    }

    // Border along the left and the top: a slim branch with leaves.
    Branch(cr, 2.5, 212, 2.5, 8, 5, 4.5);
    Branch(cr, 2, 2.5, 262, 2.5, 4.5, 4);
    cairo_move_to(cr, 0, 14);
    cairo_curve_to(cr, 0, 4, 4, 0, 14, 0);
    cairo_line_to(cr, 14, 5);
    cairo_curve_to(cr, 8, 5, 5, 8, 5, 14);
    cairo_close_path(cr);
    Source(cr, Bark);
    cairo_fill(cr);
    for (double y = 18; y < 205; y += rng.Range(13, 19)) {
        double a = rng.Range(-0.5, 0.5);
        LeafShape(cr, 4, y, rng.Range(5, 7.5), a, Mix(Leaf, Rgb(150, 200, 90), rng.Unit()));
    }
    for (double x = 16; x < 258; x += rng.Range(12, 20)) {
        double a = Pi / 2 + rng.Range(-0.7, 0.7);
        LeafShape(cr, x, 4, rng.Range(5, 7.5), a, Mix(Leaf, Rgb(150, 200, 90), rng.Unit()));
        if (rng.Chance(0.25)) {
            Source(cr, rng.Chance(0.5) ? Rgb(255, 240, 250) : Rgb(255, 214, 120));
            Circle(cr, x + 3, 3, 1.3);
            cairo_fill(cr);
        }
    }

    // Tree: trunk from the ground into the crown.
    for (double y = 216; y > 44; y -= 2) {
        Branch(cr, TrunkX(y), y, TrunkX(y - 2.5), y - 2.5, TrunkWidth(y), TrunkWidth(y - 2.5));
    }
    // Bark texture: a few darker strokes along the trunk.
    for (int i = 0; i < 26; ++i) {
        double y = rng.Range(60, 205);
        double x = TrunkX(y) + rng.Range(-0.3, 0.3) * TrunkWidth(y);
        cairo_move_to(cr, x, y);
        cairo_line_to(cr, TrunkX(y - 6) + (x - TrunkX(y)), y - 6);
        Source(cr, Darken(Bark, 0.4), 0.45);
        cairo_set_line_width(cr, 0.8);
        cairo_stroke(cr);
    }
    // A twig to each slot; the drop rests on its end.
    for (int c = 0; c < 7; ++c) {
        double ex = SlotX[c] + 8;
        double ey = SlotY[c] + 14;
        double ty = ey + 6;
        double tx = TrunkX(ty);
        Branch(cr, tx, ty, ex, ey, 3.2, 1.8);
        LeafShape(cr, (tx + ex) / 2, (ty + ey) / 2 + 1, 6, Pi * 0.62, Mix(Leaf, Rgb(150, 205, 90), 0.4));
    }
    // The crown around the ring of skipped colours.
    {
        Canvas crown(320, 240);
        cairo_t *k = crown.Cr();
        const double cx = 246;
        const double cy = 38;
        struct Clump {
            double x;
            double y;
            double r;
        };
        std::vector<Clump> clumps;
        for (int i = 0; i < 24; ++i) {
            double a = rng.Range(0, 2 * Pi);
            double d = rng.Range(6, 23);
            clumps.push_back(Clump{cx + std::cos(a) * d * 1.15, cy + std::sin(a) * d * 0.95, rng.Range(7, 10.5)});
        }
        // Shadowed masses first, then sunlit leaves on their upper left.
        for (const Clump &c : clumps) {
            cairo_pattern_t *g = cairo_pattern_create_radial(c.x - c.r * 0.4, c.y - c.r * 0.5, 0, c.x, c.y, c.r);
            Stop(g, 0, Lighten(Mix(Leaf, Rgb(120, 190, 80), 0.5), 0.15));
            Stop(g, 1, Darken(Leaf, 0.12));
            Circle(k, c.x, c.y, c.r);
            cairo_set_source(k, g);
            cairo_fill(k);
            cairo_pattern_destroy(g);
        }
        for (const Clump &c : clumps) {
            for (int j = 0; j < 5; ++j) {
                double a = rng.Range(0, 2 * Pi);
                double d = rng.Range(0, c.r * 0.7);
                double x = c.x + std::cos(a) * d;
                double y = c.y + std::sin(a) * d;
                double lit = std::clamp(0.5 - (x - cx) / 60 - (y - cy) / 50, 0.0, 1.0);
                Col col = Mix(Leaf, Rgb(185, 230, 110), lit * rng.Range(0.6, 1.0));
                LeafShape(k, x, y, rng.Range(4.5, 6.5), rng.Range(0, 2 * Pi), col, 0.95);
            }
        }
        // Blossoms.
        for (int i = 0; i < 12; ++i) {
            double a = rng.Range(0, 2 * Pi);
            double d = rng.Range(10, 28);
            Source(k, rng.Chance(0.5) ? Rgb(255, 236, 244) : Rgb(255, 250, 220), 0.95);
            Circle(k, cx + std::cos(a) * d * 1.1, cy + std::sin(a) * d * 0.9, 1.4);
            cairo_fill(k);
        }
        // A darker hollow where the ring's drops rest.
        cairo_pattern_t *hollow = cairo_pattern_create_radial(249, 42, 4, 249, 42, 20);
        Stop(hollow, 0, Darken(Leaf, 0.4), 0.3);
        Stop(hollow, 1, Darken(Leaf, 0.45), 0.0);
        cairo_set_source(k, hollow);
        cairo_set_operator(k, CAIRO_OPERATOR_ATOP);
        cairo_paint(k);
        cairo_pattern_destroy(hollow);
        crown.Blur(0.3);
        canvas.Draw(crown, 0, 0);
    }
    return canvas.ToImage();
}

// The grass and ground strip in front of the drops, from y 210. The drops of
// the bottom row end at y 225: the turf may hide only their lowest 4 pixels
// (from y 222), and the soil below y 226 carries the bar of number boxes.
Image GroundStrip()
{
    Canvas canvas(320, 30);
    cairo_t *cr = canvas.Cr();
    Rng rng(63);
    const double turf = 14.5;  // top of the turf, y 224.5
    const double tallest = 12; // no blade rises above y 222
    cairo_move_to(cr, 0, 30);
    for (int x = 0; x <= 320; x += 4) {
        cairo_line_to(cr, x, turf + 0.5 * std::sin(x * 0.09) + 0.4 * std::sin(x * 0.23 + 1));
    }
    cairo_line_to(cr, 320, 30);
    cairo_close_path(cr);
    cairo_pattern_t *g = cairo_pattern_create_linear(0, turf - 1, 0, 30);
    Stop(g, 0, Rgb(98, 168, 70));
    Stop(g, 0.12, Rgb(74, 134, 54));
    Stop(g, 0.2, Rgb(118, 90, 60));
    Stop(g, 1, Rgb(84, 62, 44));
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    // Pebbles and soil texture.
    for (int i = 0; i < 70; ++i) {
        double x = rng.Range(0, 320);
        double y = rng.Range(turf + 4, 29);
        Source(cr, rng.Chance(0.5) ? Rgb(150, 120, 90) : Rgb(70, 50, 36), rng.Range(0.3, 0.6));
        Ellipse(cr, x, y, rng.Range(0.6, 1.6), rng.Range(0.5, 1.0));
        cairo_fill(cr);
    }
    // Blades: short and dense along the turf's edge.
    for (int i = 0; i < 640; ++i) {
        double x = rng.Range(-2, 322);
        double base = turf + 1.5 + rng.Range(0, 1);
        double h = std::min(base - tallest, rng.Chance(0.2) ? rng.Range(3.2, 4.5) : rng.Range(1.5, 3.2));
        double lean = rng.Range(-1.6, 1.6);
        Col c = Mix(Rgb(70, 140, 52), Rgb(150, 210, 90), rng.Unit());
        cairo_move_to(cr, x - 0.8, base);
        cairo_curve_to(cr, x - 0.4, base - h * 0.5, x + lean * 0.6, base - h * 0.8, x + lean, base - h);
        cairo_curve_to(cr, x + lean * 0.5, base - h * 0.7, x + 0.5, base - h * 0.4, x + 0.8, base);
        cairo_close_path(cr);
        Source(cr, c, 0.95);
        cairo_fill(cr);
    }
    // Small flowers in the grass.
    for (int i = 0; i < 16; ++i) {
        double x = rng.Range(4, 316);
        double y = turf + rng.Range(-0.8, 0.6);
        Source(cr, rng.Chance(0.5) ? Rgb(255, 250, 235) : Rgb(255, 220, 90));
        for (int p = 0; p < 5; ++p) {
            Circle(cr, x + 1.0 * std::cos(p * 1.2566), y + 1.0 * std::sin(p * 1.2566), 0.7);
        }
        cairo_fill(cr);
        Source(cr, Rgb(240, 170, 40));
        Circle(cr, x, y, 0.5);
        cairo_fill(cr);
    }
    // Nothing above the tallest blade.
    Image image = canvas.ToImage();
    for (int y = 0; y < int(tallest); ++y) {
        for (int x = 0; x < image.w; ++x) {
            image.At(x, y)[3] = 0;
        }
    }
    return image;
}

// A button picture: normal, pressed and highlighted frames side by side.
Image ButtonFrames(int w, int h, const std::string &label, Col base, double fontSize = 8)
{
    std::vector<Image> frames;
    for (int f = 0; f < 3; ++f) {
        Canvas c(w, h);
        cairo_t *cr = c.Cr();
        double brightness = f == 0 ? 1.0 : f == 1 ? 0.82 : 1.18;
        double shift = f == 1 ? 1 : 0;
        if (f == 2) {
            // A soft glow behind the highlighted button.
            RoundedRect(cr, 0, 0, w, h, h / 2.0);
            Source(cr, Rgb(255, 250, 200), 0.5);
            cairo_fill(cr);
        }
        GlossyPanel(cr, 0.5, 0.5 + shift * 0.5, w - 1, h - 1 - shift * 0.5, (h - 1) / 2.0, base, brightness);
        Font font{Face::SansBold, fontSize};
        double tw = TextWidth(cr, font, label);
        double baseline = std::round(h / 2.0 + fontSize * 0.36) + shift;
        DrawTextHalo(cr, font, std::round((w - tw) / 2), baseline, label, White, Darken(base, 0.55), 1.0, 0.7);
        frames.push_back(c.ToImage());
    }
    return StackFrames(frames);
}

// The game's logo: a drop under a small rainbow with the title.
Image LogoFrame(int variant)
{
    const int w = 52;
    const int h = 30;
    Canvas c(w, h);
    cairo_t *cr = c.Cr();
    double glow = variant == 2 ? 1.0 : 0.0;
    double shift = variant == 1 ? 1.0 : 0.0;
    cairo_translate(cr, 0, shift);
    // Soft backing so the logo reads on any sky.
    RoundedRect(cr, 1, 1, w - 2, h - 2 - shift, 7);
    cairo_pattern_t *bg = cairo_pattern_create_linear(0, 0, 0, h);
    Stop(bg, 0, White, 0.82 + 0.15 * glow);
    Stop(bg, 1, Rgb(225, 240, 255), 0.7 + 0.2 * glow);
    cairo_set_source(cr, bg);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(bg);
    Source(cr, variant == 2 ? Rgb(255, 210, 90) : Rgb(140, 170, 210), 0.9);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    // A rainbow arc over the title, with a drop on each side of "Drops".
    for (int k = 0; k < 7; ++k) {
        cairo_new_path(cr);
        cairo_arc(cr, 26, 17, 21 - k * 1.25, Pi * 1.08, Pi * 1.92);
        Source(cr, DropColour(k), 0.9);
        cairo_set_line_width(cr, 1.3);
        cairo_stroke(cr);
    }
    for (int side = 0; side < 2; ++side) {
        double x = side == 0 ? 9 : 43;
        DropPath(cr, x, 25, 2.8, 3.0, 19.5);
        cairo_pattern_t *d = cairo_pattern_create_radial(x - 1, 24, 0.3, x, 25, 3.6);
        Stop(d, 0, Rgb(210, 244, 255));
        Stop(d, 1, Rgb(40, 130, 220));
        cairo_set_source(cr, d);
        cairo_fill(cr);
        cairo_pattern_destroy(d);
    }
    Font title{Face::SansBold, 8.6};
    DrawTextCentred(cr, title, 26, 18, "Rainbow", Rgb(60, 80, 160));
    DrawTextCentred(cr, title, 26, 27.5, "Drops", Rgb(30, 120, 200));
    return c.ToImage();
}

// A dark rounded pill with a light rim, behind light digits.
void NumberPill(cairo_t *cr, double x, double y, double w, double h)
{
    RoundedRect(cr, x, y, w, h, h / 2);
    cairo_pattern_t *g = cairo_pattern_create_linear(0, y - 0.5, 0, y + h + 0.5);
    Stop(g, 0, Rgb(88, 70, 140), 0.92);
    Stop(g, 1, Rgb(40, 32, 80), 0.92);
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    Source(cr, Rgb(255, 236, 170), 0.85);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
}

// Number box frames: frame n is shaped for n + 1 digits, centred in 48 x 14,
// the height of the bar below the field's bottom row.
Image ScoreBoxes()
{
    std::vector<Image> frames;
    for (int n = 0; n < 6; ++n) {
        Canvas c(48, 14);
        cairo_t *cr = c.Cr();
        double bw = std::min(47.0, 11.0 + 7.0 * (n + 1));
        double x = std::floor((48 - bw) / 2) + 0.5;
        NumberPill(cr, x, 0.5, bw, 13);
        RoundedRect(cr, x + 2, 2, bw - 4, 4, 2);
        Source(cr, White, 0.18);
        cairo_fill(cr);
        frames.push_back(c.ToImage());
    }
    return StackFrames(frames);
}

// The pill in the middle of the ring of skipped colours that shows how many
// of the six colours a win needs it holds: a small number box.
Image RingCountBox()
{
    Canvas c(20, 11);
    NumberPill(c.Cr(), 0.5, 0.5, 19, 10);
    return c.ToImage();
}

} // namespace

void MakeFrame(AssetSet &assets)
{
    const Image layer = FrameLayer();
    assets.Row(ClipRow::FrameTopLeft, Crop(layer, 0, 0, 69, 127));
    assets.Row(ClipRow::FrameLeft, Crop(layer, 0, 127, 14, 83));
    assets.Row(ClipRow::FrameTop, Crop(layer, 69, 0, 145, 12));
    assets.Row(ClipRow::FrameCrown, Crop(layer, 214, 0, 106, 127));
    assets.Row(ClipRow::FrameBottomRight, Crop(layer, 239, 127, 81, 83));
    assets.Row(ClipRow::FrameGround, GroundStrip());

    const Col green = Rgb(70, 160, 110);
    assets.Row(ClipRow::NewGameButton, ButtonFrames(34, 14, "New", green));
    assets.Row(ClipRow::OptionsButton, ButtonFrames(42, 14, "Options", green));
    assets.Row(ClipRow::DemoButton, ButtonFrames(34, 14, "Demo", green));
    assets.Row(ClipRow::HelpButton, ButtonFrames(36, 14, "Help", green));
    assets.Row(ClipRow::QuitButton, ButtonFrames(30, 14, "Quit", Rgb(200, 110, 80)));

    assets.Row(ClipRow::LogoButton, StackFrames({LogoFrame(0), LogoFrame(1), LogoFrame(2)}));
    assets.Row(ClipRow::ScoreFrames, ScoreBoxes());
    assets.Row(ClipRow::RingCount, RingCountBox());
}
