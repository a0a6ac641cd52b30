// The play screen headless with the real archive: the main window, its
// game and its dialogs driven by synthetic presses, keys and 20 ms ticks.

#include "MainWindowRun.h"
#include "support/ImageFixtures.h"
#include "support/PlayFixtures.h"

#include "audio/LMusic.h"
#include "audio/LSound.h"
#include "base/Globals.h"
#include "base/Platform.h"
#include "base/Random.h"
#include "base/StartupTables.h"
#include "BuildConfig.h"
#include "clips/ClipLib.h"
#include "game/Game.h"
#include "game/GameField.h"
#include "game/GameState.h"
#include "pieces/Drop.h"
#include "pieces/PlayArea.h"
#include "pieces/SatellitePool.h"
#include "scene/LClipButton.h"
#include "scene/LClipCheckBox.h"
#include "screens/GMainWindow.h"
#include "screens/GVolume.h"
#include "screens/GWndHelp.h"
#include "screens/GWndMap.h"
#include "screens/GWndMessage.h"
#include "screens/GWndOptions.h"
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

namespace {

// The main window shown as the program shows it over the generated archive,
// with a new game and no help.
class MainWindowTest : public screentest::MainWindowRun {
protected:
    // Skipped without the built archive, because the positions checked below come from its clip
    // rows. TearDown copes with that: it returns at once while ready is false. The window is
    // opened last, after PrepareRun has loaded the clip library and set up Globals.
    void SetUp() override
    {
        if (!screentest::ArchiveBuilt())
            GTEST_SKIP() << "no " << screentest::BuiltArchive();
        // An ASSERT inside PrepareRun leaves only PrepareRun; this wrapper makes SetUp stop as
        // well instead of opening a window on half-prepared data.
        ASSERT_NO_FATAL_FAILURE(PrepareRun("ScreenTest"));
        Music.SetDirectory("../200/midi/*");
        OpenWindow();
    }

    // Input goes to whichever scene is current, as in a running program, so an open dialog
    // receives it instead of the window behind. The move comes first to bring the pointer to the
    // place of the press.
    static void PressAt(int sx, int sy)
    {
        CurrentScene->OnMouseMove(sx, sy);
        CurrentScene->OnLeftDown(sx, sy);
    }

    // CurrentScene is read again here because the press may have changed it or closed the last
    // scene, leaving it null.
    static void ReleaseAt(int sx, int sy)
    {
        if (CurrentScene)
            CurrentScene->OnLeftUp(sx, sy);
    }

    // Centre of a control on the screen, through the scene it belongs to.
    static void CentreOf(const LEngine &scene, const LClipControl *control, int &sx, int &sy)
    {
        // Control positions are relative to their scene, so the scene's own place is added: a
        // control at x 10 in the options dialog, which stands at 40, begins at screen x 50. This
        // takes the control's x and y as its top left corner.
        sx = scene.x + static_cast<int>(control->x) + control->frameWidth / 2;
        sy = scene.y + static_cast<int>(control->y) + control->frameHeight / 2;
    }

    static void Click(const LEngine &scene, const LClipControl *control)
    {
        ASSERT_NE(control, nullptr);
        // Fails early when another dialog is on top, where the press would go to the wrong scene.
        // The ASSERT leaves only this helper, so the calling test goes on and may report further
        // failures.
        ASSERT_EQ(CurrentScene, &scene) << "the control's scene takes the input";
        int sx = 0;
        int sy = 0;
        CentreOf(scene, control, sx, sy);
        PressAt(sx, sy);
        ReleaseAt(sx, sy);
    }

    static void Key(int key)
    {
        ASSERT_NE(CurrentScene, nullptr);
        CurrentScene->OnKeyDown(key, 0);
    }

