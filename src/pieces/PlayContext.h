#pragma once

#include <array>
#include <cstdint>

class Sparks;

// A point on an edge of the rainbow band, in play-screen pixels.
struct BandPoint {
    int32_t x = 0;
    int32_t y = 0;
};

// The band's edges on both sides of a column x, in this order: upper edge
// at x - 20, lower edge at x - 20, upper edge at x + 20, lower edge at
// x + 20.
using BandQuad = std::array<BandPoint, 4>;

// What the game pieces may ask of the running game. The pieces layer never
// includes the game: the game implements this and publishes itself through
// CurrentPlay while it exists, so that a drop can find the rainbow band and
// show a tip, the tree can show and withdraw its tips, and a satellite can
// throw sparks.
class PlayContext {
public:
    virtual ~PlayContext() = default;

    // The sky's rainbow band around column x (x used as the picture column).
    virtual BandQuad BandPoints(int x) const = 0;

    // The game's tips: Show(id, x, y, no text, force) and Hide(id).
    virtual bool ShowTip(int id, int x, int y, bool force) = 0;
    virtual bool HideTip(int id) = 0;

    // The game's sparks; null when the game has none.
    virtual Sparks *GameSparks() = 0;
};

// The game being played; null outside a game (pieces then skip tips and
// sparks). Set and cleared by the game.
extern PlayContext *CurrentPlay;
