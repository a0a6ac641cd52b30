/*
 * Gives the height of the rainbow band's two edges at a picture column, from point lists sorted by
 * x and closed by EndMarker. Quad combines four such lookups.
 */
#include "pieces/RainbowBand.h"

namespace band {

// Columns of the rainbow picture and the y of the band's edge there.
const EdgePoint UpperEdge[] = {
    {3, 0},    {23, 0},   {40, 0},   {60, 0},   {80, 0},   {100, 0},  {120, 0},   {140, 6},       {160, 11},
    {180, 17}, {200, 25}, {220, 37}, {240, 52}, {260, 72}, {280, 97}, {284, 116}, {EndMarker, 0},
};

const EdgePoint LowerEdge[] = {
    {3, 50},   {23, 42},  {40, 38},  {60, 36},  {80, 35},   {100, 35},  {120, 37},  {140, 40},      {160, 45},
    {180, 52}, {200, 61}, {220, 72}, {240, 86}, {260, 106}, {280, 128}, {284, 128}, {EndMarker, 0},
};

int Edge(const EdgePoint *points, int x)
{
    const EdgePoint *prev = points;
    const EdgePoint *p = points;
    for (; p->x != EndMarker; prev = p, ++p) {
        if (p->x > x) {
            // True just for a column left of the first point, where both pointers still stand on
            // it; without this the division below would be by zero.
            if (p->x == prev->x)
                return prev->y;
            // Upper(150) lies between {140, 6} and {160, 11}: 6 + 5 * 10 / 20 gives 8.
            return prev->y + (p->y - prev->y) * (x - prev->x) / (p->x - prev->x);
        }
    }
    return prev->y;
}

BandQuad Quad(int x)
{
    BandQuad q;
    q[0] = {x - 20, Upper(x - 20)};
    q[1] = {x - 20, Lower(x - 20)};
    q[2] = {x + 20, Upper(x + 20)};
    q[3] = {x + 20, Lower(x + 20)};
    return q;
}

} // namespace band
