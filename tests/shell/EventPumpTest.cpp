/*
 * Feeds hand-made SDL events to PumpEvents and checks what comes out: calls on CurrentScene, noted
 * in a shared journal, and changes to Globals.FullScreen, Program.appInactive and
 * Program.windowDrag. A first fixture puts a recording scene on a plain test screen; a second uses
 * the shell's enlarged display with a real button, to check how display pixels become scene
 * pixels. Tests push events, pump once and compare the result, so the order of the pushes is the
 * order expected. The scene, the flags and the quit request are global, so the fixtures reset them
 * around the tests.
 */
#include "ShellTestSupport.h"

#include "scene/LClipButton.h"
#include "shell/EventPump.h"
#include "shell/Video.h"

#include <gtest/gtest.h>

#include <csignal>
#include <memory>

using shelltest::PushKey;
using shelltest::RecordingScene;

namespace {

class EventPumpTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Globals = GlobalSettings();
        // A quit request outlasts the pump that took it, and while it stands newly opened dialogs
        // are closed. One left by an earlier test would therefore close the scenes of this one.
        ForgetQuitAll();
        Program.appInactive = false;
        Program.windowDrag = false;
        scene = new RecordingScene(journal, "scene", video.screen);
        scene->Show();
        // Tests compare the journal as a whole, so it has to start empty.
        journal.clear();
    }
    void TearDown() override
    {
        // CurrentScene is a plain pointer: it is cleared before the scene it may point to is
        // deleted.
        SetCurrentScene(nullptr);
        delete scene;
        Program.windowDrag = false;
        Program.appInactive = false;
        ForgetQuitAll();
    }

    // SDL_PushEvent copies the event into the queue, so a local variable is enough. The
    // coordinates are display pixels, which on this fixture's screen are also the scene's.
    static void PushButton(Uint8 type, Uint8 button, Uint16 x, Uint16 y)
    {
        SDL_Event event = {};
        event.type = type;
        event.button.type = type;
        event.button.button = button;
        event.button.x = x;
        event.button.y = y;
        SDL_PushEvent(&event);
    }
    // The state tells which kind of focus changed; a gain of 0 means it was lost, 1 that it was
    // won.
    static void PushActive(Uint8 state, Uint8 gain)
    {
        SDL_Event event = {};
        event.type = SDL_ACTIVEEVENT;
        event.active.type = SDL_ACTIVEEVENT;
        event.active.state = state;
        event.active.gain = gain;
        SDL_PushEvent(&event);
    }

    shelltest::VideoScope video;
    // Shared by the scenes of a test, so that the order of calls between a dialog and its parent
    // can be checked too.
    std::vector<std::string> journal;
    RecordingScene *scene = nullptr;
};

} // namespace

// Twelve events go in and nine calls come out: the middle button and the two wheel releases are
// dropped. The left press lies at y = 100, well below the top strip where a press would also start
// a window drag.
TEST_F(EventPumpTest, DeliversEachKindOfEventToTheCurrentScene)
{
    SDL_Event motion = {};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.x = 300;
    motion.motion.y = 200;
    SDL_PushEvent(&motion);
    PushKey(SDL_KEYDOWN, SDLK_SPACE, KMOD_LSHIFT);
    PushKey(SDL_KEYUP, SDLK_SPACE, KMOD_NONE);
    PushButton(SDL_MOUSEBUTTONDOWN, 1, 10, 100);
    PushButton(SDL_MOUSEBUTTONUP, 1, 11, 101);
    PushButton(SDL_MOUSEBUTTONDOWN, 2, 12, 102); // middle button: not used
    PushButton(SDL_MOUSEBUTTONDOWN, 3, 13, 103);
    PushButton(SDL_MOUSEBUTTONUP, 3, 14, 104);
    // SDL reports a wheel notch as a press and a release of button 4 (up) or 5 (down). Acting on
    // the press alone makes one notch one step.
    PushButton(SDL_MOUSEBUTTONDOWN, 4, 15, 105);
    PushButton(SDL_MOUSEBUTTONUP, 4, 15, 105); // wheel releases: not used
    PushButton(SDL_MOUSEBUTTONDOWN, 5, 16, 106);
    PushButton(SDL_MOUSEBUTTONUP, 5, 16, 106);

    EXPECT_TRUE(PumpEvents());
    const std::vector<std::string> expected = {
        "scene move 300 200",     "scene key down 32 1",   "scene key up 32 0",
        "scene left down 10 100", "scene left up 11 101",  "scene right down 13 103",
        "scene right up 14 104",  "scene wheel up 15 105", "scene wheel down 16 106",
    };
    EXPECT_EQ(expected, journal);
}

