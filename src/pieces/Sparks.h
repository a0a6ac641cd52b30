#pragma once

#include <cstdint>
#include <vector>

class LClip;
class LEngine;

// One spark of the pool.
struct Spark {
    uint32_t time = 0;   // order stamp of the burst it belongs to; 0 when free
    int32_t shade = 0;   // row of six sizes in SmallBalls
    int32_t endStep = 0; // clip step at which the spark ends
    double vx = 0;       // pixels per tick
    double vy = 0;
    LClip *clip = nullptr; // owned; visible while the spark lives
};

// Small fireworks thrown by bursting satellites. All clips are created by
// Init; a burst never allocates, and when every clip is in use it takes
// over the newest spark.
class Sparks {
public:
    Sparks() = default;
    ~Sparks();
    Sparks(const Sparks &) = delete;
    Sparks &operator=(const Sparks &) = delete;

    // Grows the pool to n hidden clips of ClipRow::SmallBalls (a smaller n
    // empties it first) and activates it.
    void Init(LEngine *scene, int n);
    // Deletes every clip and empties the pool; inactive afterwards.
    void ReleaseAll();
    // Takes every spark off the screen; the pool stays ready.
    void HideAll();
    // A record for a new spark, its clip shown and in the scene; parentTime
    // 0 starts a new burst. Null when inactive.
    Spark *Acquire(uint32_t parentTime);
    void Release(Spark &spark);
    // Throws about n sparks of shade at (x, y): chained ones shrink and end
    // by throwing groups of smaller sparks of the neighbouring shades.
    void Spawn(int shade, int x, int y, uint32_t parentTime, bool chained, int n);
    // Once per scene tick: moves the sparks and ends those that are done.
    void Tick();

    int Size() const { return static_cast<int>(list.size()); }
    // The sparks on the screen, counted from their clips.
    int LiveCount() const;

    LEngine *scene = nullptr;
    bool active = false;
    bool needsSort = false;
    std::vector<Spark> list;

private:
    uint32_t clock = 0; // stamps of first-generation sparks, counting up
    // The sparks shown, kept by Acquire and Release, so that a tick without
    // any looks at no clip.
    int shown = 0;
};

// Pool sizes for the two speed settings.
constexpr int SparkPoolFull = 200;
constexpr int SparkPoolFast = 66;
