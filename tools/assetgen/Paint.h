#pragma once

#include "Image.h"
#include "Rng.h"

#include <cairo.h>

#include <vector>

// Colour with channels 0..1.
struct Col {
    double r = 0;
    double g = 0;
    double b = 0;
};

Col Rgb(int r, int g, int b);
Col Mix(Col a, Col b, double t);
Col Lighten(Col c, double t);
Col Darken(Col c, double t);
Col Desaturate(Col c, double t);
Col Scale(Col c, double f);

const Col White{1, 1, 1};
const Col Ink = {0.11, 0.19, 0.38}; // text on light panels

// The seven drop colours in rainbow order.
Col DropColour(int colour);
// The 14 ball shades: 2c is the lighter, 2c + 1 the deeper shade of colour c.
Col BallShade(int shade);

void Source(cairo_t *cr, Col c, double alpha = 1.0);
void Stop(cairo_pattern_t *p, double offset, Col c, double alpha = 1.0);

void RoundedRect(cairo_t *cr, double x, double y, double w, double h, double r);
void Circle(cairo_t *cr, double x, double y, double r);
void Ellipse(cairo_t *cr, double cx, double cy, double rx, double ry);
// A water drop: round body centred at (cx, cy) with radii rx, ry and its tip
// at height tipY above.
void DropPath(cairo_t *cr, double cx, double cy, double rx, double ry, double tipY);
// A five-pointed star.
void StarPath(cairo_t *cr, double cx, double cy, double outer, double inner, int points = 5);

// A soft cumulus made of overlapping puffs.
struct Puff {
    double x;
    double y;
    double r;
};
// Puffs filling an ellipse-like cloud shape of the given size centred at (cx, cy).
std::vector<Puff> CloudPuffs(Rng &rng, double cx, double cy, double w, double h);
// Paints a cloud lit from the upper left: body colour, a shade colour for its
// underside and a soft rim.
void PaintCloud(cairo_t *cr, const std::vector<Puff> &puffs, Col light, Col shade, double alpha = 1.0);

// A glossy rounded button face: base colour, brightness 1 normal.
void GlossyPanel(cairo_t *cr, double x, double y, double w, double h, double r, Col base, double brightness);

// Smooth value noise in 0..1 (octaves of seeded lattice noise).
class Noise2D {
public:
    explicit Noise2D(uint64_t seed);
    double At(double x, double y, int octaves = 4) const;

private:
    double Lattice(int x, int y) const;
    uint64_t seed;
};

// Adds a faint painterly grain to a canvas (keeps alpha).
void Grain(Canvas &canvas, uint64_t seed, double strength, double scale);