TEST_F(EventPumpTest, AltF4StopsThePumpAndLeavesTheRestQueued)
{
    // The last mask holds Ctrl besides Alt: Alt has to be tested as a bit, since comparing the
    // whole modifier value with KMOD_LALT or KMOD_RALT would miss it.
    for (SDLMod alt : {KMOD_LALT, KMOD_RALT, static_cast<SDLMod>(KMOD_LALT | KMOD_LCTRL)}) {
        journal.clear();
        PushKey(SDL_KEYDOWN, SDLK_a, KMOD_NONE);
        PushKey(SDL_KEYDOWN, SDLK_F4, alt);
        PushKey(SDL_KEYDOWN, SDLK_b, KMOD_NONE);

        EXPECT_FALSE(PumpEvents()) << alt;
        EXPECT_EQ(std::vector<std::string>{"scene key down 97 0"}, journal) << alt;
        EXPECT_TRUE(Globals.FullScreen) << "Alt+F4 does not toggle the mode";

        // The journal is not cleared between the two pumps, so it shows that the key behind Alt+F4
        // (98, b) waited in the queue and that F4 itself never reached the scene.
        EXPECT_TRUE(PumpEvents());
        EXPECT_EQ((std::vector<std::string>{"scene key down 97 0", "scene key down 98 0"}), journal);
    }
}

TEST_F(EventPumpTest, F4WithoutAltFlipsTheStoredModeAndIsDelivered)
{
    SDL_Surface *screenBefore = SDL_GetVideoSurface();
    PushKey(SDL_KEYDOWN, SDLK_F4, KMOD_NONE);
    EXPECT_TRUE(PumpEvents());
    EXPECT_FALSE(Globals.FullScreen);
    EXPECT_EQ(std::vector<std::string>{"scene key down 285 0"}, journal);
    // The same surface as before: F4 flips only the stored setting, and the video mode in use
    // stays.
    EXPECT_EQ(screenBefore, SDL_GetVideoSurface());

    PushKey(SDL_KEYDOWN, SDLK_F4, KMOD_LSHIFT);
    EXPECT_TRUE(PumpEvents());
    EXPECT_TRUE(Globals.FullScreen);
}

TEST_F(EventPumpTest, ActivationFollowsFocusButIgnoresPointerFocus)
{
    // Losing the pointer only means that the mouse left the window, so the program stays active.
    PushActive(SDL_APPMOUSEFOCUS, 0);
    EXPECT_TRUE(PumpEvents());
    EXPECT_TRUE(journal.empty());
    EXPECT_FALSE(Program.appInactive);

    PushActive(SDL_APPINPUTFOCUS, 0);
    EXPECT_TRUE(PumpEvents());
    EXPECT_TRUE(Program.appInactive);

    // Input focus was lost, yet SDL_APPACTIVE brings the program back: both states drive the one
    // appInactive flag.
    PushActive(SDL_APPACTIVE, 1);
    EXPECT_TRUE(PumpEvents());
    EXPECT_FALSE(Program.appInactive);
    EXPECT_EQ((std::vector<std::string>{"scene activate 0", "scene activate 1"}), journal);
}

TEST_F(EventPumpTest, PressInTheTopStripStartsAWindowDragThatReleaseEnds)
{
    // The strip is rows 0 to 15, so row 16 is the first that starts no drag and row 15 the last
    // that does.
    PushButton(SDL_MOUSEBUTTONDOWN, 1, 50, 16);
    EXPECT_TRUE(PumpEvents());
    EXPECT_FALSE(Program.windowDrag);

    PushButton(SDL_MOUSEBUTTONDOWN, 1, 50, 15);
    EXPECT_TRUE(PumpEvents());
    EXPECT_TRUE(Program.windowDrag);
    EXPECT_EQ("scene left down 50 15", journal.back());

    // Only the left button, which started the drag, ends it. Its release counts wherever it
    // happens, here at y = 100, outside the strip.
    PushButton(SDL_MOUSEBUTTONUP, 3, 50, 15);
    EXPECT_TRUE(PumpEvents());
    EXPECT_TRUE(Program.windowDrag);

    PushButton(SDL_MOUSEBUTTONUP, 1, 50, 100);
    EXPECT_TRUE(PumpEvents());
    EXPECT_FALSE(Program.windowDrag);
}

