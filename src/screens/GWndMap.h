#pragma once

#include "clips/BitmapFont.h"
#include "scene/LEngine.h"

#include <vector>

class LClipButton;

// The full-screen level map shown before every level: a path of 51 markers,
// small suns for the levels played, an animated sun for the current one and
// darker and darker rain clouds for the levels ahead, and the number of the
// level to play on the title plaque. Markers twinkle now and then. OK, Enter
// and Escape close it.
class GWndMap : public LEngine {
public:
    static constexpr int MarkerCount = 51;

    GWndMap(SDL_Surface *screen, int x, int y, int w, int h);

    // Shows the map over the current scene with the markers of the
    // given level (0-based).
    virtual void ShowLevels(int level);

    void Update(int elapsedMs, int frameMs) override;
    void OnControl(LClipControl *control) override;
    int OnKeyDown(int keySymbol, int modifiers) override;

    // The clip library row of marker i when the current level is level.
    static ClipRow MarkerRow(int i, int level);

    LClipButton *okButton = nullptr;
    // Index 0 is level 1. A marker's user value is its twinkle clock: -1 for
    // the current level (never twinkles), 0 idle, otherwise milliseconds
    // since its twinkle started plus 1. Null where a picture failed to load.
    std::vector<LClip *> markers;

private:
    void Twinkle(int elapsedMs);
    // Writes "Level n" on the title plaque of the background.
    void WriteTitle(int level);

    BitmapFont titleFont; // the window font, once the map is first shown
};
