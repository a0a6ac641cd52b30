#pragma once

#include "clips/LClip.h"

#include <SDL/SDL.h>

#include <cstdint>
#include <list>
#include <unordered_map>
#include <vector>

class LEngine;
class LClipControl;

// A rectangle to repaint, right and bottom exclusive, in its owner's
// coordinates.
struct DirtyRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    LEngine *owner = nullptr;

    bool Empty() const { return left >= right || top >= bottom; }
};

// The part of a frame rectangle that lies on a screen of the given size, as
// the display update wants it; false when nothing of it is on the screen.
bool ClipRectToScreen(const DirtyRect &rect, int screenW, int screenH, SDL_Rect &out);

// A clip kind that moves with a constant velocity when added with AddMover.
class LMovingClip : public LClip {
public:
    double vx = 0; // scene widths per time unit
    double vy = 0; // scene heights per time unit
};

// The rectangles of the frame being assembled; the main loop copies them to
// the display and empties the list.
extern std::vector<DirtyRect> FrameDirtyList;

// Set by the first control that shows its hover look during one pointer move.
extern bool HoverClaimed;

// Base of every screen: a background surface, a depth-sorted draw list of
// clips, controls that take the stylus, dirty-rectangle repainting, and
// nesting of dialogs through proxy clips in the root scene.
//
// Handlers and callbacks may add, remove and delete clips, and even delete
// the scene: while the scene walks its lists, removed entries are skipped
// and deletions wait until the walk ends, so no list keeps a pointer to a
// deleted clip and no clip is deleted while a call on it is running.
class LEngine {
public:
    LEngine(SDL_Surface *target, int x, int y, int w, int h, bool keepSurface);
    virtual ~LEngine();
    LEngine(const LEngine &) = delete;
    LEngine &operator=(const LEngine &) = delete;

    virtual void StampClip(LClip *clip);
    virtual void RemoveClip(LClip *clip, bool deleteIt);
    virtual void RemoveAllClips(bool deleteThem);
    virtual void AddControl(LClipControl *control);
    virtual void AddMover(LClip *clip);
    virtual void AddClip(LClip *clip);
    virtual void Update(int elapsedMs, int frameMs);
    virtual void Tick(int elapsedMs, int frameMs);
    virtual LClipControl *OnMouseMove(int x, int y);
    virtual int OnRightDown(int x, int y);
    virtual int OnRightUp(int x, int y);
    virtual LClipControl *OnLeftDown(int x, int y);
    virtual LClipControl *OnLeftUp(int x, int y);
    virtual int OnKeyDown(int keySymbol, int modifiers);
    virtual int OnKeyUp(int keySymbol, int modifiers);
    virtual int OnWheelDown(int x, int y);
    virtual int OnWheelUp(int x, int y);
    virtual void OnActivate(bool gained);
    virtual void OnControl(LClipControl *control);
    // Passes a key notification to every control that takes keys.
    virtual void ForwardToKeyControls(uint8_t byteValue, int intValue);
    virtual void OnClipWaypoint(LClip *clip, const Waypoint &waypoint);
    virtual void OnClipPathDone(LClip *clip, const Waypoint &waypoint);
    // Becomes the current scene, over the one that was current.
    virtual void Show();
    virtual void OnChildClosed(LEngine *child, int result, int detail);
    virtual void Close(int result, int detail);

    void Reset();
    void SetRect(int x, int y, int w, int h);
    void SetPosition(int x, int y);
    void CreateSurface();
    void CentreOn(const SDL_Rect *rect);
    void MarkNeedsSort() { needsSort = true; }
    void Invalidate(int x, int y, int w, int h);
    void InvalidateAll();
    std::vector<DirtyRect> &CollectFrame(int &clipCount);
    void DrawDirty();

    // The root scene: the end of the parent chain.
    LEngine *Root();

    bool leftDown = false;
    int32_t timeUnit = 30; // ms per unit of clip speed
    bool shown = false;    // made current by Show, not closed since
    SDL_Surface *target = nullptr;
    std::vector<DirtyRect> pending;
    std::list<LClip *> clips;
    std::list<LClip *> movers;
    std::list<LClipControl *> controls;
    LEngine *parent = nullptr;
    LClip *proxy = nullptr;
    bool needsSort = true;
    SDL_Surface *surface = nullptr;
    int32_t flipState = 2; // 1: the main loop must flip the whole screen
    // Screen position; for a scene shown over another, also the place of its
    // proxy clip in the root scene.
    int16_t x = 0;
    int16_t y = 0;
    uint16_t w = 0;
    uint16_t h = 0;
    bool keepSurface = false;

private:
    class Guard;

