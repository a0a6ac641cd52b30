#pragma once

#include <cstdint>

// Offsets and points computed once at start-up and read by the game pieces.

constexpr int ScatterDirections = 36;   // one per 10 degrees
constexpr int ScatterRadiusCount = 4;   // radii 6, 1, 11 and 3, in that order
constexpr int ColourRingPointCount = 7; // one per drop colour
// Wide enough that the ring's seven drops stand apart, with its count in
// the middle.
constexpr double ColourRingRadius = 17;

struct IntPoint {
    int32_t x;
    int32_t y;
};

// For each direction, one jittered point per ring radius.
extern IntPoint ScatterOffsets[ScatterDirections][ScatterRadiusCount];
// Points on a circle of radius ColourRingRadius around (240, 32).
extern IntPoint ColourRingPoints[ColourRingPointCount];

// Fills both tables; draws 288 values from rnd::Next().
void FillStartupTables();
