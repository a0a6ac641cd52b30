/*
 * Adds amounts towards a period and reports the call that reaches it. The four fields are the
 * whole state, so saving and loading run through one exchange routine and differ only in its
 * direction.
 */
#include "pieces/Counter.h"

#include "storage/LProperties.h"

#include <algorithm>
#include <climits>

Counter::Counter(int period, bool loop)
{
    Set(period, loop);
}

void Counter::Set(int period, bool loop)
{
    SignalVal = period;
    Count = 0;
    this->loop = loop;
    Stoped = (period == 0);
}

bool Counter::Advance(int amount)
{
    if (Stoped)
        return false;
    // The sum is made in 64 bits so that the clamp sees its true value; a 32-bit sum near
    // INT32_MAX would overflow first.
    Count = static_cast<int32_t>(std::clamp<int64_t>(int64_t{Count} + amount, INT32_MIN, INT32_MAX));
    if (Count < SignalVal)
        return false;
    if (loop)
        Count = 0;
    else
        Stoped = true;
    return true;
}

void Counter::Exchange(const std::string &prefix, const std::string &name, int direction)
{
    const std::string base = prefix + name + ".";
    Properties.ExchangeInt(base.c_str(), "SignalVal", SignalVal, direction, false);
    Properties.ExchangeInt(base.c_str(), "Count", Count, direction, false);
    Properties.ExchangeBool(base.c_str(), "Stoped", Stoped, direction, false);
    Properties.ExchangeBool(base.c_str(), "loop", loop, direction, false);
}

void Counter::Save(const std::string &prefix, const std::string &name)
{
    Exchange(prefix, name, 1);
}

void Counter::Load(const std::string &prefix, const std::string &name)
{
    Exchange(prefix, name, 0);
    // The period is held first because it bounds Count; a negative one would give the next clamp a
    // reversed range.
    SignalVal = std::clamp(SignalVal, 0, MaxPeriod);
    Count = std::clamp(Count, 0, SignalVal);
    if (SignalVal == 0)
        Stoped = true;
}
