#include "ShellTestSupport.h"

#include "shell/EventPump.h"
#include "shell/Video.h"

#include <gtest/gtest.h>

using shelltest::ManualClock;
using shelltest::RecordingScene;

TEST(NextTickStep, TicksOnlyAfterTwentyMillisecondsAndCapsLongStalls)
{
    struct Case {
        uint32_t last;
        uint32_t now;
        uint32_t step;      // 0: no tick
        uint32_t lastAfter; // the frame tick afterwards
    };
    const Case cases[] = {
        {1000, 1000, 0, 1000},
        {1000, 1019, 0, 1000},
        {1000, 1020, 20, 1020},
        {1000, 1055, 55, 1055},
        {1000, 1100, 100, 1100},
        {1000, 4000, 100, 4000},             // a 3 s stall passes on 100
        {0xFFFFFFF0u, 0x00000004u, 20, 4},   // the counter wrapped
        {0xFFFFFFF0u, 0x00000002u, 0, 0xFFFFFFF0u},
    };
    for (const Case &c : cases) {
        uint32_t last = c.last;
        EXPECT_EQ(c.step, NextTickStep(c.now, last)) << c.last << " -> " << c.now;
        EXPECT_EQ(c.lastAfter, last) << c.last << " -> " << c.now;
    }
}

TEST(AdvanceFollowTimer, FiresEveryHundredMillisecondsAndRestartsFromZero)
{
    uint32_t accumulator = 0;
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(AdvanceFollowTimer(accumulator, 20));
    EXPECT_TRUE(AdvanceFollowTimer(accumulator, 20));
    EXPECT_EQ(0u, accumulator);
    EXPECT_FALSE(AdvanceFollowTimer(accumulator, 60));
    // The surplus is dropped, not carried into the next period.
    EXPECT_TRUE(AdvanceFollowTimer(accumulator, 100));
    EXPECT_EQ(0u, accumulator);
}

TEST(ClipToScreen, ClipsDirtyRectanglesToTheScreen)
{
    struct Case {
        DirtyRect rect;
        bool copied;
        SDL_Rect area;
    };
    const Case cases[] = {
        {{-10, 5, 30, 25}, true, {0, 5, 40, 20}}, // width kept from the unclipped left edge
        {{300, 230, 340, 260}, true, {300, 230, 20, 10}},
        {{321, 10, 400, 20}, false, {}},
        {{320, 10, 330, 20}, false, {}},
        {{10, 240, 20, 250}, false, {}},
        {{10, -30, 20, -1}, false, {}},
        {{-30, 10, -1, 20}, false, {}},
        {{0, 0, 320, 240}, true, {0, 0, 320, 240}},
        {{5, 5, 5, 9}, false, {}},   // no width
        {{-50, -50, 400, 300}, true, {0, 0, 320, 240}},
    };
    for (const Case &c : cases) {
        SDL_Rect area = {};
        bool copied = ClipToScreen(c.rect, 320, 240, area);
        EXPECT_EQ(c.copied, copied) << c.rect.left << "," << c.rect.top;
        if (c.copied && copied) {
            EXPECT_EQ(c.area.x, area.x) << c.rect.left << "," << c.rect.top;
            EXPECT_EQ(c.area.y, area.y) << c.rect.left << "," << c.rect.top;
            EXPECT_EQ(c.area.w, area.w) << c.rect.left << "," << c.rect.top;
            EXPECT_EQ(c.area.h, area.h) << c.rect.left << "," << c.rect.top;
        }
    }
}

namespace {

// Runs the loop on two recording stages; the test scripts them through
// their tick hooks.
class LoopTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Globals = GlobalSettings();
        AppInactive = false;
        WindowDrag = false;
        ScreenSurface = video.screen;
        RedrawAll = false;
        stages.createIntro = nullptr;
        stages.createMainWindow = [this](SDL_Surface *screen, bool inactive) -> LEngine * {
            journal.push_back(std::string("main created inactive=") + (inactive ? "1" : "0"));
            main = new RecordingScene(journal, "main", screen);
            if (onMainTick)
                main->onTick = onMainTick;
            return main;
        };
    }
    void TearDown() override
    {
        CurrentScene = nullptr;
        ScreenSurface = nullptr;
        WindowDrag = false;
        AppInactive = false;
        Globals = GlobalSettings();
    }

    RecordingScene *StartIntro()
    {
        auto *intro = new RecordingScene(journal, "intro", video.screen);
        intro->Show(&CurrentScene);
        state.intro = intro;
        return intro;
    }

    void Run() { RunMainLoop(state, stages, clock); }

    shelltest::VideoScope video;
    std::vector<std::string> journal;
    ManualClock clock;
    ShellState state;
    StageFactories stages;
    RecordingScene *main = nullptr;
    std::function<void(RecordingScene &)> onMainTick;
};

}

TEST_F(LoopTest, SleepsAMillisecondAtATimeAndTicksEveryTwenty)
{
    onMainTick = [](RecordingScene &scene) {
        if (scene.ticks == 5)
            shelltest::PushAltF4();
    };
    Run();
    EXPECT_EQ(100u, clock.now);
    EXPECT_EQ(100, clock.sleeps);
    EXPECT_EQ(ShellStage::Ended, state.stage);
    EXPECT_EQ(nullptr, state.mainWindow);
    const std::vector<std::string> expected = {
        "main created inactive=0",
        "main tick 20 20", "main tick 20 20", "main tick 20 20", "main tick 20 20", "main tick 20 20",
        "main close 0 0",
        "main deleted",
    };
    EXPECT_EQ(expected, journal);
}