    // From the start: the map of the first level comes up; OK starts the
    // level and the initial drops fall until the game waits for the player.
    void PlayFirstLevel()
    {
        // StepUntil tests its condition before the first step, so this also works when the map is
        // already up. The 3000 steps further down allow 60 seconds of game time at 20 ms each,
        // while the map has only 10 steps to appear.
        ASSERT_TRUE(StepUntil([&] { return CurrentScene == window->mapWindow.get(); }, 10));
        Click(*window->mapWindow, window->mapWindow->okButton);
        ASSERT_EQ(CurrentScene, window.get());
        ASSERT_TRUE(StepUntil([&] { return TheGame().State() == WAIT_PLAYER; }, 3000))
            << GameStateName(TheGame().State());
    }

    // Puts the slider's handle on the first pixel that reads value.
    static bool SlideTo(GVolume &slider, int value)
    {
        // Walks right from the left end one pixel at a time, and stops at x 320 at the latest. A
        // value may have no pixel: pixels 1 and 2 read 1 and 3, so a request for 2 stops at 3 and
        // gives false. Callers assert the result for that reason.
        slider.SetValue(0);
        while (slider.Value() < value && slider.handle->x < 320)
            slider.handle->SetPosition(slider.handle->x + 1, slider.handle->y);
        return slider.Value() == value;
    }
};

// Compares whole-pixel positions and the exact z, and does not look at which picture the clip
// shows.
bool HasClipAt(const LEngine &scene, int x, int y, int z)
{
    for (const LClip *clip : scene.clips)
        if (static_cast<int>(clip->x) == x && static_cast<int>(clip->y) == y && clip->z == z)
            return true;
    return false;
}

} // namespace

TEST_F(MainWindowTest, LaysOutTheFrameButtonsAndDialogsFromTheClipRows)
{
    // The pieces of the frame have no named members in the window, so they are looked for by
    // position among the scene's clips.
    const struct {
        int x, y, z;
    } frame[] = {{0, 0, -7}, {0, 127, -7}, {0, 210, -20}, {69, 0, -7}, {214, 0, -7}, {239, 127, -7}};
    for (const auto &piece : frame)
        EXPECT_TRUE(HasClipAt(*window, piece.x, piece.y, piece.z)) << piece.x << "," << piece.y;

    const struct {
        const LClipButton *button;
        int x, y, z;
    } buttons[] = {
        {window->newGameButton, 284, 106, -11},  {window->optionsButton, 273, 129, -11},
        {window->demoButton, 284, 144, -11},     {window->helpButton, 278, 161, -11},
        {window->quitButton, 290, 207, -21},     {window->logoButton, 266, 1, -1201},
        {window->logoButton2, 278, 1229, -1201},
    };
    for (const auto &b : buttons) {
        ASSERT_NE(b.button, nullptr);
        EXPECT_EQ(b.button->x, b.x);
        EXPECT_EQ(b.button->y, b.y);
        EXPECT_EQ(b.button->z, b.z);
        EXPECT_EQ(b.button->clickSound, SoundClick);
        EXPECT_EQ(b.button->playClickSound, 1);
        EXPECT_EQ(b.button->pixelExact, 0);
    }

    // The pause text exists from the start and is only shown and hidden later, so it must begin
    // hidden.
    ASSERT_NE(window->pauseText, nullptr);
    EXPECT_FALSE(window->pauseText->visible);
    EXPECT_EQ(window->pauseText->x, 64);
    EXPECT_EQ(window->pauseText->y, 80);
    EXPECT_EQ(window->pauseText->z, -5000);

    EXPECT_EQ(window->optionsWindow->x, 40);
    EXPECT_EQ(window->optionsWindow->y, 20);
    EXPECT_EQ(window->messageWindow->x, 80);
    EXPECT_EQ(window->messageWindow->y, 70);
    EXPECT_EQ(window->helpWindow->x, 0);
    EXPECT_EQ(window->mapWindow->x, 0);
    EXPECT_TRUE(window->windowFont->IsReady());
}

