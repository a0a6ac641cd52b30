#pragma once

// The game's one pseudo-random generator: the classic 15-bit linear
// congruential form, results 0..32767. It starts from seed 1 and the game
// never reseeds it, so a session is repeatable; tests reset it.
namespace rnd {

constexpr int RandMax = 32767;

int Next();
// Resets the game's sequence to seed and the aside sequence to seed 1.
void Reset(unsigned seed = 1);

// Draws for choices that must leave the game's sequence alone, such as the
// music's next track, whose moment follows the sound device's clock: the
// same generator with a state of its own, also started from seed 1.
int NextAside();

// lo + Next() * max(hi - lo, 0) / 32767, in doubles.
double Uniform(double lo, double hi);

} // namespace rnd
