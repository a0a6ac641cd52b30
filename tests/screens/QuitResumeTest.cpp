// Quitting and resuming through the real main window, headless: the quit
// button lets the game finish its turn hidden, saves it and closes; the next
// window resumes it after the map. The demonstration button saves the
// player's game first, a tap brings it back, and quitting during the
// demonstration leaves the saved game as it was.

#include "MainWindowRun.h"
#include "support/BoardSnapshot.h"
#include "support/SaveFiles.h"

#include "base/Globals.h"
#include "base/Platform.h"
#include "base/Random.h"
#include "base/StartupTables.h"
#include "BuildConfig.h"
#include "clips/ClipLib.h"
#include "game/Game.h"
#include "game/GameState.h"
#include "game/LevelTable.h"
#include "pieces/Drop.h"
#include "pieces/PlayArea.h"
#include "pieces/SatellitePool.h"
#include "scene/LClipButton.h"
#include "scene/LClipCheckBox.h"
#include "screens/GMainWindow.h"
#include "screens/GWndHelp.h"
#include "screens/GWndMap.h"
#include "screens/ScreenKeys.h"
#include "storage/LDataFile.h"
#include "support/GameStage.h"

#include <gtest/gtest.h>
#include <SDL/SDL.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Generous bounds in ticks of 20 ms.
constexpr int LevelTicks = 60000;
// A hidden game adds one drop per tick: a stop during a level's initial
// drops takes up to that many ticks.
constexpr int StopTicks = 150;

using boards::Board;
using boards::BoardOf;

// The main window as the program shows it, over the generated archive when
// the build made one (else over fixture pictures of every row), with its
// files in a scratch folder. Windows are opened and closed as the program's
// runs would: one window per run.
class QuitResumeTest : public screentest::MainWindowRun {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(PrepareRun("Quitter"));
        // No tip box may catch a tap meant for a drop.
        Globals.ShowTips = false;
    }

    static void TapAt(int sx, int sy)
    {
        CurrentScene->OnMouseMove(sx, sy);
        CurrentScene->OnLeftDown(sx, sy);
        if (CurrentScene)
            CurrentScene->OnLeftUp(sx, sy);
    }

    void Click(const LClipButton *button)
    {
        ASSERT_NE(button, nullptr);
        ASSERT_EQ(CurrentScene, window.get());
        TapAt(static_cast<int>(button->x) + button->frameWidth / 2,
              static_cast<int>(button->y) + button->frameHeight / 2);
    }

    // The map is up for level; Enter closes it.
    void CloseMap(int level)
    {
        ASSERT_TRUE(StepUntil([&] { return CurrentScene == window->mapWindow.get(); }, 10));
        const LClip *sun = window->mapWindow->markers[static_cast<size_t>(level)];
        if (sun) {
            EXPECT_EQ(sun->userValue, -1) << "the current level's sun is level " << level + 1;
        }
        CurrentScene->OnKeyDown(keys::Enter, 0);
        ASSERT_EQ(CurrentScene, window.get());
    }

    // A new game's first map, closed after the level was changed (the game
    // plays the level it holds when the map closes).
    void StartLevel(int level)
    {
        ASSERT_TRUE(StepUntil([&] { return CurrentScene == window->mapWindow.get(); }, 10));
        Stage(TheGame()).rules.round = level;
        CurrentScene->OnKeyDown(keys::Enter, 0);
        ASSERT_TRUE(StepUntil([&] { return TheGame().State() == WAIT_PLAYER; }, 3000))
            << GameStateName(TheGame().State());
    }

    void TapCloud()
    {
        double cx = 0;
        double cy = 0;
        if (Stage(TheGame()).sky.CloudPosition(cx, cy))
            TapAt(static_cast<int>(cx), static_cast<int>(cy));
    }

    // A player's move while the game waits: a top drop that the tree takes,
    // or the cloud. True when it tapped.
    bool BotMove()
    {
        Game &g = TheGame();
        if (g.State() == WAIT_CLOUD) {
            TapCloud();
            return true;
        }
        if (g.State() != WAIT_PLAYER)
            return false;
        for (int c = 0; c < Stage(g).field.FieldW; ++c) {
            const int row = Stage(g).field.TopRow(c);
            const Drop *d = Stage(g).field.At(c, row);
            if (d && !IsBonusKind(d->colour) && Stage(g).tree.Accepts(*d)) {
                TapAt(Stage(g).field.CellX(c) + playarea::CellWidth / 2,
                      playarea::CellY(row) + playarea::CellHeight / 2);
                return true;
            }
        }
        TapCloud();
        return true;
    }

    bool PlayUntil(const std::function<bool()> &done, int maxSteps)
    {
        for (int i = 0; i < maxSteps && !done(); ++i) {
            BotMove();
            Step();
        }
        return done();
    }

    // The quit button: the game is hidden, the saving text shows, and the
    // window closes once the turn is done.
    void Quit()
    {
        Click(window->quitButton);
        ASSERT_NE(window->CurrentGame(), nullptr);
        EXPECT_TRUE(TheGame().Snapshot().stopPending);
        EXPECT_FALSE(TheGame().Snapshot().shown);
        EXPECT_TRUE(Stage(TheGame()).savingText->visible);
        for (int i = 0; i < StopTicks && CurrentScene; ++i) {
            Step();
            if (Game *g = window->CurrentGame()) {
                ASSERT_FALSE(g->Snapshot().shown) << "the turn finishes hidden, in " << GameStateName(g->State());
                ASSERT_TRUE(Stage(g).savingText->visible) << GameStateName(g->State());
            }
        }
        ASSERT_EQ(CurrentScene, nullptr) << "still " << GameStateName(TheGame().State());
        EXPECT_EQ(window->CurrentGame(), nullptr);
        window.reset();
    }

    savefiles::Pairs SavedPairs()
    {
        savefiles::Pairs pairs;
        EXPECT_TRUE(savefiles::ReadPairs(savefiles::PathOf(Globals.PlayerName), pairs));
        return pairs;
    }

    savefiles::KeyedCipher cipher;
};

} // namespace