TEST_F(MainWindowTest, ANewGameShowsTheMapOfTheFirstLevelAndOkStartsIt)
{
    // A single tick is enough for the new game to ask for its map, and the window is paused as
    // soon as the map is up.
    Step();
    ASSERT_EQ(CurrentScene, window->mapWindow.get());
    EXPECT_TRUE(window->Paused());
    EXPECT_EQ(TheGame().State(), SHOW_MAP);
    EXPECT_EQ(window->mapWindow->markers[0]->userValue, -1) << "level 1 is the current sun";
    const int state = TheGame().State();
    // Step ticks the current scene, which is the map here, so these passes must not move the game
    // on.
    Step();
    Step();
    EXPECT_EQ(TheGame().State(), state) << "the game stands still behind the map";

    PlayFirstLevel();
    EXPECT_FALSE(window->Paused());
    EXPECT_FALSE(window->pauseText->visible);
}

// A touch screen or a quick click moves the pointer and presses in the same
// instant: no tick passes in which the drop could light up under it first.
class QuickTapTest : public MainWindowTest {
protected:
    // The events go straight to the window with no Step between them, so the drop under the
    // pointer has to be found at the press itself and not by an earlier tick.
    void QuickTap(int x, int y)
    {
        window->OnMouseMove(x, y);
        window->OnLeftDown(x, y);
        window->OnLeftUp(x, y);
    }

    // The pointer rests over the sky long enough for every drop to calm down.
    void PointerAway()
    {
        // 50 steps of 20 ms give the drops one second to settle. The game is ticking meanwhile, so
        // its state may need checking again afterwards.
        window->OnMouseMove(150, 30);
        for (int i = 0; i < 50; ++i)
            Step();
    }

    // A top drop that the tree takes now, or a covered one (which it never
    // takes); false when there is none.
    bool FindDrop(bool covered, int &x, int &y)
    {
        // Columns are searched from the left, and the first match wins. A covered drop is the one
        // in the row after the column's top. Empty cells and drops that are not idle are passed
        // over, and a top drop must also be one the tree accepts now. The result is the middle of
        // the cell, in the coordinates QuickTap takes.
        GameField &field = Stage(TheGame()).field;
        for (int c = 0; c < field.FieldW; ++c) {
            const int top = field.TopRow(c);
            const int row = covered ? top + 1 : top;
            Drop *d = field.At(c, row);
            if (!d || d->state != Drop::Idle || (!covered && !Stage(TheGame()).tree.Accepts(*d)))
                continue;
            x = field.CellX(c) + playarea::CellWidth / 2;
            y = playarea::CellY(row) + playarea::CellHeight / 2;
            return true;
        }
        return false;
    }
};

TEST_F(QuickTapTest, EveryQuickTapOnASendableDropSendsIt)
{
    PlayFirstLevel();
    for (int sent = 1; sent <= 5; ++sent) {
        // Each tap starts a turn, and the next one counts only when the game waits for the player
        // again.
        ASSERT_TRUE(StepUntil([&] { return TheGame().State() == WAIT_PLAYER; }, 3000)) << "tap " << sent;
        // The last tap left the pointer over the field. Moving it away makes sure that the next
        // drop is not already lit up when it is tapped.
        PointerAway();
        ASSERT_EQ(TheGame().State(), WAIT_PLAYER);
        int x = 0;
        int y = 0;
        ASSERT_TRUE(FindDrop(false, x, y)) << "tap " << sent;
        QuickTap(x, y);
        // Score and state are read with no Step after the tap, so the send must happen within the
        // pointer events. Each drop sent adds one point, hence a score equal to the number of
        // taps.
        EXPECT_EQ(TheGame().Snapshot().rules.score, sent) << "tap " << sent << " at " << x << "," << y;
        EXPECT_EQ(TheGame().State(), DROP_TO_TREE) << "tap " << sent;
    }
}

