#pragma once

#include <cstdint>
#include <vector>

class LClip;
class LEngine;

// One satellite ball: a clip of SmallBalls lent by the pool to a swarm.
struct Satellite {
    int32_t dir = -1;  // -1 or +1; the clip's depth is dir - 10
    int32_t angle = 0; // row of ScatterOffsets, 0..35
    int32_t hue = 0;   // shade of SmallBalls, two per drop colour
    int32_t kind = 0;  // image variant 0..5
    double vx = 0;     // pixels per tick
    double vy = 0;
    LClip *clip = nullptr; // owned by the pool
    bool lent = false;     // the clip is visible and in the scene
    bool orphan = false;   // the pool was emptied while this one was lent
};

// Lends the satellite clips. Every clip is created when the pool is set up,
// before a game; play only lends a clip (visible, in the scene) and takes it
// back (invisible, out of the scene). The scene the clips are made for owns
// the pool's life: the main window sets it up (SetUp) before it builds a
// game and when the speed setting changes, and empties it (ReleaseAll) when
// it goes. A host that builds a game without a main window (a test, a tool)
// does the same.
class SatellitePool {
public:
    SatellitePool() = default;
    ~SatellitePool();
    SatellitePool(const SatellitePool &) = delete;
    SatellitePool &operator=(const SatellitePool &) = delete;

    // Grows the pool to n records, each with a hidden, stopped clip of
    // ClipRow::SmallBalls; a smaller n empties the pool first. The pool becomes active.
    void Init(LEngine *scene, int n);
    // The one way a host sets the pool up for a game on scene: the
    // satellites a drop may have (MaxSatellites) and the pool's size, both
    // by the speed setting.
    void SetUp(LEngine *scene, int speed);
    // Deletes every clip that is not lent and empties the pool, which
    // becomes inactive. A lent record stays with its swarm until it is
    // released; its clip stays in the scene until then.
    void ReleaseAll();
    // The first free record, its clip shown, stopped and in the scene;
    // null when inactive or when every record is lent.
    Satellite *Acquire();
    // Takes the clip out of the scene (not deleted) and hides it.
    void Release(Satellite *satellite);

    int Size() const { return static_cast<int>(records.size()); }
    int LentCount() const;
    bool IsActive() const { return active; }

    LEngine *scene = nullptr;
    bool active = false;
    std::vector<Satellite *> records; // owned

private:
    std::vector<Satellite *> orphans; // lent when the pool was emptied; owned
};

// The one pool of satellite clips.
extern SatellitePool SatellitesPool;

// Satellites a drop may have: 3 when the speed setting is 0, else 1.
extern int MaxSatellites;

// Pool sizes for the two speed settings.
constexpr int SatellitePoolFull = 600;
constexpr int SatellitePoolFast = 200;
