#pragma once
// Pieces shared by the files that make up LEngine: the guard around calls
// into outside code and the rounding of clip positions.

#include "scene/LEngine.h"

// trunc toward zero, kept inside the range of int so that far-off positions
// cannot overflow.
inline int Trunc(double v)
{
    if (!(v > -1e9))
        return -1000000000;
    if (v > 1e9)
        return 1000000000;
    return static_cast<int>(v);
}

// Scope of a call into outside code (clip and control handlers, callbacks of
// derived scenes). It notices when that code deletes the scene, and a walk
// guard also keeps the lists safe to walk while that code adds, removes or
// deletes clips.
class LEngine::Guard {
public:
    Guard(LEngine &owner, bool isWalk)
        : scene(owner),
          outer(owner.goneFlag),
          walk(isWalk)
    {
        scene.goneFlag = &gone;
        if (walk)
            ++scene.busy;
    }
    ~Guard()
    {
        if (gone) {
            if (outer)
                *outer = true;
            return;
        }
        scene.goneFlag = outer;
        if (walk && --scene.busy == 0)
            scene.Sweep();
    }
    Guard(const Guard &) = delete;
    Guard &operator=(const Guard &) = delete;

    bool gone = false;

private:
    LEngine &scene;
    bool *outer;
    bool walk;
};
