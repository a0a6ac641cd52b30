#pragma once

// A play scene for behavioural tests of the game pieces and the sky: a
// loose data folder holding a small fixture picture for every row of the
// clip table, the clip library loaded from it, and a root scene on a 32-bit
// dummy video surface that tests tick by hand.

#include "support/FakePlay.h"
#include "support/ImageFixtures.h"

#include "base/Globals.h"
#include "base/Random.h"
#include "base/StartupTables.h"
#include "clips/ClipLib.h"
#include "clips/ClipTable.h"
#include "pieces/PlayContext.h"
#include "pieces/RainbowBand.h"
#include "pieces/SatellitePool.h"
#include "pieces/Tips.h"
#include "scene/LEngine.h"

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace fixtures {

// Frame sizes the tests rely on; every other row gets 16 x 16 frames.
struct RowSize {
    int frameW;
    int frameH;
};

inline RowSize FixtureFrameSize(int row)
{
    auto within = [row](ClipRow first, int count) { return row >= Index(first) && row < Index(first) + count; };
    if (row == Index(ClipRow::Rainbow))
        return {300, 130};
    if (within(ClipRow::CloudFirst, CloudRowCount)) // smaller and smaller
        return {90 - 6 * (row - Index(ClipRow::CloudFirst)), 40};
    if (within(ClipRow::MarkerBornFirst, ColourRowCount))
        return {16, 12}; // tree slot markers
    if (within(ClipRow::TipArrowLeft, 4))
        return {10, 8};
    if (row == Index(ClipRow::TipBackground))
        return {180, 60};
    if (row == Index(ClipRow::SmallBalls))
        return {4, 4}; // satellite balls
    return {16, 16};
}

// Glyph strip: marker row on top (magenta separators, black glyph runs),
// 95 glyphs of 4 columns and 7 rows of white.
inline Bytes MakeFontStrip()
{
    const int glyphs = 95;
    const int w = 1 + glyphs * 5;
    const int h = 8;
    return MakeTga32(w, h, [](int x, int y) {
        const bool separator = x % 5 == 0;
        if (y == 0)
            return separator ? Rgba{255, 0, 255, 255} : Rgba{0, 0, 0, 255};
        return separator ? Rgba{0, 0, 0, 0} : Rgba{255, 255, 255, 255};
    });
}

inline bool HasTga(const char *name)
{
    return std::string(name).find(".tga") != std::string::npos;
}

// For each picture file named by the clip table, the first row among those
// naming it with the most frames: the row whose picture the file must hold.
inline std::vector<int> WidestRowOfEachFile()
{
    std::map<std::string, std::pair<int, int>> widest; // file -> frames, row
    for (int row = 0; row < ClipRowCount; ++row) {
        const ClipDesc &d = ClipTable[row];
        if (d.IsEmpty())
            continue;
        auto it = widest.find(d.File);
        if (it == widest.end() || it->second.first < d.Frames)
            widest[d.File] = {d.Frames, row};
    }
    std::vector<int> rows;
    for (const auto &entry : widest)
        rows.push_back(entry.second.second);
    return rows;
}

// Writes a picture (and its grey mask) for every non-empty row of the
// table under the row's own file names. Pictures named .tga are TGA; all
// others are BMP, which the image library recognises whatever the name.
// The blue channel of every pixel is the row number (of the first row with
// the most frames among those that name the file).
inline bool WriteClipTableFixtures(const LooseDataFolder &data)
{
    bool ok = true;
    for (const int row : WidestRowOfEachFile()) {
        const ClipDesc &d = ClipTable[row];
        const RowSize size = FixtureFrameSize(row);
        const int w = size.frameW * d.Frames;
        const int h = size.frameH;
        Bytes picture;
        if (row == Index(ClipRow::TipFont))
            picture = MakeFontStrip();
        else if (HasTga(d.File))
            picture = MakeTga32(w, h, [row](int x, int y) {
                return Rgba{static_cast<uint8_t>(x * 7), static_cast<uint8_t>(y * 5), static_cast<uint8_t>(row), 255};
            });
        else
            picture = MakeBmp24(w, h, [row](int x, int y) {
                return Rgba{static_cast<uint8_t>(x * 3), static_cast<uint8_t>(y * 2), static_cast<uint8_t>(row), 255};
            });
        ok = data.Write(d.File, picture) && ok;
        if (d.Mask[0] != '\0')
            ok = data.Write(d.Mask, MakeGifGrey(w, h, [](int, int) { return uint8_t(255); })) && ok;
    }
    return ok;
}

// Fixture pictures have small sizes of their own rather than those the
// game's rows need: while one of these lives, the clip library reads the
// game's table without checking picture sizes.
class FixtureSizedPictures {
public:
    FixtureSizedPictures() { ClipLibrary.UseTable(ClipTable, ClipRowCount, ClipPreloadCount); }
    ~FixtureSizedPictures() { ClipLibrary.UseTable(ClipTable, ClipRowCount, ClipPreloadCount, ClipFits, ClipFitCount); }
    FixtureSizedPictures(const FixtureSizedPictures &) = delete;
    FixtureSizedPictures &operator=(const FixtureSizedPictures &) = delete;
};

// Rows the library could not load while a fixture is up.
inline std::vector<std::string> &ClipFailures()
{
    static std::vector<std::string> failures;
    return failures;
}

inline void RecordClipFailure(const char *message)
{
    ClipFailures().push_back(message);
}

// Fixture pictures, the clip library, the start-up tables, the satellite
// pool (3 satellites a drop) and a root scene. Pieces made on the scene must
// be destroyed before it.
class PlayScene {
public:
    PlayScene()
    {
        ready = EnsureVideo32() && WriteClipTableFixtures(data);
        previousHook = ClipLib::SetFailureHook(&RecordClipFailure);
        ClipFailures().clear();
        ClipLibrary.Init();
        while (!ClipLibrary.IsDone())
            ClipLibrary.LoadNext();
        rnd::Reset();
        FillStartupTables();
        rnd::Reset();
        savedSpeed = Globals.Speed;
        Globals.Speed = 0;
        MaxSatellites = 3;
        scene = std::make_unique<LEngine>(SDL_GetVideoSurface(), 0, 0, 320, 240, true);
        SatellitesPool.Init(scene.get(), 60);
    }

    ~PlayScene()
    {
        SatellitesPool.ReleaseAll();
        scene.reset();
        ClipLibrary.Clear();
        ClipLib::SetFailureHook(previousHook);
        Globals.Speed = savedSpeed;
    }

    PlayScene(const PlayScene &) = delete;
    PlayScene &operator=(const PlayScene &) = delete;

    // Moves and animates the scene's clips in steps of 20 ms, calling
    // pieceTick with each step's milliseconds first.
    template <typename PieceTick> void Run(int ms, PieceTick pieceTick)
    {
        for (int done = 0; done < ms; done += 20) {
            pieceTick(20);
            scene->Tick(20, 20);
        }
    }

    // Alpha of a pixel of a clip's image; -1 outside it.
    static int AlphaAt(const LClip *clip, int x, int y)
    {
        SDL_Surface *s = clip ? clip->Surface() : nullptr;
        if (!s || x < 0 || y < 0 || x >= s->w || y >= s->h || s->format->BytesPerPixel != 4)
            return -1;
        SDL_LockSurface(s);
        const Uint32 pixel = static_cast<const Uint32 *>(s->pixels)[y * s->pitch / 4 + x];
        SDL_UnlockSurface(s);
        Uint8 r, g, b, a;
        SDL_GetRGBA(pixel, s->format, &r, &g, &b, &a);
        return a;
    }

    bool Contains(const LClip *clip) const
    {
        for (const LClip *c : scene->clips)
            if (c == clip)
                return true;
        return false;
    }

    FixtureSizedPictures sizes;
    LooseDataFolder data;
    bool ready = false;
    ClipLib::FailureHook previousHook = nullptr;
    int savedSpeed = 0;
    std::unique_ptr<LEngine> scene;
};

} // namespace fixtures
