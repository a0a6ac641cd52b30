// Sound effects, synthesised: 22050 Hz, 16-bit mono WAV, short fades at both
// ends and peaks well below full scale.

#include "Families.h"
#include "Rng.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr int Rate = 22050;
// Angles are in radians throughout, one cycle of a tone being 2 * Pi of phase.
constexpr double Pi = 3.14159265358979323846;

using Wave = std::vector<double>;

Wave Silence(double seconds)
{
    return Wave(size_t(seconds * Rate), 0.0);
}

double NoteHz(double midi)
{
    // Note 69 is 440 Hz and 12 steps double the pitch, so 81 gives 880 Hz. Fractions of a step
    // work too.
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

// Attack then exponential decay; time constants in seconds.
double Env(double t, double attack, double decay)
{
    // Lets a caller delay a swell by passing t minus its start, as Thunder does.
    if (t < 0) {
        return 0;
    }
    if (t < attack) {
        return t / attack;
    }
    return std::exp(-(t - attack) / decay);
}

// Adds a tone whose frequency may glide from f0 to f1 (exponentially).
void Tone(Wave &w, double start, double length, double f0, double f1, double amp, double attack, double decay,
          const std::vector<double> &partials = {1.0}, double vibrato = 0)
{
    // Each partial keeps a running phase, so the pitch can glide without clicks; working out the
    // sine from f * t would jump as f changes. There is room for eight partials, and further ones
    // are ignored.
    double phase[8] = {0};
    size_t begin = size_t(start * Rate);
    size_t n = size_t(length * Rate);
    // A tone that runs past the end of the wave is cut off there, so callers size the wave first.
    for (size_t i = 0; i < n && begin + i < w.size(); ++i) {
        double t = double(i) / Rate;
        // Equal times give equal pitch ratios: a glide from 500 to 1500 Hz is at about 866
        // halfway. f0 may not be 0. vibrato is a fraction of the pitch, 0.004 being 0.4 percent
        // either way.
        double f = f0 * std::pow(f1 / f0, t / length) * (1 + vibrato * std::sin(2 * Pi * 5.5 * t));
        double s = 0;
        for (size_t k = 0; k < partials.size() && k < 8; ++k) {
            phase[k] += 2 * Pi * f * double(k + 1) / Rate;
            s += partials[k] * std::sin(phase[k]);
        }
        // Adds to what is there, so tones can overlap. Sums above 1 do no harm, as Finish scales
        // the whole wave.
        w[begin + i] += amp * Env(t, attack, decay) * s;
    }
}

// A struck bell or chime with inharmonic partials.
void Bell(Wave &w, double start, double hz, double amp, double decay)
{
    const double ratios[4] = {1.0, 2.0, 2.76, 5.4};
    const double amps[4] = {1.0, 0.45, 0.3, 0.12};
    for (int k = 0; k < 4; ++k) {
        // After five decay times less than 1 percent is left, so the tone can stop there. Higher
        // partials die sooner: the fourth has its decay divided by 3.4.
        Tone(w, start, std::min(decay * 5, 4.0), hz * ratios[k], hz * ratios[k], amp * amps[k], 0.002,
             decay / (1 + k * 0.8));
    }
}

void OnePoleLowpass(Wave &w, double cutoff)
{
    // Share of the gap to the input that is closed per sample: about 0.10 for a cutoff of 380 Hz.
    double a = 1 - std::exp(-2 * Pi * cutoff / Rate);
    double y = 0;
    for (double &x : w) {
        y += a * (x - y);
        x = y;
    }
}

// A small room: four combs and two all-passes (Schroeder), mixed in.
void Reverb(Wave &w, double mix, double tail)
{
    // The wave grows by tail seconds so that echoes have room to ring out. Tones should be added
    // before this call, or they stay dry.
    w.resize(w.size() + size_t(tail * Rate), 0.0);
    const int combs[4] = {1116, 1188, 1277, 1356};
    const int passes[2] = {225, 556};
    Wave wet(w.size(), 0.0);
    for (int d : combs) {
        // The first comb gives 558 samples, an echo about 25 ms later. The four lengths differ so
        // that their echoes do not pile up at the same moments.
        int delay = d / 2;
        Wave buf(size_t(delay), 0.0);
        size_t pos = 0;
        double lp = 0;
        for (size_t i = 0; i < w.size(); ++i) {
            double out = buf[pos];
            lp += 0.6 * (out - lp);
            // The feedback passes through the low-pass lp, so each repeat is duller, and the
            // factor below 1 makes it quieter.
            buf[pos] = w[i] + lp * 0.78;
            pos = (pos + 1) % buf.size();
            wet[i] += out * 0.25;
        }
    }
    for (int d : passes) {
        int delay = d / 2;
        Wave buf(size_t(delay), 0.0);
        size_t pos = 0;
        // Works on wet in place, so the second pass takes the first one's output.
        for (double &x : wet) {
            double b = buf[pos];
            double out = -x + b;
            buf[pos] = x + b * 0.5;
            pos = (pos + 1) % buf.size();
            x = out;
        }
    }
    for (size_t i = 0; i < w.size(); ++i) {
        // The dry sound drops by half of what the echo gains: a mix of 0.4 gives 0.8 dry and 0.4
        // wet.
        w[i] = w[i] * (1 - mix * 0.5) + wet[i] * mix;
    }
}

// Fades both ends, scales the peak to peakDb (dBFS) and converts to 16 bits.
std::vector<int16_t> Finish(Wave w, double peakDb, double fadeIn = 0.003, double fadeOut = 0.03)
{
    std::vector<int16_t> out(w.size(), 0);
    double peak = 0;
    for (double x : w) {
        peak = std::max(peak, std::abs(x));
    }
    const size_t in = size_t(fadeIn * Rate);
    const size_t fo = size_t(fadeOut * Rate);
    // -6 dB comes to about 16422 of 32767.
    const double target = std::pow(10.0, peakDb / 20.0) * 32767.0;
    for (size_t i = 0; i < w.size(); ++i) {
        double g = 1.0;
        if (i < in) {
            g = double(i) / in;
        }
        // Written as a sum because w.size() - fo would wrap round for a wave shorter than the
        // fade. The last sample gets 0, and where both fades overlap the smaller gain counts.
        if (i + fo >= w.size()) {
            g = std::min(g, double(w.size() - 1 - i) / fo);
        }
        // An all-zero wave stays silent instead of dividing by 0. The peak was measured before
        // fading, so a peak inside a fade ends up below the target.
        double v = peak > 0 ? w[i] / peak * target * g : 0;
        out[i] = int16_t(std::lround(std::clamp(v, -32767.0, 32767.0)));
    }
    return out;
}

Wave Plip()
{
    Wave w = Silence(0.2);
    // A fast upward glide with a short decay; the second, quieter one starts 30 ms later.
    Tone(w, 0.0, 0.12, 500, 1500, 1.0, 0.002, 0.035, {1.0, 0.15});
    Tone(w, 0.03, 0.09, 900, 1900, 0.35, 0.002, 0.025);
    Reverb(w, 0.25, 0.1);
    return w;
}

Wave Chime()
{
    Wave w = Silence(0.6);
    // Two bells seven semitones apart, the higher one 70 ms later.
    Bell(w, 0.0, NoteHz(84), 0.8, 0.18);
    Bell(w, 0.07, NoteHz(91), 0.6, 0.2);
    Reverb(w, 0.3, 0.25);
    return w;
}

Wave DullTick()
{
    Rng rng(8);
    Wave w = Silence(0.16);
    Tone(w, 0.0, 0.12, 190, 140, 1.0, 0.002, 0.03, {1.0, 0.3});
    Wave noise = Silence(0.16);
    // 600 samples are about 27 ms and must fit in the noise wave.
    for (size_t i = 0; i < 600; ++i) {
        noise[i] = rng.Noise() * std::exp(-double(i) / 120);
    }
    // Filtering the noise in a wave of its own leaves the tone untouched.
    OnePoleLowpass(noise, 500);
    for (size_t i = 0; i < w.size(); ++i) {
        w[i] += noise[i] * 0.8;
    }
    return w;
}

Wave Click()
{
    Rng rng(4);
    Wave w = Silence(0.07);
    for (size_t i = 0; i < 200; ++i) {
        w[i] += rng.Noise() * std::exp(-double(i) / 30) * 0.6;
    }
    // Runs before the tone is added, so only the noise is softened.
    OnePoleLowpass(w, 4000);
    Tone(w, 0.0, 0.04, 1800, 1500, 0.6, 0.001, 0.008);
    return w;
}

Wave Thunder()
{
    Rng rng(5);
    Wave w = Silence(2.6);
    // A bright crack, then rolling low rumbles.
    double brown = 0;
    for (size_t i = 0; i < w.size(); ++i) {
        double t = double(i) / Rate;
        // Summing noise favours the low end, and the factor 0.995 keeps pulling the sum back to 0
        // so that it cannot wander off.
        brown = brown * 0.995 + rng.Noise() * 0.1;
        // Three swells, starting at 0, 0.45 and 1.1 seconds.
        double roll = 0.55 * Env(t, 0.05, 0.9) + 0.35 * Env(t - 0.45, 0.1, 0.5) + 0.25 * Env(t - 1.1, 0.15, 0.5);
        w[i] = brown * roll;
    }
    OnePoleLowpass(w, 380);
    OnePoleLowpass(w, 600);
    // The crack has its own wave because the low-passes on the rumble would take away its
    // brightness.
    Wave crack = Silence(2.6);
    for (size_t i = 0; i < size_t(0.25 * Rate); ++i) {
        double t = double(i) / Rate;
        crack[i] = rng.Noise() * Env(t, 0.003, 0.05);
    }
    OnePoleLowpass(crack, 2500);
    for (size_t i = 0; i < w.size(); ++i) {
        w[i] = w[i] * 4.0 + crack[i] * 0.5;
    }
    return w;
}

Wave SadPhrase()
{
    Wave w = Silence(2.2);
    const double notes[4] = {67, 65, 62, 60};
    const double starts[4] = {0.0, 0.32, 0.64, 1.0};
    const double lengths[4] = {0.4, 0.4, 0.45, 1.1};
    for (int i = 0; i < 4; ++i) {
        double f = NoteHz(notes[i]);
        // Notes start before the previous one has ended. The last sinks to 0.985 of its pitch,
        // about a quarter of a semitone.
        Tone(w, starts[i], lengths[i], f, f * (i == 3 ? 0.985 : 1.0), 0.9, 0.02, lengths[i] * 0.6,
             {1.0, 0.35, 0.15, 0.05}, 0.004);
    }
    Reverb(w, 0.35, 0.4);
    return w;
}

// Short bright grains stepping up (or down) a pentatonic scale.
Wave Shimmer(bool rising, double seconds, int grains)
{
    Wave w = Silence(seconds);
    const int scale[5] = {0, 2, 4, 7, 9};
    for (int i = 0; i < grains; ++i) {
        int step = rising ? i : grains - 1 - i;
        // Every five steps climb an octave: step 7 is 79 + 4 + 12, note 95.
        double midi = 79 + scale[step % 5] + 12 * (step / 5);
        // Grains start within the first 60 percent of the wave; ten in one second come 60 ms
        // apart.
        double start = i * (seconds * 0.6) / grains;
        Bell(w, start, NoteHz(midi), 0.5, 0.08);
    }
    Reverb(w, 0.4, 0.3);
    return w;
}

Wave Whoosh()
{
    Rng rng(11);
    Wave w = Silence(0.5);
    // Noise through a resonant band-pass whose centre sweeps upward.
    double low = 0;
    double band = 0;
    for (size_t i = 0; i < w.size(); ++i) {
        double t = double(i) / Rate;
        // The centre rises from 400 to 3200 Hz over the length of the wave, so 0.5 must match the
        // size above.
        double f = 400 * std::pow(8.0, t / 0.5);
        double q = 0.35;
        double c = 2 * std::sin(Pi * f / Rate);
        double x = rng.Noise();
        // low and band carry over from sample to sample, and the order low, high, band matters. c
        // ends near 0.88; this kind of filter turns unstable if the centre climbs much higher
        // relative to Rate.
        low += c * band;
        double high = x - low - q * band;
        band += c * high;
        double env = std::sin(Pi * std::min(1.0, t / 0.45));
        w[i] = band * env;
    }
    return w;
}

Wave SevenRising()
{
    Wave w = Silence(2.0);
    // One note per colour, rising through a major scale into a chord.
    const int scale[7] = {0, 2, 4, 5, 7, 9, 11};
    for (int i = 0; i < 7; ++i) {
        // Notes are 90 ms apart but decay over 0.45 seconds, so the early ones still sound when
        // the last begins.
        Bell(w, i * 0.09, NoteHz(72 + scale[i]), 0.55, 0.45);
    }
    Reverb(w, 0.35, 0.5);
    return w;
}

Wave SoftBell()
{
    Wave w = Silence(1.1);
    Bell(w, 0.0, NoteHz(88), 0.8, 0.3);
    Bell(w, 0.12, NoteHz(95), 0.35, 0.25);
    Reverb(w, 0.35, 0.3);
    return w;
}

Wave Bubbling()
{
    Rng rng(21);
    Wave w = Silence(0.9);
    for (int i = 0; i < 9; ++i) {
        // The latest start plus the 0.07 second length stays inside the 0.9 second wave.
        double start = rng.Range(0.0, 0.7);
        double f = rng.Range(350, 900);
        Tone(w, start, 0.07, f, f * 1.8, rng.Range(0.4, 0.9), 0.002, 0.02);
    }
    OnePoleLowpass(w, 3000);
    return w;
}

// Bird calls: sequences of chirps, each a glide between two pitches.
struct Chirp {
    // Times are seconds from the start of the wave and f0 and f1 are Hz. amp matters only relative
    // to the other chirps, as Finish sets the final level.
    double start;
    double length;
    double f0;
    double f1;
    double amp;
};

Wave Bird(const std::vector<Chirp> &chirps, double seconds, const std::vector<double> &partials, double vibrato)
{
    Wave w = Silence(seconds);
    for (const Chirp &c : chirps) {
        Tone(w, c.start, c.length, c.f0, c.f1, c.amp, 0.01, c.length * 0.7, partials, vibrato);
    }
    Reverb(w, 0.3, 0.3);
    return w;
}

Wave Eagle()
{
    // A high, thin scream falling away: "kee-eeer".
    return Bird({{0.0, 0.12, 2600, 2900, 0.6}, {0.14, 0.55, 2900, 1900, 1.0}}, 1.0, {1.0, 0.25, 0.1}, 0.02);
}

Wave Meadowlark()
{
    // A clear, flute-like descending phrase.
    return Bird({{0.0, 0.18, 2400, 2300, 0.9},
                 {0.22, 0.12, 3300, 3100, 0.8},
                 {0.36, 0.1, 2900, 2600, 0.7},
                 {0.48, 0.12, 2500, 2200, 0.7},
                 {0.62, 0.3, 2100, 1800, 0.9}},
                1.2, {1.0, 0.08}, 0.004);
}

Wave Oriole()
{
    // Rich, lower whistles with slurs.
    return Bird({{0.0, 0.16, 1300, 1700, 0.9},
                 {0.2, 0.14, 1900, 1500, 0.8},
                 {0.38, 0.2, 1400, 2100, 0.9},
                 {0.62, 0.22, 1800, 1300, 0.8}},
                1.1, {1.0, 0.3, 0.08}, 0.006);
}

Wave Woodlark()
{
    // Repeated soft notes stepping down: "lu-lu-lu-lu".
    std::vector<Chirp> chirps;
    for (int i = 0; i < 9; ++i) {
        // Falls from 3100 to 1980 Hz over the nine notes, each of which also slides down 8
        // percent.
        double f = 3100 - i * 140;
        chirps.push_back(Chirp{i * 0.13, 0.09, f, f * 0.92, 0.8});
    }
    return Bird(chirps, 1.5, {1.0, 0.1}, 0.01);
}

void Write(AssetSet &assets, const std::string &name, const Wave &w, double peakDb, double fadeOut = 0.03)
{
    assets.File("../200/Wav/" + name, EncodeWav(Finish(w, peakDb, 0.003, fadeOut), Rate));
}

} // namespace