namespace {

// A root scene that, like the main window, stays up when asked to close
// (it closes later by itself).
class StoppingScene : public RecordingScene {
public:
    using RecordingScene::RecordingScene;
    // Notes the request and does nothing more, so CurrentScene is still the root after the quit,
    // which the test below relies on.
    void Close(int result, int detail) override { Note("close", result, detail); }
};

// Shows a dialog named name over the current scene.
RecordingScene *OpenDialog(std::vector<std::string> &journal, const char *name)
{
    // The caller owns the dialog. Closing does not delete it, so the tests hold it in a unique_ptr
    // until after the pump.
    auto *dialog = new RecordingScene(journal, name);
    dialog->Show();
    return dialog;
}

} // namespace

TEST_F(EventPumpTest, TheSystemsQuitRequestClosesEveryDialogAndThenTheRootOnce)
{
    // Takes the fixture's scene away so that root is the bottom scene and not a dialog above it.
    SetCurrentScene(nullptr);
    StoppingScene root(journal, "root", video.screen);
    root.Show();
    std::unique_ptr<RecordingScene> options(OpenDialog(journal, "options"));
    std::unique_ptr<RecordingScene> help(OpenDialog(journal, "help"));
    journal.clear();

    SDL_Event quit = {};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    // Queued behind the quit request: the first pump closes the dialogs and leaves this key, which
    // the second pump then hands to the map dialog.
    PushKey(SDL_KEYDOWN, SDLK_a, KMOD_NONE);
    EXPECT_TRUE(PumpEvents());
    // Dialogs close from the top down, and a parent hears of its child's closing before it is
    // closed itself.
    const std::vector<std::string> closed = {
        "help close 0 0", "options child closed 0 0", "options close 0 0", "root child closed 0 0", "root close 0 0",
    };
    EXPECT_EQ(closed, journal);
    EXPECT_EQ(&root, CurrentScene);
    EXPECT_TRUE(QuittingAll());

    // While the root finishes, a dialog that opens is closed, the input
    // left in the queue still arrives, and a second request does not close
    // the root again.
    journal.clear();
    std::unique_ptr<RecordingScene> map(OpenDialog(journal, "map"));
    SDL_PushEvent(&quit);
    EXPECT_TRUE(PumpEvents());
    const std::vector<std::string> later = {"map key down 97 0", "map close 0 0", "root child closed 0 0"};
    EXPECT_EQ(later, journal);
    EXPECT_EQ(&root, CurrentScene);
    // Root is a local object and is gone before TearDown runs, so it must be detached here.
    SetCurrentScene(nullptr);
}

TEST_F(EventPumpTest, TermIntAndHangUpSignalsEndTheProgramLikeItsQuitRequest)
{
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        struct sigaction before = {};
        // With a null new action, sigaction only reads the present handling. It is put back at the
        // end of the round, so that these signals work on the test program as before.
        sigaction(signal, nullptr, &before);
        CatchQuitSignals();
        journal.clear();
        ForgetQuitAll();
        // The round before closed this scene and left the quit request standing, so both are
        // undone before the next signal.
        scene->Show();
        std::unique_ptr<RecordingScene> dialog(OpenDialog(journal, "dialog"));

        // The default action of these signals ends the process, so CatchQuitSignals has to come
        // first. The handler has run when raise returns, and the pump then finds the request.
        ASSERT_EQ(0, raise(signal)) << signal;
        EXPECT_TRUE(PumpEvents());
        const std::vector<std::string> closed = {"dialog close 0 0", "scene child closed 0 0", "scene close 0 0"};
        EXPECT_EQ(closed, journal) << signal;
        sigaction(signal, &before, nullptr);
    }
}

// Only the delivery needs a scene: F4 still flips the stored mode and the lost focus still marks
// the program inactive.
TEST_F(EventPumpTest, EventsWithoutAScenePassHarmlessly)
{
    SetCurrentScene(nullptr);
    PushKey(SDL_KEYDOWN, SDLK_F4, KMOD_NONE);
    PushButton(SDL_MOUSEBUTTONDOWN, 1, 5, 5);
    PushActive(SDL_APPINPUTFOCUS, 0);
    SDL_Event expose = {};
    expose.type = SDL_VIDEOEXPOSE;
    SDL_PushEvent(&expose);
    EXPECT_TRUE(PumpEvents());
    EXPECT_FALSE(Globals.FullScreen);
    EXPECT_TRUE(Program.appInactive);
    EXPECT_TRUE(journal.empty());
}

