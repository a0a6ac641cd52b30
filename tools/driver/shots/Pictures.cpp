/*
 * Turns game clips and screenshots into comparable screen-sized pixel arrays and measures how far
 * they disagree. Render draws one element over two background colours and sorts its pixels into
 * opaque, touched and untouched by comparing the results. Compare then counts, over the opaque
 * pixels alone, those that Near rejects against a shot, so faint edges and background never count.
 * All the arrays are indexed y * W + x and hold 0xRRGGBB values from Rgb, whatever the surface's
 * own format.
 */
#include "shots/Pictures.h"

#include "clips/ClipLib.h"
#include "clips/LClip.h"
#include "scene/LEngine.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace shots {

Uint32 Rgb(SDL_Surface *s, int x, int y)
{
    // Rows are pitch bytes apart, which can be more than width times pixel size.
    const Uint8 *p = static_cast<const Uint8 *>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel;
    Uint32 pixel = 0;
    std::memcpy(&pixel, p, s->format->BytesPerPixel);
    Uint8 r = 0;
    Uint8 g = 0;
    Uint8 b = 0;
    SDL_GetRGB(pixel, s->format, &r, &g, &b);
    return (static_cast<Uint32>(r) << 16) | (static_cast<Uint32>(g) << 8) | b;
}

bool Near(Uint32 a, Uint32 b)
{
    for (int shift : {0, 8, 16}) {
        // The casts to int come before the subtraction: unsigned, 0x10 - 0x20 would wrap to a huge
        // value instead of -16.
        const int d = static_cast<int>((a >> shift) & 0xff) - static_cast<int>((b >> shift) & 0xff);
        if (std::abs(d) > ChannelTolerance)
            return false;
    }
    return true;
}

// Draws the element alone, by the scene code, over a plain background of
// one colour; drawn twice over two colours, the pixels that agree are the
// element's opaque ones.
bool Render(const Element &e, Picture &out)
{
    SDL_Surface *target[2];
    // The two colours are opposite in all three channels, so a background showing through shifts
    // every channel between the passes.
    const Uint32 keys[2] = {0xff00ff, 0x00ff00};
    for (int k = 0; k < 2; ++k) {
        target[k] = SDL_CreateRGBSurface(SDL_SWSURFACE, W, H, 32, 0xff0000, 0xff00, 0xff, 0);
        LClip *clip = ClipLibrary.Load(e.row, false);
        if (!target[k] || !clip) {
            delete clip;
            return false;
        }
        LEngine scene(target[k], 0, 0, W, H, false);
        scene.CreateSurface();
        SDL_FillRect(scene.surface, nullptr,
                     SDL_MapRGB(scene.surface->format, keys[k] >> 16, (keys[k] >> 8) & 0xff, keys[k] & 0xff));
        clip->playState = 2;
        clip->SetStep(e.frame);
        if (e.placed)
            clip->SetPosition(e.x, e.y);
        scene.AddClip(clip);
        scene.InvalidateAll();
        int count = 0;
        scene.CollectFrame(count);
        // This list is shared and outlives the local scene, so it is emptied before the next
        // drawing.
        FrameDirtyList.clear();
    }
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            const Uint32 a = Rgb(target[0], x, y);
            const Uint32 b = Rgb(target[1], x, y);
            // Half-transparent black gives about 7f007f and 007f00: not opaque, yet touched. An
            // untouched pixel keeps both keys. The stored colour is the element's own only where
            // opaque is set.
            out.opaque[y * W + x] = a == b;
            out.touched[y * W + x] = a != keys[0] || b != keys[1];
            out.rgb[y * W + x] = a;
        }
    }
    SDL_FreeSurface(target[0]);
    SDL_FreeSurface(target[1]);
    return true;
}

// Opaque pixels of the picture and how many of them the shot shows
// otherwise, within the box (the whole screen when w is 0).
void Compare(const Picture &p, const Picture &shot, int &opaque, int &differ, int bx, int by, int bw, int bh)
{
    // Only the size is replaced; bx and by must be 0 for the whole screen to be covered.
    if (bw == 0) {
        bw = W;
        bh = H;
    }
    opaque = 0;
    differ = 0;
    for (int y = std::max(by, 0); y < std::min(by + bh, H); ++y) {
        for (int x = std::max(bx, 0); x < std::min(bx + bw, W); ++x) {
            const int i = y * W + x;
            if (!p.opaque[i])
                continue;
            ++opaque;
            if (!Near(p.rgb[i], shot.rgb[i]))
                ++differ;
        }
    }
}

double Saturation(Uint32 rgb)
{
    const int r = static_cast<int>((rgb >> 16) & 0xff);
    const int g = static_cast<int>((rgb >> 8) & 0xff);
    const int b = static_cast<int>(rgb & 0xff);
    const int hi = std::max({r, g, b});
    const int lo = std::min({r, g, b});
    // Black would divide by zero. For 0xc86464 this gives (200 - 100) / 200 = 0.5.
    return hi == 0 ? 0.0 : static_cast<double>(hi - lo) / hi;
}

SDL_Rect OpaqueBox(const Picture &p)
{
    int x0 = W;
    int y0 = H;
    int x1 = -1;
    int y1 = -1;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            if (p.opaque[y * W + x]) {
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x);
                y1 = std::max(y1, y);
            }
    // x1 stays -1 only when no opaque pixel was found.
    if (x1 < 0)
        return SDL_Rect{0, 0, 0, 0};
    // Both corners are inclusive, hence the + 1: a single pixel gives a 1 by 1 box.
    return SDL_Rect{static_cast<Sint16>(x0), static_cast<Sint16>(y0), static_cast<Uint16>(x1 - x0 + 1),
                    static_cast<Uint16>(y1 - y0 + 1)};
}

} // namespace shots