TEST_F(QuickTapTest, AQuickTapOnACoveredDropIsARefusedTap)
{
    PlayFirstLevel();
    PointerAway();
    int x = 0;
    int y = 0;
    ASSERT_TRUE(FindDrop(true, x, y));
    // The second tap on the same spot must count again: badTaps goes to 1 and then 2, while the
    // score stays 0 and the turn stays with the player.
    for (int taps = 1; taps <= 2; ++taps) {
        QuickTap(x, y);
        EXPECT_EQ(TheGame().Snapshot().rules.score, 0);
        EXPECT_EQ(TheGame().Snapshot().badTaps, taps) << "judged at the press, as after hovering";
        EXPECT_EQ(TheGame().State(), WAIT_PLAYER);
    }
}

TEST_F(MainWindowTest, SpacePausesAnyKeyResumesAndTheGameStandsStill)
{
    PlayFirstLevel();
    Key(keys::Space);
    ASSERT_TRUE(window->Paused());
    EXPECT_TRUE(window->pauseText->visible);
    EXPECT_TRUE(TheGame().Snapshot().paused);

    // The hint timer serves as a witness for ticks: its count must stand still over 20 paused
    // steps and change with the first step after resuming.
    const int hintCount = TheGame().Snapshot().hintTimer.Count;
    for (int i = 0; i < 20; ++i)
        Step();
    EXPECT_EQ(TheGame().Snapshot().hintTimer.Count, hintCount) << "no ticks reach a paused game";

    Key('a');
    EXPECT_FALSE(window->Paused());
    EXPECT_FALSE(window->pauseText->visible);
    EXPECT_FALSE(TheGame().Snapshot().paused);
    Step();
    EXPECT_NE(TheGame().Snapshot().hintTimer.Count, hintCount);

    // A press on the field only resumes: it is no tap.
    Key(keys::Space);
    // The count is taken before the press, since a press passed on to the field could be judged as
    // a refused tap and raise it.
    const int badTaps = TheGame().Snapshot().badTaps;
    PressAt(100, 200);
    ReleaseAt(100, 200);
    EXPECT_FALSE(window->Paused());
    EXPECT_EQ(TheGame().Snapshot().badTaps, badTaps);
    EXPECT_EQ(TheGame().State(), WAIT_PLAYER);

    // So does the right button.
    Key(keys::Space);
    window->OnRightDown(100, 100);
    EXPECT_FALSE(window->Paused());
}

TEST_F(MainWindowTest, LosingTheFocusPausesAndGainingItDoesNotResume)
{
    PlayFirstLevel();
    window->OnActivate(false);
    EXPECT_TRUE(window->Paused());
    EXPECT_TRUE(window->pauseText->visible);
    // Resuming is left to the player, so the game does not run on the moment the window comes back
    // to the front.
    window->OnActivate(true);
    EXPECT_TRUE(window->Paused());
}

TEST_F(MainWindowTest, ThePressThatResumesAlsoPressesTheButtonWhoseReleaseAsksForANewGame)
{
    PlayFirstLevel();
    Key(keys::Space);
    int sx = 0;
    int sy = 0;
    CentreOf(*window, window->newGameButton, sx, sy);
    // Press and release are sent apart so that the state between them can be checked. The press
    // both resumes the game and reaches the button; the question comes only with the release, and
    // pauses the game again.
    PressAt(sx, sy);
    EXPECT_FALSE(window->Paused());
    EXPECT_EQ(window->newGameButton->pressed, 1);
    ReleaseAt(sx, sy);
    ASSERT_EQ(CurrentScene, window->messageWindow.get());
    EXPECT_TRUE(window->Paused()) << "the question pauses the game";
    EXPECT_STREQ(window->messageWindow->Question(), "Start new game?");
}

