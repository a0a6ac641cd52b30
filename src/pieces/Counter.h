#pragma once

#include <cstdint>
#include <string>

// The timing primitive of the game: accumulates amounts (milliseconds, or 1
// per event) and fires when the total reaches the period, then restarts
// (loop) or stops. Plain data, copied freely.
class Counter {
public:
    // No timer or count of the game is longer; a loaded period is held to it.
    static constexpr int32_t MaxPeriod = 120000;

    Counter(int period = 0, bool loop = false);

    // Period 0 leaves the counter stopped until the next Set.
    void Set(int period, bool loop);
    // True when the counter fires; a looping counter restarts from 0 and
    // drops any excess. The count saturates instead of overflowing.
    bool Advance(int amount);

    // Four keys: prefix + name + "." + "SignalVal", "Count", "Stoped", "loop".
    void Save(const std::string &prefix, const std::string &name);
    // A missing key leaves its field unchanged and clears the property
    // file's success flag. The values are held to what Set and Advance can
    // leave: a period of 0 .. MaxPeriod, a count of 0 .. the period, and a
    // period of 0 stopped.
    void Load(const std::string &prefix, const std::string &name);

    int32_t SignalVal = 0;
    int32_t Count = 0;
    bool Stoped = true;
    bool loop = false;

private:
    void Exchange(const std::string &prefix, const std::string &name, int direction);
};
