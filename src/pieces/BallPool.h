#pragma once

#include "clips/ClipLib.h"
#include "clips/LClip.h"

class LEngine;

// Sets up a pool of ball clips (the satellites, the sparks) for scene: a
// smaller n empties the pool first, then it grows to n records, keep making
// each from a new hidden clip of ClipRow::SmallBalls; it stops short when the
// library gives no clip. The pool becomes active.
template <class Pool, class Keep> void InitBallPool(Pool &pool, LEngine *scene, int n, Keep keep)
{
    pool.scene = scene;
    if (n < pool.Size())
        pool.ReleaseAll();
    while (pool.Size() < n) {
        LClip *clip = ClipLibrary.Load(ClipRow::SmallBalls, false);
        if (!clip)
            break;
        clip->SetVisible(false);
        keep(clip);
    }
    pool.active = true;
}
