// The drops: every look of the seven colour drops (18 x 16 frames), the three
// bonus objects, the satellite balls, the mist, the rain carrier and the
// tree's slot markers.

#include "Families.h"
#include "Paint.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr double Pi = 3.14159265358979323846;
constexpr int DropW = 18;
constexpr int DropH = 16;
// Size of a drop in the ring of skipped colours against a field drop.
constexpr double RingDropScale = 0.64;

// How one frame shows a drop. Scaling keeps the bottom centre in place.
struct DropLook {
    // The defaults give the plain drop at rest, so each animation below sets just the fields that
    // differ from it.
    double sx = 1;
    double sy = 1;
    double dx = 0;
    double dy = 0;
    // In radians, clockwise when positive, about the bottom centre like the scaling.
    double angle = 0;
    double brightness = 1;
    double desaturate = 0;
    double glow = 0; // 0..1: a bright rim and halo
    double symbolAlpha = 0.95;
    double sparkle = 0; // a twinkle at the highlight
};

// Colour-blind help: a distinct symbol for each colour.
void SymbolPath(cairo_t *cr, int colour, double x, double y)
{
    // Adds only the outline, centred near x and y; the caller sets the fill rule and the colour,
    // and fills. Colour 6 and values outside the range get the star.
    switch (colour) {
    case 0: // dot
        Circle(cr, x, y, 2.0);
        break;
    case 1: // ring
        Circle(cr, x, y, 2.7);
        // Both circles lie in one path, and the inner one becomes a hole only under the even-odd
        // rule that PaintDrop sets for this colour.
        Circle(cr, x, y, 1.3);
        break;
    case 2: // bar
        cairo_rectangle(cr, x - 3.0, y - 1.0, 6.0, 2.0);
        break;
    case 3: // cross
        cairo_rectangle(cr, x - 3.0, y - 0.9, 6.0, 1.8);
        cairo_rectangle(cr, x - 0.9, y - 3.0, 1.8, 6.0);
        break;
    case 4: // triangle
        cairo_move_to(cr, x, y - 3.0);
        cairo_line_to(cr, x + 3.1, y + 2.3);
        cairo_line_to(cr, x - 3.1, y + 2.3);
        cairo_close_path(cr);
        break;
    case 5: // square
        cairo_rectangle(cr, x - 2.2, y - 2.2, 4.4, 4.4);
        break;
    default: // star
        StarPath(cr, x, y + 0.3, 3.4, 1.45);
        break;
    }
}

