#pragma once

class Sparks;
enum class TipId : int;

// What the game pieces may ask of the running game. The pieces layer never
// includes the game: the game implements this and hands itself to the
// pieces it builds (the field, the tree, the ring, their drops and the
// drops' satellites), so that a drop can show a tip, the tree can show and
// withdraw its tips, and a satellite can throw sparks. A piece built with
// no context (null) is outside a game: it shows no tip and throws no
// sparks. The band's geometry needs no game (pieces/RainbowBand.h); a drop
// still follows it only with a context, in a running game.
class PlayContext {
public:
    virtual ~PlayContext() = default;

    // The game's tips: Show(id, x, y, no text, force) and Hide(id).
    virtual bool ShowTip(TipId id, int x, int y, bool force) = 0;
    virtual bool HideTip(TipId id) = 0;

    // The game's sparks; null when the game has none.
    virtual Sparks *GameSparks() = 0;
};
