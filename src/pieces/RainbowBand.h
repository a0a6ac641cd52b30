#pragma once

#include <array>
#include <cstdint>

// A point on an edge of the rainbow band, in play-screen pixels.
struct BandPoint {
    int32_t x = 0;
    int32_t y = 0;
};

// The band's edges on both sides of a column x, in this order: upper edge
// at x - 20, lower edge at x - 20, upper edge at x + 20, lower edge at
// x + 20.
using BandQuad = std::array<BandPoint, 4>;

// The rainbow band in the rainbow picture: the y of its upper and lower
// edge for a picture column, as piecewise-linear point lists.
namespace band {

struct EdgePoint {
    int x;
    int y;
};

// Ends the point lists.
constexpr int EndMarker = 999999;

extern const EdgePoint UpperEdge[];
extern const EdgePoint LowerEdge[];

// Linear interpolation between the points around x, in integer arithmetic
// with truncating division; left of the first point gives its y, right of
// the last point gives the last y.
int Edge(const EdgePoint *points, int x);

inline int Upper(int x)
{
    return Edge(UpperEdge, x);
}
inline int Lower(int x)
{
    return Edge(LowerEdge, x);
}

// The band around column x (x used as the picture column).
BandQuad Quad(int x);

} // namespace band
