#include "audio/PeakLimiter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// A gain reduction smaller than this (0.1 dB) is not counted as limiting:
// the recovery after a peak approaches 1 only slowly.
constexpr double NearlyWhole = 0.99;
// Closer to 1 than this the recovery is complete (a step of 0.001 dB).
constexpr double Recovered = 1e-4;

} // namespace

PeakLimiter::PeakLimiter(int channels, double makeUp, double ceiling, double releaseFrames)
    : channels(std::max(channels, 1)),
      makeUp(makeUp),
      ceiling(ceiling),
      release(releaseFrames > 0 ? 1 - std::exp(-1 / releaseFrames) : 1)
{
    Reset();
}

void PeakLimiter::Reset()
{
    envelope = 1;
    gain = 1;
    lowestGain = 1;
    frames = 0;
    limitedFrames = 0;
    cursor = 0;
    idleFrames = 2 * LookAhead;
    envelopes.assign(LookAhead, 1.0);
    holds.assign(LookAhead, 1.0);
    delayed.assign(static_cast<size_t>(LookAhead) * channels, 0);
}

double PeakLimiter::Required(const int16_t *frame) const
{
    int peak = 0;
    for (int c = 0; c < channels; ++c)
        peak = std::max(peak, std::abs(static_cast<int>(frame[c])));
    const double level = peak * makeUp;
    return level > ceiling ? ceiling / level : 1.0;
}

double PeakLimiter::LowestRecentEnvelope() const
{
    return *std::min_element(envelopes.begin(), envelopes.end());
}

double PeakLimiter::MeanRecentHold() const
{
    double sum = 0;
    for (double h : holds)
        sum += h;
    return sum / LookAhead;
}

// Every frame's gain is the mean of the last LookAhead windowed minima, and
// each of those windows covers the frame leaving the delay line: the gain
// never exceeds what that frame needs, and it moves by at most 1/LookAhead
// per frame.
void PeakLimiter::Process(int16_t *samples, int count)
{
    for (int f = 0; f < count; ++f) {
        int16_t *frame = samples + static_cast<size_t>(f) * channels;
        envelope = std::min(Required(frame), envelope + (1 - envelope) * release);
        if (1 - envelope < Recovered)
            envelope = 1;
        idleFrames = envelope < 1 ? 0 : idleFrames + 1;
        // Idle for two windows: every envelope and every hold is 1.
        const bool idle = idleFrames >= 2 * LookAhead;
        envelopes[cursor] = envelope;
        holds[cursor] = idle ? 1.0 : LowestRecentEnvelope();
        std::copy(frame, frame + channels, delayed.begin() + static_cast<size_t>(cursor) * channels);
        cursor = (cursor + 1) % LookAhead;

        gain = idle ? 1.0 : MeanRecentHold();
        lowestGain = std::min(lowestGain, gain);
        ++frames;
        if (gain < NearlyWhole)
            ++limitedFrames;
        const int16_t *oldest = &delayed[static_cast<size_t>(cursor) * channels];
        for (int c = 0; c < channels; ++c) {
            const long value = std::lround(oldest[c] * makeUp * gain);
            frame[c] = static_cast<int16_t>(std::clamp(value, -32767L, 32767L));
        }
    }
}
