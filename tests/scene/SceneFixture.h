#pragma once

// Small clips and scenes built in code on a 32-bit dummy screen.

#include "scene/LEngine.h"
#include "support/ImageFixtures.h"

#include <gtest/gtest.h>
#include <SDL/SDL.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace scenetest {

struct Colour {
    Uint8 r = 0;
    Uint8 g = 0;
    Uint8 b = 0;
    Uint8 a = 255;
};

inline Uint32 ReadPixel(SDL_Surface *surface, int x, int y)
{
    SDL_LockSurface(surface);
    const Uint8 *row = static_cast<const Uint8 *>(surface->pixels) + y * surface->pitch;
    Uint32 value = reinterpret_cast<const Uint32 *>(row)[x];
    SDL_UnlockSurface(surface);
    return value;
}

inline Colour RgbAt(SDL_Surface *surface, int x, int y)
{
    Colour c;
    SDL_GetRGB(ReadPixel(surface, x, y), surface->format, &c.r, &c.g, &c.b);
    return c;
}

inline bool SameRgb(const Colour &a, const Colour &b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b;
}

// Writes every pixel of a 32-bit surface from a function of its position.
template <class Fn> void Paint(SDL_Surface *surface, Fn colourAt)
{
    SDL_LockSurface(surface);
    for (int y = 0; y < surface->h; ++y) {
        Uint32 *row = reinterpret_cast<Uint32 *>(static_cast<Uint8 *>(surface->pixels) + y * surface->pitch);
        for (int x = 0; x < surface->w; ++x) {
            const Colour c = colourAt(x, y);
            row[x] = SDL_MapRGBA(surface->format, c.r, c.g, c.b, c.a);
        }
    }
    SDL_UnlockSurface(surface);
}

// Every pixel of the surface, row after row.
inline std::vector<Uint32> Snapshot(SDL_Surface *surface)
{
    std::vector<Uint32> pixels;
    pixels.reserve(static_cast<size_t>(surface->w) * surface->h);
    SDL_LockSurface(surface);
    for (int y = 0; y < surface->h; ++y) {
        const Uint32 *row =
            reinterpret_cast<const Uint32 *>(static_cast<const Uint8 *>(surface->pixels) + y * surface->pitch);
        pixels.insert(pixels.end(), row, row + surface->w);
    }
    SDL_UnlockSurface(surface);
    return pixels;
}

// A clip of frames side by side, each w x h, on a canvas with or without
// alpha; frame f is filled by colourAt(f, x, y).
template <class Fn> LClip *MakeFrames(LClip *clip, int w, int h, int frames, bool withAlpha, Fn colourAt)
{
    clip->frameWidth = w * frames;
    clip->frameHeight = h;
    clip->MakeCanvas(withAlpha);
    Paint(clip->Surface(), [&](int x, int y) { return colourAt(x / w, x % w, y); });
    clip->frameWidth = w;
    clip->image->frameCount = frames;
    clip->source.w = static_cast<Uint16>(w);
    clip->anchors.assign(static_cast<size_t>(frames), AnchorPoint{});
    return clip;
}

// A one-frame clip of one colour.
inline LClip *MakeBox(int w, int h, Colour c, bool withAlpha = false)
{
    return MakeFrames(new LClip, w, h, 1, withAlpha, [c](int, int, int) { return c; });
}

inline LClip *Placed(LClip *clip, double x, double y, int z)
{
    clip->SetPosition(x, y);
    clip->z = z;
    return clip;
}

// Sets up the 32-bit dummy screen once per test and empties the frame list
// around every test.
class SceneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        ASSERT_TRUE(fixtures::EnsureVideo32());
        screen = SDL_GetVideoSurface();
        // Another test of the same run may have left a display of another
        // size; these tests draw on the game's 320x240 screen.
        if (screen && (screen->w != 320 || screen->h != 240))
            screen = SDL_SetVideoMode(320, 240, 32, SDL_SWSURFACE);
        ASSERT_NE(screen, nullptr);
        SDL_FillRect(screen, nullptr, 0);
        FrameDirtyList.clear();
        SetCurrentScene(nullptr);
        HoverClaimed = false;
    }

    void TearDown() override
    {
        FrameDirtyList.clear();
        SetCurrentScene(nullptr);
    }

    // One frame of the main loop: tick, draw, hand the rectangles over.
    static void Frame(LEngine *scene, int ms = 20)
    {
        scene->Tick(ms, ms);
        Draw(scene);
    }

    static void Draw(LEngine *scene)
    {
        int count = 0;
        scene->CollectFrame(count);
        FrameDirtyList.clear();
    }

    SDL_Surface *screen = nullptr;
};

} // namespace scenetest
