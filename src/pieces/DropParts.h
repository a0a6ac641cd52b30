#pragma once

// What the drop's three files share (Drop.cpp: its state machine;
// DropLooks.cpp: its clips and looks; DropPaths.cpp: the paths it flies):
// the clip rows, depths, speeds and small helpers. Not for other pieces.

#include "audio/LSound.h"
#include "clips/ClipRows.h"
#include "clips/LClip.h"
#include "pieces/PlayArea.h"
#include "scene/LEngine.h"

#include <cstdint>

namespace dropparts {

// Depths; a smaller depth is drawn in front.
constexpr int32_t MainDepth = -10;
constexpr int32_t MistDepth = -9;
constexpr int32_t FlightDepth = -13; // to the tree, and the rain carrier
constexpr int32_t SkyDepth = -12;    // a bonus rising to the sky

// Speeds, in scene sizes per time unit.
constexpr double BornSpeed = 0.03;
constexpr double SideSpeed = 0.015;
constexpr double TreeSpeed = 0.055;
constexpr double RiseSpeed = 0.006;
constexpr double LaunchSpeed = 0.02;
constexpr double ParkSpeed = 0.003;

// Safety net for the state step: a phase never changes state this often in
// one tick.
constexpr int MaxStatePasses = 32;

inline void PlayEffect(int id)
{
    Sound.Play(id, 2);
}

inline Waypoint MakeWaypoint(double x, double y, double speed)
{
    Waypoint w;
    w.x = x;
    w.y = y;
    w.speed = speed;
    w.removeWhenDone = false;
    return w;
}

inline void PlaceClip(LClip &clip, double x, double y, int32_t z)
{
    clip.x = x;
    clip.y = y;
    clip.SelectSubpixelCopy();
    clip.z = z;
}

} // namespace dropparts