void PaintDrop(cairo_t *cr, int colour, const DropLook &look)
{
    // The whole drop is shaded from this one colour, so a frame's greying and brightness reach the
    // rim, the body, the glow and the symbol's shadow alike.
    Col base = Scale(Desaturate(DropColour(colour), look.desaturate), look.brightness);
    // The body's bottom is cy + ry = 9.6 + 6.1 = 15.7, which is the fixed point used in the
    // transformation below. Changing one of these means changing 15.7 as well, here and in
    // RingDropFrame.
    const double cx = 9;
    const double cy = 9.6;
    const double rx = 7.0;
    const double ry = 6.1;
    const double tip = 0.9;
    cairo_save(cr);
    // Cairo applies the last call first: the bottom centre moves to the origin, then the drop is
    // scaled, turned and put back with its offset. With sy 0.5 the tip at 0.9 ends at 15.7 - 14.8
    // * 0.5 = 8.3, while the bottom stays at 15.7.
    cairo_translate(cr, cx + look.dx, 15.7 + look.dy);
    cairo_rotate(cr, look.angle);
    cairo_scale(cr, look.sx, look.sy);
    cairo_translate(cr, -cx, -15.7);
    // The halo is 1.2 larger than the body and is painted first, so the body leaves just its
    // border visible.
    if (look.glow > 0) {
        DropPath(cr, cx, cy, rx + 1.2, ry + 1.2, tip - 1.0);
        Source(cr, Lighten(base, 0.7), 0.45 * look.glow);
        cairo_fill(cr);
    }
    // Body: lighter inside, a darker rim.
    DropPath(cr, cx, cy, rx, ry, tip);
    cairo_pattern_t *body = cairo_pattern_create_radial(cx - 1.6, cy - 1.2, 0.5, cx, cy, 8.2);
    Stop(body, 0.0, Lighten(base, 0.42 + 0.25 * look.glow));
    Stop(body, 0.55, Lighten(base, 0.08 + 0.2 * look.glow));
    Stop(body, 1.0, Darken(base, 0.3));
    cairo_set_source(cr, body);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(body);
    Source(cr, Darken(base, 0.5), 0.85);
    cairo_set_line_width(cr, 0.9);
    cairo_stroke(cr);
    // Light through the water gathers at the bottom right.
    cairo_pattern_t *caustic = cairo_pattern_create_radial(cx + 1.5, cy + 4.0, 0.2, cx + 1.5, cy + 4.0, 4.2);
    Stop(caustic, 0, Lighten(base, 0.6), 0.6);
    Stop(caustic, 1, Lighten(base, 0.6), 0.0);
    // The gradient fades out at 4.2, the ellipse's half width, so the patch of light has no hard
    // edge at its sides.
    Ellipse(cr, cx + 1.5, cy + 4.0, 4.2, 1.8);
    cairo_set_source(cr, caustic);
    cairo_fill(cr);
    cairo_pattern_destroy(caustic);
    // Highlight at the upper left.
    cairo_save(cr);
    cairo_translate(cr, cx - 3.0, cy - 3.1);
    cairo_rotate(cr, -0.6);
    Ellipse(cr, 0, 0, 2.3, 1.4);
    // A path keeps the shape it had when it was built, so the ellipse stays tilted although the
    // rotation is undone before the fill.
    cairo_restore(cr);
    Source(cr, White, 0.85);
    cairo_fill(cr);
    Circle(cr, cx - 4.3, cy - 0.6, 0.55);
    Source(cr, White, 0.7);
    cairo_fill(cr);
    if (look.glow > 0) {
        DropPath(cr, cx, cy, rx - 0.6, ry - 0.6, tip + 0.8);
        Source(cr, White, 0.5 * look.glow);
        cairo_set_line_width(cr, 0.8);
        cairo_stroke(cr);
    }
    // The symbol: white over a soft dark shadow, so that it reads on every colour.
    if (look.symbolAlpha > 0) {
        // Only the ring has a hole; the cross's arms overlap.
        cairo_set_fill_rule(cr, colour == 1 ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
        // The shadow lies half a pixel right of the white symbol and 0.6 below it, and must be
        // drawn first. Both fade together with symbolAlpha.
        SymbolPath(cr, colour, cx + 0.9, cy + 1.6);
        Source(cr, Darken(base, 0.65), 0.6 * look.symbolAlpha);
        cairo_fill(cr);
        SymbolPath(cr, colour, cx + 0.4, cy + 1.0);
        Source(cr, White, look.symbolAlpha);
        cairo_fill(cr);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    }
    cairo_restore(cr);
    // Drawn after the restore, so the twinkle keeps its place at (4.5, 4.5) in the frame however
    // the drop is scaled, turned or shifted. At full strength its arms reach from 1 to 8.
    if (look.sparkle > 0) {
        double x = 4.5;
        double y = 4.5;
        double r = 3.5 * look.sparkle;
        cairo_move_to(cr, x - r, y);
        cairo_line_to(cr, x + r, y);
        cairo_move_to(cr, x, y - r);
        cairo_line_to(cr, x, y + r);
        Source(cr, White, 0.9);
        cairo_set_line_width(cr, 0.8);
        cairo_stroke(cr);
    }
}

Image DropFrame(int colour, const DropLook &look)
{
    // The canvas has the fixed frame size, so whatever a look moves beyond 18 x 16 is cut off.
    Canvas c(DropW, DropH);
    PaintDrop(c.Cr(), colour, look);
    return c.ToImage();
}

// The ring's look of a drop: the same drop, smaller, centred where a full
// drop's body would be, so that seven fit around the small ring apart.
Image RingDropFrame(int colour)
{
    DropLook look;
    look.sx = RingDropScale;
    look.sy = RingDropScale;
    // Scaling keeps the bottom centre (y 15.7); the body's middle (y 9.6)
    // is brought back to its place.
    look.dy = -(15.7 - 9.6) * (1 - RingDropScale);
    return DropFrame(colour, look);
}

Image BornFrames(int colour)
{
    // Small as it leaves the cloud, drawn long while it falls, round when it lands.
    const double sx[10] = {0.3, 0.38, 0.46, 0.54, 0.62, 0.7, 0.78, 0.86, 0.93, 1.0};
    // The height is ahead of the width, which makes the drop look long: frame 6 has its full
    // height at 0.78 of the width.
    const double sy[10] = {0.4, 0.55, 0.68, 0.8, 0.9, 0.97, 1.0, 1.0, 1.0, 1.0};
    std::vector<Image> frames;
    for (int f = 0; f < 10; ++f) {
        DropLook look;
        look.sx = sx[f];
        look.sy = sy[f];
        // No symbol in frames 0 to 4, where it would be too small to read; then it fades in from
        // 0.2 in frame 5 to 1.0 in frame 9. Dividing by 5.0 matters, as whole numbers would give 0
        // until the last frame.
        look.symbolAlpha = f < 5 ? 0 : (f - 4) / 5.0;
        frames.push_back(DropFrame(colour, look));
    }
    return StackFrames(frames);
}

Image LandingFrames(int colour)
{
    // 0 rest, 1..3 squash, 4..5 rebound.
    const double sx[6] = {1.0, 1.08, 1.15, 1.21, 0.92, 0.96};
    // While the width grows the height shrinks, as if the volume stayed the same. The widest
    // frame, 1.21, brings the body's half width to about 8.5 of the 9 pixels there are, so there
    // is hardly room for a stronger squash.
    const double sy[6] = {1.0, 0.9, 0.81, 0.74, 0.98, 0.97};
    // Negative values lift the drop: the rebound leaves the ground by 1.2 pixels and comes back to
    // 0.5.
    const double dy[6] = {0, 0, 0, 0, -1.2, -0.5};
    std::vector<Image> frames;
    for (int f = 0; f < 6; ++f) {
        DropLook look;
        look.sx = sx[f];
        look.sy = sy[f];
        look.dy = dy[f];
        frames.push_back(DropFrame(colour, look));
    }
    return StackFrames(frames);
}

Image GroundFrames(int colour)
{
    std::vector<Image> frames;
    for (int f = 0; f < 7; ++f) {
        Canvas c(DropW, DropH);
        cairo_t *cr = c.Cr();
        DropLook look;
        // Sinks by 2.4 a frame. In frame 6 the tip is at 0.9 + 14.4 = 15.3, below the ground line
        // at 14.5, so the body has gone and the earth remains.
        look.dy = f * 2.4;
        look.sx = 1.0 + 0.04 * f;
        look.brightness = 1.0 - 0.05 * f;
        // The clip is the ground line: whatever has sunk below 14.5 is not painted.
        cairo_rectangle(cr, 0, 0, DropW, 14.5);
        cairo_clip(cr);
        PaintDrop(cr, colour, look);
        // The patch of earth reaches above and below the ground line, from 13.4 to 16.2, so the
        // clip has to go before it is drawn.
        cairo_reset_clip(cr);
        // The wet earth it sinks into.
        if (f > 0) {
            Ellipse(cr, 9, 14.8, 4.5 + 0.5 * f, 1.4);
            Source(cr, Rgb(90, 64, 44), 0.25 + 0.08 * f);
            cairo_fill(cr);
        }
        frames.push_back(c.ToImage());
    }
    return StackFrames(frames);
}

Image ActiveOkFrames(int colour)
{
    const double glow[5] = {0.35, 0.65, 1.0, 0.8, 0.8};
    // The twinkle begins in frame 3, after the glow has passed its peak in frame 2, and is largest
    // in the last frame.
    const double sparkle[5] = {0, 0, 0, 0.6, 1.0};
    std::vector<Image> frames;
    for (int f = 0; f < 5; ++f) {
        DropLook look;
        look.glow = glow[f];
        // The brightness follows the glow, from about 1.08 in the first frame to 1.13 at the peak.
        look.brightness = 1.05 + 0.08 * glow[f];
        look.sparkle = sparkle[f];
        frames.push_back(DropFrame(colour, look));
    }
    return StackFrames(frames);
}

Image ActiveBadFrames(int colour)
{
    const double bright[5] = {0.9, 0.82, 0.74, 0.68, 0.64};
    // Radians, with alternating signs for a shaking drop; 0.12 is about 7 degrees.
    const double wobble[5] = {0, -0.09, 0.09, -0.12, 0.12};
    std::vector<Image> frames;
    for (int f = 0; f < 5; ++f) {
        DropLook look;
        look.brightness = bright[f];
        look.desaturate = 0.25 + 0.05 * f;
        look.angle = wobble[f];
        // Shifts the drop to the side it leans to, at most 0.6 pixels, so the foot moves a little
        // with the shaking.
        look.dx = wobble[f] * 5;
        frames.push_back(DropFrame(colour, look));
    }
    return StackFrames(frames);
}

// A glass bubble of 16 x 16 centred in a 24 x 24 frame, with something inside.
void Bubble(cairo_t *cr, Col tint, double shimmer)
{
    Circle(cr, 12, 12, 8.3);
    cairo_pattern_t *g = cairo_pattern_create_radial(10, 9.5, 1, 12, 12, 9);
    // The glass is thinnest at three quarters of the way out and nearly solid at the rim, so that
    // the edge stands out on a bright or dark sky.
    Stop(g, 0, Lighten(tint, 0.75), 0.75);
    Stop(g, 0.75, Lighten(tint, 0.3), 0.6);
    Stop(g, 1, Darken(tint, 0.2), 0.95);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    // cairo_fill used up the path, so the circle is built again for the outline.
    Circle(cr, 12, 12, 8.3);
    Source(cr, Darken(tint, 0.35), 0.9);
    cairo_set_line_width(cr, 0.9);
    cairo_stroke(cr);
    (void)shimmer;
}

// Belongs on top of the contents, so callers draw Bubble first, then what is inside, then this;
// that puts the contents behind the glass. A shimmer of 0.5 gives the upper spot an alpha of
// 0.825, and 1.0 gives 0.95.
void BubbleGloss(cairo_t *cr, double shimmer)
{
    cairo_save(cr);
    cairo_translate(cr, 9, 8);
    cairo_rotate(cr, -0.7);
    Ellipse(cr, 0, 0, 3.2, 1.8);
    cairo_restore(cr);
    Source(cr, White, 0.7 + 0.25 * shimmer);
    cairo_fill(cr);
    Circle(cr, 16.5, 16, 1.0);
    Source(cr, White, 0.35 + 0.4 * shimmer);
    cairo_fill(cr);
}

void Bolt(cairo_t *cr, bool horizontal, double brightness, double jitter)
{
    cairo_save(cr);
    // A quarter turn about the frame's centre (12, 12) lays the same zigzag on its side.
    if (horizontal) {
        cairo_translate(cr, 12, 12);
        cairo_rotate(cr, Pi / 2);
        cairo_translate(cr, -12, -12);
    }
    // The jitter moves the upper tip to one side and the lower tip to the other, so the bolt
    // flickers while its middle stays put.
    cairo_move_to(cr, 13.5 + jitter, 5);
    cairo_line_to(cr, 8.5, 12.8);
    cairo_line_to(cr, 11.8, 12.8);
    cairo_line_to(cr, 10.2 - jitter, 19);
    cairo_line_to(cr, 15.6, 10.8);
    cairo_line_to(cr, 12.3, 10.8);
    cairo_close_path(cr);
    // Undoes the turn before the gradient is set, so the colours run from top to bottom for both
    // bolts. The level one spans only about y 8.5 to 15.6 and so shows the middle part of the
    // ramp.
    cairo_restore(cr);
    cairo_pattern_t *g = cairo_pattern_create_linear(0, 5, 0, 19);
    Stop(g, 0, Scale(Rgb(255, 250, 190), brightness));
    Stop(g, 1, Scale(Rgb(255, 190, 40), brightness));
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    Source(cr, Rgb(150, 90, 20), 0.9);
    cairo_set_line_width(cr, 0.8);
    cairo_stroke(cr);
}

Image BonusLightFrames(bool horizontal)
{
    const double bright[5] = {0.85, 1.0, 0.9, 1.05, 1.0};
    const double jitter[5] = {0, 0.5, -0.4, 0.3, 0};
    std::vector<Image> frames;
    for (int f = 0; f < 5; ++f) {
        Canvas c(24, 24);
        cairo_t *cr = c.Cr();
        Bubble(cr, horizontal ? Rgb(170, 140, 230) : Rgb(110, 170, 235), 0);
        // A glow around the bolt.
        cairo_pattern_t *g = cairo_pattern_create_radial(12, 12, 0, 12, 12, 7);
        Stop(g, 0, Rgb(255, 250, 200), 0.6 * bright[f]);
        Stop(g, 1, Rgb(255, 250, 200), 0);
        Circle(cr, 12, 12, 7);
        cairo_set_source(cr, g);
        cairo_fill(cr);
        cairo_pattern_destroy(g);
        Bolt(cr, horizontal, bright[f], jitter[f]);
        // Odd frames have the stronger gloss, which makes the bubble glitter as the strip plays.
        BubbleGloss(cr, f % 2 == 1 ? 1.0 : 0.5);
        frames.push_back(c.ToImage());
    }
    return StackFrames(frames);
}

Image BonusDropFrames()
{
    std::vector<Image> frames;
    for (int f = 0; f < 5; ++f) {
        Canvas c(24, 24);
        cairo_t *cr = c.Cr();
        // Three little drops falling under a small cloud.
        for (int i = 0; i < 3; ++i) {
            double x = 7 + i * 5;
            // Each drop falls 1.6 a frame, and after 6 pixels starts again under the cloud: the
            // third one in frame 1 has 1.6 + 4.6 = 6.2, which wraps to 0.2 and gives y 13.2.
            double y = 13 + std::fmod(f * 1.6 + i * 2.3, 6.0);
            int colour = i == 0 ? 0 : i == 1 ? 3 : 5;
            DropPath(cr, x, y + 1.6, 1.7, 1.8, y - 1.5);
            Source(cr, Lighten(DropColour(colour), 0.15));
            cairo_fill_preserve(cr);
            Source(cr, Darken(DropColour(colour), 0.45), 0.8);
            cairo_set_line_width(cr, 0.6);
            cairo_stroke(cr);
        }
        // Created anew with the same seed in each frame, so the cloud keeps its shape. One
        // generator for the whole loop would go on with other numbers and make the cloud jump.
        Rng rng(146);
        auto puffs = CloudPuffs(rng, 12, 8.5, 18, 10);
        Canvas cloud(24, 24);
        PaintCloud(cloud.Cr(), puffs, White, Rgb(170, 190, 225));
        for (const Puff &p : puffs) {
            Circle(cloud.Cr(), p.x, p.y, p.r);
        }
        Source(cloud.Cr(), Rgb(110, 130, 170), 0.55);
        cairo_set_line_width(cloud.Cr(), 0.6);
        cairo_stroke(cloud.Cr());
        // The second coat hides most of the puffs' outlines inside the cloud and leaves the outer
        // edge as its contour.
        PaintCloud(cloud.Cr(), puffs, White, Rgb(180, 198, 230), 0.9);
        c.Draw(cloud, 0, 0);
        // A twinkle that travels round the cloud.
        double a = f * 2 * Pi / 5;
        // Steps of a fifth of a turn on a flat ellipse, so after five frames the twinkle is back
        // where it began.
        double tx = 12 + 8 * std::cos(a);
        double ty = 8 + 4 * std::sin(a);
        StarPath(cr, tx, ty, 1.8, 0.6, 4);
        Source(cr, Rgb(255, 250, 200), 0.9);
        cairo_fill(cr);
        frames.push_back(c.ToImage());
    }
    return StackFrames(frames);
}

// 14 shades x 6 sizes of small glowing balls, 7 x 7 each: step = shade x 6 + size.
Image SmallBalls()
{
    std::vector<Image> frames;
    // The nesting gives the frame order: with the size inside, shade 2 and size 3 become frame 2 *
    // 6 + 3 = 15. Swapping the loops would mix up the colours.
    for (int shade = 0; shade < 14; ++shade) {
        Col c = BallShade(shade);
        for (int size = 0; size < 6; ++size) {
            Canvas canvas(7, 7);
            cairo_t *cr = canvas.Cr();
            double r = (size + 1) / 2.0;
            // The smallest ball is built from whole pixels, a bright centre with a faint cross,
            // because a circle of radius 0.5 would blur away.
            if (size == 0) {
                cairo_rectangle(cr, 3, 3, 1, 1);
                Source(cr, Lighten(c, 0.3));
                cairo_fill(cr);
                cairo_rectangle(cr, 2, 3, 3, 1);
                cairo_rectangle(cr, 3, 2, 1, 3);
                Source(cr, c, 0.35);
                cairo_fill(cr);
            } else {
                // The largest ball has a radius of 3 and a halo of 3.9, so the faint outer end of
                // its glow is cut off at the frame's edge, 3.5 from the centre.
                double halo = r + 0.9;
                cairo_pattern_t *g = cairo_pattern_create_radial(3.5 - r * 0.25, 3.5 - r * 0.25, 0, 3.5, 3.5, halo);
                Stop(g, 0, Lighten(c, 0.7));
                // Stops are fractions of the halo, not of the ball. For r = 2 the halo is 2.9, so
                // the light core ends at 0.31 and the ball's edge lies at 0.69; from there the
                // colour fades to nothing.
                Stop(g, 0.45 * r / halo, Lighten(c, 0.2));
                Stop(g, r / halo, c, 0.95);
                Stop(g, 1, c, 0);
                Circle(cr, 3.5, 3.5, halo);
                cairo_set_source(cr, g);
                cairo_fill(cr);
                cairo_pattern_destroy(g);
            }
            frames.push_back(canvas.ToImage());
        }
    }
    return StackFrames(frames);
}

// Soft white haze around a drop; MistBorn runs from the full haze (0) to nearly none (2).
Image MistFrames(bool born)
{
    const int w = 30;
    const int h = 26;
    const int count = born ? 3 : 5;
    std::vector<Image> frames;
    Rng rng(born ? 131 : 130);
    // The wisps are set up once for the whole strip, so from frame to frame they only drift and
    // change size.
    std::vector<Puff> wisps;
    for (int i = 0; i < 7; ++i) {
        // The steps are about 0.9 radians and the jitter at most 0.3 either way, so the wisps stay
        // in order around the drop without looking regular.
        double a = i * 2 * Pi / 7 + rng.Range(-0.3, 0.3);
        wisps.push_back(Puff{15 + 6 * std::cos(a), 13 + 5 * std::sin(a), rng.Range(3.5, 5)});
    }
    for (int f = 0; f < count; ++f) {
        Canvas c(w, h);
        cairo_t *cr = c.Cr();
        double radius;
        double alpha;
        double spread;
        if (born) {
            // The radius runs 9.5, 6.9, 4.3 and the alpha 0.42, 0.29, 0.16, while the wisps drift
            // outwards. Frame 0 has the same radius, alpha and spread as frame 0 of the other
            // strip.
            radius = 9.5 - 2.6 * f;
            alpha = 0.42 - 0.13 * f;
            spread = 1.0 + 0.25 * f;
        } else {
            const double r[5] = {9.5, 10.3, 11, 11.6, 12};
            const double a[5] = {0.42, 0.48, 0.52, 0.48, 0.42};
            radius = r[f];
            alpha = a[f];
            spread = 1.0 + 0.06 * f;
        }
        cairo_pattern_t *g = cairo_pattern_create_radial(15, 13, 0, 15, 13, radius);
        Stop(g, 0, White, alpha);
        Stop(g, 0.6, White, alpha * 0.6);
        Stop(g, 1, White, 0);
        // The largest radius, 12, leaves 3 pixels at the sides and 2.2 above and below, room for
        // the blur to run out.
        Ellipse(cr, 15, 13, radius, radius * 0.9);
        cairo_set_source(cr, g);
        cairo_fill(cr);
        cairo_pattern_destroy(g);
        for (const Puff &p : wisps) {
            double x = 15 + (p.x - 15) * spread;
            double y = 13 + (p.y - 13) * spread;
            Circle(cr, x, y, p.r * radius / 10);
            Source(cr, White, alpha * 0.35);
            cairo_fill(cr);
        }
        // Blurred after haze and wisps are both painted, so the wisps melt into the haze.
        c.Blur(1.5);
        frames.push_back(c.ToImage());
    }
    return StackFrames(frames);
}

// The rain carrier: a glowing rainbow swirl.
Image MoveToRainFrames()
{
    std::vector<Image> frames;
    for (int f = 0; f < 8; ++f) {
        Canvas c(20, 20);
        cairo_t *cr = c.Cr();
        cairo_pattern_t *g = cairo_pattern_create_radial(10, 10, 0, 10, 10, 9.5);
        Stop(g, 0, White, 0.95);
        Stop(g, 0.35, Rgb(255, 250, 220), 0.6 + 0.04 * f);
        Stop(g, 1, Rgb(255, 250, 220), 0);
        Circle(cr, 10, 10, 9.5);
        cairo_set_source(cr, g);
        cairo_fill(cr);
        cairo_pattern_destroy(g);
        for (int k = 0; k < 7; ++k) {
            // Seven arms at equal angles, and the whole swirl turns by Pi / 8, or 22.5 degrees, a
            // frame.
            double a0 = f * Pi / 8 + k * 2 * Pi / 7;
            cairo_new_path(cr);
            for (int s = 0; s <= 12; ++s) {
                double t = s / 12.0;
                double a = a0 + t * 2.2;
                // An arm winds out from 1.5 to 8 in frame 0 and to 9.75 in frame 7, close to the
                // edge at 10, so the swirl grows as it turns.
                double r = 1.5 + t * (6.5 + 0.25 * f);
                double x = 10 + r * std::cos(a);
                double y = 10 + r * std::sin(a);
                if (s == 0) {
                    cairo_move_to(cr, x, y);
                } else {
                    cairo_line_to(cr, x, y);
                }
            }
            Source(cr, Lighten(DropColour(k), 0.2), 0.9);
            cairo_set_line_width(cr, 1.3);
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
            cairo_stroke(cr);
        }
        // The white centre of radius 2.2 comes last and covers the arms' inner ends, which start
        // at 1.5.
        Circle(cr, 10, 10, 2.2);
        Source(cr, White);
        cairo_fill(cr);
        frames.push_back(c.ToImage());
    }
    return StackFrames(frames);
}

// Slot markers: a small cloud tinted by the slot's colour, growing from a speck (0) to full (7).
Image MarkerFrames(int colour)
{
    const int w = 22;
    const int h = 14;
    // The same seed for each colour gives the seven markers one shape, so they differ only in
    // tint.
    Rng rng(207);
    auto puffs = CloudPuffs(rng, 11, 7.5, 20, 11);
    Col tint = DropColour(colour);
    std::vector<Image> frames;
    for (int f = 0; f < 8; ++f) {
        Canvas c(w, h);
        cairo_t *cr = c.Cr();
        // The power below 1 makes the cloud grow fast at first: s is 0.2 in frame 0, about 0.62 in
        // frame 3 where a straight line would give 0.54, and 1.0 in frame 7.
        double s = 0.2 + 0.8 * std::pow(f / 7.0, 0.75);
        // Scales about the point (11, 7.5) the puffs were built around, so the marker grows from
        // its middle.
        cairo_translate(cr, 11, 7.5);
        cairo_scale(cr, s, s);
        cairo_translate(cr, -11, -7.5);
        for (const Puff &p : puffs) {
            // Circles 0.7 larger than the puffs make the dark border. They are filled as one path,
            // so the half-transparent colour doesn't add up where they overlap.
            Circle(cr, p.x, p.y, p.r + 0.7);
        }
        Source(cr, Darken(tint, 0.35), 0.55);
        cairo_fill(cr);
        PaintCloud(cr, puffs, Lighten(tint, 0.72), Lighten(tint, 0.2), 0.6 + 0.4 * s);
        frames.push_back(c.ToImage());
    }
    return StackFrames(frames);
}

} // namespace

