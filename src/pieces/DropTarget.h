#pragma once

#include <cstdint>

class LClip;
class LEngine;

// The small cloud on one slot of the tree. It pulsates where the next drop
// may go, stands still on other free slots, fades where a drop arrived,
// shrinks when the tree collects its drops and flies back to its slot
// afterwards. Driven and ticked by the tree only.
class DropTarget {
public:
    enum MarkerState : int32_t {
        MarkerOff = 0,
        MarkerBorn = 1,
        MarkerPulsing = 2,
        MarkerStill = 3,
        MarkerShrinking = 4,
        MarkerFading = 5,
        MarkerMoving = 6,
    };

    static constexpr int Depth = -9;
    static constexpr int StepDelayMs = 200;
    static constexpr int ShrinkDelayMs = 40;

    DropTarget(LEngine *scene, bool shown);
    ~DropTarget();
    DropTarget(const DropTarget &) = delete;
    DropTarget &operator=(const DropTarget &) = delete;

    // A new clip for the slot of colour at (x, y); the appearing animation
    // starts unless the marker is already born.
    void Create(int colour, int x, int y, bool shown);
    // False when already in s.
    bool SetState(int s);
    void Pulse() { SetState(MarkerPulsing); }
    void Still() { SetState(MarkerStill); }
    void Shrink();
    void Fade();
    // Flies to (tx, ty); the frames follow the distance covered.
    void Move(int tx, int ty, double speed);
    void SetPosition(double x, double y);
    void SetShown(bool v);
    void Release();
    void Tick();

    LEngine *scene;
    LClip *clip = nullptr;
    int32_t targetY = 0;
    int32_t targetX = 0;
    int32_t startY = 0;
    int32_t x = 0;
    bool shown;
    int32_t state = MarkerOff;

private:
    // Restarts the clip at step 0 with the plain frame order or sequence.
    void Restart(int delay, const char *sequence);
    bool TickOnce();
    void PhaseDone();
};
