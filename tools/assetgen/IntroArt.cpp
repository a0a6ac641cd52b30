// The intro screen: its background with a leaf from which a large drop hangs,
// the drop's 24 frames, the title and tagline, and the studio pictures.

#include "Families.h"
#include "Landscape.h"
#include "Paint.h"
#include "Text.h"

#include <cmath>
#include <vector>

namespace {

constexpr double Pi = 3.14159265358979323846;
// The intro drop's clip starts at (79, 81); its frames are 48 x 40 and the
// leaf tip it hangs from is at the frame's top centre.
constexpr int DropFrameW = 48;
constexpr int DropFrameH = 40;
// 24 is half of DropFrameW and equals cx in IntroDropFrame. The background leaf and the drop
// frames meet only while these agree.
constexpr double LeafTipX = 79 + 24;
constexpr double LeafTipY = 81;

const Col Water = Rgb(70, 150, 230);

void WaterBody(cairo_t *cr, double cx, double cy, double rx, double ry, double tipY)
{
    DropPath(cr, cx, cy, rx, ry, tipY);
    // The bright centre is shifted up and left, matching the highlight drawn last. The gradient,
    // inner rainbow and highlight are placed from cx, cy, rx and ry, so they follow the drop as it
    // grows or squashes.
    cairo_pattern_t *g =
        cairo_pattern_create_radial(cx - rx * 0.35, cy - ry * 0.3, 0.5, cx, cy, std::max(rx, ry) * 1.2);
    Stop(g, 0, Rgb(225, 248, 255), 0.95);
    Stop(g, 0.55, Lighten(Water, 0.35), 0.9);
    Stop(g, 1, Darken(Water, 0.15), 0.95);
    cairo_set_source(cr, g);
    // Keeps the path, because the outline below strokes the same shape.
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    Source(cr, Darken(Water, 0.45), 0.9);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    // A small rainbow caught inside, and the highlight.
    for (int k = 0; k < 7; ++k) {
        cairo_new_path(cr);
        // With y pointing down, 1.1 to 1.9 pi runs over the top of the circle. Radii shrink from
        // 0.55 to 0.25 of rx, the first colour outermost.
        cairo_arc(cr, cx + rx * 0.15, cy + ry * 0.55, rx * (0.55 - k * 0.05), Pi * 1.1, Pi * 1.9);
        Source(cr, DropColour(k), 0.45);
        cairo_set_line_width(cr, std::max(0.5, rx * 0.05));
        cairo_stroke(cr);
    }
    cairo_save(cr);
    cairo_translate(cr, cx - rx * 0.42, cy - ry * 0.38);
    cairo_rotate(cr, -0.6);
    Ellipse(cr, 0, 0, rx * 0.3, ry * 0.17);
    // The path is not part of Cairo's saved state, so the tilted ellipse survives the restore and
    // is filled below without the rotation affecting later drawing.
    cairo_restore(cr);
    Source(cr, White, 0.9);
    cairo_fill(cr);
}

// Frames: 0..10 the drop swells at the leaf tip, 11, 12 and 15 falling, 13 and
// 14 squashed on landing, 16 rebounding, 17..23 the splash dying away.
Image IntroDropFrame(int f)
{
    Canvas c(DropFrameW, DropFrameH);
    cairo_t *cr = c.Cr();
    const double cx = 24;
    if (f <= 10) {
        double t = f / 10.0;
        // The radius grows from 2.5 in frame 0 to 9.5 in frame 10, while the centre sinks from 4.5
        // to about 13.9. The tip stays at y = 0, so the neck stretches as the drop gets heavier.
        double r = 2.5 + 7.0 * t;
        // Frames 8, 9 and 10 alternate between wider and narrower, with the height changing the
        // opposite way by half as much, which makes the full drop tremble.
        double wobble = f >= 8 ? (f % 2 == 0 ? 0.6 : -0.6) : 0;
        double cy = 2 + r * (1.0 + 0.25 * t);
        // The neck to the leaf tip.
        WaterBody(cr, cx, cy, r + wobble, r - wobble * 0.5, 0);
    } else if (f == 11 || f == 12 || f == 15) {
        double sx = f == 11 ? 1.0 : f == 12 ? 0.9 : 1.06;
        double sy = f == 11 ? 1.0 : f == 12 ? 1.12 : 0.94;
        // The body's centre stays at y = 17 in all three falling frames; only its proportions
        // change. The tip sits above the body by 8 * sy, which in frame 12 puts it at -2.6, just
        // outside the frame.
        WaterBody(cr, cx, 17, 9 * sx, 9.5 * sy, 17 - 9.5 * sy - 8 * sy);
    } else if (f == 13 || f == 14 || f == 16) {
        double sx = f == 13 ? 1.25 : f == 14 ? 1.6 : 0.85;
        double sy = f == 13 ? 0.75 : f == 14 ? 0.5 : 1.15;
        double ry = 9.5 * sy;
        // Placing the centre at 33 - ry keeps the bottom on y = 33 however flat the drop is. In
        // frame 14, ry is 4.75 and the centre is at 28.25.
        WaterBody(cr, cx, 33 - ry, 9 * sx, ry, 33 - 2 * ry - 6 * sy);
    } else {
        // Splash: a crown of droplets that rise, fall and fade into ripples.
        double t = (f - 17) / 6.0;
        // Stays at 1 until t = 0.5, then falls to 0.2 in the last frame, so the ripple is still
        // faintly visible at the end.
        double fade = 1.0 - std::max(0.0, t - 0.5) * 1.6;
        Ellipse(cr, cx, 34, 8 + 14 * t, 2 + 1.5 * t);
        Source(cr, Lighten(Water, 0.4), 0.55 * fade);
        cairo_set_line_width(cr, 1.2);
        cairo_stroke(cr);
        // Droplets appear in frames 17 to 21; the last two frames hold the ripple alone.
        if (t < 0.8) {
            for (int i = 0; i < 7; ++i) {
                // Spreads seven droplets from 0.1 to 0.9 pi, left to right, so the middle ones
                // rise highest.
                double a = Pi * (0.1 + 0.8 * i / 6.0);
                double dist = 6 + 16 * t;
                double x = cx - std::cos(a) * dist;
                // A parabola in t that peaks near t = 0.38. The middle droplet then stands about
                // 10 pixels above y = 33.
                double lift = std::sin(a) * (14 * t - 14 * t * t * 1.3) + 2;
                double y = 33 - std::max(0.0, lift * 2.2);
                Circle(cr, x, y, 1.8 - t);
                Source(cr, i % 2 == 0 ? Lighten(Water, 0.3) : DropColour(i), 0.85 * fade);
                cairo_fill(cr);
            }
        }
        // What is left of the drop's body, shrinking over frames 17 to 19.
        if (t < 0.35) {
            Ellipse(cr, cx, 32, 10 - 10 * t, 3);
            Source(cr, Lighten(Water, 0.2), 0.8);
            cairo_fill(cr);
        }
    }
    return c.ToImage();
}

Image IntroBackground()
{
    // Level 8 of 52 supplies the sky colours, grass and remaining switches; the fields set below
    // fix the composition. The seed steers the clouds, hills and flowers, so changing it alters
    // the scene behind the branch.
    LandscapeStyle style = LevelStyle(8, 52);
    style.seed = 77;
    style.sunX = 36;
    style.sunY = 30;
    style.sunDisc = true;
    style.clouds = 3;
    style.mountains = true;
    style.hillTop = 150;
    style.meadowY = 196;
    Image land = PaintLandscape(style, 320, 240);
    Canvas c(land);
    cairo_t *cr = c.Cr();
    // A big soft rainbow over the meadow.
    for (int k = 0; k < 7; ++k) {
        cairo_new_path(cr);
        cairo_arc(cr, 200, 230, 150 - k * 5, Pi * 1.05, Pi * 1.95);
        Source(cr, DropColour(k), 0.45);
        // Slightly wider than the 5 pixel step between radii, so neighbouring bands overlap and no
        // gaps show.
        cairo_set_line_width(cr, 5.2);
        cairo_stroke(cr);
    }
    // A branch reaching in from the upper left, ending in the leaf the drop hangs from.
    cairo_move_to(cr, -5, 36);
    cairo_curve_to(cr, 30, 44, 60, 52, LeafTipX - 16, 66);
    Source(cr, Rgb(110, 80, 58));
    cairo_set_line_width(cr, 4);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
    // Draws a leaf with its base at (x, y) and its tip len away along angle. Since y points down,
    // a negative angle points the leaf upwards.
    auto leaf = [&](double x, double y, double len, double angle, Col col) {
        cairo_save(cr);
        cairo_translate(cr, x, y);
        cairo_rotate(cr, angle);
        cairo_move_to(cr, 0, 0);
        cairo_curve_to(cr, len * 0.3, -len * 0.4, len * 0.8, -len * 0.3, len, 0);
        cairo_curve_to(cr, len * 0.8, len * 0.3, len * 0.3, len * 0.4, 0, 0);
        cairo_close_path(cr);
        cairo_pattern_t *g = cairo_pattern_create_linear(0, -len * 0.35, 0, len * 0.35);
        Stop(g, 0, Lighten(col, 0.3));
        Stop(g, 1, Darken(col, 0.2));
        cairo_set_source(cr, g);
        cairo_fill(cr);
        cairo_pattern_destroy(g);
        cairo_move_to(cr, 0, 0);
        cairo_line_to(cr, len * 0.95, 0);
        Source(cr, Darken(col, 0.3), 0.6);
        cairo_set_line_width(cr, 0.7);
        cairo_stroke(cr);
        cairo_restore(cr);
    };
    leaf(20, 40, 16, -0.9, Rgb(100, 170, 80));
    leaf(44, 47, 14, 0.9, Rgb(120, 185, 80));
    leaf(62, 54, 15, -1.0, Rgb(90, 160, 75));
    // The leaf whose tip is exactly where the drop forms.
    const double len = 20;
    // The direction from the branch's end at (87, 66) to the leaf tip at (103, 81). That distance
    // is about 21.9, so a leaf of length 20 starts some 2 pixels on, at the edge of the branch's
    // round cap.
    const double angle = std::atan2(15.0, 16.0);
    leaf(LeafTipX - len * std::cos(angle), LeafTipY - len * std::sin(angle), len, angle, Rgb(110, 180, 85));
    return c.ToImage();
}

// The title along the bottom right, in rainbow letters.
Image TitleBand()
{
    Canvas c(320, 60);
    cairo_t *cr = c.Cr();
    Font font{Face::SansBold, 24};
    const std::string title = "Rainbow Drops";
    // Right-aligns the title at x = 316. The gradient below spans the same x to 316, so the
    // colours run across the whole title.
    double x = 316 - TextWidth(cr, font, title);
    double y = 44;
    // The shadow needs its own canvas because Blur works on a whole surface and would soften the
    // letters too.
    Canvas shadow(320, 60);
    TextOutline(shadow.Cr(), font, x + 1.5, y + 2, title);
    cairo_set_line_width(shadow.Cr(), 4);
    Source(shadow.Cr(), Rgb(30, 40, 90), 0.45);
    cairo_stroke_preserve(shadow.Cr());
    cairo_fill(shadow.Cr());
    shadow.Blur(2);
    c.Draw(shadow, 0, 0);
    TextOutline(cr, font, x, y, title);
    cairo_set_line_width(cr, 3.5);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    Source(cr, White);
    // The white stroke goes first and the fill covers its inner half, leaving a rim of about 1.75
    // pixels outside the letters.
    cairo_stroke_preserve(cr);
    cairo_pattern_t *g = cairo_pattern_create_linear(x, 0, 316, 0);
    for (int k = 0; k < 7; ++k) {
        Stop(g, k / 6.0, Darken(DropColour(k), 0.05));
    }
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    DrawTextHalo(cr, Font{Face::SansBold, 9}, x + 2, 56, "a puzzle of colours and rain", Rgb(40, 60, 120), White, 1.5,
                 0.9);
    return c.ToImage();
}

Image Tagline()
{
    Canvas c(62, 52);
    cairo_t *cr = c.Cr();
    RoundedRect(cr, 1, 1, 60, 50, 9);
    Source(cr, Rgb(255, 253, 244), 0.88);
    cairo_fill_preserve(cr);
    Source(cr, Rgb(130, 160, 210));
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    const Font f{Face::SansBold, 8.5};
    DrawTextCentred(cr, f, 31, 15, "Catch", Ink);
    DrawTextCentred(cr, f, 31, 27, "the colours", Ink);
    DrawTextCentred(cr, f, 31, 39, "of the rain", Ink);
    for (int k = 0; k < 7; ++k) {
        // Centres run from x = 13 to 49, symmetrical about the text centre at 31.
        Circle(cr, 13 + k * 6, 45, 1.5);
        Source(cr, DropColour(k));
        cairo_fill(cr);
    }
    return c.ToImage();
}

// The studio's emblem: a tansy flower.
void Tansy(cairo_t *cr, double cx, double cy, double r)
{
    for (int i = 0; i < 7; ++i) {
        double a = i * 2 * Pi / 7;
        double x = cx + std::cos(a) * r * 0.6;
        double y = cy + std::sin(a) * r * 0.6;
        cairo_pattern_t *g = cairo_pattern_create_radial(x - r * 0.1, y - r * 0.1, 0, x, y, r * 0.45);
        Stop(g, 0, Rgb(255, 240, 120));
        Stop(g, 1, Rgb(230, 170, 20));
        Circle(cr, x, y, r * 0.42);
        cairo_set_source(cr, g);
        cairo_fill(cr);
        cairo_pattern_destroy(g);
    }
    // Drawn last to cover the inner parts of the ring. The outer circles reach 1.02 * r from the
    // centre, so the small logo's r of 8 just fits its 20 pixel height.
    Circle(cr, cx, cy, r * 0.45);
    Source(cr, Rgb(250, 200, 40));
    cairo_fill(cr);
}

Image StudioSplash()
{
    Canvas c(320, 240);
    cairo_t *cr = c.Cr();
    cairo_pattern_t *g = cairo_pattern_create_radial(160, 110, 10, 160, 120, 220);
    Stop(g, 0, Rgb(255, 252, 236));
    Stop(g, 1, Rgb(190, 220, 245));
    cairo_set_source(cr, g);
    cairo_paint(cr);
    cairo_pattern_destroy(g);
    Tansy(cr, 160, 100, 30);
    DrawTextCentred(cr, Font{Face::SerifBold, 20}, 160, 165, "Tansy Games", Rgb(90, 110, 60));
    DrawTextCentred(cr, Font{Face::Sans, 10}, 160, 185, "presents", Rgb(90, 110, 60));
    return c.ToImage();
}

Image StudioSmall()
{
    Canvas c(64, 20);
    cairo_t *cr = c.Cr();
    Tansy(cr, 10, 10, 8);
    DrawText(cr, Font{Face::SansBold, 8.5}, 21, 13.5, "Tansy", Rgb(90, 110, 60));
    return c.ToImage();
}

} // namespace

void MakeIntro(AssetSet &assets)
{
    assets.Row(ClipRow::IntroBackground, IntroBackground());
    assets.Row(ClipRow::IntroBrandLogo, StudioSplash());
    assets.Row(ClipRow::SmallLogo, StudioSmall());
    assets.Row(ClipRow::IntroBrandText, TitleBand());
    assets.Row(ClipRow::IntroText, Tagline());
    std::vector<Image> frames;
    // The count has to match the frames IntroDropFrame knows: frame 24 would enter the splash
    // branch with its fade below zero. The strip comes out 1152 x 40.
    for (int f = 0; f < 24; ++f) {
        frames.push_back(IntroDropFrame(f));
    }
    assets.Row(ClipRow::IntroDrop, StackFrames(frames));
}
