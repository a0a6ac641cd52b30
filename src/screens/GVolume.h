#pragma once

#include "clips/ClipRows.h"

class LClip;
class LClipButton;
class LEngine;

// A volume slider living in a scene: a track picture and a handle button
// dragged along it. Coordinates are the scene's own.
class GVolume {
public:
    // left and right: margins of the track the handle stays within; yOffset:
    // the handle's height relative to the track; maximum: the value at the
    // right end.
    GVolume(LEngine *scene, ClipRow trackRow, ClipRow handleRow, int left, int right, int yOffset, int maximum);
    virtual ~GVolume();
    GVolume(const GVolume &) = delete;
    GVolume &operator=(const GVolume &) = delete;

    // Follows the pointer while the handle is pressed, within the track.
    virtual void Drag(int x, int y);
    // A press on the handle grabs it where it was hit; a press on the track
    // moves the handle there.
    virtual void Press(int x, int y);

    // 0 .. maximum, from where the handle's left edge stands on the track;
    // the value set, as long as the handle stays where it put it.
    int Value() const;
    // Places the handle for v, limited to 0 .. maximum.
    void SetValue(int v);

    LEngine *scene = nullptr;
    LClip *track = nullptr; // with pixels of its own
    LClipButton *handle = nullptr;
    int left = 0;
    int right = 0;
    int yOffset = 0;
    int maximum = 0;

private:
    double LeftEdge() const;

    // Fewer pixels than values: a handle put down for a value reads a
    // neighbouring one, and every opening of the dialog would move the
    // setting a step.
    int valueSet = -1;
    double leftEdgeSet = 0;
};
