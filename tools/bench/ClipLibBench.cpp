// Time for the clip library to examine every row of the clip table from the
// packed archive: the start-up preload plus the rows loaded during the intro,
// and the cost of handing out one clip of every row afterwards.
#include "clips/ClipLib.h"
#include "clips/LClip.h"

#include "base/Platform.h"
#include "BuildConfig.h"
#include "storage/LDataFile.h"

#include <benchmark/benchmark.h>
#include <SDL/SDL.h>

#include <cstdlib>
#include <memory>
#include <string>

#include <unistd.h>

namespace {

int loadFailures = 0;

void CountFailure(const char *)
{
    loadFailures++;
}

// Opens the game's data.dat (beside the benchmark, or in bin/ of the build
// tree) and a 32-bit dummy screen; false with a reason when there is none.
bool PrepareArchive(benchmark::State &state)
{
    std::string folder;
    for (const char *candidate : {"", "../bin/"}) {
        std::string path = platform::ExeFolder() + candidate;
        if (access((path + "data.dat").c_str(), R_OK) == 0) {
            folder = path;
            break;
        }
    }
    if (folder.empty()) {
        state.SkipWithError(("skipped: no data.dat in " + platform::ExeFolder() + " or ../bin/").c_str());
        return false;
    }
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        state.SkipWithError(SDL_GetError());
        return false;
    }
    if (!SDL_GetVideoSurface())
        SDL_SetVideoMode(320, 240, 32, SDL_SWSURFACE);
    if (!DataFile.ArchiveMode()) {
        platform::SetExeFolderForTests(folder);
        bool opened = DataFile.Open("data.dat", build::AppTitle);
        platform::SetExeFolderForTests("");
        if (!opened) {
            state.SkipWithError("data.dat does not open");
            return false;
        }
    }
    ClipLib::SetFailureHook(&CountFailure);
    loadFailures = 0;
    return true;
}

void BM_ClipLibExamineAllRows(benchmark::State &state)
{
    if (!PrepareArchive(state))
        return;
    ClipLib lib;
    for (auto _ : state) {
        lib.Init();
        while (!lib.IsDone())
            lib.LoadNext();
    }
    lib.Clear();
    state.counters["rows"] = ClipRowCount;
    state.counters["failures"] = loadFailures;
}
BENCHMARK(BM_ClipLibExamineAllRows)->Unit(benchmark::kMillisecond);

void BM_ClipLibLoadEveryRow(benchmark::State &state)
{
    if (!PrepareArchive(state))
        return;
    ClipLib lib;
    lib.Init();
    while (!lib.IsDone())
        lib.LoadNext();
    int rows = 0;
    for (auto _ : state) {
        rows = 0;
        for (int row = 0; row < ClipRowCount; row++) {
            if (ClipTable[row].IsEmpty())
                continue;
            std::unique_ptr<LClip> clip(lib.Load(row, false));
            benchmark::DoNotOptimize(clip.get());
            rows++;
        }
    }
    state.counters["rows"] = rows;
    state.counters["failures"] = loadFailures;
}
BENCHMARK(BM_ClipLibLoadEveryRow)->Unit(benchmark::kMillisecond);

} // namespace