TEST_F(QuitResumeTest, QuitWhileWaitingResumesTheSameGameAfterTheMap)
{
    OpenWindow();
    StartLevel(2);
    Game &g = TheGame();
    ASSERT_TRUE(PlayUntil(
        [&] { return g.Snapshot().rules.percent > 0 && Stage(g).ring.CountDrops() > 0 && g.State() == WAIT_PLAYER; },
        LevelTicks));
    const Board before = BoardOf(g);
    Quit();

    const savefiles::Pairs pairs = SavedPairs();
    EXPECT_EQ(savefiles::Value(pairs, "Game.iGameState"), "18");
    EXPECT_EQ(savefiles::Value(pairs, "Game.CurrentRound"), "2");
    EXPECT_EQ(savefiles::Value(pairs, "Game.NeedNewGame"), "0");

    OpenWindow();
    ASSERT_EQ(CurrentScene, window->mapWindow.get()) << "the map of the saved level comes first";
    EXPECT_EQ(TheGame().State(), SHOW_MAP_AFTER_LOAD);
    CloseMap(2);
    EXPECT_EQ(TheGame().State(), WAIT_PLAYER);
    EXPECT_EQ(BoardOf(TheGame()), before);
    EXPECT_EQ(Stage(TheGame()).sky.cloudPercent, before.percent) << "the sky follows the loaded Percent";
    Step();
    EXPECT_EQ(TheGame().State(), WAIT_PLAYER);
    EXPECT_TRUE(TheGame().Snapshot().shown);
    EXPECT_FALSE(Stage(TheGame()).savingText->visible);
}

// A resumed game shows its help over the map: the help's check box is kept
// when the help closes, and the game goes on once the map closes.
TEST_F(QuitResumeTest, HelpOverTheResumedMapKeepsItsCheckBoxAndTheGameGoesOn)
{
    OpenWindow();
    StartLevel(1);
    Game &g = TheGame();
    ASSERT_TRUE(PlayUntil([&] { return g.Snapshot().rules.percent > 0 && g.State() == WAIT_PLAYER; }, LevelTicks));
    const Board before = BoardOf(g);
    Quit();

    Globals.DontShowBeginHelp = false;
    OpenWindow();
    GWndHelp *help = window->helpWindow.get();
    ASSERT_EQ(CurrentScene, help) << "the help comes over the map";
    ASSERT_NE(help->dontShowBox, nullptr);
    EXPECT_FALSE(help->dontShowBox->checked);
    help->dontShowBox->Toggle();
    CurrentScene->OnKeyDown(keys::Enter, 0);
    EXPECT_TRUE(Globals.DontShowBeginHelp) << "the check box is kept";

    ASSERT_EQ(CurrentScene, window->mapWindow.get());
    CloseMap(1);
    ASSERT_TRUE(StepUntil([&] { return TheGame().State() == WAIT_PLAYER; }, 10)) << GameStateName(TheGame().State());
    EXPECT_EQ(BoardOf(TheGame()), before);
    EXPECT_FALSE(window->Paused());
}