    using ClipEntry = std::list<LClip *>::iterator;

    // Removal from the draw list: erases the first entry and queues the area
    // where the clip was last drawn and where it is now. False when absent.
    bool TakeOut(LClip *clip);
    // The same for the clip's first entry, at it; returns the entry after it.
    ClipEntry TakeOutAt(ClipEntry it, LClip *clip);
    // Takes the clip out of every list and deletes it (later, when a walk
    // over the lists is running).
    void Discard(LClip *clip);
    // The same for a clip whose first draw-list entry is at it: a walk over
    // the draw list knows where the clip is.
    void DiscardAt(ClipEntry it, LClip *clip);
    void Dispose(LClip *clip);
    // Erases the clip's entries from position from on: the first one, or
    // all; returns how many.
    template <class T>
    int EraseEntry(std::list<T *> &list, typename std::list<T *>::iterator from, LClip *clip, bool all);
    // Counts the entries of a clip in the draw list.
    void ForgetEntries(LClip *clip, int count);
    bool IsDoomed(const LClip *clip) const;
    template <class Offer> LClipControl *LastVisibleTaker(Offer offer);
    void Sweep();

    // Motion (LEngineMotion.cpp). What a clip's step leaves to do after a
    // call into outside code: go on with the clip, skip it (the code took it
    // out), or stop the walk (the code deleted the scene).
    enum class Step { Go, Skip, Stop };
    bool MoveMovers(double scaleX, double scaleY, const Guard &guard);
    // Static: it runs after callbacks that may have deleted the scene.
    static Step AfterCall(ClipEntry it, const LClip *clip, const Guard &guard);
    Step FollowPath(ClipEntry it, int elapsedMs, double scaleX, double scaleY, const Guard &guard);
    Step ReachWaypoint(ClipEntry it, const Guard &guard);

    // Drawing (LEngineDraw.cpp).
    void SortClips();
    // The rectangles of the clips that changed since they were last drawn,
    // in merge order, a first guess of the cost of repainting them onto
    // dest, and the boxes of the visible clips.
    void ClipDirtyRects(std::vector<DirtyRect> &rects, const SDL_Surface *dest, long &guess);
    void MergeClipRects(const std::vector<DirtyRect> &rects);
    void MergeRect(DirtyRect rect);
    // After the whole scene was repainted: one rectangle of its size stands
    // for those inside it.
    void CoverWhole(const std::vector<DirtyRect> &unmerged);

    // Planning and painting the rectangles of a frame (Compositor.h).
    class Compositor;

    // Where each visible clip is drawn this frame, in draw order; filled by
    // ClipDirtyRects so that every dirty rectangle walks a flat array.
    struct DrawBox {
        LClip *clip;
        SDL_Surface *pixels;
        int left, top, right, bottom;
        long pixelCost; // of drawing one pixel of it; 0: a plain copy
    };
    std::vector<DrawBox> boxes;

    // How many entries each clip has in the draw list (one, unless a clip
    // was added twice), so that taking a clip out needs no search when the
    // walk over the list already stands on its only entry.
    std::unordered_map<const LClip *, int> drawEntries;

    // While a walk over the lists calls outside code, erased entries become
    // null and deletions wait in doomed until the outermost walk ends.
    int busy = 0;
    bool holes = false; // entries made null since the last sweep
    std::vector<LClip *> doomed;
    // Set by the destructor, so that a running call notices that its scene
    // was deleted by the code it called.
    bool *goneFlag = nullptr;
};

// The scene that receives input and ticks: the top of the scenes shown over
// one another. It names a scene and owns none: the shell owns the root
// scenes (the intro, the main window), the main window its dialogs, a test
// or a tool the scenes it makes. SetCurrentScene is its only setter: Show
// and Close of a scene, the destructor of the current scene (which leaves
// none), and hosts that start over without one.
extern LEngine *const &CurrentScene;
void SetCurrentScene(LEngine *scene);
