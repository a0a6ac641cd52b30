// One frame of a scene full of small moving alpha sprites (the size of the
// drops' satellite balls): repainting only the dirty rectangles next to
// repainting the whole screen, for the same scene and the same moves.
#include "base/Random.h"
#include "clips/LClip.h"
#include "scene/LEngine.h"

#include <benchmark/benchmark.h>
#include <SDL/SDL.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

constexpr int SpriteSize = 7;
constexpr int SpriteCount = 300;

bool PrepareScreen(benchmark::State &state)
{
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        state.SkipWithError(SDL_GetError());
        return false;
    }
    SDL_Surface *screen = SDL_GetVideoSurface();
    if (!screen || screen->format->BitsPerPixel != 32)
        screen = SDL_SetVideoMode(320, 240, 32, SDL_SWSURFACE);
    if (!screen) {
        state.SkipWithError(SDL_GetError());
        return false;
    }
    return true;
}

// A round, soft-edged ball with per-pixel alpha.
LClip *MakeBall(Uint8 r, Uint8 g, Uint8 b)
{
    auto *clip = new LClip;
    clip->frameWidth = SpriteSize;
    clip->frameHeight = SpriteSize;
    clip->MakeCanvas(true);
    SDL_Surface *s = clip->Surface();
    SDL_LockSurface(s);
    const int c = SpriteSize / 2;
    for (int y = 0; y < SpriteSize; ++y) {
        Uint32 *row = reinterpret_cast<Uint32 *>(static_cast<Uint8 *>(s->pixels) + y * s->pitch);
        for (int x = 0; x < SpriteSize; ++x) {
            const int d2 = (x - c) * (x - c) + (y - c) * (y - c);
            const int alpha = d2 > c * c + 1 ? 0 : 255 - d2 * 20;
            row[x] = SDL_MapRGBA(s->format, r, g, b, static_cast<Uint8>(alpha < 0 ? 0 : alpha));
        }
    }
    SDL_UnlockSurface(s);
    return clip;
}

struct Sprite {
    LClip *clip;
    double dx;
    double dy;
};

// A full-screen scene with a textured background and SpriteCount balls.
struct BallScene {
    std::unique_ptr<LEngine> scene;
    std::vector<Sprite> sprites;

    BallScene()
    {
        scene = std::make_unique<LEngine>(SDL_GetVideoSurface(), 0, 0, 320, 240, true);
        SDL_Surface *bg = scene->surface;
        SDL_LockSurface(bg);
        for (int y = 0; y < bg->h; ++y) {
            Uint32 *row = reinterpret_cast<Uint32 *>(static_cast<Uint8 *>(bg->pixels) + y * bg->pitch);
            for (int x = 0; x < bg->w; ++x)
                row[x] = SDL_MapRGB(bg->format, static_cast<Uint8>(x), static_cast<Uint8>(y), 90);
        }
        SDL_UnlockSurface(bg);
        scene->Show();
        rnd::Reset(5);
        for (int i = 0; i < SpriteCount; ++i) {
            LClip *ball = MakeBall(static_cast<Uint8>(rnd::Next()), static_cast<Uint8>(rnd::Next()), 200);
            ball->SetPosition(rnd::Uniform(0, 313), rnd::Uniform(0, 233));
            ball->z = rnd::Next() % 5;
            scene->AddClip(ball);
            sprites.push_back({ball, rnd::Uniform(-1.5, 1.5), rnd::Uniform(-1.5, 1.5)});
        }
        Draw();
    }

    // Moves the first count sprites, bouncing at the edges.
    void Move(int count)
    {
        for (int i = 0; i < count; ++i) {
            Sprite &s = sprites[static_cast<size_t>(i)];
            double nx = s.clip->x + s.dx;
            double ny = s.clip->y + s.dy;
            if (nx < 0 || nx > 313) {
                s.dx = -s.dx;
                nx = s.clip->x + s.dx;
            }
            if (ny < 0 || ny > 233) {
                s.dy = -s.dy;
                ny = s.clip->y + s.dy;
            }
            s.clip->SetPosition(nx, ny);
        }
    }

    // One frame as the main loop asks for it; adds the rectangles handed to
    // the display and their area.
    void Draw(long &rects, long &area)
    {
        int clipCount = 0;
        for (const DirtyRect &r : scene->CollectFrame(clipCount)) {
            ++rects;
            area += static_cast<long>(r.right - r.left) * (r.bottom - r.top);
        }
        FrameDirtyList.clear();
    }

    void Draw()
    {
        long rects = 0;
        long area = 0;
        Draw(rects, area);
    }
};

// Arguments: sprites that move each frame; 0 = dirty rectangles, 1 = the
// whole screen repainted every frame.
void BM_SceneFrame(benchmark::State &state)
{
    if (!PrepareScreen(state))
        return;
    const int moving = static_cast<int>(state.range(0));
    const bool full = state.range(1) != 0;
    BallScene balls;
    long rects = 0;
    long area = 0;
    long frames = 0;
    // The moves (a few hundred SetPosition calls) are timed with the frame.
    for (auto _ : state) {
        balls.Move(moving);
        if (full)
            balls.scene->InvalidateAll();
        balls.Draw(rects, area);
        ++frames;
    }
    state.SetLabel(full ? "full redraw" : "dirty rectangles");
    state.counters["sprites"] = SpriteCount;
    state.counters["moving"] = moving;
    state.counters["rects/frame"] = frames ? static_cast<double>(rects) / frames : 0;
    state.counters["px/frame"] = frames ? static_cast<double>(area) / frames : 0;
}

} // namespace

BENCHMARK(BM_SceneFrame)
    ->ArgNames({"moving", "full"})
    ->Args({SpriteCount, 0})
    ->Args({SpriteCount, 1})
    ->Args({30, 0})
    ->Args({30, 1})
    ->Unit(benchmark::kMicrosecond);
