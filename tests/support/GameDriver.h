#pragma once

// Runs the real Game headless: a root play scene on a 32-bit dummy video
// surface standing in for the main window, the clip library over the
// generated archive (bin/data.dat beside the build's tests folder) or, when
// that is absent, over fixture pictures of every clip row, and dummy audio.
// Time advances 20 ms per step without sleeping. A bot taps like a player.

#include "support/PlayFixtures.h"

#include "audio/LSound.h"
#include "base/Globals.h"
#include "base/Platform.h"
#include "base/Random.h"
#include "base/StartupTables.h"
#include "BuildConfig.h"
#include "clips/ClipLib.h"
#include "game/Game.h"
#include "game/GameField.h"
#include "game/GameHost.h"
#include "game/LevelTable.h"
#include "pieces/Drop.h"
#include "pieces/SatellitePool.h"
#include "scene/LEngine.h"
#include "storage/LDataFile.h"
#include "support/GameStage.h"

#include <SDL/SDL.h>

#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace gamedriver {

// The folder where the build puts data.dat, seen from a test executable.
inline const std::string &ArchiveFolder()
{
    static const std::string folder = platform::ExeFolder() + "../bin/";
    return folder;
}

inline bool ArchivePresent()
{
    return access((ArchiveFolder() + "data.dat").c_str(), R_OK) == 0;
}

// The main window as far as the game sees it: the play scene that ticks the
// game after moving its clips, the level map and help window as requests
// that stay "open" (the game paused) until the test closes them.
class PlayHost : public LEngine, public GameHost {
public:
    explicit PlayHost(SDL_Surface *screen)
        : LEngine(screen, 0, 0, 320, 240, true),
          mapWindow(nullptr, 0, 0, 320, 240, true),
          helpWindow(nullptr, 0, 0, 320, 240, true)
    {
    }

    LEngine &PlayScene() override { return *this; }

    void OpenMap(int level) override
    {
        mapRequests.push_back(level);
        open.push_back(Window::Map);
        SetPaused(true);
        if (closeAtOnce)
            CloseTopWindow();
    }

    void OpenHelp() override
    {
        ++helpRequests;
        open.push_back(Window::Help);
        SetPaused(true);
        if (closeAtOnce)
            CloseTopWindow();
    }

    void SetPaused(bool on) override
    {
        if (on == paused || !game || game->Snapshot().stopPending)
            return;
        paused = on;
        if (on)
            game->Pause();
        else
            game->Resume();
    }

    Window KindOf(const LEngine *window) const override
    {
        if (window == &mapWindow)
            return Window::Map;
        if (window == &helpWindow)
            return Window::Help;
        return Window::Other;
    }

    bool HelpDontShowAgain() const override { return dontShowAgain; }

    bool PointerPosition(int &px, int &py) const override
    {
        if (!hasPointer)
            return false;
        px = pointerX;
        py = pointerY;
        return true;
    }

    // As the main window: clips move while not paused, then the game ticks.
    void Update(int elapsedMs, int frameMs) override
    {
        if (!paused)
            LEngine::Update(elapsedMs, frameMs);
        if (!paused && game)
            game->Tick(elapsedMs);
    }

    // Closes the window opened last, as the main window's OnChildClosed
    // would; false when none is open.
    bool CloseTopWindow(int result = -1)
    {
        if (open.empty() || !game)
            return false;
        const Window which = open.back();
        open.pop_back();
        SetPaused(false);
        game->OnWindowClosed(which == Window::Map ? &mapWindow : &helpWindow, result, 0);
        return true;
    }

    bool AnyWindowOpen() const { return !open.empty(); }

    Game *game = nullptr;
    bool paused = false;
    LEngine mapWindow;
    LEngine helpWindow;
    std::vector<Window> open;
    std::vector<int> mapRequests;
    int helpRequests = 0;
    bool dontShowAgain = true;
    // Windows close inside the call that opens them.
    bool closeAtOnce = false;
    bool hasPointer = false;
    int pointerX = 0;
    int pointerY = 0;
};

// Puts a drop at rest in a cell of the game's field (any earlier drop there
// is deleted).
inline Drop *PutDrop(Game &game, int column, int row, int colour)
{
    GameField &f = Stage(game).field;
    Drop *drop = new Drop(f.scene, f.play, true);
    drop->PlaceIdle(f.CellX(column), GameField::CellY(row), colour, false);
    Drop *&cell = f.cells[static_cast<size_t>(f.Index(column, row))];
    delete cell;
    cell = drop;
    return drop;
}

