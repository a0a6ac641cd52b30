/*
 * Checks the tables that FillStartupTables computes: fixed ring points, and scatter offsets
 * jittered by the shared random generator. The scatter test rewinds the generator and replays the
 * draws, which pins their order as well as the values.
 */
#include "base/StartupTables.h"
#include "base/Random.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(StartupTables, ColourRingPointsCircleTheRingCentre)
{
    FillStartupTables();
    const IntPoint expected[ColourRingPointCount] = {{257, 32}, {250, 45}, {237, 48}, {225, 39},
                                                     {225, 25}, {237, 16}, {250, 19}};
    for (int k = 0; k < ColourRingPointCount; ++k) {
        EXPECT_EQ(expected[k].x, ColourRingPoints[k].x) << k;
        EXPECT_EQ(expected[k].y, ColourRingPoints[k].y) << k;
    }
}

TEST(StartupTables, ScatterOffsetsDrawTwoJittersPerPointInOrder)
{
    rnd::Reset();
    FillStartupTables();
    // This draw marks where the fill left the generator; the replay must end at the same place.
    int after = rnd::Next();
    rnd::Reset();
    const double pi = std::acos(-1.0);
    const double radii[ScatterRadiusCount] = {6, 1, 11, 3};
    // The angle grows step by step, as in the table's definition.
    double a = 0;
    for (int i = 0; i < ScatterDirections; ++i, a += pi / 18) {
        for (int r = 0; r < ScatterRadiusCount; ++r) {
            int jx = rnd::Next() % 6;
            int jy = rnd::Next() % 6;
            // For i = 0 and radius 6 the cosine term is 6, so x lies between 9 and 14.
            EXPECT_EQ(static_cast<int>(std::trunc(radii[r] * std::cos(a))) + 3 + jx, ScatterOffsets[i][r].x)
                << i << "/" << r;
            EXPECT_EQ(static_cast<int>(std::trunc(radii[r] * std::sin(a))) + 3 + jy, ScatterOffsets[i][r].y)
                << i << "/" << r;
        }
    }
    // The ring points draw nothing.
    EXPECT_EQ(after, rnd::Next());
}
