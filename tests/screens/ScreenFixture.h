#pragma once

// Dialog tests on fixture pictures: a loose data folder with a picture for
// every row of the clip table, sized like the game's art where the screens
// depend on it, the clip library loaded from it, a 32-bit dummy screen and a
// root scene standing for the main window under the dialogs.

#include "audio/LMusic.h"
#include "audio/LSound.h"
#include "base/Globals.h"
#include "base/Random.h"
#include "clips/BitmapFont.h"
#include "clips/ClipLib.h"
#include "clips/ClipTable.h"
#include "scene/LClipControl.h"
#include "scene/LEngine.h"
#include "support/ImageFixtures.h"
#include "support/PlayFixtures.h"

#include <gtest/gtest.h>
#include <SDL/SDL.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace screentest {

using fixtures::Bytes;
using fixtures::Rgba;

struct FrameSize {
    int w;
    int h;
};

// Frame sizes of the fixture pictures: like the real art for the screens'
// rows, 16 x 16 for the others.
inline FrameSize ScreenFrameSize(int row)
{
    const int rainFirst = static_cast<int>(ClipRow::MapRainFirst);
    if (row >= rainFirst && row < rainFirst + 3)
        return {14, 14};
    switch (static_cast<ClipRow>(row)) {
    case ClipRow::IntroBackground:
    case ClipRow::HelpBackground:
    case ClipRow::MapBackground:
        return {320, 240};
    case ClipRow::OptionsBackground:
        return {160, 200};
    case ClipRow::MessageBackground:
        return {160, 100};
    case ClipRow::NewGameHeader:
    case ClipRow::QuitHeader:
        return {160, 30};
    case ClipRow::SoundTrack:
    case ClipRow::MusicTrack:
        return {90, 8};
    case ClipRow::SoundHandle:
    case ClipRow::MusicHandle:
        return {10, 16};
    case ClipRow::IntroDrop:
        return {20, 20};
    case ClipRow::IntroLogo:
    case ClipRow::LogoButton:
    case ClipRow::LogoBelowButton:
        return {52, 30};
    case ClipRow::MapSunCurrent:
        return {22, 22};
    case ClipRow::MapSunPlayed:
        return {14, 14};
    case ClipRow::MapStorm:
        return {20, 18};
    case ClipRow::SpareCheckBox:
    case ClipRow::OptionsFullScreenBox:
    case ClipRow::OptionsTipsBox:
    case ClipRow::OptionsSpeedNormalBox:
    case ClipRow::OptionsSpeedFastBox:
    case ClipRow::HelpDontShowBox:
        return {12, 12}; // check boxes
    case ClipRow::NewGameButton:
    case ClipRow::DemoButton:
    case ClipRow::OptionsButton:
    case ClipRow::QuitButton:
    case ClipRow::HelpButton:
    case ClipRow::SpareOk1:
    case ClipRow::SpareOk2:
    case ClipRow::OptionsOk:
    case ClipRow::OptionsCancel:
    case ClipRow::QuitYes:
    case ClipRow::QuitNo:
    case ClipRow::NewGameYes:
    case ClipRow::NewGameNo:
    case ClipRow::PlayLevelHeader:
    case ClipRow::HelpOk:
    case ClipRow::MapOk:
        return {40, 14}; // buttons
    default:
        return {16, 16};
    }
}

// Rows whose picture is a glyph strip.
inline bool IsFontRow(int row)
{
    const ClipRow r = static_cast<ClipRow>(row);
    return r == ClipRow::SmallFont || r == ClipRow::WindowFont || r == ClipRow::TipFont;
}

// The background colour of a fixture picture at (x, y): never white, so
// that drawn text (white glyphs) can be told apart.
inline Rgba FixtureColour(int row, int x, int y)
{
    return Rgba{static_cast<uint8_t>((x * 3) % 200), static_cast<uint8_t>((y * 2) % 200), static_cast<uint8_t>(row),
                255};
}

// The glyph strip of fixtures::MakeFontStrip (1 + 95 x 5 by 8) as a BMP (for fonts that are
// not TGA files): 95 glyphs of 4 white columns between black separators.
inline Bytes MakeFontStripBmp()
{
    return fixtures::MakeBmp24(1 + 95 * 5, 8, [](int x, int y) {
        const bool separator = x % 5 == 0;
        if (y == 0)
            return separator ? Rgba{255, 0, 255, 255} : Rgba{0, 0, 0, 255};
        return separator ? Rgba{0, 0, 0, 255} : Rgba{255, 255, 255, 255};
    });
}