TEST_F(MainWindowTest, TheNewGameQuestionStartsAgainOnYesOnly)
{
    PlayFirstLevel();
    Click(*window, window->newGameButton);
    ASSERT_EQ(CurrentScene, window->messageWindow.get());
    // Refusing must leave the running game as it was: the window is current again, unpaused, and
    // the same turn still waits.
    Click(*window->messageWindow, window->messageWindow->noButton);
    EXPECT_EQ(CurrentScene, window.get());
    EXPECT_FALSE(window->Paused());
    EXPECT_EQ(TheGame().State(), WAIT_PLAYER);

    Click(*window, window->newGameButton);
    Click(*window->messageWindow, window->messageWindow->yesButton);
    // Yes changes the state at once, but the map appears only with the next tick, so the Step is
    // needed before looking at the scene.
    EXPECT_EQ(TheGame().State(), NEW_GAME);
    Step();
    EXPECT_EQ(CurrentScene, window->mapWindow.get()) << "the new game opens with the map";
}

TEST_F(MainWindowTest, OptionsShowThePauseBehindThemAndStoreTheSlider)
{
    PlayFirstLevel();
    struct Case {
        int value;
        int volume;
        bool on;
    };
    // The two values lie on either side of the threshold. The second round opens with the sound
    // switched off by the first, so it also shows that the slider can switch it on again.
    const Case cases[] = {{3, 0, false}, {4, 4, true}};
    for (const Case &c : cases) {
        Click(*window, window->optionsButton);
        GWndOptions &options = *window->optionsWindow;
        ASSERT_EQ(CurrentScene, &options);
        EXPECT_TRUE(window->Paused());
        EXPECT_TRUE(window->pauseText->visible) << "behind the dialog";

        ASSERT_TRUE(SlideTo(*options.soundSlider, c.value));
        Step();
        Click(options, options.okButton);
        EXPECT_EQ(CurrentScene, window.get());
        EXPECT_FALSE(window->Paused());
        EXPECT_FALSE(window->pauseText->visible);
        // The test makes no call to StoreSettings: here the main window takes over the dialog's
        // settings when OK closes it.
        EXPECT_EQ(Globals.SoundVolume, c.volume) << c.value;
        EXPECT_EQ(Globals.SoundOn, c.on) << c.value;
        EXPECT_EQ(Sound.enabled, c.on) << c.value;
    }
}

TEST_F(MainWindowTest, CancellingTheOptionsRestoresTheMusicFromTheSettings)
{
    PlayFirstLevel();
    Globals.MusicVolume = 90;
    Globals.MusicOn = true;
    Click(*window, window->optionsButton);
    // Whatever the dialog did to the music while it was open...
    Music.SetVolume(10);
    // The player is changed behind the dialog's back while its sliders stay put. Cancel must
    // therefore restore from the settings in any case, and not only after a slider has moved.
    Music.SetOn(false);
    Click(*window->optionsWindow, window->optionsWindow->cancelButton);
    EXPECT_EQ(Music.volume, 90);
    EXPECT_TRUE(Music.on);
    EXPECT_EQ(Globals.MusicVolume, 90);

    Click(*window, window->optionsButton);
    Music.SetVolume(10);
    Key(keys::Escape);
    EXPECT_EQ(Music.volume, 90) << "Escape cancels too";
}

TEST_F(MainWindowTest, OptionsOkStoresTheMusicSliderAndTheMusicFollows)
{
    PlayFirstLevel();
    struct Case {
        int value;
        int volume;
        bool on;
    };
    // The order takes the music from on to off and back on, each round starting from what the last
    // one stored.
    const Case cases[] = {{100, 100, true}, {3, 0, false}, {64, 64, true}};
    for (const Case &c : cases) {
        Click(*window, window->optionsButton);
        GWndOptions &options = *window->optionsWindow;
        ASSERT_NE(options.musicSlider, nullptr);
        ASSERT_TRUE(SlideTo(*options.musicSlider, c.value));
        Step();
        // Checked before OK is clicked: the Step above has already carried the slider's value to
        // the player.
        EXPECT_EQ(Music.on, c.on) << "previewed at once: " << c.value;
        Click(options, options.okButton);
        EXPECT_EQ(Globals.MusicVolume, c.volume) << c.value;
        EXPECT_EQ(Globals.MusicOn, c.on) << c.value;
        EXPECT_EQ(Music.on, c.on) << c.value;
        EXPECT_EQ(Music.volume, c.volume) << c.value;
    }
}

