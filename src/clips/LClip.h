#pragma once

#include <SDL/SDL.h>

#include <cstdint>
#include <deque>
#include <vector>

struct AlphaMask;

// Shared, reference-counted pixel store; several clips may show one image.
struct ClipImage {
    int32_t columns = 1;    // sub-pixel copies across (1 = none)
    int32_t rows = 1;       // sub-pixel copies down (1 = none)
    int32_t frameCount = 1; // frames side by side
    int32_t refCount = 1;
    SDL_Surface *surface = nullptr; // screen format, with alpha when transparent

    // Drops one reference; frees surface and record at zero.
    static void Release(ClipImage *image);
};

// One queued motion step of a clip, moved by its scene.
struct Waypoint {
    double x = 0;     // move: target x; pause: duration in ms
    double y = 0;     // move: target y; pause: ms already waited
    double speed = 0; // 0 = pause; else scene widths/heights per time unit
    bool removeWhenDone = false;
    int32_t tag = 0;
};

struct SequenceStep {
    int32_t kind = 0; // 0 frame, 1 jump, 2 stop, 3 hide, 4 and 5 no effect
    int32_t value = 0;
};

struct AnchorPoint {
    int32_t x = 0;
    int32_t y = 0;
};

// Passed as z to QueueWaypoint to keep the clip's depth.
constexpr int32_t KeepDepth = -999999;

// The game's sprite: frames side by side in one image, a position in doubles,
// a depth (smaller z in front), an anchor, an animation sequence and a queue
// of waypoints along which its scene moves it.
class LClip {
public:
    LClip();
    virtual ~LClip();
    LClip(const LClip &) = delete;
    LClip &operator=(const LClip &) = delete;

    virtual void Clone(const LClip &from, bool deep);
    virtual void ShareImage(const LClip &from);
    virtual void OnWaypointReached(const Waypoint &waypoint);
    virtual void OnPathFinished(const Waypoint &waypoint);
    virtual void SetPosition(double x, double y);
    virtual void Tick(int ms);

    bool LoadFromFile(const char *file, const char *FMaskName, int iNumberFrames, bool keepAlphaMask, int columns,
                      int rows);
    void SelectSubpixelCopy();
    void SetVisible(bool v);
    void SetDelay(int ms) { delay = ms; }

    // Animation sequences and anchors.
    void SetStep(int n);
    void SetSequence(const char *text);
    void SetAnchor(int x, int y);
    void CenterAnchor(bool skip);
    void LoadAnchors(bool useB);
    int StepCount() const;

    bool IsInside(double px, double py) const;
    bool ToLocal(int &px, int &py) const;
    // Pixel operations (Surface.cpp).
    bool IsTransparentAt(int px, int py) const;
    bool SetAlpha(unsigned level, SDL_Rect *area, bool changedFlag);
    bool SetAlphaChannel(unsigned from, unsigned to, SDL_Rect *area);
    int BlitFrom(const LClip &source, bool opaque);
    void MakeCanvas(bool withAlpha);
    void MakeUnique();

    void QueueWaypoint(const Waypoint &waypoint, bool clearFirst, int32_t z);
    void QueueWaypoints(const std::deque<Waypoint> &other, bool clearFirst, int32_t z);
    void SetFrontWaypointSpeed(double speed);

    // Restores the defaults without releasing image or alpha mask and without
    // touching the waypoints (constructors only).
    void Reset();

    SDL_Surface *Surface() const { return image ? image->surface : nullptr; }
    int FrameCount() const { return image ? image->frameCount : 0; }

    int32_t userValue = 0;
    void *userPointer = nullptr;
    SDL_Rect source = {0, 0, 0, 0};
    std::deque<Waypoint> waypoints;
    double lastLeft = 0;
    double lastTop = 0;
    uint8_t lastVisible = 0;
    uint8_t changed = 1;
    double x = 0;
    double y = 0;
    int32_t z = 0;
    ClipImage *image = nullptr;
    uint8_t removeRequest = 0;
    int32_t anchorX = 0;
    int32_t anchorY = 0;
    int32_t frameWidth = 0;
    int32_t frameHeight = 0;
    const char *anchorTextA = nullptr; // never owned
    const char *anchorTextB = nullptr; // never owned
    std::vector<AnchorPoint> anchors;
    std::vector<SequenceStep> sequence;
    int32_t elapsed = 0;
    int32_t position = 0;
    uint8_t visible = 1;
    int32_t playState = 0; // 0 forward, 1 backward, 2 stopped
    int32_t delay = 200;
    AlphaMask *alphaMask = nullptr;

private:
    // Drops this clip's references to its image and alpha mask.
    void ReleaseImage();
};
