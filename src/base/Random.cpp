/*
 * Both sequences advance through one step function on separate 32-bit states, so a draw from one
 * never shifts the other; the unsigned arithmetic wraps by design.
 */
#include "base/Random.h"

#include <cstdint>

namespace rnd {
namespace {
uint32_t state = 1;
uint32_t asideState = 1;

int Step(uint32_t &s)
{
    s = s * 1103515245u + 12345u;
    return static_cast<int>((s / 65536u) % 32768u);
}
} // namespace

int Next()
{
    return Step(state);
}

int NextAside()
{
    return Step(asideState);
}

void Reset(unsigned seed)
{
    state = seed;
    asideState = 1;
}

double Uniform(double lo, double hi)
{
    double span = hi - lo;
    if (span < 0)
        span = 0;
    return lo + Next() * span / RandMax;
}

} // namespace rnd
