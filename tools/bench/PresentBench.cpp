// The present step that enlarges the 320x240 screen onto the display: a
// whole frame (a full flip) and a busy frame's dirty rectangles, at the
// factors of a 1366x768 (x3) and a 1920x1080 (x4) full screen, on 32-bit
// surfaces. The display update itself (the media library's copy to the
// window system) is not included.
#include "base/Random.h"
#include "shell/DisplayGeometry.h"
#include "shell/Scaler.h"

#include <benchmark/benchmark.h>
#include <SDL/SDL.h>

#include <memory>
#include <vector>

namespace {

using SurfacePtr = std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)>;

SurfacePtr MakeSurface(int w, int h)
{
    return SurfacePtr(SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 32, 0xFF0000, 0x00FF00, 0x0000FF, 0), SDL_FreeSurface);
}

struct Setup {
    SurfacePtr screen{nullptr, SDL_FreeSurface};
    SurfacePtr display{nullptr, SDL_FreeSurface};
    DisplayGeometry geometry;
};

// Desktop by factor: 3 -> 1366x768, 4 -> 1920x1080.
bool Prepare(benchmark::State &state, Setup &setup)
{
    const int k = static_cast<int>(state.range(0));
    const int deskW = k == 3 ? 1366 : 1920;
    const int deskH = k == 3 ? 768 : 1080;
    setup.geometry = ChooseDisplayGeometry(true, deskW, deskH, k);
    setup.screen = MakeSurface(320, 240);
    setup.display = MakeSurface(setup.geometry.width, setup.geometry.height);
    if (!setup.screen || !setup.display) {
        state.SkipWithError(SDL_GetError());
        return false;
    }
    rnd::Reset();
    auto *pixels = static_cast<Uint32 *>(setup.screen->pixels);
    for (int i = 0; i < 320 * 240; ++i)
        pixels[i] = static_cast<Uint32>(rnd::Next()) * 977u;
    return true;
}

void BM_PresentWholeScreen(benchmark::State &state)
{
    Setup setup;
    if (!Prepare(state, setup))
        return;
    const SDL_Rect whole = {0, 0, 320, 240};
    const DisplayGeometry &g = setup.geometry;
    for (auto _ : state) {
        SDL_Rect out = ScaleArea(setup.screen.get(), whole, setup.display.get(), g.scale, g.offsetX, g.offsetY);
        benchmark::DoNotOptimize(out);
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["display_MB_per_frame"] = 320.0 * 240 * g.scale * g.scale * 4 / (1024.0 * 1024.0);
}
BENCHMARK(BM_PresentWholeScreen)->Arg(3)->Arg(4)->Unit(benchmark::kMicrosecond);

// A busy play frame: 40 drop-sized rectangles (18x14 plus a margin)
// scattered over the field, and a strip of the sky.
void BM_PresentDirtyRects(benchmark::State &state)
{
    Setup setup;
    if (!Prepare(state, setup))
        return;
    std::vector<SDL_Rect> rects;
    for (int i = 0; i < 40; ++i) {
        rects.push_back(
            {static_cast<Sint16>(rnd::Uniform(0, 300)), static_cast<Sint16>(rnd::Uniform(84, 220)), 22, 18});
    }
    rects.push_back({0, 0, 320, 40});
    const DisplayGeometry &g = setup.geometry;
    for (auto _ : state) {
        for (const SDL_Rect &rect : rects) {
            SDL_Rect out = ScaleArea(setup.screen.get(), rect, setup.display.get(), g.scale, g.offsetX, g.offsetY);
            benchmark::DoNotOptimize(out);
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PresentDirtyRects)->Arg(3)->Arg(4)->Unit(benchmark::kMicrosecond);

} // namespace
