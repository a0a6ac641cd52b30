#pragma once

#include "pieces/PlayArea.h"

#include <cstdint>
#include <string>
#include <vector>

class Drop;
class LEngine;
class PlayContext;

// The ring of skipped colours: seven places on a small circle high on the
// right, one per colour. A colour held here stays for the rest of the
// level; whenever the tree needs it the ring gives its drop away and at
// once launches a replacement. The drops turn one or two places after a
// drop has arrived and when the game asks.
class SkipColors {
public:
    enum RingState : int32_t {
        Filling = 1, // a drop is arriving
        Idle = 2,
        Turning = 4, // a step is under way
        TurnStart = 5,
    };

    static constexpr int SlotCount = 7;
    static constexpr int CentreX = playarea::RingCentreX;
    static constexpr int CentreY = playarea::RingCentreY;

    // play: the running game its drops are handed, or null outside a game.
    SkipColors(LEngine *scene, PlayContext *play, bool shown);
    ~SkipColors();
    SkipColors(const SkipColors &) = delete;
    SkipColors &operator=(const SkipColors &) = delete;

    // Destroys every drop; no rotation; Idle.
    void Reset();
    // The drop of colour, launched from (x, y) into its slot when the ring
    // did not hold it yet.
    Drop *Put(int colour, int x, int y);
    // Gives the drop of colour to the caller (null when there is none) and
    // launches a replacement from its place after pause ms.
    Drop *Take(int colour, int pause);
    void StartTurning();
    void HoverAt(int x, int y);
    int CountDrops() const;
    // Colours held, in increasing order.
    std::vector<int> HeldColours() const;
    void ClearSatellites();
    void Tick(int ms);

    // One boolean per slot under prefix + "SkipColors.".
    void Save(const std::string &prefix);
    // Drops at rest on the unrotated points; false at the first missing key.
    bool Load(const std::string &prefix);

    // Ring point (c + rotation) mod 7.
    void SlotPoint(int colour, int &x, int &y) const;
    Drop *Slot(int c) const { return slots[c]; }

    LEngine *scene;
    PlayContext *play; // not owned
    bool shown;
    std::vector<Drop *> slots; // owned
    int32_t state = Idle;
    int32_t rotation = 0;
    int32_t stepsLeft = 0;
    int32_t direction = 0; // 0: one place backward per step, 1: forward

private:
    bool AllAtRest() const;
    bool CheckTurnOnce();
    void AdvanceTurn();
    void TurnStep();
};