// Peaks are set for the mix: the drops' plips, chimes and whooshes come in
// bursts and often sound together with the thunder, the rainbow's shimmer
// and the music, so no effect is louder than -6 dBFS and the frequent ones
// stay near -10.
void MakeSounds(AssetSet &assets)
{
    // 1102 zero samples, about 50 ms of silence, encoded without going through Finish.
    assets.File("../200/Wav/null.wav", EncodeWav(std::vector<int16_t>(size_t(Rate / 20), 0), Rate));
    Write(assets, "MoveSide.wav", Plip(), -10);
    Write(assets, "Tips.wav", SoftBell(), -9);
    Write(assets, "ActiveOk.wav", Chime(), -10);
    Write(assets, "ClickBt.wav", Click(), -8, 0.01);
    Write(assets, "Light.wav", Thunder(), -6, 0.3);
    Write(assets, "ActiveBad.wav", DullTick(), -9, 0.02);
    Write(assets, "BadGameOver.wav", SadPhrase(), -6, 0.2);
    Write(assets, "AddRain.wav", Shimmer(true, 1.0, 10), -9, 0.15);
    Write(assets, "RemoveRain.wav", Shimmer(false, 0.3, 4), -11, 0.05);
    Write(assets, "Targeted.wav", Whoosh(), -10, 0.04);
    Write(assets, "CommonDrops.wav", SevenRising(), -8, 0.3);
    // The four bird calls have the lowest peaks of all the effects here.
    Write(assets, "Eagle.wav", Eagle(), -13, 0.1);
    Write(assets, "Meadowlark.wav", Meadowlark(), -13, 0.1);
    Write(assets, "Oriole.wav", Oriole(), -13, 0.1);
    Write(assets, "Woodlark.wav", Woodlark(), -13, 0.1);
    Write(assets, "DropLife.wav", Bubbling(), -10, 0.05);
}
