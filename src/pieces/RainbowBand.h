#pragma once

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

inline int Upper(int x) { return Edge(UpperEdge, x); }
inline int Lower(int x) { return Edge(LowerEdge, x); }

}
