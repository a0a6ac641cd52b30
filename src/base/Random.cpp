#include "base/Random.h"

#include <cstdint>

namespace rnd {
namespace {
uint32_t state = 1;
}

int Next()
{
    state = state * 1103515245u + 12345u;
    return static_cast<int>((state / 65536u) % 32768u);
}

void Reset(unsigned seed)
{
    state = seed;
}

double Uniform(double lo, double hi)
{
    double span = hi - lo;
    if (span < 0)
        span = 0;
    return lo + Next() * span / RandMax;
}

}