TEST_F(QuitResumeTest, QuitWhileDropsAreAddedFinishesThemHiddenBeforeSaving)
{
    OpenWindow();
    CloseMap(0);
    Step();
    Step();
    Game &g = TheGame();
    ASSERT_EQ(g.State(), BEGIN_DROPS);
    ASSERT_LT(Stage(g).field.CountDrops(), g.Snapshot().rules.beginDrops);
    const int beginDrops = g.Snapshot().rules.beginDrops;
    Quit();

    const savefiles::Pairs pairs = SavedPairs();
    EXPECT_EQ(savefiles::Value(pairs, "Game.iGameState"), "18");
    EXPECT_EQ(savefiles::Value(pairs, "Game.CounterNumberAddDrop.Stoped"), "1");
    EXPECT_EQ(savefiles::Value(pairs, "Game.CounterNumberAddDrop.Count"), std::to_string(beginDrops));
    int saved = 0;
    for (const auto &pair : pairs)
        if (pair.first.rfind("Game.GameField.DropNumber", 0) == 0 && pair.second.rfind("1 ", 0) == 0)
            ++saved;

    OpenWindow();
    CloseMap(0);
    EXPECT_EQ(TheGame().State(), WAIT_PLAYER);
    EXPECT_EQ(Stage(TheGame()).field.CountDrops(), saved);
    EXPECT_GT(saved, beginDrops / 2);
}

// A page that is hidden or left has the game saved as the player sees it:
// the running game goes on untouched, and a run that ends without a quit
// (the browser dropped the page) resumes the same board, also when the game
// waited for a tap on the cloud. In the middle of a turn nothing is saved.
TEST_F(QuitResumeTest, SavedAsItStandsTheGameGoesOnAndALostRunResumesTheSameBoard)
{
    OpenWindow();
    StartLevel(1);
    Game &g = TheGame();
    ASSERT_TRUE(PlayUntil([&] { return g.State() == WAIT_CLOUD; }, LevelTicks)) << GameStateName(g.State());
    const Board waiting = BoardOf(g);
    ASSERT_TRUE(window->SaveAsItStands());
    EXPECT_EQ(g.State(), WAIT_CLOUD);
    EXPECT_TRUE(g.Snapshot().shown);
    EXPECT_FALSE(g.Snapshot().stopPending);
    EXPECT_EQ(BoardOf(g), waiting) << "saving played the game on";
    EXPECT_EQ(savefiles::Value(SavedPairs(), "Game.iGameState"), "18");
    const std::string path = savefiles::PathOf(Globals.PlayerName);
    const std::string kept = path + ".kept";
    std::filesystem::copy_file(path, kept);

    // A drop on its way to the tree: nothing is saved, nothing changes.
    TapCloud();
    ASSERT_TRUE(PlayUntil([&] { return g.State() == DROP_TO_TREE; }, LevelTicks)) << GameStateName(g.State());
    EXPECT_FALSE(window->SaveAsItStands());
    EXPECT_TRUE(g.Snapshot().shown);
    EXPECT_FALSE(g.Snapshot().stopPending);
    savefiles::Pairs before;
    ASSERT_TRUE(savefiles::ReadPairs(kept, before));
    EXPECT_EQ(SavedPairs(), before) << "a save in the middle of a turn";

    // The run is lost: the window's own save as it goes never happens.
    window.reset();
    std::filesystem::rename(kept, path);
    OpenWindow();
    CloseMap(1);
    EXPECT_EQ(TheGame().State(), WAIT_PLAYER);
    EXPECT_EQ(BoardOf(TheGame()), waiting);
}

