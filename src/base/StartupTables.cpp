/*
 * Fills the two global tables from angles that grow by repeated addition. The scatter table takes
 * its jitter from the game's generator, so a call also moves that sequence on.
 */
#include "base/StartupTables.h"

#include "base/Random.h"

#include <cmath>

IntPoint ScatterOffsets[ScatterDirections][ScatterRadiusCount];
IntPoint ColourRingPoints[ColourRingPointCount];

void FillStartupTables()
{
    const double pi = std::acos(-1.0);
    const double radii[ScatterRadiusCount] = {6, 1, 11, 3};

    // The angles accumulate, as the float steps of the loop would.
    int i = 0;
    // The index test protects the table if rounding leaves an accumulated angle just under the
    // full circle.
    for (double a = 0; a < 2 * pi && i < ScatterDirections; a += pi / 18, ++i) {
        for (int r = 0; r < ScatterRadiusCount; ++r) {
            int jx = rnd::Next() % 6;
            int jy = rnd::Next() % 6;
            // At angle 0, radius 6 gives x from 9 to 14.
            ScatterOffsets[i][r].x = static_cast<int32_t>(std::trunc(radii[r] * std::cos(a))) + 3 + jx;
            ScatterOffsets[i][r].y = static_cast<int32_t>(std::trunc(radii[r] * std::sin(a))) + 3 + jy;
        }
    }

    int k = 0;
    for (double c = 0; c < 2 * pi && k < ColourRingPointCount; c += 2 * pi / 7, ++k) {
        ColourRingPoints[k].x = static_cast<int32_t>(std::trunc(ColourRingRadius * std::cos(c))) + 240;
        ColourRingPoints[k].y = static_cast<int32_t>(std::trunc(ColourRingRadius * std::sin(c))) + 32;
    }
}
