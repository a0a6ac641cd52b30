#pragma once

#include "scene/LEngine.h"

#include <cstdint>

// The first screen: the title pictures and a drop that hangs, wobbles and
// falls while the clip library loads the remaining pictures, one row a
// tick. It closes itself once loading is complete and three seconds have
// passed.
class GWndIntro : public LEngine {
public:
    static constexpr int MinShowMs = 3000;

    GWndIntro(SDL_Surface *screen, int x, int y, int w, int h);

    void Show() override;
    void Update(int elapsedMs, int frameMs) override;

    // Speed of the drop's fall, in scene heights per time unit, for the
    // share of the pictures loaded: the less is left to load, the faster
    // it falls, so that it lands about when loading ends.
    static double FallSpeed(int percent);

    int32_t elapsed = 0; // ms since shown
    LClip *drop = nullptr;
    int32_t lastPercent = 0;
};
