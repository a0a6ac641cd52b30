/*
 * Checks a stereo limiter that works in place on interleaved 16-bit samples, with a make-up gain
 * of 4 and a ceiling of 29000. Output lags input by Delay frames, so the checks pair output frame
 * f with input frame f - Delay. The limiter keeps its delayed frames and its gain between Process
 * calls, so one signal can be fed in blocks of 1, 37 or 4096 frames. Reset drops both.
 */
#include "audio/PeakLimiter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

constexpr double Pi = 3.14159265358979323846;
constexpr int Delay = PeakLimiter::LookAhead - 1;

// A stereo sine of the given amplitude (sample units), silent before start
// and after end (frames).
std::vector<int16_t> Sine(int frames, double amplitude, int start = 0, int end = -1)
{
    std::vector<int16_t> out(static_cast<size_t>(frames) * 2, 0);
    for (int f = start; f < (end < 0 ? frames : end); ++f) {
        // The phase follows the absolute frame number, so a burst starting at 5000 is in step with
        // the quiet sine it replaces. Amplitudes up to 32767 keep the negated right channel in
        // range as well.
        const auto s = static_cast<int16_t>(std::lround(amplitude * std::sin(2 * Pi * 440 * f / 22050.0)));
        out[2 * f] = s;
        out[2 * f + 1] = static_cast<int16_t>(-s);
    }
    return out;
}

int Peak(const std::vector<int16_t> &samples)
{
    int peak = 0;
    // As an int, -32768 has the magnitude 32768, which an int16_t cannot hold.
    for (int16_t s : samples)
        peak = std::max(peak, std::abs(static_cast<int>(s)));
    return peak;
}

// Quiet, then a sudden loud burst from frame 5000 to 9000, then quiet.
std::vector<int16_t> QuietLoudQuiet(double loud)
{
    std::vector<int16_t> samples = Sine(20000, 3000);
    const std::vector<int16_t> burst = Sine(20000, loud, 5000, 9000);
    std::copy(burst.begin() + 2 * 5000, burst.begin() + 2 * 9000, samples.begin() + 2 * 5000);
    return samples;
}

} // namespace

TEST(PeakLimiter, BelowTheCeilingItOnlyAppliesTheMakeUpGainLate)
{
    PeakLimiter limiter(2, 4, 29000, 3300);
    // 7000 * 4 is 28000, under the ceiling, so the gain stays at exactly 1 and the samples can be
    // compared for equality.
    std::vector<int16_t> in = Sine(4000, 7000);
    std::vector<int16_t> out = in;
    limiter.Process(out.data(), 4000);
    for (int f = Delay; f < 4000; ++f)
        ASSERT_EQ(out[2 * f], in[2 * (f - Delay)] * 4) << f;
    EXPECT_EQ(limiter.LowestGain(), 1.0);
}

TEST(PeakLimiter, HoldsBurstsUnderTheCeilingWithoutJumps)
{
    struct Case {
        const char *what;
        double amplitude; // before the make-up gain of 4
        int block;        // frames per call
    };
    // With the make-up gain the bursts reach 32000, 120000 and 131068, which need gains of about
    // 0.91, 0.24 and 0.22. The quiet part reaches 12000 and needs none.
    const Case cases[] = {
        {"a little over", 8000, 4096},
        {"far over", 30000, 4096},
        {"full scale in small blocks", 32767, 37},
    };
    for (const Case &c : cases) {
        PeakLimiter limiter(2, 4, 29000, 3300);
        std::vector<int16_t> samples = QuietLoudQuiet(c.amplitude);
        // Blocks of 37 frames leave 20 for the last call, so its count is cut to stay inside the
        // buffer.
        for (int at = 0; at < 20000; at += c.block)
            limiter.Process(&samples[2 * static_cast<size_t>(at)], std::min(c.block, 20000 - at));
        EXPECT_LE(Peak(samples), 29001) << c.what;
        EXPECT_LT(limiter.LowestGain(), 1.0) << c.what;

        // Frame by frame the gain moves down by at most 1/LookAhead and
        // recovers slowly: no click, no sudden pump.
        PeakLimiter again(2, 4, 29000, 3300);
        std::vector<int16_t> copy = QuietLoudQuiet(c.amplitude);
        std::vector<double> perFrame;
        // One frame per call lets the gain be read after each frame.
        for (int f = 0; f < 20000; ++f) {
            again.Process(&copy[2 * static_cast<size_t>(f)], 1);
            perFrame.push_back(again.Gain());
        }
        for (size_t f = 1; f < perFrame.size(); ++f) {
            ASSERT_GE(perFrame[f] - perFrame[f - 1], -1.0 / PeakLimiter::LookAhead - 1e-12) << c.what << " " << f;
            // At this rate a climb from 0 to 1 takes at least 3300 frames; 11000 follow the burst.
            ASSERT_LE(perFrame[f] - perFrame[f - 1], 1.0 / 3300 + 1e-9) << c.what << " " << f;
        }
        // Long after the burst the quiet part is back at its own level.
        EXPECT_NEAR(perFrame.back(), 1.0, 0.05) << c.what;
    }
}

TEST(PeakLimiter, ResetForgetsTheDelayedFramesAndTheReduction)
{
    PeakLimiter limiter(2, 4, 29000, 3300);
    std::vector<int16_t> loud = Sine(2000, 32000);
    limiter.Process(loud.data(), 2000);
    // 32000 * 4 needs a gain of about 0.23, so there is a real reduction for Reset to forget.
    ASSERT_LT(limiter.Gain(), 0.5);
    limiter.Reset();
    std::vector<int16_t> quiet = Sine(100, 1000);
    std::vector<int16_t> out = quiet;
    limiter.Process(out.data(), 100);
    for (int f = 0; f < Delay; ++f)
        EXPECT_EQ(out[2 * f], 0) << f;
    EXPECT_EQ(out[2 * Delay], quiet[0] * 4);
    EXPECT_EQ(limiter.Gain(), 1.0);
}
