/*
 * Keeps a veil, a cloud and a rainbow in step with a percentage, above a sky picture stamped into
 * the scene. PrepareLevel resets them for a level. FollowPercent changes the veil and the cloud at
 * once but only sets the rainbow's target, which Tick then approaches one percent at a time.
 * DrawRainbow repaints just the strips between the old marks and the new ones, so hiddenFrom and
 * revealedFrom have to match what the picture's alpha currently holds.
 */
#include "game/GameBackground.h"

#include "audio/LSound.h"
#include "clips/ClipLib.h"
#include "clips/ClipRows.h"
#include "clips/LClip.h"
#include "pieces/PlayArea.h"
#include "pieces/RainbowBand.h"
#include "scene/LEngine.h"

#include <algorithm>

GameBackground::GameBackground(LEngine *scene, bool shown)
    : scene(scene),
      shown(shown)
{
    veil = new LClip();
    veil->frameWidth = playarea::SkyW;
    veil->frameHeight = playarea::SkyH;
    veil->MakeCanvas(true);
    veil->SetPosition(0, 0);
    scene->AddClip(veil);
}

GameBackground::~GameBackground()
{
    DropClip(veil);
    DropClip(cloudClip);
    DropClip(rainbowClip);
}

// Takes the pointer by reference so that the member itself becomes null, which the null checks in
// the other methods rely on.
void GameBackground::DropClip(LClip *&clip)
{
    if (clip)
        scene->RemoveClip(clip, true);
    clip = nullptr;
}

void GameBackground::FillVeil(int alpha)
{
    if (!veil || !veil->Surface())
        return;
    // Clamped before the cast, because a Uint8 wraps: 260 would become 4.
    const Uint8 a = static_cast<Uint8>(std::clamp(alpha, 0, 255));
    SDL_Surface *s = veil->Surface();
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 255, 255, 255, a));
    veil->changed = 1;
}

void GameBackground::PrepareLevel(int level)
{
    FillVeil(VeilStartAlpha);
    if (shown && veil)
        veil->SetVisible(true);
    // Levels past the last sky row keep the last picture.
    const int picture = std::clamp(level, 0, SkyRowCount - 1);
    if (LClip *sky = ClipLibrary.Load(ClipRow::SkyFirst + picture, false))
        scene->StampClip(sky);
    ResetRainbow();
    SetCloud(0);
    veilAlpha = VeilStartAlpha;
}

void GameBackground::FollowPercent(int p)
{
    if (!shown)
        return;
    if (p >= 0) {
        if (p > 99) {
            if (veil)
                veil->SetVisible(false);
        } else {
            // 0 gives 150, 50 gives 75 and 99 gives 1; from 100 on the veil is hidden instead.
            FillVeil((100 - p) * VeilStartAlpha / 100);
        }
    }
    SetCloud(p);
    rainbowTarget = p;
}

void GameBackground::SetCloud(int p)
{
    cloudPercent = std::clamp(p, 0, 100);
    DropClip(cloudClip);
    if (cloudPercent == 100)
        return;
    cloudClip = ClipLibrary.Load(ClipRow::CloudFirst + cloudPercent * CloudRowCount / 100, false);
    if (!cloudClip)
        return;
    scene->AddClip(cloudClip);
    cloudClip->CenterAnchor(false);
}

// Counts up from veilAlpha, not from what FollowPercent last drew: the first call after
// PrepareLevel fills with 155, and from the 21st on the fill stays at 255.
void GameBackground::ThickenVeil()
{
    veilAlpha += VeilThickenStep;
    FillVeil(veilAlpha);
}

void GameBackground::ResetRainbow()
{
    rainbowStep.Set(RainbowStepMs, true);
    rainbowShown = rainbowTarget = 0;
    DropClip(rainbowClip);
    rainbowClip = ClipLibrary.Load(ClipRow::Rainbow, false);
    if (rainbowClip) {
        scene->AddClip(rainbowClip);
        rainbowClip->SetAlpha(0, nullptr, true);
        // Both marks at the right edge mean that nothing is revealed yet, so the DrawRainbow call
        // below paints the whole starting strip.
        hiddenFrom = revealedFrom = rainbowClip->frameWidth;
    }
    DrawRainbow(0);
}