TEST_F(MainWindowTest, KeyMSwitchesTheMusicAndStoresTheChoice)
{
    PlayFirstLevel();
    Globals.MusicVolume = 90;
    Globals.MusicOn = true;
    // The player is brought in step with the settings first, so that the first key press switches
    // off music that is really on.
    Music.SetVolume(90);
    Music.SetOn(true);

    Key(keys::M);
    EXPECT_FALSE(Globals.MusicOn);
    EXPECT_FALSE(Music.on);
    EXPECT_FALSE(window->Paused());
    Key(keys::M);
    EXPECT_TRUE(Globals.MusicOn);
    EXPECT_TRUE(Music.on);
    EXPECT_EQ(Music.volume, 90);

    // Switched off by the slider, the music comes back audible.
    Globals.MusicVolume = 0;
    Globals.MusicOn = false;
    Music.SetOn(false);
    Key(keys::M);
    EXPECT_TRUE(Music.on);
    // Switching on at volume 0 would stay silent, so the key has to raise the stored volume to at
    // least the threshold. The test leaves the exact value open and asks only that player and
    // setting agree.
    EXPECT_GE(Globals.MusicVolume, GWndOptions::OffThreshold);
    EXPECT_EQ(Music.volume, Globals.MusicVolume);

    // While paused a key only resumes.
    Key(keys::Space);
    ASSERT_TRUE(window->Paused());
    // The first key during a pause is used up by resuming, so the music switch keeps its value.
    Key(keys::M);
    EXPECT_FALSE(window->Paused());
    EXPECT_TRUE(Globals.MusicOn);
}

TEST_F(MainWindowTest, TheSpeedChoiceReachesTheRunningGame)
{
    PlayFirstLevel();
    Globals.Speed = 0;
    Click(*window, window->optionsButton);
    Click(*window->optionsWindow, window->optionsWindow->speedFastBox);
    Click(*window->optionsWindow, window->optionsWindow->okButton);
    EXPECT_EQ(Globals.Speed, 1);
    // The choice takes effect with OK, without a new game: the limit on satellites and the size of
    // their pool both change at once.
    EXPECT_EQ(MaxSatellites, 1);
    EXPECT_EQ(SatellitesPool.Size(), SatellitePoolFast);
}

TEST_F(MainWindowTest, HelpOpensFromTheButtonAndF1AfterTheStartSkippedIt)
{
    // PrepareRun sets DontShowBeginHelp, so the first scene to come up is not the help. The same
    // setting is why the box is found checked further down.
    Step();
    EXPECT_NE(CurrentScene, window->helpWindow.get()) << "no help at the start";
    PlayFirstLevel();

    Click(*window, window->helpButton);
    ASSERT_EQ(CurrentScene, window->helpWindow.get());
    EXPECT_TRUE(window->Paused());
    EXPECT_EQ(window->helpWindow->dontShowBox->checked, 1) << "the box shows the setting";
    Click(*window->helpWindow, window->helpWindow->dontShowBox);
    Click(*window->helpWindow, window->helpWindow->okButton);
    EXPECT_EQ(CurrentScene, window.get());
    EXPECT_FALSE(window->Paused());
    // The box was unchecked and the help closed with OK, which must carry the change back to the
    // settings.
    EXPECT_FALSE(Globals.DontShowBeginHelp);
    ASSERT_TRUE(StepUntil([&] { return TheGame().State() == WAIT_PLAYER; }, 10));

    Key(keys::F1);
    ASSERT_EQ(CurrentScene, window->helpWindow.get());
    Key(keys::Enter);
    EXPECT_EQ(CurrentScene, window.get());
    EXPECT_FALSE(window->Paused());
}