// Writes a picture (and its mask) for every non-empty row of the table
// under the row's own file names; rows sharing a file get the picture of the
// one with the most frames.
inline bool WriteScreenFixtures(const fixtures::LooseDataFolder &data)
{
    bool ok = true;
    for (const int row : fixtures::WidestRowOfEachFile()) {
        const ClipDesc &d = ClipTable[row];
        const FrameSize size = IsFontRow(row) ? FrameSize{1 + 95 * 5, 8} : ScreenFrameSize(row);
        const int w = IsFontRow(row) ? size.w : size.w * d.Frames;
        const int h = size.h;
        auto colour = [row](int x, int y) { return FixtureColour(row, x, y); };
        Bytes picture;
        if (IsFontRow(row) && fixtures::HasTga(d.File))
            picture = fixtures::MakeFontStrip();
        else if (IsFontRow(row))
            picture = MakeFontStripBmp();
        else if (fixtures::HasTga(d.File))
            picture = fixtures::MakeTga32(w, h, colour);
        else
            picture = fixtures::MakeBmp24(w, h, colour);
        ok = data.Write(d.File, picture) && ok;
        if (d.Mask[0] != '\0')
            ok = data.Write(d.Mask, fixtures::MakeGifGrey(w, h, [](int, int) { return uint8_t(255); })) && ok;
    }
    return ok;
}

// A root scene that records what its dialogs close with.
class RecordingRoot : public LEngine {
public:
    struct Closed {
        LEngine *child;
        int result;
        int detail;
    };

    explicit RecordingRoot(SDL_Surface *screen)
        : LEngine(screen, 0, 0, 320, 240, true)
    {
    }

    void OnChildClosed(LEngine *child, int result, int detail) override { closed.push_back({child, result, detail}); }

    std::vector<Closed> closed;
};

// The clip library over the fixture pictures, every row examined, and a
// root scene shown as the current scene.
class ScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fixtures::EnsureVideo32());
        screen = SDL_GetVideoSurface();
        ASSERT_TRUE(WriteScreenFixtures(data));
        previousHook = ClipLib::SetFailureHook(&fixtures::RecordClipFailure);
        fixtures::ClipFailures().clear();
        ClipLibrary.Init();
        while (!ClipLibrary.IsDone())
            ClipLibrary.LoadNext();
        savedGlobals = Globals;
        rnd::Reset();
        FrameDirtyList.clear();
        HoverClaimed = false;
        SetCurrentScene(nullptr);
        root = std::make_unique<RecordingRoot>(screen);
        root->Show();
        ASSERT_TRUE(windowFont.FromSurface(ClipLibrary.Get(ClipRow::WindowFont)->Surface(), GlyphOrderAscii));
    }

    void TearDown() override
    {
        EXPECT_TRUE(fixtures::ClipFailures().empty()) << fixtures::ClipFailures().front();
        SetCurrentScene(nullptr);
        root.reset();
        ClipLibrary.Clear();
        ClipLib::SetFailureHook(previousHook);
        Globals = savedGlobals;
        FrameDirtyList.clear();
    }

    // A press and a release at the centre of a control, in screen
    // coordinates, through the current scene as the event pump delivers them.
    static void Click(const LClipControl *control)
    {
        ASSERT_NE(control, nullptr);
        ASSERT_NE(CurrentScene, nullptr);
        const int sx = CurrentScene->x + static_cast<int>(control->x) + control->frameWidth / 2;
        const int sy = CurrentScene->y + static_cast<int>(control->y) + control->frameHeight / 2;
        ClickAt(sx, sy);
    }

    static void ClickAt(int sx, int sy)
    {
        LEngine *scene = CurrentScene;
        scene->OnMouseMove(sx, sy);
        scene->OnLeftDown(sx, sy);
        if (CurrentScene == scene)
            scene->OnLeftUp(sx, sy);
    }

    static void Key(int key)
    {
        ASSERT_NE(CurrentScene, nullptr);
        CurrentScene->OnKeyDown(key, 0);
    }

    // Ticks the current scene (and the scenes below it) ms at a time.
    static void Run(int totalMs, int ms = 20)
    {
        for (int done = 0; done < totalMs && CurrentScene; done += ms)
            CurrentScene->Tick(ms, 20);
    }

    fixtures::FixtureSizedPictures sizes;
    fixtures::LooseDataFolder data;
    SDL_Surface *screen = nullptr;
    ClipLib::FailureHook previousHook = nullptr;
    GlobalSettings savedGlobals;
    std::unique_ptr<RecordingRoot> root;
    BitmapFont windowFont;
};

// The red channel of a pixel of a 32-bit surface.
inline Uint8 RedAt(SDL_Surface *surface, int x, int y)
{
    SDL_LockSurface(surface);
    const Uint8 *row = static_cast<const Uint8 *>(surface->pixels) + y * surface->pitch;
    Uint32 pixel = reinterpret_cast<const Uint32 *>(row)[x];
    SDL_UnlockSurface(surface);
    Uint8 r, g, b;
    SDL_GetRGB(pixel, surface->format, &r, &g, &b);
    return r;
}

// White pixels (drawn text) in row y of a 32-bit surface.
inline int WhiteInRow(SDL_Surface *surface, int y)
{
    int count = 0;
    SDL_LockSurface(surface);
    for (int x = 0; x < surface->w; ++x) {
        const Uint8 *row = static_cast<const Uint8 *>(surface->pixels) + y * surface->pitch;
        Uint32 pixel = reinterpret_cast<const Uint32 *>(row)[x];
        Uint8 r, g, b;
        SDL_GetRGB(pixel, surface->format, &r, &g, &b);
        if (r > 240 && g > 240 && b > 240)
            ++count;
    }
    SDL_UnlockSurface(surface);
    return count;
}

} // namespace screentest