TEST_F(QuitResumeTest, QuitWhileALevelIsLostStartsANewGameAtTheFirstLevel)
{
    // A resumable game at level 4 first.
    OpenWindow();
    StartLevel(3);
    Quit();
    OpenWindow();
    CloseMap(3);

    // Only the cloud is tapped until the field overflows.
    Game &g = TheGame();
    for (int i = 0; i < LevelTicks && !g.Snapshot().rules.losingLevel; ++i) {
        if (g.State() == WAIT_PLAYER || g.State() == WAIT_CLOUD)
            TapCloud();
        Step();
    }
    ASSERT_TRUE(g.Snapshot().rules.losingLevel) << "the level was lost";
    // Lightning strikes the columns one after another.
    ASSERT_TRUE(StepUntil([&] { return g.State() == LIGHT; }, 10));
    Step();
    Quit();
    const savefiles::Pairs pairs = SavedPairs();
    EXPECT_EQ(savefiles::Value(pairs, "Game.NeedNewGame"), "1");

    OpenWindow();
    EXPECT_EQ(TheGame().Snapshot().rules.round, 0);
    EXPECT_EQ(TheGame().Snapshot().rules.score, 0);
    CloseMap(0);
    EXPECT_EQ(TheGame().Snapshot().rules.round, 0);
}

TEST_F(QuitResumeTest, QuitWhileAWonLevelIsClearedResumesAtTheNextLevel)
{
    OpenWindow();
    CloseMap(0);
    Game &g = TheGame();
    ASSERT_TRUE(PlayUntil([&] { return g.State() == PRE_END_LEVEL_GOOD; }, LevelTicks)) << GameStateName(g.State());
    Quit();

    const savefiles::Pairs pairs = SavedPairs();
    EXPECT_EQ(savefiles::Value(pairs, "Game.CurrentRound"), "1");
    EXPECT_EQ(savefiles::Value(pairs, "Game.iGameState"), "18");
    EXPECT_EQ(savefiles::Value(pairs, "Game.NeedNewGame"), "0");
    EXPECT_EQ(savefiles::Value(pairs, "Game.Score"), "0");
    EXPECT_EQ(savefiles::Value(pairs, "Game.CounterNumberAddDrop.Stoped"), "1") << "its initial drops fell";

    OpenWindow();
    CloseMap(1);
    EXPECT_EQ(TheGame().State(), WAIT_PLAYER);
    EXPECT_EQ(TheGame().Snapshot().rules.round, 1);
    EXPECT_EQ(std::to_string(Stage(TheGame()).field.FieldW), savefiles::Value(pairs, "Game.GameField.FieldW"));
    EXPECT_GT(Stage(TheGame()).field.CountDrops(), 0);
}

TEST_F(QuitResumeTest, TwoPlayerNamesKeepTwoGames)
{
    const struct {
        const char *name;
        int level;
    } players[] = {{"Ann", 1}, {"Bob", 3}};
    for (const auto &p : players) {
        Globals.PlayerName = p.name;
        OpenWindow();
        StartLevel(p.level);
        Quit();
    }
    EXPECT_NE(savefiles::PathOf("Ann"), savefiles::PathOf("Bob"));
    for (const auto &p : players) {
        // The last window goes (saving its player's game) before the name
        // changes, as between two runs.
        window.reset();
        Globals.PlayerName = p.name;
        EXPECT_TRUE(savefiles::Exists(savefiles::PathOf(p.name))) << p.name;
        OpenWindow();
        CloseMap(p.level);
        EXPECT_EQ(TheGame().Snapshot().rules.round, p.level) << p.name;
        EXPECT_EQ(TheGame().State(), WAIT_PLAYER) << p.name;
    }
}