TEST_F(LoopTest, AStallIsPassedOnAsAHundredMilliseconds)
{
    std::vector<int> steps;
    onMainTick = [this, &steps](RecordingScene &scene) {
        steps.push_back(scene.steps.back());
        if (scene.ticks == 1)
            clock.now += 3000;
        if (scene.ticks == 2)
            clock.now += 19;
        if (scene.ticks == 3)
            shelltest::PushAltF4();
    };
    Run();
    // After the 19 ms jump one more sleep reaches 20.
    EXPECT_EQ((std::vector<int>{20, 100, 20}), steps);
}

TEST_F(LoopTest, TheIntroIsReplacedOnlyAfterThePassInWhichItClosed)
{
    RecordingScene *intro = StartIntro();
    AppInactive = true;
    intro->onTick = [](RecordingScene &scene) {
        if (scene.ticks == 2)
            scene.Close(0, 0);
    };
    onMainTick = [](RecordingScene &scene) {
        if (scene.ticks == 1)
            shelltest::PushAltF4();
    };
    Run();
    const std::vector<std::string> expected = {
        "intro tick 20 20",
        "intro tick 20 20",
        "intro close 0 0",
        "intro deleted",
        "main created inactive=1",
        "main tick 20 20",
        "main close 0 0",
        "main deleted",
    };
    EXPECT_EQ(expected, journal);
    EXPECT_EQ(nullptr, state.intro);
}

TEST_F(LoopTest, AQuitRequestDuringTheIntroEndsTheRunWithoutAMainWindow)
{
    RecordingScene *intro = StartIntro();
    intro->onTick = [](RecordingScene &scene) {
        if (scene.ticks == 1) {
            SDL_Event quit = {};
            quit.type = SDL_QUIT;
            SDL_PushEvent(&quit);
        }
    };
    Run();
    const std::vector<std::string> expected = {"intro tick 20 20", "intro close 0 0", "intro deleted"};
    EXPECT_EQ(expected, journal);
    EXPECT_EQ(ShellStage::Ended, state.stage);
    EXPECT_FALSE(QuittingAll()) << "the request ends with the run";
}

TEST_F(LoopTest, AltF4OverADialogClosesOnlyTheDialog)
{
    LEngine *dialog = nullptr;
    onMainTick = [&dialog](RecordingScene &scene) {
        if (scene.ticks == 1) {
            dialog = new LEngine(nullptr, 100, 80, 120, 80, false);
            dialog->Show(&CurrentScene);
            shelltest::PushAltF4();
        }
        if (scene.ticks == 2) {
            EXPECT_EQ(&scene, CurrentScene);
            delete dialog;
            dialog = nullptr;
            shelltest::PushAltF4();
        }
    };
    Run();
    const std::vector<std::string> expected = {
        "main created inactive=0",
        "main tick 20 20",
        "main child closed 0 0",
        "main tick 20 20",
        "main close 0 0",
        "main deleted",
    };
    EXPECT_EQ(expected, journal);
}

TEST_F(LoopTest, RedrawAllRetargetsTheShellScenesAndRepaintsThemWhole)
{
    RecordingScene *intro = StartIntro();
    intro->target = nullptr;
    intro->flipState = 2;
    RedrawAll = true;
    intro->onTick = [](RecordingScene &scene) {
        EXPECT_EQ(ScreenSurface, scene.target);
        EXPECT_FALSE(RedrawAll);
        scene.Close(0, 0);
    };
    onMainTick = [](RecordingScene &) { shelltest::PushAltF4(); };
    Run();
    EXPECT_EQ("intro tick 20 20", journal.front());
}

TEST_F(LoopTest, TheWindowFollowsADragOnlyWhileAWindowIsShown)
{
    // F4 changes only the stored choice: the mode shown decides.
    struct Case {
        bool shownFullScreen;
        bool storedFullScreen;
    };
    for (const Case &c : {Case{true, true}, Case{false, false}, Case{false, true}, Case{true, false}}) {
        journal.clear();
        ScreenSurface = SDL_SetVideoMode(320, 240, 32, c.shownFullScreen ? SDL_FULLSCREEN : SDL_SWSURFACE);
        ASSERT_EQ(c.shownFullScreen, ShownFullScreen());
        Globals.FullScreen = c.storedFullScreen;
        Globals.MainWindowPosX = 10;
        Globals.MainWindowPosY = 10;
        WindowDrag = true;
        // Under the dummy driver the pointer never moves, so each follow
        // step moves the window by minus the reference point.
        DragRefX = -5;
        DragRefY = -7;
        state = ShellState();
        clock.now = 0;
        onMainTick = [](RecordingScene &scene) {
            if (scene.ticks == 4) {
                EXPECT_EQ(10, Globals.MainWindowPosX);
            }
            if (scene.ticks == 5)
                shelltest::PushAltF4();
        };
        Run();
        const bool follows = !c.shownFullScreen;
        EXPECT_EQ(follows ? 15 : 10, Globals.MainWindowPosX) << c.shownFullScreen << c.storedFullScreen;
        EXPECT_EQ(follows ? 17 : 10, Globals.MainWindowPosY) << c.shownFullScreen << c.storedFullScreen;
    }
}
