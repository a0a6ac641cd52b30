#pragma once

// The main window as the program shows it, headless: the game's data (the
// build's archive linked into a fresh executable folder, so that nothing is
// written beside the build's own files, or fixture pictures of every clip
// row), fresh settings for one player, the clip library loaded, and the
// main-loop pass of tick and frame.

#include "ScreenFixture.h"

#include "audio/LMusic.h"
#include "audio/LSound.h"
#include "base/Globals.h"
#include "base/Platform.h"
#include "base/Random.h"
#include "base/StartupTables.h"
#include "BuildConfig.h"
#include "clips/ClipLib.h"
#include "game/Game.h"
#include "pieces/SatellitePool.h"
#include "screens/GMainWindow.h"
#include "storage/LDataFile.h"

#include <gtest/gtest.h>
#include <SDL/SDL.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>

namespace screentest {

// The build's data.dat, seen from a test executable.
inline std::string BuiltArchive()
{
    return platform::ExeFolder() + "../bin/data.dat";
}

inline bool ArchiveBuilt()
{
    return access(BuiltArchive().c_str(), R_OK) == 0;
}

class MainWindowRun : public ::testing::Test {
protected:
    // The data (the archive when the build made one, else fixture pictures),
    // settings of a fresh player without the help, and the clip library.
    void PrepareRun(const char *player)
    {
        ASSERT_TRUE(fixtures::EnsureVideo32());
        folder = std::make_unique<fixtures::LooseDataFolder>();
        if (ArchiveBuilt()) {
            std::filesystem::create_symlink(std::filesystem::absolute(BuiltArchive()), folder->root + "/bin/data.dat");
            ASSERT_TRUE(DataFile.Open("data.dat", build::AppTitle));
            opened = true;
        } else {
            sizes.reset();
            sizes = std::make_unique<fixtures::FixtureSizedPictures>();
            ASSERT_TRUE(WriteScreenFixtures(*folder));
        }
        saved = Globals;
        Globals = GlobalSettings();
        Globals.DontShowBeginHelp = true;
        Globals.PlayerName = player;
        previousHook = ClipLib::SetFailureHook(&fixtures::RecordClipFailure);
        fixtures::ClipFailures().clear();
        ClipLibrary.Init();
        while (!ClipLibrary.IsDone())
            ClipLibrary.LoadNext();
        rnd::Reset();
        FillStartupTables();
        FrameDirtyList.clear();
        HoverClaimed = false;
        SetCurrentScene(nullptr);
        ready = true;
    }

    void TearDown() override
    {
        if (!ready)
            return;
        EXPECT_TRUE(fixtures::ClipFailures().empty()) << fixtures::ClipFailures().front();
        SetCurrentScene(nullptr);
        window.reset();
        SatellitesPool.ReleaseAll();
        ClipLibrary.Clear();
        ClipLib::SetFailureHook(previousHook);
        Music.on = false;
        Music.ready = false;
        Sound.enabled = true;
        if (opened)
            DataFile.Close();
        folder.reset();
        Globals = saved;
        FrameDirtyList.clear();
    }

    // A new run's main window, shown: it resumes the saved game or starts
    // a new one.
    void OpenWindow()
    {
        SetCurrentScene(nullptr);
        window.reset();
        window = std::make_unique<GMainWindow>(SDL_GetVideoSurface(), 0, 0, 320, 240);
        window->SetPaused(false);
        window->Show();
        ASSERT_NE(window->CurrentGame(), nullptr);
    }

    Game &TheGame() { return *window->CurrentGame(); }

    // One main-loop pass: the tick of the current scene, then the frame.
    void Step(int ms = 20)
    {
        ASSERT_NE(CurrentScene, nullptr);
        CurrentScene->Tick(ms, 20);
        if (CurrentScene) {
            int count = 0;
            CurrentScene->CollectFrame(count);
        }
        FrameDirtyList.clear();
        ++ticks;
    }

    bool StepUntil(const std::function<bool()> &done, int maxSteps)
    {
        for (int i = 0; i < maxSteps && !done(); ++i) {
            if (!CurrentScene)
                return done();
            Step();
        }
        return done();
    }

    std::unique_ptr<fixtures::LooseDataFolder> folder;
    std::unique_ptr<fixtures::FixtureSizedPictures> sizes;
    bool opened = false;
    bool ready = false;
    long ticks = 0;
    GlobalSettings saved;
    ClipLib::FailureHook previousHook = nullptr;
    std::unique_ptr<GMainWindow> window;
};

} // namespace screentest
