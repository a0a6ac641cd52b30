#pragma once

#include "pieces/Counter.h"

#include <SDL/SDL.h>

#include <cstdint>
#include <string>

class LClip;
class LEngine;

// The sky of the play screen and the visible measure of progress: the
// level's picture, a white veil that thins as Percent rises, the cloud
// (smaller the higher Percent, none at 100) and the rainbow, revealed from
// the right edge one percent per 100 ms. Also answers where the rainbow
// band lies, for the drops and the field.
class GameBackground {
public:
    static constexpr int VeilStartAlpha = 150;
    static constexpr int VeilThickenStep = 5;
    static constexpr int RainbowStepMs = 100;
    static constexpr int MinRainbowPercent = 6;
    static constexpr int SoftEdgeColumns = 20;

    GameBackground(LEngine *scene, bool shown);
    ~GameBackground();
    GameBackground(const GameBackground &) = delete;
    GameBackground &operator=(const GameBackground &) = delete;

    // The level's picture into the scene's background, a fresh veil,
    // rainbow and cloud.
    void PrepareLevel(int level);
    void FollowPercent(int p);
    void SetCloud(int p);
    void ThickenVeil();
    void SetShown(bool v) { shown = v; }
    void Tick(int ms);

    // The cloud's centre; (0, 0) and false without a cloud.
    bool CloudPosition(double &x, double &y) const;
    bool IsCloudHit(double px, double py) const;
    // The y halfway between the band's edges at screen column x.
    int BandMiddle(int x) const;
    // Where a rainbow of percent ends on the left, on the band's middle;
    // false (x and y untouched) without a rainbow picture.
    bool RainbowEdgePoint(int percent, int &x, int &y) const;

    // Nothing of the sky is saved; it is rebuilt from the level and Percent.
    void Save(const std::string &prefix) { (void)(prefix + "GameBackground."); }

    LClip *rainbowClip = nullptr;
    Counter rainbowStep{0, true};
    LEngine *scene;
    int32_t rainbowShown = 0;
    int32_t rainbowTarget = 0;
    int32_t hiddenFrom = 0;   // picture column where the soft left edge starts
    int32_t revealedFrom = 0; // first fully opaque picture column
    LClip *cloudClip = nullptr;
    int32_t cloudPercent = 0;
    LClip *veil = nullptr;
    bool shown;
    int32_t veilAlpha = VeilStartAlpha;

private:
    void ResetRainbow();
    void DrawRainbow(int p);
    void FillVeil(int alpha);
    // The picture rectangle over columns a..b (width given) spanning the band.
    SDL_Rect BandRect(int a, int b, int width) const;
    void RedrawPictureRect(const SDL_Rect &r);
    void DropClip(LClip *&clip);
};