void MakeDrops(AssetSet &assets)
{
    // Each "First" row must be followed by the rows of the other six colours in the order of
    // DropColour, because the colour is simply added to the row.
    for (int c = 0; c < 7; ++c) {
        assets.Row(ClipRow::DropBornFirst + c, BornFrames(c));
        assets.Row(ClipRow::DropLandingFirst + c, LandingFrames(c));
        assets.Row(ClipRow::DropGroundFirst + c, GroundFrames(c));
        assets.Row(ClipRow::DropNoneFirst + c, DropFrame(c, DropLook{}));
        // A single frame, darker, greyer and with a weaker symbol, so that it stands back behind
        // the plain drop of the same colour.
        DropLook under;
        under.brightness = 0.84;
        under.desaturate = 0.22;
        under.symbolAlpha = 0.75;
        assets.Row(ClipRow::DropUnderFirst + c, DropFrame(c, under));
        assets.Row(ClipRow::DropActiveOkFirst + c, ActiveOkFrames(c));
        assets.Row(ClipRow::DropActiveBadFirst + c, ActiveBadFrames(c));
        assets.Row(ClipRow::MarkerBornFirst + c, MarkerFrames(c));
        assets.Row(ClipRow::RingDropFirst + c, RingDropFrame(c));
    }
    assets.Row(ClipRow::SmallBalls, SmallBalls());
    assets.Row(ClipRow::BonusLight, BonusLightFrames(false));
    assets.Row(ClipRow::BonusLightGor, BonusLightFrames(true));
    assets.Row(ClipRow::BonusDrop, BonusDropFrames());
    assets.Row(ClipRow::Mist, MistFrames(false));
    assets.Row(ClipRow::MistAppear, MistFrames(true));
    assets.Row(ClipRow::RainCarrier, MoveToRainFrames());
}