void GameBackground::Tick(int ms)
{
    if (rainbowShown == rainbowTarget || !rainbowStep.Advance(ms))
        return;
    const int d = rainbowTarget - rainbowShown;
    if (d < 0)
        Sound.Play(SoundRemoveRain, 2);
    DrawRainbow(rainbowShown + (d > 0 ? 1 : -1));
}

SDL_Rect GameBackground::BandRect(int a, int b, int width) const
{
    const int top = std::min(band::Upper(a), band::Upper(b));
    const int bottom = std::max(band::Lower(a), band::Lower(b));
    SDL_Rect r;
    r.x = static_cast<Sint16>(a);
    r.y = static_cast<Sint16>(top);
    r.w = static_cast<Uint16>(std::max(width, 0));
    r.h = static_cast<Uint16>(std::max(bottom - top, 0));
    return r;
}

// r is in picture coordinates; the clip's position less its anchor turns it into scene
// coordinates. Needs a rainbowClip.
void GameBackground::RedrawPictureRect(const SDL_Rect &r)
{
    const int left = static_cast<int>(rainbowClip->x) - rainbowClip->anchorX + r.x;
    const int top = static_cast<int>(rainbowClip->y) - rainbowClip->anchorY + r.y;
    scene->Invalidate(left, top, r.w, r.h);
}

// Picture columns left of hiddenFrom are transparent, hiddenFrom .. edge
// fade in over 20 columns, and from edge on the picture is opaque. Both
// marks follow the edge in either direction so that the soft edge is drawn
// while the rainbow grows and the picture is uncovered again when it grows
// back after shrinking.
void GameBackground::DrawRainbow(int p)
{
    rainbowShown = p;
    if (!rainbowClip)
        return;
    const int W = rainbowClip->frameWidth;
    const int q = std::clamp(p, MinRainbowPercent, 100);
    // With W 400 and p 50, edge is 200 and start is 180. The cap at W - 1 keeps edge inside a
    // picture too narrow for q percent to fill one column.
    const int edge = std::min(W - q * W / 100, W - 1);
    const int start = std::max(edge - SoftEdgeColumns, 0);

    // Shrinking from 50 to 49 moves start from 180 to 184, so columns 180 to 184 are cleared.
    // Column 184 also belongs to the new soft edge, which is why that is drawn last.
    if (hiddenFrom < start) {
        SDL_Rect r = BandRect(hiddenFrom, start, start - hiddenFrom + 1);
        RedrawPictureRect(r);
        rainbowClip->SetAlpha(0, &r, false);
    }
    hiddenFrom = start;

    if (edge < revealedFrom) {
        SDL_Rect r = BandRect(edge, revealedFrom, revealedFrom - edge + 1);
        RedrawPictureRect(r);
        rainbowClip->SetAlpha(255, &r, false);
    }
    revealedFrom = edge;

    if (edge > hiddenFrom) {
        SDL_Rect r = BandRect(hiddenFrom, edge, edge - hiddenFrom);
        RedrawPictureRect(r);
        rainbowClip->SetAlphaChannel(0, 255, &r);
    }
}

bool GameBackground::CloudPosition(double &x, double &y) const
{
    if (!cloudClip) {
        x = y = 0;
        return false;
    }
    x = cloudClip->x;
    y = cloudClip->y;
    return true;
}

bool GameBackground::IsCloudHit(double px, double py) const
{
    if (!cloudClip)
        return false;
    const double cx = cloudClip->x;
    const double cy = cloudClip->y;
    const int hw = cloudClip->frameWidth / 2;
    const int hh = cloudClip->frameHeight / 2;
    return cx - hw < px && px < cx + hw && cy - hh < py && py < cy + hh;
}

int GameBackground::BandMiddle(int x) const
{
    const int column = x - (rainbowClip ? static_cast<int>(rainbowClip->x) : 0);
    return (band::Upper(column) + band::Lower(column)) / 2;
}

bool GameBackground::RainbowEdgePoint(int percent, int &x, int &y) const
{
    if (!rainbowClip)
        return false;
    const int q = std::clamp(percent, MinRainbowPercent, 100);
    const int W = rainbowClip->frameWidth;
    // Ten columns left of the edge is the middle of the soft edge. It follows percent, not
    // rainbowShown, so the point can be asked for before the rainbow has got there.
    const int c = W - q * W / 100 - 10;
    x = c + static_cast<int>(rainbowClip->x);
    y = static_cast<int>(rainbowClip->y) + (band::Upper(c) + band::Lower(c)) / 2;
    return true;
}
