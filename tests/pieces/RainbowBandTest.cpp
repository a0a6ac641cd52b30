/*
 * Checks the two edges of the rainbow band, which are tables of points joined by straight lines in
 * whole-number arithmetic. Outside its table an edge keeps the height of the nearest end point.
 */
#include "pieces/RainbowBand.h"

#include <gtest/gtest.h>

namespace {

struct EdgeCase {
    const band::EdgePoint *edge;
    const char *name;
    int x;
    int y;
};

TEST(RainbowBand, EdgeInterpolatesBetweenPointsAndClampsOutside)
{
    // Rounding matters at x 22: -152 / 20 gives -7 and so 43, where rounding down would give 42.
    const EdgeCase cases[] = {
        {band::UpperEdge, "upper", 150, 8},                                             // 6 + 5 * 10 / 20
        {band::LowerEdge, "lower", 0, 50},                                              // left of the first point
        {band::LowerEdge, "lower", 300, 128},                                           // right of the last point
        {band::UpperEdge, "upper", -5000, 0},     {band::UpperEdge, "upper", 284, 116}, // the last point itself
        {band::UpperEdge, "upper", 283, 111},                                           // 97 + 19 * 3 / 4, truncated
        {band::LowerEdge, "lower", 3, 50},        {band::LowerEdge, "lower", 13, 46},   // 50 - 8 * 10 / 20
        {band::LowerEdge, "lower", 22, 43}, // 50 + (-8 * 19) / 20 truncates toward zero
        {band::UpperEdge, "upper", 1000000, 116},
    };
    for (const EdgeCase &c : cases)
        EXPECT_EQ(c.y, band::Edge(c.edge, c.x)) << c.name << " edge at x " << c.x;
}

TEST(RainbowBand, UpperLowerShortcutsUseTheirTables)
{
    EXPECT_EQ(band::Edge(band::UpperEdge, 210), band::Upper(210));
    EXPECT_EQ(band::Edge(band::LowerEdge, 210), band::Lower(210));
    // Heights grow downwards, so the lower edge must have the larger value; a drop's line divides
    // this thickness into sevenths.
    for (int x = -10; x < 300; ++x)
        EXPECT_LE(band::Upper(x), band::Lower(x)) << "band inverted at " << x;
}

TEST(RainbowBand, AnEmptyListGivesZero)
{
    // Edge receives no length, so the marker ends the search; with no point before it there is
    // nothing to clamp to.
    const band::EdgePoint empty[] = {{band::EndMarker, 0}};
    EXPECT_EQ(0, band::Edge(empty, 10));
}

} // namespace
