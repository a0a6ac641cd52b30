#pragma once

#include "pieces/PlayArea.h"
#include "pieces/Satellites.h"

#include <cstdint>
#include <string>
#include <vector>

class Drop;
class DropTarget;
class LEngine;
class PlayContext;

// Needed colours besides 0..6 and -1 (no free slot on that side).
constexpr int32_t AnyColour = -1000000; // the tree is empty
constexpr int32_t NoColour = -1000001;  // the tree is full

// The colours the tree can take next: the free slot just below the run of
// occupied slots (needA) and just above it (needB).
struct NeededPair {
    int32_t needA;
    int32_t needB;
};

// The tree: seven slots on a curve right of the field, slot c for colour c.
// Drops arrive as a run of neighbouring colours; a marker pulses on each
// slot that can take the next one. A full tree gathers its drops in its
// centre, keeps their satellites for the rain carrier and starts empty.
class GameTarget {
public:
    enum TreeState : int32_t {
        Arriving = 0,   // waits until no drop is still flying to it
        Ready = 1,      // waits for the next drop
        Building = 2,   // the markers appear
        Collecting = 3, // the seven drops fly to the centre
        Returning = 4,  // the markers fly back to their slots
    };

    static constexpr int SlotCount = 7;
    static constexpr int CentreX = playarea::TreeCentreX;
    static constexpr int CentreY = playarea::TreeCentreY;
    static const int SlotX[SlotCount];
    static const int SlotY[SlotCount];

    // play: the running game, or null outside a game (no tips).
    GameTarget(LEngine *scene, PlayContext *play, bool shown);
    ~GameTarget();
    GameTarget(const GameTarget &) = delete;
    GameTarget &operator=(const GameTarget &) = delete;

    // Empty slots and seven new markers.
    void Build();
    // Destroys every drop and marker; forgets the satellites.
    void Clear();

    NeededPair NeededColours() const;
    bool Accepts(const Drop &drop) const;
    // Takes the drop (the tree owns it from then on) and flies it to its
    // slot after pause ms; false, and the caller keeps it, when the tree
    // does not need its colour.
    bool PlaceDrop(Drop *drop, int pause);
    bool IsFull() const;
    bool AllArrived() const;
    int CountDrops() const;

    void SetShown(bool v);
    void HoverAt(int x, int y);
    // Points at the slots that can take the next drop (Arriving and Ready only).
    void ShowNeeded(bool force);
    void CloseMarkers();
    void RiseAll();
    void ClearSatellites();
    void StartRainbow();
    // Appends the kept satellites to out; the tree's list is not emptied.
    void CopySatellites(SatelliteList &out) const;
    void Centre(int &x, int &y) const
    {
        x = CentreX;
        y = CentreY;
    }

    void Tick(int ms);

    // One boolean per slot under prefix + "GameTarget.".
    void Save(const std::string &prefix);
    // Rebuilds the tree with drops at rest in the saved slots; false at the
    // first missing key, and false (refused in the property file) when the
    // drops are no run of neighbouring colours, which play never leaves.
    bool Load(const std::string &prefix);
    // The occupied slots are one run of neighbouring colours (or none).
    bool HoldsARun() const;

    Drop *Slot(int c) const { return slots[c]; }
    DropTarget *Marker(int c) const { return c < static_cast<int>(markers.size()) ? markers[c] : nullptr; }

    int32_t state = Arriving;
    LEngine *scene;
    PlayContext *play; // not owned
    bool shown;
    std::vector<Drop *> slots;         // owned
    std::vector<DropTarget *> markers; // owned
    SatelliteList satellites;          // kept for the rain carrier

private:
    void SetState(int s);
    void PhaseDone();
    bool CheckPhaseOnce();
    void UpdateMarkers(bool showTip, bool force);
    // Tip 1 at the centre of marker c.
    void PointTipAt(int c, bool force);
    static int SlotDistance(int c);
};