// Stacks drops at the bottom of a column, colours listed from top to bottom.
inline void StackColumn(Game &game, int column, const std::vector<int> &topToBottom)
{
    int row = GameField::FieldRows - static_cast<int>(topToBottom.size());
    for (int colour : topToBottom)
        PutDrop(game, column, row++, colour);
}

// Fills slots of the tree with drops at rest, as a loaded game does.
inline void FillTreeSlots(Game &game, const std::vector<int> &slots)
{
    for (int c : slots) {
        Drop *drop = new Drop(Stage(game).tree.scene, &game, true);
        drop->PlaceIdle(GameTarget::SlotX[c], GameTarget::SlotY[c], c, true);
        delete Stage(game).tree.slots[static_cast<size_t>(c)];
        Stage(game).tree.slots[static_cast<size_t>(c)] = drop;
    }
}

// One state change of the game, with the tick it happened in.
// The leftmost top drop of game's field that the tree accepts: (column,
// row), or (-1, -1). Uses no random numbers of the game.
inline std::pair<int, int> AcceptedTopDrop(Game &game)
{
    const GameField &f = Stage(game).field;
    for (int c = 0; c < f.FieldW; ++c) {
        const int row = f.TopRow(c);
        const Drop *d = f.At(c, row);
        if (d && !IsBonusKind(d->colour) && Stage(game).tree.Accepts(*d))
            return {c, row};
    }
    return {-1, -1};
}

struct Transition {
    long tick;
    int from;
    int to;
};

class GameDriver {
public:
    enum class Data { Archive, Fixtures };

    // Uses the archive when the build made one, else fixture pictures.
    GameDriver()
        : GameDriver(ArchivePresent() ? Data::Archive : Data::Fixtures)
    {
    }

    explicit GameDriver(Data data)
        : data(data)
    {
        saved = Globals;
        Globals.Speed = 0;
        Globals.ShowTips = true;
        Globals.DontShowBeginHelp = true;
        ready = fixtures::EnsureVideo32();
        if (data == Data::Archive) {
            platform::SetExeFolderForTests(ArchiveFolder());
            ready = ready && DataFile.Open("data.dat", build::AppTitle);
        } else {
            loose = std::make_unique<fixtures::LooseDataFolder>();
            sizes.reset();
            sizes = std::make_unique<fixtures::FixtureSizedPictures>();
            ready = ready && fixtures::WriteClipTableFixtures(*loose);
        }
        previousHook = ClipLib::SetFailureHook(&fixtures::RecordClipFailure);
        fixtures::ClipFailures().clear();
        ClipLibrary.Init();
        while (!ClipLibrary.IsDone())
            ClipLibrary.LoadNext();
        // The archive stays open; saved games go to a scratch folder so that
        // one left beside the build's game never leaks into a test.
        if (data == Data::Archive)
            loose = std::make_unique<fixtures::LooseDataFolder>();
        rnd::Reset();
        FillStartupTables();
        rnd::Reset();
        host = std::make_unique<PlayHost>(SDL_GetVideoSurface());
    }

    ~GameDriver()
    {
        DeleteGame();
        SatellitesPool.ReleaseAll();
        host.reset();
        ClipLibrary.Clear();
        ClipLib::SetFailureHook(previousHook);
        if (data == Data::Archive) {
            DataFile.Close();
            platform::SetExeFolderForTests("");
        }
        loose.reset();
        Globals = saved;
    }

    GameDriver(const GameDriver &) = delete;
    GameDriver &operator=(const GameDriver &) = delete;

    // A new game object, constructed as the main window does; nothing started.
    Game &Create()
    {
        DeleteGame();
        SatellitesPool.SetUp(host.get(), Globals.Speed);
        game = std::make_unique<Game>(*host);
        host->game = game.get();
        game->ObserveStates([this](int from, int to) { transitions.push_back({ticks, from, to}); });
        return *game;
    }

    // The player chose another speed, as the main window applies it.
    void ChangeSpeed(int speed)
    {
        Globals.Speed = speed;
        SatellitesPool.SetUp(host.get(), speed);
        game->ApplySpeed();
    }

    // Creates the game and starts it as the main window does when shown.
    Game &Start()
    {
        Create();
        game->Begin();
        return *game;
    }

