#pragma once

#include "Image.h"
#include "Paint.h"

#include <cstdint>

// A painted sky over hills and a meadow, shared by the level skies and the
// intro picture.
struct SkyColours {
    Col zenith;
    Col mid;
    Col horizon;
    Col glow; // the sun's halo
};

struct LandscapeStyle {
    uint64_t seed = 1;
    SkyColours sky;
    double sunX = 40; // centre of the sun's glow (upper left)
    double sunY = 24;
    double sunGlow = 150; // radius of the halo
    bool sunDisc = false; // draw the sun itself
    int clouds = 4;       // cumulus count
    int wisps = 3;        // thin streaks
    bool mountains = false;
    int hillLayers = 3;
    double hillTop = 150; // highest point of the far hills
    double meadowY = 200; // where the meadow in front begins
    bool trees = true;
    bool flowers = true;
    Col grass;
    double calm = 0.0; // 0..1: how much the field area is softened
};

// The style of level sky i of n: the time of day moves from dawn (0) to dusk.
LandscapeStyle LevelStyle(int index, int count);
Image PaintLandscape(const LandscapeStyle &style, int w, int h);

// The sky alone: gradient, halo and grain.
void PaintSkyGradient(Canvas &canvas, const LandscapeStyle &style);
void PaintSkyClouds(Canvas &canvas, const LandscapeStyle &style, Rng &rng);
void PaintHills(Canvas &canvas, const LandscapeStyle &style, Rng &rng);
