#pragma once

#include <cmath>
#include <cstdint>

// Seeded generator (SplitMix64) so that every build draws the same art and
// sound; each family seeds its own instance.
class Rng {
public:
    explicit Rng(uint64_t seed)
        : state(seed * 0x9E3779B97F4A7C15ull + 0x2545F4914F6CDD1Dull)
    {
    }

    uint64_t Next()
    {
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

    // 0 <= value < 1
    double Unit() { return double(Next() >> 11) * (1.0 / 9007199254740992.0); }
    double Range(double lo, double hi) { return lo + (hi - lo) * Unit(); }
    int Int(int n) { return n <= 0 ? 0 : int(Next() % uint64_t(n)); }
    bool Chance(double p) { return Unit() < p; }
    // Signed white noise in -1..1.
    double Noise() { return Unit() * 2.0 - 1.0; }
    double Gauss()
    {
        double u = Unit() + 1e-12;
        double v = Unit();
        return std::sqrt(-2.0 * std::log(u)) * std::cos(6.283185307179586 * v);
    }

private:
    uint64_t state;
};