TEST_F(MainWindowTest, QuitHidesTheGameShowsSavingAndClosesWhenTheTurnIsDone)
{
    PlayFirstLevel();
    Click(*window, window->quitButton);
    // Quitting is only a request at first: the game is hidden and the saving text shown, but the
    // game object lives on until its turn has ended.
    EXPECT_TRUE(TheGame().Snapshot().stopPending);
    EXPECT_FALSE(TheGame().Snapshot().shown);
    ASSERT_NE(Stage(TheGame()).savingText, nullptr);
    EXPECT_TRUE(Stage(TheGame()).savingText->visible);

    // A pause is refused while the game is stopping.
    Key(keys::Space);
    EXPECT_FALSE(window->Paused());

    // A closed window leaves CurrentScene null. StepUntil looks for that before it steps, so
    // Step's own check for a scene is not hit.
    ASSERT_TRUE(StepUntil([&] { return CurrentScene == nullptr; }, 50));
    EXPECT_EQ(window->CurrentGame(), nullptr);
}

TEST_F(MainWindowTest, QuitDuringTheInitialDropsWaitsForTheTurnToFinish)
{
    Step();
    Click(*window->mapWindow, window->mapWindow->okButton);
    // One tick after OK the first drops are still on their way, so the quit arrives in the middle
    // of a turn. The limit is 200 steps, 4 seconds, instead of the 50 that suffice when the game
    // is idle.
    Step();
    ASSERT_NE(TheGame().State(), WAIT_PLAYER);
    Click(*window, window->quitButton);
    ASSERT_TRUE(StepUntil([&] { return CurrentScene == nullptr; }, 200));
    EXPECT_EQ(window->CurrentGame(), nullptr);
}

TEST_F(MainWindowTest, DemoTwiceMakesOneRequest)
{
    PlayFirstLevel();
    Click(*window, window->demoButton);
    // The first click leaves the window current while the game is stopping, so the second click
    // does reach the button. It must not add to demoRequested, which falls back to 0 once the
    // demonstration takes over.
    Click(*window, window->demoButton);
    EXPECT_EQ(window->demoRequested, 1);
    EXPECT_TRUE(TheGame().Snapshot().stopPending);
    EXPECT_TRUE(Stage(TheGame()).savingText->visible);
    ASSERT_TRUE(StepUntil([&] { return window->demoRequested == 0; }, 50));
    EXPECT_EQ(CurrentScene, window.get()) << "the demonstration runs in the window";
    EXPECT_NE(window->CurrentGame(), nullptr);
}

TEST_F(MainWindowTest, WithoutAGameQuitClosesAtOnceAndPauseIsRefused)
{
    // Removing the game by hand gives the state in which there is no turn to wait for and no game
    // to pause. The options must still open and close in it.
    window->game.reset();
    window->SetPaused(true);
    EXPECT_FALSE(window->Paused());
    window->OpenOptions();
    ASSERT_EQ(CurrentScene, window->optionsWindow.get());
    Key(keys::Escape);
    EXPECT_EQ(CurrentScene, window.get());
    window->QuitRequest(-1);
    // Checked with no Step after the request, since without a game the window closes within the
    // call.
    EXPECT_EQ(CurrentScene, nullptr);
}

TEST_F(MainWindowTest, TheHostTellsTheGameItsWindowsAndTheStylus)
{
    EXPECT_EQ(window->KindOf(window->mapWindow.get()), GameHost::Window::Map);
    EXPECT_EQ(window->KindOf(window->helpWindow.get()), GameHost::Window::Help);
    // The host tells only the map and the help apart by kind; the options dialog stands for the
    // rest.
    EXPECT_EQ(window->KindOf(window->optionsWindow.get()), GameHost::Window::Other);
    EXPECT_EQ(&window->PlayScene(), window.get());
    int px = 0;
    int py = 0;
    // Before the first pointer move there is no position to give, so the call reports false. After
    // it the window, placed at 0, 0, gives back the same coordinates it received.
    EXPECT_FALSE(window->PointerPosition(px, py));
    window->OnMouseMove(120, 150);
    ASSERT_TRUE(window->PointerPosition(px, py));
    EXPECT_EQ(px, 120);
    EXPECT_EQ(py, 150);
}