namespace {

// A root scene with one 20x10 button at (100, 50), on the real shell display
// of a 1366x768 desktop: full screen enlarges three times at (203, 24).
class ScaledPointerTest : public ::testing::Test {
protected:
    // Records the calls in scene pixels and passes presses, moves and key presses on to LEngine,
    // so that the button reacts as in the game.
    class ButtonScene : public LEngine {
    public:
        explicit ButtonScene(SDL_Surface *screen)
            : LEngine(screen, 0, 0, 320, 240, false)
        {
        }
        void OnControl(LClipControl *control) override { clicks.push_back(control); }
        LClipControl *OnLeftDown(int x, int y) override
        {
            presses.push_back({x, y});
            return LEngine::OnLeftDown(x, y);
        }
        LClipControl *OnMouseMove(int x, int y) override
        {
            moves.push_back({x, y});
            return LEngine::OnMouseMove(x, y);
        }
        int OnKeyDown(int key, int mod) override
        {
            keys.push_back(key);
            return LEngine::OnKeyDown(key, mod);
        }
        int OnKeyUp(int key, int) override
        {
            // Stored as a negative number, so that one list tells releases from presses: Enter
            // pressed and released gives 13, -13.
            keys.push_back(-key);
            return 0;
        }
        std::vector<LClipControl *> clicks;
        std::vector<std::pair<int, int>> presses;
        std::vector<std::pair<int, int>> moves;
        std::vector<int> keys;
    };

    void SetUp() override
    {
        shelltest::UseDummyDrivers();
        Globals = GlobalSettings();
        Program.windowDrag = false;
        ResetVideoModeForTests();
        ASSERT_EQ(0, SDL_Init(SDL_INIT_VIDEO));
        // Must precede InitVideoMode, which fits the mode to this size. The 320x240 screen fits
        // three times (960x720), leaving borders of (1366 - 960) / 2 = 203 and (768 - 720) / 2 =
        // 24.
        SetDesktopSizeForTests(1366, 768);
        ASSERT_TRUE(InitVideoMode());
        shelltest::DrainEvents();
        scene = new ButtonScene(Program.screenSurface);
        button = new LClipButton;
        // The canvas is made 60 wide to hold three frames of 20 side by side. Afterwards
        // frameWidth and source.w go back to one frame, so the button itself is 20 wide.
        button->frameWidth = 20 * 3;
        button->frameHeight = 10;
        button->MakeCanvas(false);
        SDL_FillRect(button->Surface(), nullptr, SDL_MapRGB(button->Surface()->format, 200, 60, 60));
        button->frameWidth = 20;
        button->image->frameCount = 3;
        button->source.w = 20;
        button->anchors.assign(3, AnchorPoint{});
        button->SetPosition(100, 50);
        button->SetLook(0);
        scene->AddControl(button);
        scene->Show();
    }
    void TearDown() override
    {
        SetCurrentScene(nullptr);
        delete scene;
        Program.windowDrag = false;
        ResetVideoModeForTests();
        SDL_Quit();
        Globals = GlobalSettings();
    }

    static void Click(int x, int y)
    {
        PushButton(SDL_MOUSEBUTTONDOWN, 1, x, y);
        PushButton(SDL_MOUSEBUTTONUP, 1, x, y);
    }
    static void PushButton(Uint8 type, Uint8 which, int x, int y)
    {
        SDL_Event event = {};
        event.type = type;
        event.button.type = type;
        event.button.button = which;
        event.button.x = static_cast<Uint16>(x);
        event.button.y = static_cast<Uint16>(y);
        SDL_PushEvent(&event);
    }

    ButtonScene *scene = nullptr;
    LClipButton *button = nullptr;
};

} // namespace

TEST_F(ScaledPointerTest, APressOnTheEnlargedButtonClicksIt)
{
    // The button covers display pixels 503..562 x 174..203.
    Click(503, 174);
    // (503 - 203) / 3 = 100 and (174 - 24) / 3 = 50, the button's first pixel. The far corner, 562
    // and 203, gives 359 / 3 = 119 and 179 / 3 = 59, rounded down.
    EXPECT_TRUE(PumpEvents());
    ASSERT_EQ(1u, scene->clicks.size());
    EXPECT_EQ(button, scene->clicks[0]);
    EXPECT_EQ((std::pair<int, int>(100, 50)), scene->presses.back());

    Click(562, 203);
    EXPECT_TRUE(PumpEvents());
    EXPECT_EQ(2u, scene->clicks.size());
    EXPECT_EQ((std::pair<int, int>(119, 59)), scene->presses.back());

    // Just right of the enlarged button: the screen pixel (120, 59).
    Click(563, 203);
    EXPECT_TRUE(PumpEvents());
    EXPECT_EQ(2u, scene->clicks.size());
    EXPECT_EQ((std::pair<int, int>(120, 59)), scene->presses.back());
}

