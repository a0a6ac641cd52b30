#pragma once

#include "clips/ClipRows.h"
#include "clips/LClip.h"
#include "pieces/Counter.h"
#include "pieces/Satellites.h"

#include <cstdint>

class LEngine;
class PlayContext;

// Drop colours 0..6 run in rainbow order; these kinds are bonus objects
// that travel like drops. 7 is not used.
constexpr int32_t LastDropColour = 6;
constexpr int32_t BonusLightKind = 8;
constexpr int32_t BonusDropKind = 9;
constexpr int32_t BonusLightGorKind = 10;

inline bool IsBonusKind(int32_t colour)
{
    return colour > LastDropColour;
}

// One drop on the play screen, or a bonus. A passive state machine: its
// owner starts a phase, calls Tick once per scene tick and reads state to
// learn when the phase is over; the drop never calls back.
class Drop {
public:
    // The numbers are shared with the owners, which compare against them.
    enum DropState : int32_t {
        Unset = 0,
        Born = 1,      // falling from its start point to landingY
        Done = 2,      // finished; the owner deletes it
        Vanishing = 3, // waiting phaseTimer, then Done
        Landing = 4,   // DropLanding animation
        Idle = 5,      // resting
        ActiveBad = 6, // pointer over it; cannot be sent
        ActiveOk = 7,  // pointer over it; can be sent
        FlyingToTree = 10,
        Hinting = 11,     // satellites spin around it once
        Regrouping = 12,  // passes at once to Idle
        FlyingToSky = 13, // a bonus rising to the band and fading
        InSky = 14,
        RisingToRainbow = 15,
        Sinking = 16, // waiting, then DropGround animation, then Sunk
        Falling = 17, // waiting, then one row down
        Sliding = 18,
        Sunk = 19,     // the field deletes it and lets the column fall
        Launched = 24, // flying to the ring
        Parking = 25,  // moving slowly to a ring slot
        Settled = 26,
        Resting = 27,  // the rain carrier's hidden resting state
        Bursting = 28, // satellites flying into the rainbow; Done when all arrived
    };

    // Base rows of the colour looks; the row is base + colour.
    enum LookRow : int32_t {
        LookBorn = Index(ClipRow::DropBornFirst),
        LookLanding = Index(ClipRow::DropLandingFirst),
        LookGround = Index(ClipRow::DropGroundFirst),
        LookNone = Index(ClipRow::DropNoneFirst),
        LookUnder = Index(ClipRow::DropUnderFirst),
        LookActiveOk = Index(ClipRow::DropActiveOkFirst),
        LookActiveBad = Index(ClipRow::DropActiveBadFirst),
        LookRing = Index(ClipRow::RingDropFirst), // a smaller drop, for the ring of skipped colours
    };

    // play: the running game, or null outside a game (PlayContext.h).
    Drop(LEngine *scene, PlayContext *play, bool shown);
    ~Drop();
    Drop(const Drop &) = delete;
    Drop &operator=(const Drop &) = delete;

    // Queries of the main clip.
    // Position (doubles); false and nothing written without a clip.
    bool GetPosition(double &x, double &y) const;
    // Centre of the frame; (-1000, -1000) without a clip.
    void GetCentre(int &x, int &y) const;
    // Truncated position; (0, 0) without a clip.
    void GetPoint(int &x, int &y) const;
    bool IsMoving() const;

    // Settings.
    void SetShown(bool v);
    void SetClipsVisible(bool v);
    void SetStackDepth(int d) { stackDepth = d; }

    // Clips and satellites.
    // Deletes both clips; the satellites throw sparks first when burst.
    void ReleaseClips(bool burst);
    void ClearSatellites();
    // Replays a stopped mist.
    void RestartMist();
    // Hands the mist over as a dissolving clip in the scene, owned by the
    // caller from then on; null without a mist.
    LClip *DetachMist();
    // Appends every satellite of list to this drop's swarm; list is emptied.
    void AdoptSatellites(SatelliteList &list);
    // The idle look (the ring's look in the ring, else DropUnder when
    // covered, else DropNone) when force is set or the drop is Idle.
    void RefreshIdleLook(bool force);
    // False when already in s or refused there; otherwise runs the entry
    // actions of s.
    bool SetState(int s);

    // Phases.
    void Spawn(int colour, int x, int startY, int landingY, bool shown);
    void PlaceIdle(int x, int y, int colour, bool inCollection);
    // delay >= 1 ms (0 would leave the timer stopped for ever).
    void Vanish(int delay);
    void Sink(int delay);
    void Fall(int delay);
    bool Slide(int x, int y);
    // Flies along the colour's line of the rainbow band to (tx, ty) after
    // pause ms.
    void FlyToTree(int tx, int ty, int pause);
    bool FlyToSky(const Waypoint &target);
    bool RiseToRainbow();
    bool Hint();
    bool Regroup();
    bool Launch(int colour, int x, int y, int tx, int ty, bool shown, bool direct, int pause);
    bool Park(int x, int y);

    // The game's spare drop that carries the tree's satellites to the band.
    void InitRainCarrier();
    void CarryToRainbow(int x, int y, int tx, int ty);

    void Tick(int ms);

    // Top y of the main clip when the drop's centre is on its colour's line
    // of the rainbow band at column x. Needs a running game (a play context).
    int Curve(int x) const;

    LClip *mistClip = nullptr; // user value 1 while it plays the appearing animation
    DropSatellites satellites;
    LEngine *scene;        // not owned
    PlayContext *play;     // not owned; null outside a game
    LClip *clip = nullptr; // the look
    int32_t colour = 0;
    int32_t landingY = 0;
    int32_t startY = 0;
    Waypoint waypoint; // scratch record for building paths
    int32_t state = Unset;
    int32_t lookRow = 0; // base row of the current colour look; 0 = none
    Counter phaseTimer{0, true};
    Counter mistTimer{0, true};
    bool shown;
    int32_t stackDepth = 10;
    bool covered = false;
    int32_t fadeStep = 0;
    // The drop belongs to the ring of skipped colours: it rests and flies
    // there with the ring's smaller look, so that seven fit apart.
    bool ringLook = false;

private:
    // A speed as queued: plus 1.0 for a hidden drop, which so finishes at once.
    double Speed(double s) const { return shown ? s : s + 1.0; }
    void SetLook(int base);
    void SetBonusLook();
    void SetMist(ClipRow row);
    void AttachMist(LClip *mist, int32_t userValue);
    void CentreOnMain(LClip *other) const;
    LClip *NewDissolvingMist();
    void DeleteClip(LClip *&which);
    void StepState(int ms);
    bool StepOnce(int ms);
    void StepBorn(bool noWaypoints);
    void StepFlyingToSky(bool noWaypoints);
    void BurstIntoRainbow();
    void StepSinking(int ms);
    void StepFalling(int ms);
    void PhaseDone();
    int SatelliteRow() const;
};
