#pragma once

// The game's one pseudo-random generator: the classic 15-bit linear
// congruential form, results 0..32767. It starts from seed 1 and the game
// never reseeds it, so a session is repeatable; tests reset it.
namespace rnd {

constexpr int RandMax = 32767;

int Next();
void Reset(unsigned seed = 1);

// lo + Next() * max(hi - lo, 0) / 32767, in doubles.
double Uniform(double lo, double hi);

}
