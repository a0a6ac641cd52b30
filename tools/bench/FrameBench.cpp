// Cost of one frame of the real game: a game tick plus CollectFrame on the
// play scene, next to a full-screen redraw of the same frame in the same run.
// Two kinds of play: a busy level (the last level row, full speed setting,
// a bot tapping whatever the tree takes, so drops fly with their satellites
// and rainbows burst into sparks) and a calm one (the field waiting for the
// player, nobody tapping). Figures are printed, never checked.
#include "support/GameDriver.h"

#include "base/Globals.h"
#include "base/Platform.h"
#include "base/Random.h"
#include "base/StartupTables.h"
#include "BuildConfig.h"
#include "clips/ClipLib.h"
#include "game/Game.h"
#include "game/GameField.h"
#include "game/GameHost.h"
#include "game/GameState.h"
#include "pieces/Drop.h"
#include "pieces/PlayArea.h"
#include "pieces/SatellitePool.h"
#include "scene/LEngine.h"
#include "storage/LDataFile.h"
#include "support/GameStage.h"

#include <benchmark/benchmark.h>
#include <SDL/SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <ctime>
#include <limits>
#include <numeric>
#include <unistd.h>

namespace {

// The thread's own processor time: another program taking the processor
// in the middle of a frame does not count (with about a hundred
// microseconds a frame, it would make the single frames' figures).
struct Clock {
    using time_point = std::chrono::nanoseconds;
    static time_point now()
    {
        timespec t;
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
    }
};

constexpr int TickMs = 20;
// The busy level: the last row of the level table.
constexpr int BusyLevel = 5;
// Ticks played before measuring, so that the field is set up and play is
// under way.
constexpr int WarmUpTicks = 150;

double Seconds(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

// The two ways of drawing a frame, kept out of line so that a profiler can
// tell them apart (valgrind --tool=callgrind --toggle-collect=DrawFrame).
[[gnu::noinline]] std::vector<DirtyRect> &DrawFrame(LEngine &scene)
{
    int clipCount = 0;
    return scene.CollectFrame(clipCount);
}

[[gnu::noinline]] void RedrawFrame(LEngine &scene)
{
    scene.InvalidateAll();
    int clipCount = 0;
    scene.CollectFrame(clipCount);
}

// The game's data.dat (beside the benchmark, or in bin/ of the build tree),
// the clip library loaded from it and a 32-bit dummy screen; set up once for
// every benchmark of this file. Empty text when ready, else the reason.
std::string PrepareGameData()
{
    static std::string failure = [] {
        std::string folder;
        for (const char *candidate : {"", "../bin/"}) {
            std::string path = platform::ExeFolder() + candidate;
            if (access((path + "data.dat").c_str(), R_OK) == 0) {
                folder = path;
                break;
            }
        }
        if (folder.empty())
            return "skipped: no data.dat in " + platform::ExeFolder() + " or ../bin/";
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
            return std::string(SDL_GetError());
        SDL_Surface *screen = SDL_GetVideoSurface();
        if (!screen || screen->format->BitsPerPixel != 32)
            screen = SDL_SetVideoMode(320, 240, 32, SDL_SWSURFACE);
        if (!screen)
            return std::string(SDL_GetError());
        if (!DataFile.ArchiveMode()) {
            platform::SetExeFolderForTests(folder);
            const bool opened = DataFile.Open("data.dat", build::AppTitle);
            platform::SetExeFolderForTests("");
            if (!opened)
                return std::string("data.dat does not open");
        }
        ClipLibrary.Init();
        while (!ClipLibrary.IsDone())
            ClipLibrary.LoadNext();
        return std::string();
    }();
    return failure;
}

using gamedriver::PlayHost;

// One game on the play scene, started at a level.
class Session {
public:
    explicit Session(int level)
    {
        saved = Globals;
        Globals.Speed = 0;
        Globals.ShowTips = true;
        Globals.DontShowBeginHelp = true;
        rnd::Reset();
        FillStartupTables();
        rnd::Reset();
        host = std::make_unique<PlayHost>(SDL_GetVideoSurface());
        host->hasPointer = true;
        host->pointerX = 160;
        host->pointerY = 120;
        host->Show();
        Start(level);
    }

    ~Session()
    {
        host->game = nullptr;
        game.reset();
        SatellitesPool.ReleaseAll();
        host.reset();
        FrameDirtyList.clear();
        Globals = saved;
    }

    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    // A new game at the level: the map of the saved level is closed after
    // the level number was changed, as the level map does.
    void Start(int level)
    {
        host->game = nullptr;
        game.reset();
        SatellitesPool.SetUp(host.get(), Globals.Speed);
        game = std::make_unique<Game>(*host);
        host->game = game.get();
        host->open.clear();
        host->paused = false;
        game->NewGameCommand();
        for (int i = 0; i < 50 && host->open.empty(); ++i) {
            host->Tick(TickMs, TickMs);
            Draw();
        }
        Stage(game).rules.round = level;
        CloseWindows();
        Draw();
    }

    // Closes the windows the game asked for, latest first; as a closing
    // dialog does, the play scene is then repainted whole.
    void CloseWindows()
    {
        while (host->CloseTopWindow())
            host->InvalidateAll();
    }

    // One tick and the frame, not measured.
    void Untimed()
    {
        CloseWindows();
        host->Tick(TickMs, TickMs);
        Draw();
    }

    // One frame as the main loop runs it, and then a full-screen redraw of
    // the same frame; both measured.
    void Measured(double &tick, double &draw, double &full, long &rects, long &pixels)
    {
        CloseWindows();
        const Clock::time_point t0 = Clock::now();
        host->Tick(TickMs, TickMs);
        const Clock::time_point t1 = Clock::now();
        std::vector<DirtyRect> &frame = DrawFrame(*host);
        const Clock::time_point t2 = Clock::now();
        for (const DirtyRect &r : frame) {
            SDL_Rect area;
            if (ClipRectToScreen(r, 320, 240, area)) {
                ++rects;
                pixels += static_cast<long>(area.w) * area.h;
            }
        }
        FrameDirtyList.clear();
        host->flipState = 2;
        if (checkPixels)
            dirtyScreen = Snapshot();

        const Clock::time_point t3 = Clock::now();
        RedrawFrame(*host);
        const Clock::time_point t4 = Clock::now();
        FrameDirtyList.clear();
        host->flipState = 2;
        if (checkPixels && dirtyScreen != Snapshot())
            ++wrongFrames;

        tick += Seconds(t0, t1);
        draw += Seconds(t1, t2);
        full += Seconds(t3, t4);
    }

    void Draw()
    {
        int clipCount = 0;
        host->CollectFrame(clipCount);
        FrameDirtyList.clear();
        host->flipState = 2;
    }

    std::vector<Uint32> Snapshot() const
    {
        SDL_Surface *screen = SDL_GetVideoSurface();
        std::vector<Uint32> pixels(static_cast<size_t>(screen->w) * screen->h);
        SDL_LockSurface(screen);
        for (int y = 0; y < screen->h; ++y)
            std::memcpy(&pixels[static_cast<size_t>(y) * screen->w],
                        static_cast<const Uint8 *>(screen->pixels) + y * screen->pitch,
                        static_cast<size_t>(screen->w) * 4);
        SDL_UnlockSurface(screen);
        return pixels;
    }

    // A player who taps at once whatever the tree takes, else the cloud.
    void BotMove()
    {
        const int state = game->State();
        if (state != WAIT_PLAYER && state != WAIT_CLOUD)
            return;
        int x = -1;
        int y = -1;
        const std::pair<int, int> cell =
            state == WAIT_PLAYER ? gamedriver::AcceptedTopDrop(*game) : std::make_pair(-1, -1);
        if (cell.first >= 0) {
            x = Stage(game).field.CellX(cell.first) + playarea::CellWidth / 2;
            y = playarea::CellY(cell.second) + playarea::CellHeight / 2;
        } else {
            double cx = 0;
            double cy = 0;
            if (!Stage(game).sky.CloudPosition(cx, cy))
                return;
            x = static_cast<int>(cx);
            y = static_cast<int>(cy);
        }
        host->pointerX = x;
        host->pointerY = y;
        game->OnLeftDown(x, y);
    }

    bool LevelOver() const
    {
        const int state = game->State();
        return state == END_LEVEL_GOOD || state == END_LEVEL_BAD || state == PRE_END_LEVEL_GOOD
            || state == PRE_END_LEVEL_BAD;
    }

    int LiveSparks() const { return Stage(game).sparks.LiveCount(); }

    int VisibleClips() const
    {
        int n = 0;
        for (const LClip *clip : host->clips)
            if (clip && clip->visible)
                ++n;
        return n;
    }

    std::unique_ptr<PlayHost> host;
    std::unique_ptr<Game> game;
    bool checkPixels = true;
    long wrongFrames = 0;
    std::vector<Uint32> dirtyScreen;

private:
    GlobalSettings saved;
};

struct Totals {
    double tick = 0;
    double draw = 0;
    double full = 0;
    long rects = 0;
    long pixels = 0;
    long clips = 0;
    long satellites = 0;
    long sparks = 0;
    long frames = 0;
};

// The ratio below which the given share of the frames lie.
double Percentile(std::vector<double> values, double share)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t index = std::min(values.size() - 1, static_cast<size_t>(share * static_cast<double>(values.size())));
    return values[index];
}

void Report(benchmark::State &state, const Totals &t, long wrongFrames)
{
    const double n = t.frames ? static_cast<double>(t.frames) : 1.0;
    state.counters["tick_us"] = t.tick / n * 1e6;
    state.counters["draw_us"] = t.draw / n * 1e6;
    state.counters["full_us"] = t.full / n * 1e6;
    // The frame (tick and CollectFrame) against redrawing the whole screen.
    state.counters["frame/full"] = t.full > 0 ? (t.tick + t.draw) / t.full : 0;
    state.counters["draw/full"] = t.full > 0 ? t.draw / t.full : 0;
    state.counters["rects"] = t.rects / n;
    state.counters["px"] = t.pixels / n;
    state.counters["clips"] = t.clips / n;
    state.counters["satellites"] = t.satellites / n;
    state.counters["sparks"] = t.sparks / n;
    state.counters["wrong"] = static_cast<double>(wrongFrames);
}

// Level row 5 played by the bot; every frame measured. The level restarts
// when it ends.
void BM_FrameBusy(benchmark::State &state)
{
    const std::string failure = PrepareGameData();
    if (!failure.empty()) {
        state.SkipWithError(failure.c_str());
        return;
    }
    Session s(BusyLevel);
    for (int i = 0; i < WarmUpTicks; ++i) {
        s.BotMove();
        s.Untimed();
    }
    Totals t;
    for (auto _ : state) {
        if (s.LevelOver())
            s.Start(BusyLevel);
        s.BotMove();
        const double before = t.tick + t.draw;
        s.Measured(t.tick, t.draw, t.full, t.rects, t.pixels);
        state.SetIterationTime(t.tick + t.draw - before);
        t.clips += s.VisibleClips();
        t.satellites += SatellitesPool.LentCount();
        t.sparks += s.LiveSparks();
        ++t.frames;
    }
    Report(state, t, s.wrongFrames);
}
BENCHMARK(BM_FrameBusy)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Single busy frames, each against its own full redraw: the middle one
// (p50), the heaviest 1 % (p99), the heaviest (max) and the share above a
// full redraw. The same frames (the same seed, the same bot) are played
// in several rounds and each frame counts with its cheapest round, so that
// the machine's hiccups do not make frames heavy.
void BM_FrameBusySingle(benchmark::State &state)
{
    const std::string failure = PrepareGameData();
    if (!failure.empty()) {
        state.SkipWithError(failure.c_str());
        return;
    }
    constexpr int Frames = 3000;
    constexpr int Rounds = 3;
    const double never = std::numeric_limits<double>::max();
    std::vector<double> frame(Frames, never);
    std::vector<double> full(Frames, never);
    std::vector<long> rects(Frames, 0);
    long wrongFrames = 0;
    bool roundsDiffer = false;
    for (auto _ : state) {
        for (int round = 0; round < Rounds; ++round) {
            Session s(BusyLevel);
            for (int i = 0; i < WarmUpTicks; ++i) {
                s.BotMove();
                s.Untimed();
            }
            for (int i = 0; i < Frames; ++i) {
                if (s.LevelOver())
                    s.Start(BusyLevel);
                s.BotMove();
                double tick = 0;
                double draw = 0;
                double redraw = 0;
                long frameRects = 0;
                long pixels = 0;
                s.Measured(tick, draw, redraw, frameRects, pixels);
                frame[i] = std::min(frame[i], tick + draw);
                full[i] = std::min(full[i], redraw);
                if (round == 0)
                    rects[i] = frameRects;
                else if (rects[i] != frameRects)
                    roundsDiffer = true;
            }
            wrongFrames += s.wrongFrames;
        }
        state.SetIterationTime(std::accumulate(frame.begin(), frame.end(), 0.0));
    }
    std::vector<double> ratios(Frames);
    for (int i = 0; i < Frames; ++i)
        ratios[i] = frame[i] / full[i];
    state.counters["frames"] = Frames;
    state.counters["p50"] = Percentile(ratios, 0.50);
    state.counters["p99"] = Percentile(ratios, 0.99);
    state.counters["max"] = *std::max_element(ratios.begin(), ratios.end());
    const auto over = std::count_if(ratios.begin(), ratios.end(), [](double r) { return r > 1.0; });
    state.counters["over1x_pct"] = 100.0 * static_cast<double>(over) / Frames;
    state.counters["wrong"] = static_cast<double>(wrongFrames);
    // The rounds must have played the same frames for the minimum to mean
    // anything.
    state.counters["rounds_differ"] = roundsDiffer ? 1 : 0;
}
BENCHMARK(BM_FrameBusySingle)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// The first level waiting for the player, who does not tap.
void BM_FrameCalm(benchmark::State &state)
{
    const std::string failure = PrepareGameData();
    if (!failure.empty()) {
        state.SkipWithError(failure.c_str());
        return;
    }
    Session s(0);
    for (int i = 0; i < 2000 && s.game->State() != WAIT_PLAYER; ++i)
        s.Untimed();
    for (int i = 0; i < WarmUpTicks; ++i)
        s.Untimed();
    Totals t;
    for (auto _ : state) {
        const double before = t.tick + t.draw;
        s.Measured(t.tick, t.draw, t.full, t.rects, t.pixels);
        state.SetIterationTime(t.tick + t.draw - before);
        t.clips += s.VisibleClips();
        t.satellites += SatellitesPool.LentCount();
        t.sparks += s.LiveSparks();
        ++t.frames;
    }
    Report(state, t, s.wrongFrames);
    state.SetLabel(GameStateName(s.game->State()));
}
BENCHMARK(BM_FrameCalm)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
