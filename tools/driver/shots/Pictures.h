#pragma once

// Pictures for rdshots: screenshots and the game's own clips drawn alone by
// the scene code, as 32-bit pixels of the screen's size.

#include "clips/ClipRows.h"
#include "pieces/PlayArea.h"

#include <SDL/SDL.h>

#include <string>
#include <vector>

namespace shots {

constexpr int W = playarea::ScreenW;
constexpr int H = playarea::ScreenH;
// Two channels differing by more than this make a pixel differ (the
// display may round colours a little).
constexpr int ChannelTolerance = 24;

// The 32-bit pixels of a screen-sized picture.
struct Picture {
    std::vector<Uint32> rgb = std::vector<Uint32>(W * H, 0);
    std::vector<bool> opaque = std::vector<bool>(W * H, false);
    std::vector<bool> touched = std::vector<bool>(W * H, false); // drawn at all, if only faintly
};

// The pixel at (x, y) of a surface as 0xRRGGBB.
Uint32 Rgb(SDL_Surface *s, int x, int y);
// Each channel within ChannelTolerance.
bool Near(Uint32 a, Uint32 b);
// HSV saturation of a 0xRRGGBB pixel, 0..1.
double Saturation(Uint32 rgb);

// One picture to look for: a clip table row in a frame, drawn at (x, y)
// (its row's place when not given).
struct Element {
    std::string name;
    ClipRow row;
    int frame = 0;
    bool placed = false;
    int x = 0;
    int y = 0;
    double allowed = 0.15; // share of opaque pixels that may differ
};

// Draws the element alone, by the scene code, over a plain background of
// one colour; drawn twice over two colours, the pixels that agree are the
// element's opaque ones.
bool Render(const Element &e, Picture &out);

// Opaque pixels of the picture and how many of them the shot shows
// otherwise, within the box (the whole screen when w is 0).
void Compare(const Picture &p, const Picture &shot, int &opaque, int &differ, int bx = 0, int by = 0, int bw = 0,
             int bh = 0);

// The box around a picture's opaque pixels; w is 0 when there is none.
SDL_Rect OpaqueBox(const Picture &p);

} // namespace shots
