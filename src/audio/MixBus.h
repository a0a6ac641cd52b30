#pragma once

#include <cstdint>

// The mixer adds the effect channels and the music into 16-bit samples and
// saturates at full scale, so a burst of effects would clip. While the bus
// is attached every channel and the music play at 1/Headroom of their
// volume, which leaves room for the sum, and the finished mix is brought
// back up by a limiter whose ceiling is below -1 dBFS.
namespace mixbus {

constexpr int Headroom = 4;
// Mixing channels. A busy level sounds up to about 20 effects at once (the
// pointer running over sendable drops, each with its chime, while a column
// falls plip by plip, thunder rolls, the rainbow shimmers, a tip rings and a
// bird calls); the rest is margin. Should every channel still be busy, the
// oldest sound gives way (LSound::Play).
constexpr int Channels = 48;
constexpr double CeilingDb = -1.5;
// How fast the limiter lets go after a peak.
constexpr double ReleaseMs = 150;

// After the mixer has opened: allocates the channels and, when the mixer
// runs on 16-bit samples, puts every channel at its share of the headroom
// and the limiter after the mix.
void Attach();
// Before the mixer closes.
void Detach();
bool Attached();

// Blocks the mixer has finished since Attach. Effects started while the
// count stays the same have not begun to sound: they all start on the same
// sample.
uint64_t MixedBlocks();

// The channel volume for each of n instances of one sound that start on
// the same sample; together they sound about sqrt(n) times as loud as one.
int ChannelVolume(int instances);
// The mixer's music volume for the player's music volume (0..128); set the
// music's volume after Attach.
int MusicVolume(int volume);

// What the limiter did since Attach: its lowest gain (1 when it never had
// to act) and the share of the frames it turned down.
struct LimiterReport {
    double lowestGain = 1;
    double limitedShare = 0;
};
LimiterReport Report();

} // namespace mixbus
