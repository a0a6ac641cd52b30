#pragma once

#include "pieces/Counter.h"
#include "pieces/RainbowBand.h"
#include "pieces/SatellitePool.h"

#include <cstdint>
#include <vector>

class Drop;
class LEngine;
class PlayContext;

// References to pool records, in insertion order.
using SatelliteList = std::vector<Satellite *>;

// How the swarm follows its drop; the ring, spring stiffness k and damping
// of each are set by the operation of the same name.
enum class SatellitesState : int32_t {
    Off = 0,           // no satellites yet; only Gather and IntoRainbow act
    Gather = 1,        // near ring, k 0.1, damping 0.3
    Calm = 2,          // near ring, k 0.04
    Huddle = 3,        // core ring, k 0.02
    Eager = 4,         // wide ring during the first half of the drop's animation, then core
    Spin = 5,          // wide ring turning one step per tick, k 0.06; Calm after 37 steps
    SpinThenSplit = 6, // as Spin, then Split
    Split = 7,         // near ring for the drop's own hue, else wide; two sides
    IntoRainbow = 8,   // each ball flies to the band along a waypoint and bursts
    Swirl = 9,         // random ring each tick, angle creeping, k 0.06
};

// The satellite balls of one drop, moved each tick by a damped spring
// toward points of ScatterOffsets around the drop's clip.
class DropSatellites {
public:
    // play: the game whose sparks a burst throws; null: no sparks.
    DropSatellites(LEngine *scene, PlayContext *play);
    ~DropSatellites();
    DropSatellites(const DropSatellites &) = delete;
    DropSatellites &operator=(const DropSatellites &) = delete;

    // Only from Off: follows owner, whose clip is at (x, y), with Count(count)
    // satellites spread evenly around it (count -1: the owner's stackDepth).
    bool Gather(Drop *owner, double x, double y, int count);
    bool Calm();
    bool Huddle(int frames);
    bool Eager(int frames);
    bool Spin();
    bool SpinThenSplit();
    bool Split();
    bool Swirl();
    // Sends every ball to its hue's height in the band given by the four
    // points (upper left, lower left, upper right, lower right); the points
    // are moved 5 pixels into the band in the caller's array.
    bool IntoRainbow(BandQuad &points);

    // Once per tick with the drop clip's position and step position.
    void Step(int ms, double x, double y, int position);
    // One more satellite from the pool at angle (-1: random), in front of
    // the drop when front is set.
    void AddOne(int angle, bool front);

    // Every satellite back to the pool; the state is kept.
    void Clear();
    // Every satellite throws sparks, then goes back to the pool.
    void Burst();
    void Reset();
    // Moves every reference into out (appended); nothing is released.
    void TakeAll(SatelliteList &out);
    // Appends every reference of list and empties it.
    void Adopt(SatelliteList &list);

    // Satellites for a drop at depth d in its column (0 = top drop).
    static int Count(int d);

    LEngine *scene;
    PlayContext *play; // not owned
    bool dirty = true;
    SatellitesState state = SatellitesState::Off;
    SatelliteList list;
    double targetX = -1000;
    double targetY = -1000;
    int32_t frames = 0;
    double k = 0.02;
    double damping = 0.1;
    Counter respawnTimer{0, true};
    Drop *owner = nullptr;
    int32_t spinCount = 0;

private:
    void Place(Satellite &satellite);
    void BurstOne(Satellite &satellite);
    // The parts of Step, in the order it runs them.
    void Respawn(int ms);
    void StepIntoRainbow();
    bool AdvanceSpin();
    int RingFor(Satellite &satellite, int colour, int position) const;
    void MoveToward(Satellite &satellite, int ring);
    bool SetMotion(SatellitesState next, double stiffness, double damp);
    int OwnerColour() const;
};
