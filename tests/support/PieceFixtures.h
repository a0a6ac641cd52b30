#pragma once

// A play scene for the game pieces: a root scene on the 32-bit dummy screen,
// the clip library pointed at tiny pictures written for the rows the drops,
// satellites and sparks show, the satellite pool and a stand-in for the
// running game.

#include "base/Globals.h"
#include "base/Random.h"
#include "base/StartupTables.h"
#include "clips/ClipLib.h"
#include "clips/ClipTable.h"
#include "pieces/Drop.h"
#include "pieces/PlayContext.h"
#include "pieces/RainbowBand.h"
#include "pieces/SatellitePool.h"
#include "pieces/Sparks.h"
#include "pieces/Tips.h"
#include "scene/LEngine.h"
#include "support/FakePlay.h"
#include "support/ImageFixtures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace piecetest {

// Rows the drops, satellites and sparks ask the library for.
inline bool IsPieceRow(int row)
{
    auto within = [row](ClipRow first, ClipRow last) { return row >= Index(first) && row <= Index(last); };
    return within(ClipRow::Mist, ClipRow::MistDissolve) || within(ClipRow::SmallBalls, ClipRow::RainCarrier)
        || within(ClipRow::DropBornFirst, ClipRow::DropActiveBadFirst + (ColourRowCount - 1));
}

// Frame size of the fixture picture of a row.
inline void FrameSizeOf(int row, int &w, int &h)
{
    w = h = 16;
    if (row == Index(ClipRow::SmallBalls)) // 14 shades x 6 sizes
        w = h = 4;
    else if (row >= Index(ClipRow::Mist) && row <= Index(ClipRow::MistDissolve))
        w = h = 24;
    else if (row == Index(ClipRow::RainCarrier))
        w = h = 20;
}

// Writes a picture (and its mask) for every piece row into a loose data
// folder, points the clip library at a copy of the table that keeps only
// those rows, and caches them as the game's start-up does.
class PieceArt {
public:
    PieceArt()
    {
        const ClipDesc empty = {"", "", 0, 0, 0, 0, 0, 0, 0, "", "", "", 1, 1, 200};
        table.assign(ClipTable, ClipTable + ClipRowCount);
        for (int row = 0; row < ClipRowCount; ++row) {
            if (!IsPieceRow(row)) {
                table[row] = empty;
                continue;
            }
            const ClipDesc &desc = table[row];
            int w = 0;
            int h = 0;
            FrameSizeOf(row, w, h);
            const int frames = desc.Frames;
            const int width = w * frames;
            // Each frame its own colour, so that frames can be told apart.
            auto pixel = [w, row](int x, int y) {
                const int frame = x / w;
                return fixtures::Rgba{static_cast<uint8_t>(40 + frame * 2), static_cast<uint8_t>(row),
                                      static_cast<uint8_t>(y * 8), 255};
            };
            const std::string file = desc.File;
            if (file.find(".tga") != std::string::npos)
                folder.Write(file, fixtures::MakeTga32(width, h, pixel));
            else
                folder.Write(file, fixtures::MakeBmp24(width, h, pixel));
            if (desc.Mask[0] != '\0')
                folder.Write(desc.Mask, fixtures::MakeGifGrey(width, h, [](int, int) { return uint8_t(255); }));
        }
        ClipLibrary.UseTable(table.data(), ClipRowCount, ClipPreloadCount);
        ClipLibrary.Init();
        while (!ClipLibrary.IsDone())
            ClipLibrary.LoadNext();
    }

    ~PieceArt() { ClipLibrary.UseTable(ClipTable, ClipRowCount, ClipPreloadCount); }

    PieceArt(const PieceArt &) = delete;
    PieceArt &operator=(const PieceArt &) = delete;

    fixtures::LooseDataFolder folder;
    std::vector<ClipDesc> table;
};

using fixtures::FakePlay;

// A play scene with the pool, the sparks and the fake game in place. Tick
// moves the clips as the scene does, then ticks the pieces given.
class PieceScene : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fixtures::EnsureVideo32());
        savedSpeed = Globals.Speed;
        Globals.Speed = 0;
        MaxSatellites = 3;
        rnd::Reset();
        FillStartupTables();
        rnd::Reset();
        art = std::make_unique<PieceArt>();
        scene = new LEngine(SDL_GetVideoSurface(), 0, 0, 320, 240, true);
        SatellitesPool.Init(scene, 60);
        sparks.Init(scene, 30);
        play.sparks = &sparks;
    }

    void TearDown() override
    {
        drops.clear();
        sparks.ReleaseAll();
        SatellitesPool.ReleaseAll();
        delete scene;
        scene = nullptr;
        art.reset();
        Globals.Speed = savedSpeed;
        MaxSatellites = 3;
    }

    // A drop of the fake game; inGame false: a drop built outside a game.
    Drop &NewDrop(bool shown = true, bool inGame = true)
    {
        drops.push_back(std::make_unique<Drop>(scene, inGame ? &play : nullptr, shown));
        return *drops.back();
    }

    // One scene tick of ms: the scene moves and animates the clips, then
    // the pieces step.
    void Tick(int ms = 20)
    {
        scene->Update(ms, ms);
        for (auto &drop : drops)
            drop->Tick(ms);
        sparks.Tick();
    }

    // Ticks until the drop reaches state (true) or ticks run out (false).
    bool TickUntil(const Drop &drop, int state, int ticks, int ms = 20)
    {
        for (int i = 0; i < ticks; ++i) {
            if (drop.state == state)
                return true;
            Tick(ms);
        }
        return drop.state == state;
    }

    bool InScene(const LClip *clip) const
    {
        for (const LClip *c : scene->clips)
            if (c == clip)
                return true;
        return false;
    }

    std::unique_ptr<PieceArt> art;
    LEngine *scene = nullptr;
    Sparks sparks;
    FakePlay play;
    std::vector<std::unique_ptr<Drop>> drops;
    int savedSpeed = 0;
};

} // namespace piecetest
