#pragma once

#include <cstdint>
#include <vector>

// A look-ahead peak limiter for interleaved 16-bit samples: it multiplies
// the samples by a make-up gain and, where that would exceed the ceiling,
// lowers the gain smoothly just before the peak and lets it recover slowly
// after, so that nothing clips and the gain never jumps. The output lags
// the input by LookAhead - 1 frames.
class PeakLimiter {
public:
    // Frames over which the gain ramps down ahead of a peak (about 3 ms at
    // 22050 Hz): short enough to follow a drop's plip, long enough not to
    // click.
    static constexpr int LookAhead = 64;

    // ceiling: the largest sample value let through; releaseFrames: the
    // time constant of the gain's recovery.
    PeakLimiter(int channels, double makeUp, double ceiling, double releaseFrames);

    // Processes frames of the stream in place.
    void Process(int16_t *samples, int count);
    // Forgets the delayed frames and any gain reduction.
    void Reset();

    // The gain applied to the last frame, 1 when the limiter is idle.
    double Gain() const { return gain; }
    // The smallest gain since the last Reset.
    double LowestGain() const { return lowestGain; }
    // Frames processed, and those the limiter turned down by more than
    // 0.1 dB, since the last Reset.
    long Frames() const { return frames; }
    long LimitedFrames() const { return limitedFrames; }

private:
    double Required(const int16_t *frame) const;
    double LowestRecentEnvelope() const;
    double MeanRecentHold() const;

    int channels;
    double makeUp;
    double ceiling;
    double release; // share of the distance to 1 recovered per frame

    double envelope = 1;
    double gain = 1;
    double lowestGain = 1;
    long frames = 0;
    long limitedFrames = 0;
    int cursor = 0;                // ring position of the oldest frame
    int idleFrames = 0;            // frames in a row that needed no reduction
    std::vector<double> envelopes; // the last LookAhead envelope values
    std::vector<double> holds;     // the last LookAhead windowed minima
    std::vector<int16_t> delayed;  // the last LookAhead input frames
};