TEST_F(ScaledPointerTest, APressOnTheBorderDoesNothing)
{
    // The picture covers 203..1162 x 24..743. Four of these points lie just one pixel outside it,
    // one on each side.
    const std::pair<int, int> border[] = {{100, 300}, {202, 24},   {203, 23}, {1163, 500},
                                          {600, 744}, {1365, 767}, {0, 0}};
    for (const auto &at : border) {
        Click(at.first, at.second);
        PushButton(SDL_MOUSEBUTTONDOWN, 3, at.first, at.second);
        PushButton(SDL_MOUSEBUTTONDOWN, 4, at.first, at.second);
    }
    // Even in the drag strip's rows, a press on the border starts no drag.
    PushButton(SDL_MOUSEBUTTONDOWN, 1, 100, 25);
    EXPECT_TRUE(PumpEvents());
    EXPECT_TRUE(scene->presses.empty());
    EXPECT_TRUE(scene->clicks.empty());
    EXPECT_FALSE(Program.windowDrag);

    // The top strip of the enlarged screen does start one.
    PushButton(SDL_MOUSEBUTTONDOWN, 1, 300, 24 + 3 * 16 - 1);
    EXPECT_TRUE(PumpEvents());
    EXPECT_TRUE(Program.windowDrag);
    // (300 - 203) / 3 = 32 and (71 - 24) / 3 = 15, the last row of the strip: its height is
    // counted in scene pixels, not display pixels.
    EXPECT_EQ((std::pair<int, int>(32, 15)), scene->presses.back());
}

TEST_F(ScaledPointerTest, AReleaseOnTheBorderEndsThePressWithoutAClick)
{
    PushButton(SDL_MOUSEBUTTONDOWN, 1, 510, 180);
    EXPECT_TRUE(PumpEvents());
    EXPECT_TRUE(button->pressed);

    SDL_Event motion = {};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.x = 1300;
    motion.motion.y = 10;
    SDL_PushEvent(&motion);
    PushButton(SDL_MOUSEBUTTONUP, 1, 1300, 10);
    EXPECT_TRUE(PumpEvents());
    // Unlike presses, moves on the border are delivered, held to the nearest screen pixel: (1300 -
    // 203) / 3 = 365 becomes 319, and a y above the picture becomes 0. The release must arrive as
    // well, or the button would stay pressed.
    EXPECT_EQ((std::pair<int, int>(319, 0)), scene->moves.back());
    EXPECT_FALSE(button->pressed);
    EXPECT_FALSE(scene->leftDown);
    EXPECT_TRUE(scene->clicks.empty());
}

TEST_F(ScaledPointerTest, AltEnterSwitchesTheModeOnceAndIsNotDelivered)
{
    PushKey(SDL_KEYDOWN, SDLK_RETURN, KMOD_LALT);
    // Without a release in between this is the same stroke. If it counted again, the mode would
    // flip straight back.
    PushKey(SDL_KEYDOWN, SDLK_RETURN, KMOD_LALT); // key repeat while held
    EXPECT_TRUE(PumpEvents());
    ASSERT_NE(nullptr, DisplaySurface());
    EXPECT_EQ(640, DisplaySurface()->w);
    EXPECT_FALSE(Globals.FullScreen);
    PushKey(SDL_KEYUP, SDLK_RETURN, KMOD_LALT);
    EXPECT_TRUE(PumpEvents());
    EXPECT_TRUE(scene->keys.empty());

    // In the window, twice enlarged at (0, 0), the button is where it shows.
    Click(2 * 105, 2 * 55);
    EXPECT_TRUE(PumpEvents());
    EXPECT_EQ(1u, scene->clicks.size());

    PushKey(SDL_KEYDOWN, SDLK_KP_ENTER, KMOD_RALT);
    // Alt was let go first, so this release comes without it. It still belongs to the switch and
    // is kept from the scene, as the exact key list at the end shows.
    PushKey(SDL_KEYUP, SDLK_KP_ENTER, KMOD_NONE);
    EXPECT_TRUE(PumpEvents());
    EXPECT_EQ(1366, DisplaySurface()->w);
    EXPECT_TRUE(Globals.FullScreen);

    // Enter alone is the scene's.
    PushKey(SDL_KEYDOWN, SDLK_RETURN, KMOD_NONE);
    PushKey(SDL_KEYUP, SDLK_RETURN, KMOD_NONE);
    EXPECT_TRUE(PumpEvents());
    EXPECT_EQ((std::vector<int>{SDLK_RETURN, -SDLK_RETURN}), scene->keys);
    EXPECT_EQ(1366, DisplaySurface()->w);
}