TEST_F(QuitResumeTest, DemoSavesThePlayersGameAndATapBringsItBack)
{
    OpenWindow();
    StartLevel(2);
    Game &g = TheGame();
    ASSERT_TRUE(PlayUntil([&] { return g.Snapshot().rules.score >= 3 && g.State() == WAIT_PLAYER; }, LevelTicks));
    const Board before = BoardOf(g);

    Click(window->demoButton);
    EXPECT_TRUE(Stage(g).savingText->visible);
    ASSERT_TRUE(StepUntil([&] { return window->demoRequested == 0; }, StopTicks));
    ASSERT_EQ(window->CurrentGame(), &g);
    EXPECT_TRUE(g.Snapshot().demo);
    const savefiles::Pairs pairs = SavedPairs();
    EXPECT_EQ(savefiles::Value(pairs, "Game.iGameState"), "18");
    EXPECT_EQ(savefiles::Value(pairs, "Game.Score"), std::to_string(before.score));

    // The stylus plays: drops reach the tree without the player.
    ASSERT_TRUE(StepUntil([&] { return g.State() == WAIT_PLAYER; }, 3000));
    ASSERT_TRUE(StepUntil([&] { return g.Snapshot().rules.score > 0; }, 1000)) << "the demonstration sent no drop";
    EXPECT_FALSE(Stage(g).savingText->visible);

    TapAt(100, 200);
    EXPECT_FALSE(g.Snapshot().demo);
    EXPECT_FALSE(Stage(g).demoPointer->visible);
    CloseMap(2);
    EXPECT_EQ(g.State(), WAIT_PLAYER);
    EXPECT_EQ(BoardOf(g), before);
}

TEST_F(QuitResumeTest, QuitDuringTheDemoLeavesTheSavedGameUntouched)
{
    OpenWindow();
    StartLevel(2);
    Click(window->demoButton);
    ASSERT_TRUE(StepUntil([&] { return window->demoRequested == 0; }, StopTicks));
    const std::string path = savefiles::PathOf("Quitter");
    const std::string bytes = savefiles::ReadBytes(path);
    ASSERT_FALSE(bytes.empty());

    for (int i = 0; i < 500; ++i)
        Step();
    ASSERT_TRUE(TheGame().Snapshot().demo);
    Click(window->quitButton);
    ASSERT_TRUE(StepUntil([&] { return CurrentScene == nullptr; }, 2)) << "no turn is finished for the demonstration";
    window.reset();
    EXPECT_EQ(savefiles::ReadBytes(path), bytes);

    OpenWindow();
    CloseMap(2);
    EXPECT_EQ(TheGame().State(), WAIT_PLAYER);
}

TEST_F(QuitResumeTest, DamagedFileGivesANewGameAndIsKeptAside)
{
    const std::string path = savefiles::PathOf("Quitter");
    const std::string damaged(300, 'x');
    ASSERT_TRUE(savefiles::WriteBytes(path, damaged));

    OpenWindow();
    Step();
    ASSERT_EQ(CurrentScene, window->mapWindow.get());
    EXPECT_EQ(TheGame().State(), SHOW_MAP);
    EXPECT_EQ(TheGame().Snapshot().rules.round, 0);
    EXPECT_EQ(savefiles::ReadBytes(path + ".damaged-1"), damaged);
    // The window goes while the new game's map is up: nothing worth saving.
    window.reset();
    EXPECT_FALSE(savefiles::Exists(path));

    OpenWindow();
    CloseMap(0);
    Quit();
    EXPECT_TRUE(savefiles::Exists(path));
    EXPECT_EQ(savefiles::ReadBytes(path + ".damaged-1"), damaged);
    OpenWindow();
    EXPECT_EQ(TheGame().State(), SHOW_MAP_AFTER_LOAD);
}

// Alt+F4 reaches the main window as a close from outside; it must stop the
// game like the quit button, never save it in the middle of a turn.
TEST_F(QuitResumeTest, CloseFromOutsideFinishesTheTurnBeforeSaving)
{
    OpenWindow();
    CloseMap(0);
    Step();
    Step();
    ASSERT_EQ(TheGame().State(), BEGIN_DROPS);

    CurrentScene->Close(0, 0);
    ASSERT_EQ(CurrentScene, window.get()) << "the window waits for the turn";
    EXPECT_TRUE(TheGame().Snapshot().stopPending);
    EXPECT_TRUE(Stage(TheGame()).savingText->visible);
    ASSERT_TRUE(StepUntil([&] { return CurrentScene == nullptr; }, StopTicks));
    EXPECT_EQ(window->CurrentGame(), nullptr);
    window.reset();

    const savefiles::Pairs pairs = SavedPairs();
    EXPECT_EQ(savefiles::Value(pairs, "Game.iGameState"), "18");
    EXPECT_EQ(savefiles::Value(pairs, "Game.NeedNewGame"), "0");
}
