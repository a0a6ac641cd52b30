/*
 * Pins down a counter that adds up amounts and reports when its limit is reached: a looping one
 * starts again at zero, a one-shot one stops. The last two tests send a counter through the shared
 * Properties store, which must have a file created before saving or loading and is closed after
 * each test.
 */
#include "pieces/Counter.h"

#include "storage/LProperties.h"
#include "support/ImageFixtures.h"

#include <gtest/gtest.h>

#include <cstdint>

#include <string>
#include <vector>

namespace {

TEST(Counter, SetWithPeriodZeroStaysStoppedUntilTheNextSet)
{
    Counter c(0, true);
    EXPECT_TRUE(c.Stoped);
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(c.Advance(1000));
    EXPECT_EQ(0, c.Count);

    c.Set(10, false);
    EXPECT_FALSE(c.Stoped);
    EXPECT_TRUE(c.Advance(10));
}

TEST(Counter, LoopingCounterDropsTheExcessWhenItFires)
{
    Counter c(100, true);
    EXPECT_TRUE(c.Advance(250));
    EXPECT_EQ(0, c.Count);
    EXPECT_FALSE(c.Stoped);
    // The 150 above the limit was not carried over, so a full 100 is needed again: 99 falls one
    // short and 1 more fires.
    EXPECT_FALSE(c.Advance(99));
    EXPECT_TRUE(c.Advance(1));
}

TEST(Counter, OneShotFiresOnceAndThenIgnoresAdvances)
{
    Counter c(30, false);
    EXPECT_FALSE(c.Advance(20));
    EXPECT_TRUE(c.Advance(20));
    EXPECT_TRUE(c.Stoped);
    const int count = c.Count;
    EXPECT_FALSE(c.Advance(100));
    EXPECT_EQ(count, c.Count);
}

TEST(Counter, EventCounterFiresOnEveryNthEvent)
{
    Counter c(3, true);
    std::vector<int> fired;
    for (int event = 1; event <= 10; ++event)
        if (c.Advance(1))
            fired.push_back(event);
    EXPECT_EQ((std::vector<int>{3, 6, 9}), fired);
}

TEST(Counter, NegativeAmountsLowerTheCount)
{
    Counter c(10, false);
    EXPECT_FALSE(c.Advance(8));
    // 8 - 5 leaves 3; adding 6 gives 9, still below 10, and the last 1 reaches it.
    EXPECT_FALSE(c.Advance(-5));
    EXPECT_EQ(3, c.Count);
    EXPECT_FALSE(c.Advance(6));
    EXPECT_TRUE(c.Advance(1));
}

TEST(Counter, CountStopsAtTheEndsOfItsRangeInsteadOfOverflowing)
{
    Counter c(10, false);
    c.SignalVal = INT32_MAX;
    // Adding 100 here would overflow an int, so the sum has to be held at INT32_MAX, which also
    // meets the limit.
    c.Count = INT32_MAX - 1;
    EXPECT_TRUE(c.Advance(100));
    EXPECT_EQ(INT32_MAX, c.Count);

    // The counter stopped when it fired, and a stopped one ignores amounts, so Set is needed to
    // start it again.
    c.Set(10, true);
    c.Count = INT32_MIN + 1;
    EXPECT_FALSE(c.Advance(-100));
    EXPECT_EQ(INT32_MIN, c.Count);
}

class CounterFile : public ::testing::Test {
protected:
    void TearDown() override { Properties.Close(); }

    fixtures::LooseDataFolder folder; // the file is written beside a temporary executable folder
};

TEST_F(CounterFile, SavesFourKeysUnderPrefixAndNameAndLoadsThemBack)
{
    ASSERT_TRUE(Properties.Create("counter_test.sav"));
    Counter saved(500, true);
    saved.Advance(123);
    saved.Save("Game.", "CounterAddDrop");

    // Each starting value differs from the saved one, so a read that leaves its variable untouched
    // is noticed.
    int signal = 0, count = 0;
    bool stopped = true, looping = false;
    EXPECT_TRUE(Properties.ExchangeInt("Game.", "CounterAddDrop.SignalVal", signal, 0, true));
    EXPECT_TRUE(Properties.ExchangeInt("Game.", "CounterAddDrop.Count", count, 0, true));
    EXPECT_TRUE(Properties.ExchangeBool("Game.", "CounterAddDrop.Stoped", stopped, 0, true));
    EXPECT_TRUE(Properties.ExchangeBool("Game.", "CounterAddDrop.loop", looping, 0, true));
    EXPECT_EQ(500, signal);
    EXPECT_EQ(123, count);
    EXPECT_FALSE(stopped);
    EXPECT_TRUE(looping);

    Counter loaded(7, false);
    loaded.Load("Game.", "CounterAddDrop");
    EXPECT_TRUE(Properties.ok);
    EXPECT_EQ(500, loaded.SignalVal);
    EXPECT_EQ(123, loaded.Count);
    EXPECT_FALSE(loaded.Stoped);
    EXPECT_TRUE(loaded.loop);
}

TEST_F(CounterFile, MissingKeysKeepTheFieldsAndClearTheSuccessFlag)
{
    ASSERT_TRUE(Properties.Create("counter_test.sav"));
    Counter c(42, true);
    c.Advance(5);
    c.Load("Game.", "Absent");
    EXPECT_FALSE(Properties.ok);
    EXPECT_EQ(42, c.SignalVal);
    EXPECT_EQ(5, c.Count);
    EXPECT_FALSE(c.Stoped);
    EXPECT_TRUE(c.loop);
}

} // namespace
