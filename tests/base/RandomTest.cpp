/*
 * Pins the generator's sequence after a plain Reset and the bounds of its results.
 */
#include "base/Random.h"

#include <gtest/gtest.h>

TEST(Random, StartsFromSeedOneWithTheClassicSequence)
{
    // The generator is shared, so earlier tests may have moved it on.
    rnd::Reset();
    const int expected[] = {16838, 5758, 10113, 17515, 31051, 5627, 23010, 7419, 16212, 4086};
    for (int value : expected)
        EXPECT_EQ(value, rnd::Next());
}

TEST(Random, StaysWithinFifteenBits)
{
    rnd::Reset(12345);
    for (int i = 0; i < 100000; ++i) {
        int value = rnd::Next();
        ASSERT_GE(value, 0);
        ASSERT_LE(value, rnd::RandMax);
    }
}

TEST(Random, UniformSpansTheRangeAndClampsAnEmptyOne)
{
    rnd::Reset();
    for (int i = 0; i < 1000; ++i) {
        double v = rnd::Uniform(2.0, 5.0);
        ASSERT_GE(v, 2.0);
        ASSERT_LE(v, 5.0);
    }
    // From 7 down to 3 there is no range, so the first bound comes back.
    EXPECT_EQ(7.0, rnd::Uniform(7.0, 3.0));
}
