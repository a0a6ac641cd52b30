#include "screens/GVolume.h"

#include "clips/ClipLib.h"
#include "scene/LClipButton.h"
#include "scene/LEngine.h"

#include <cmath>

GVolume::GVolume(LEngine *scene, ClipRow trackRow, ClipRow handleRow, int left, int right, int yOffset, int maximum)
    : scene(scene),
      left(left),
      right(right),
      yOffset(yOffset),
      maximum(maximum)
{
    if (const LClip *prototype = ClipLibrary.Get(trackRow)) {
        track = new LClip;
        track->Clone(*prototype, true);
    } else {
        track = ClipLibrary.Load(trackRow, true);
    }
    if (track && scene)
        scene->AddClip(track);
    // The handle takes a press only on its drawn pixels and makes no sound.
    handle = MakeButton(handleRow, -1, scene, true);
    SetValue(0);
}

GVolume::~GVolume()
{
    if (scene) {
        if (handle)
            scene->RemoveClip(handle, true);
        if (track)
            scene->RemoveClip(track, true);
    } else {
        delete handle;
        delete track;
    }
}

double GVolume::LeftEdge() const
{
    return handle->x - handle->anchorX;
}

int GVolume::Value() const
{
    if (!track || !handle)
        return 0;
    if (valueSet >= 0 && LeftEdge() == leftEdgeSet)
        return valueSet;
    const double span = track->frameWidth - left - right - handle->frameWidth;
    if (span <= 0)
        return 0;
    // The handle's position is its anchor, the point where it was grabbed;
    // the value is read at its left edge so that the ends of the track give
    // 0 and maximum wherever the handle was grabbed.
    int value = static_cast<int>(std::trunc((LeftEdge() - track->x - left) * maximum / span));
    if (value < 0)
        value = 0;
    if (value > maximum)
        value = maximum;
    return value;
}

void GVolume::SetValue(int v)
{
    if (!track || !handle)
        return;
    handle->SetAnchor(0, 0);
    if (v < 0)
        v = 0;
    if (v > maximum)
        v = maximum;
    const int span = track->frameWidth - handle->frameWidth - right - left;
    const int offset = maximum > 0 ? span * v / maximum : 0;
    handle->SetPosition(track->x + left + offset, track->y + yOffset);
    valueSet = v;
    leftEdgeSet = LeftEdge();
}

void GVolume::Drag(int x, int y)
{
    (void)y;
    if (!track || !handle || !handle->pressed)
        return;
    const double lower = track->x + handle->anchorX + left;
    const double upper = track->x + track->frameWidth + handle->anchorX - handle->frameWidth - right;
    if (x < lower)
        x = static_cast<int>(std::trunc(lower));
    if (x > upper)
        x = static_cast<int>(std::trunc(upper));
    handle->SetPosition(x, track->y + handle->anchorY + yOffset);
}

void GVolume::Press(int x, int y)
{
    if (!track || !handle)
        return;
    int hx = x;
    int hy = y;
    if (handle->ToLocal(hx, hy)) {
        // Grabbed where it was hit: the handle does not jump.
        handle->SetAnchor(hx, hy);
        handle->SetPosition(x, y);
        Drag(x, y);
        return;
    }
    int tx = x;
    int ty = y;
    if (track->ToLocal(tx, ty)) {
        handle->pressed = 1;
        Drag(x, y);
        handle->pressed = 0;
    }
}
