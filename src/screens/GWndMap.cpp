#include "screens/GWndMap.h"

#include "audio/LSound.h"
#include "base/Random.h"
#include "clips/ClipLib.h"
#include "game/LevelTable.h"
#include "scene/LClipButton.h"
#include "screens/ScreenKeys.h"

#include <cstdio>

namespace {

constexpr int LevelsPerRainStage = 17;
constexpr int TwinkleMs = 2000;
constexpr int MaxQuietTwinkles = 2; // a new twinkle starts while at most this many run
constexpr int CurrentDelayMs = 400;
constexpr int CurrentMarker = -1;

// The title plaque of the background (its middle) and the window font drawn
// on it, as the message window draws it; the markers follow below.
constexpr struct {
    int titleCentreX;
    int titleY;
    int titleSpacing;
} Layout = {258, 11, -1};

struct Point {
    int x;
    int y;
};

// Centre of each marker, level 1 first, along the path of the map.
constexpr Point MarkerCentres[GWndMap::MarkerCount] = {
    {119, 198}, {102, 202}, {80, 195},  {91, 176},  {119, 179}, {140, 175}, {163, 165}, {183, 155}, {161, 142},
    {141, 148}, {115, 152}, {93, 156},  {91, 138},  {112, 130}, {140, 126}, {158, 126}, {190, 136}, {206, 148},
    {226, 136}, {240, 140}, {262, 140}, {282, 126}, {264, 127}, {248, 116}, {222, 119}, {194, 121}, {170, 113},
    {153, 108}, {136, 108}, {116, 109}, {101, 105}, {82, 110},  {78, 132},  {57, 124},  {63, 98},   {11, 110},
    {37, 108},  {45, 82},   {67, 78},   {87, 80},   {110, 86},  {130, 86},  {157, 94},  {181, 99},  {159, 81},
    {143, 63},  {121, 61},  {110, 68},  {90, 62},   {98, 50},   {84, 26},
};

// A random step delay of a twinkling marker: 250 .. 500 ms.
int TwinkleDelay()
{
    return rnd::Next() % 251 + 250;
}

} // namespace

GWndMap::GWndMap(SDL_Surface *screen, int x, int y, int w, int h)
    : LEngine(screen, x, y, w, h, false)
{
}

ClipRow GWndMap::MarkerRow(int i, int level)
{
    if (i < level)
        return ClipRow::MapSunPlayed;
    if (i == level)
        return ClipRow::MapSunCurrent;
    if (i == MarkerCount - 1)
        return ClipRow::MapStorm;
    return ClipRow::MapRainFirst + i / LevelsPerRainStage;
}

void GWndMap::ShowLevels(int level)
{
    Show();
    StampClip(ClipLibrary.Load(ClipRow::MapBackground, false));
    WriteTitle(level);
    // The markers and the button of an earlier showing go.
    RemoveAllClips(true);
    markers.clear();
    okButton = nullptr;

    for (int i = 0; i < MarkerCount; ++i) {
        LClip *marker = ClipLibrary.Load(MarkerRow(i, level), false);
        markers.push_back(marker);
        if (!marker)
            continue;
        AddClip(marker);
        marker->SetPosition(MarkerCentres[i].x, MarkerCentres[i].y);
        marker->SetAnchor(marker->frameWidth / 2, marker->frameHeight / 2);
        if (i == level) {
            marker->userValue = CurrentMarker;
            marker->SetDelay(CurrentDelayMs);
        } else {
            marker->userValue = 0;
            marker->SetDelay(TwinkleDelay());
            marker->playState = 2;
        }
    }
    // The first marker plays until it is first picked for a twinkle.
    if (markers.front())
        markers.front()->playState = 0;

    okButton = MakeButton(ClipRow::MapOk, SoundClick, this, false);
}

void GWndMap::WriteTitle(int level)
{
    if (!titleFont.IsReady()) {
        if (const LClip *strip = ClipLibrary.Get(ClipRow::WindowFont))
            titleFont.FromSurface(strip->Surface(), GlyphOrderAscii);
        else
            titleFont.FromRow(ClipRow::WindowFont, GlyphOrderAscii);
    }
    if (!titleFont.IsReady() || !surface)
        return;
    // The level the game plays next: after the last one it plays that again.
    char text[32];
    std::snprintf(text, sizeof text, "Level %d", Levels.Limit(level) + 1);
    const int width = titleFont.TextWidth(text, -1, Layout.titleSpacing);
    titleFont.DrawText(surface, Layout.titleCentreX - width / 2, Layout.titleY, text, Layout.titleSpacing);
}

void GWndMap::Update(int elapsedMs, int frameMs)
{
    LEngine::Update(elapsedMs, frameMs);
    Twinkle(elapsedMs);
}

void GWndMap::Twinkle(int elapsedMs)
{
    int active = 0;
    for (LClip *marker : markers) {
        if (!marker || marker->userValue <= 0)
            continue;
        marker->userValue += elapsedMs;
        if (marker->userValue < TwinkleMs) {
            ++active;
        } else {
            // Back to idle, so that the marker is not stopped and redrawn
            // again on every later tick.
            marker->playState = 2;
            marker->SetStep(0);
            marker->userValue = 0;
        }
    }
    if (active > MaxQuietTwinkles || markers.empty())
        return;
    // A marker that is twinkling already may be picked again: its clock
    // starts over.
    const int k = rnd::Next() % MarkerCount;
    if (k >= static_cast<int>(markers.size()))
        return;
    LClip *picked = markers[static_cast<size_t>(k)];
    if (!picked || picked->userValue == CurrentMarker)
        return;
    picked->playState = 0;
    picked->SetDelay(TwinkleDelay());
    picked->userValue = 1;
}

void GWndMap::OnControl(LClipControl *control)
{
    if (control && control == okButton)
        Close(DialogAccepted, 0);
}

int GWndMap::OnKeyDown(int keySymbol, int modifiers)
{
    if (keySymbol == keys::Enter || keySymbol == keys::PadEnter)
        Close(DialogAccepted, 0);
    else if (keySymbol == keys::Escape)
        Close(DialogCancelled, 0);
    return LEngine::OnKeyDown(keySymbol, modifiers);
}