    // Starts a new game at the given level: the map of level 0 is closed
    // after the level number was changed.
    Game &StartAtLevel(int level)
    {
        Start();
        RunUntil([this] { return host->AnyWindowOpen(); }, 50);
        Stage(game).rules.round = level;
        host->CloseTopWindow();
        return *game;
    }

    void DeleteGame()
    {
        if (host)
            host->game = nullptr;
        game.reset();
        if (host) {
            host->open.clear();
            host->paused = false;
        }
    }

    // One main-loop tick. With autoClose, an open map or help window is
    // closed first, as a player who dismisses it at once.
    void Step(int ms = 20)
    {
        if (autoClose)
            while (host->CloseTopWindow()) {
            }
        host->Tick(ms, ms);
        if (draw) {
            int count = 0;
            host->CollectFrame(count);
            FrameDirtyList.clear();
        }
        ++ticks;
    }

    // Steps until pred holds (checked before each step); false when it did
    // not within maxSteps.
    bool RunUntil(const std::function<bool()> &pred, long maxSteps)
    {
        for (long i = 0; i < maxSteps; ++i) {
            if (pred())
                return true;
            Step();
        }
        return pred();
    }

    bool RunUntilState(int state, long maxSteps)
    {
        return RunUntil([this, state] { return game->State() == state; }, maxSteps);
    }

    void Run(long steps)
    {
        for (long i = 0; i < steps; ++i)
            Step();
    }

    // The stylus: moves there (the hover runs in the next tick), then taps.
    void MoveTo(int x, int y)
    {
        host->hasPointer = true;
        host->pointerX = x;
        host->pointerY = y;
    }

    void Tap(int x, int y)
    {
        MoveTo(x, y);
        game->OnLeftDown(x, y);
    }

    // A player's tap on a cell: the pointer rests over it for a tick first.
    void TapCell(int column, int row)
    {
        const int x = Stage(game).field.CellX(column) + GameField::CellWidth / 2;
        const int y = GameField::CellY(row) + GameField::CellHeight / 2;
        MoveTo(x, y);
        Step();
        Tap(x, y);
    }

    // The cloud's centre; false without a cloud.
    bool CloudPoint(int &x, int &y) const
    {
        double cx = 0;
        double cy = 0;
        if (!Stage(game).sky.CloudPosition(cx, cy))
            return false;
        x = static_cast<int>(cx);
        y = static_cast<int>(cy);
        return true;
    }

    bool TapCloud()
    {
        int x = 0;
        int y = 0;
        if (!CloudPoint(x, y))
            return false;
        Tap(x, y);
        return true;
    }

    std::pair<int, int> AcceptedTopDrop() const { return gamedriver::AcceptedTopDrop(*game); }

    // The bot's move while the game waits: an accepted top drop when there
    // is one, the cloud otherwise. Returns true when it tapped.
    bool BotMove()
    {
        if (game->State() == WAIT_CLOUD)
            return TapCloud();
        if (game->State() != WAIT_PLAYER)
            return false;
        const std::pair<int, int> cell = AcceptedTopDrop();
        if (cell.first >= 0) {
            TapCell(cell.first, cell.second);
            return true;
        }
        return TapCloud();
    }

    // Plays with the bot until pred holds; false when it did not within
    // maxSteps ticks.
    bool PlayUntil(const std::function<bool()> &pred, long maxSteps)
    {
        const long end = ticks + maxSteps;
        while (ticks < end) {
            if (pred())
                return true;
            if (!BotMove())
                Step();
        }
        return pred();
    }

    // Whether a transition from -> to happened since index first.
    bool Saw(int from, int to, size_t first = 0) const
    {
        for (size_t i = first; i < transitions.size(); ++i)
            if ((from < 0 || transitions[i].from == from) && transitions[i].to == to)
                return true;
        return false;
    }

    bool Entered(int to, size_t first = 0) const { return Saw(-1, to, first); }

    Data data;
    bool ready = false;
    bool autoClose = true;
    bool draw = false;
    long ticks = 0;
    std::vector<Transition> transitions;
    std::unique_ptr<PlayHost> host;
    std::unique_ptr<Game> game;

private:
    GlobalSettings saved;
    std::unique_ptr<fixtures::LooseDataFolder> loose;
    std::unique_ptr<fixtures::FixtureSizedPictures> sizes;
    ClipLib::FailureHook previousHook = nullptr;
};

} // namespace gamedriver
