/*
 * Checks how the shell's main loop spaces its ticks, sleeps, hands out input, follows a window
 * drag and passes from the intro to the main window. The first tests feed tables of numbers to the
 * timing and clipping helpers. The loop tests then run RunMainLoop to its end on clocks that move
 * only when told, so every expected time is exact. Scenes write what happens to them into a
 * journal, and a tick hook or an input script must supply the event that closes the last scene, or
 * the run would not return. The loop works on process-wide state (Program, Globals, the current
 * scene, SDL's queue and key table), so the fixture and the scripted clock reset their share of
 * it.
 */
#include "ShellTestSupport.h"
#include "support/ShellRun.h"

#include "shell/EventPump.h"
#include "shell/Video.h"

#include <gtest/gtest.h>

#include <map>
#include <numeric>

using shelltest::ManualClock;
using shelltest::RecordingScene;

// Elapsed time is an unsigned difference, so it survives the counter's wrap: from 0xFFFFFFF0 to 4
// is 16 + 4 = 20 ms, a tick, and to 2 is 18 ms, none. A tick moves the last time to now itself,
// not to a multiple of 20: 1055 gives a step of 55 and leaves 1055.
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
        {1000, 4000, 100, 4000},           // a 3 s stall passes on 100
        {0xFFFFFFF0u, 0x00000004u, 20, 4}, // the counter wrapped
        {0xFFFFFFF0u, 0x00000002u, 0, 0xFFFFFFF0u},
    };
    for (const Case &c : cases) {
        // NextTickStep writes the new tick time through its second argument, so each case hands it
        // a copy and checks that copy afterwards.
        uint32_t last = c.last;
        EXPECT_EQ(c.step, NextTickStep(c.now, last)) << c.last << " -> " << c.now;
        EXPECT_EQ(c.lastAfter, last) << c.last << " -> " << c.now;
    }
}

// The sleep is what remains of the 20 ms period: 7 ms after a tick leaves 13. A held key or the
// every-millisecond waiting shortens that to 1, but neither delays a tick that is due, which gives
// 0. Across the wrap, 0xFFFFFFF8 to 2 is 10 ms gone and 10 left.
TEST(PassSleepMs, SleepsUntilTheNextTickIsDueOrAMillisecondWhileAKeyIsHeld)
{
    struct Case {
        uint32_t last;
        uint32_t now;
        bool keyHeld;
        LoopWaiting waiting;
        uint32_t sleep;
    };
    const LoopWaiting due = LoopWaiting::UntilTickDue;
    const LoopWaiting each = LoopWaiting::EveryMillisecond;
    const Case cases[] = {
        {1000, 1000, false, due, 20}, // right after a tick: never more than a period
        {1000, 1007, false, due, 13},
        {1000, 1019, false, due, 1},
        {1000, 1020, false, due, 0}, // a tick is due: no sleep
        {1000, 1500, false, due, 0},
        {1000, 1007, true, due, 1}, // a held key repeats only when events are pumped
        {1000, 1007, false, each, 1},
        {1000, 1020, true, each, 0},
        {0xFFFFFFF8u, 0x00000002u, false, due, 10}, // the counter wrapped
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.sleep, PassSleepMs(c.now, c.last, c.keyHeld, c.waiting))
            << c.last << " -> " << c.now << " key " << c.keyHeld;
}

TEST(AdvanceFollowTimer, FiresEveryHundredMillisecondsAndRestartsFromZero)
{
    uint32_t accumulator = 0;
    // Four steps of 20 reach 80, still short of 100; the fifth reaches it exactly, which is enough
    // to fire.
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(AdvanceFollowTimer(accumulator, 20));
    EXPECT_TRUE(AdvanceFollowTimer(accumulator, 20));
    EXPECT_EQ(0u, accumulator);
    // The 60 here and the 100 below add up to 160, so the timer fires once and the 60 over the
    // period must not show up in the accumulator.
    EXPECT_FALSE(AdvanceFollowTimer(accumulator, 60));
    // The surplus is dropped, not carried into the next period.
    EXPECT_TRUE(AdvanceFollowTimer(accumulator, 100));
    EXPECT_EQ(0u, accumulator);
}

// Right and bottom are exclusive, so 0,0,320,240 is the whole screen and a rectangle starting at x
// 320 or ending at -1 has nothing to copy. In the first case x moves from -10 to 0 while the width
// stays 30 - (-10) = 40, so the area reaches to 40 rather than 30. On the far side the size is
// cut: 300 to 340 leaves 320 - 300 = 20.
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
        {{5, 5, 5, 9}, false, {}}, // no width
        {{-50, -50, 400, 300}, true, {0, 0, 320, 240}},
    };
    for (const Case &c : cases) {
        SDL_Rect area = {};
        bool copied = ClipToScreen(c.rect, 320, 240, area);
        EXPECT_EQ(c.copied, copied) << c.rect.left << "," << c.rect.top;
        // The area is compared only when a copy is both expected and reported; what ClipToScreen
        // leaves in it otherwise is not part of the check.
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
    // Program and Globals outlive a test, so everything the loop tests change there gets a known
    // value before the run.
    void SetUp() override
    {
        Globals = GlobalSettings();
        Program.appInactive = false;
        Program.windowDrag = false;
        Program.screenSurface = video.screen;
        Program.redrawAll = false;
        // With no intro factory a run goes straight to the main window, unless the test has put an
        // intro into the state through StartIntro.
        stages.createIntro = nullptr;
        // The inactive flag goes into the journal so that a test can see what the loop passed on
        // when it created the window.
        stages.createMainWindow = [this](SDL_Surface *screen, bool inactive) -> LEngine * {
            journal.push_back(std::string("main created inactive=") + (inactive ? "1" : "0"));
            main = new RecordingScene(journal, "main", screen);
            // The hook is copied into the scene at creation, so a test has to set onMainTick
            // before it calls Run.
            if (onMainTick)
                main->onTick = onMainTick;
            return main;
        };
    }
    void TearDown() override
    {
        // The process-wide pointers are cleared while the fixture's members still exist; the video
        // scope is destroyed only after TearDown, and nothing global should point at its screen by
        // then.
        SetCurrentScene(nullptr);
        Program.screenSurface = nullptr;
        Program.windowDrag = false;
        Program.appInactive = false;
        Globals = GlobalSettings();
    }

    // Puts the state where an intro is already on show. The loop deletes the scene when it has
    // closed, so the returned pointer is good for setting up hooks before Run, not for use after
    // it.
    RecordingScene *StartIntro()
    {
        auto *intro = new RecordingScene(journal, "intro", video.screen);
        intro->Show();
        state.intro = intro;
        return intro;
    }

    void Run() { RunMainLoop(state, stages, clock); }

    // Declared first and therefore destroyed last, after the clock, the state and the factories.
    shelltest::VideoScope video;
    std::vector<std::string> journal;
    ManualClock clock;
    ShellState state;
    StageFactories stages;
    // Set by the factory during Run and left dangling once the loop has deleted the window; only
    // code running inside the loop may follow it.
    RecordingScene *main = nullptr;
    std::function<void(RecordingScene &)> onMainTick;
};

} // namespace

TEST_F(LoopTest, SleepsUntilEachTickIsDueAndTicksEveryTwenty)
{
    struct Case {
        LoopWaiting waiting;
        int sleeps;
    };
    // Both waitings must give the same five ticks in 100 ms and the same journal. Only the number
    // of sleeps differs: five of 20 ms against a hundred of 1 ms.
    for (const Case &c : {Case{LoopWaiting::UntilTickDue, 5}, Case{LoopWaiting::EveryMillisecond, 100}}) {
        journal.clear();
        // The run before left its state at Ended, so the second case needs a fresh state as well
        // as a clock back at 0.
        state = ShellState();
        state.waiting = c.waiting;
        clock.now = 0;
        clock.sleeps = 0;
        onMainTick = [](RecordingScene &scene) {
            // The event is queued during the fifth tick and read in the next pass before any
            // further tick, which is why the journal has no sixth tick and the clock stops at 100.
            if (scene.ticks == 5)
                shelltest::PushAltF4();
        };
        Run();
        EXPECT_EQ(100u, clock.now);
        EXPECT_EQ(c.sleeps, clock.sleeps);
        EXPECT_EQ(ShellStage::Ended, state.stage);
        EXPECT_EQ(nullptr, state.mainWindow);
        const std::vector<std::string> expected = {
            "main created inactive=0", "main tick 20 20", "main tick 20 20", "main tick 20 20",
            "main tick 20 20",         "main tick 20 20", "main close 0 0",  "main deleted",
        };
        EXPECT_EQ(expected, journal);
    }
}

TEST_F(LoopTest, AStallIsPassedOnAsAHundredMilliseconds)
{
    std::vector<int> steps;
    onMainTick = [this, &steps](RecordingScene &scene) {
        // The scene records its step before it calls the hook, so back() is the step of the tick
        // now running.
        steps.push_back(scene.steps.back());
        if (scene.ticks == 1)
            clock.now += 3000;
        if (scene.ticks == 2)
            clock.now += 19;
        if (scene.ticks == 3)
            shelltest::PushAltF4();
    };
    // The first tick comes at 20 and the hook jumps to 3020, which is passed on as 100. The second
    // jumps on to 3039, one short of the period, and the third tick falls at 3040.
    Run();
    // After the 19 ms jump one more sleep reaches 20.
    EXPECT_EQ((std::vector<int>{20, 100, 20}), steps);
}

TEST_F(LoopTest, TheIntroIsReplacedOnlyAfterThePassInWhichItClosed)
{
    RecordingScene *intro = StartIntro();
    // Set before the run to show two things: the intro still ticks while the program is inactive,
    // and the main window is created with that flag.
    Program.appInactive = true;
    // The scene closes itself from inside its own tick. Its deletion has to wait until that call
    // has returned, hence "intro deleted" after the close and before the main window is created.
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
        "intro tick 20 20",        "intro tick 20 20", "intro close 0 0", "intro deleted",
        "main created inactive=1", "main tick 20 20",  "main close 0 0",  "main deleted",
    };
    EXPECT_EQ(expected, journal);
    EXPECT_EQ(nullptr, state.intro);
}

TEST_F(LoopTest, AQuitRequestDuringTheIntroEndsTheRunWithoutAMainWindow)
{
    RecordingScene *intro = StartIntro();
    // Unlike Alt+F4, which closes the scene in front, SDL_QUIT ends the whole run: the intro
    // closes and the main window's factory is not called.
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
            // The dialog belongs to the test, not to the loop, which closes it but does not delete
            // it. The hook does that on the main scene's next tick, once the dialog is no longer
            // the current scene.
            dialog = new LEngine(nullptr, 100, 80, 120, 80, false);
            dialog->Show();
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
        "main created inactive=0", "main tick 20 20", "main child closed 0 0",
        "main tick 20 20",         "main close 0 0",  "main deleted",
    };
    EXPECT_EQ(expected, journal);
}

TEST_F(LoopTest, RedrawAllRetargetsTheShellScenesAndRepaintsThemWhole)
{
    RecordingScene *intro = StartIntro();
    // A wrong target and flip state are planted here. The hook then sees the screen as target and
    // redrawAll already cleared, so the loop must serve the request before the scene's first tick.
    intro->target = nullptr;
    intro->flipState = 2;
    Program.redrawAll = true;
    intro->onTick = [](RecordingScene &scene) {
        EXPECT_EQ(Program.screenSurface, scene.target);
        EXPECT_FALSE(Program.redrawAll);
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
        // The surface and the stored choice are set independently, giving all four pairings; the
        // assertion after it makes sure the driver really took the mode asked for.
        Program.screenSurface = SDL_SetVideoMode(320, 240, 32, c.shownFullScreen ? SDL_FULLSCREEN : SDL_SWSURFACE);
        ASSERT_EQ(c.shownFullScreen, ShownFullScreen());
        Globals.FullScreen = c.storedFullScreen;
        Globals.MainWindowPosX = 10;
        Globals.MainWindowPosY = 10;
        Program.windowDrag = true;
        // Under the dummy driver the pointer never moves, so each follow
        // step moves the window by minus the reference point.
        Program.dragRefX = -5;
        Program.dragRefY = -7;
        state = ShellState();
        clock.now = 0;
        // The follow timer needs 100 ms, that is five ticks of 20: at the fourth the position is
        // still 10. Alt+F4 on the fifth leaves room for exactly one follow step, to 10 + 5 = 15
        // and 10 + 7 = 17.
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

namespace {

// The player's input as the media library hands it to the loop: each event
// reaches the queue once the loop's clock has passed its moment, and a held
// key repeats as SDL 1.2 repeats it: at a pump more than 500 ms after the
// press starts the repeats, which then come at each pump more than 30 ms
// after the last one. The clock moves only while the loop sleeps and while
// a tick works (Advance), and the queue is pumped right after either.
class ScriptedInput : public FrameClock {
public:
    // The moment is on the loop's clock. A script must be in ascending order, because Advance
    // stops at the first entry that is still to come.
    struct Arrival {
        uint32_t at;
        SDL_Event event;
    };

    explicit ScriptedInput(std::vector<Arrival> script)
        : script(std::move(script))
    {
        int count = 0;
        // SDL's key table is shared by the whole process. The scripts end with F4 pressed and not
        // released, so without this clearing the next run would start with a key held and sleep a
        // millisecond at a time.
        Uint8 *keys = SDL_GetKeyState(&count);
        std::fill(keys, keys + count, SDL_RELEASED);
    }

    uint32_t Now() override { return now; }
    void Sleep(uint32_t ms) override
    {
        sleeps.push_back(ms);
        Advance(ms);
    }

    // One call stands for one pump. Everything that came due during the jump is queued in script
    // order, then the held key gets a single chance to repeat, however long the jump was.
    void Advance(uint32_t ms)
    {
        now += ms;
        while (next < script.size() && script[next].at <= now)
            Queue(script[next++].event);
        RepeatHeldKey();
    }

    uint32_t now = 0;
    std::vector<uint32_t> sleeps;

private:
    static constexpr uint32_t RepeatDelayMs = 500;
    static constexpr uint32_t RepeatIntervalMs = 30;

    void Queue(SDL_Event event)
    {
        if (event.type == SDL_KEYDOWN || event.type == SDL_KEYUP) {
            const bool down = event.type == SDL_KEYDOWN;
            // SDL_PushEvent only queues an event and does not update the key table, so the table
            // is written by hand for code that asks whether a key is down.
            SDL_GetKeyState(nullptr)[event.key.keysym.sym] = down ? SDL_PRESSED : SDL_RELEASED;
            if (down) {
                repeat = event;
                // The repeat delay counts from the pump that delivered the press, not from its
                // scripted moment: a press at 5 that is pumped at 20 starts counting at 20.
                repeatFrom = now;
                repeating = false;
                held = true;
            } else if (held && repeat.key.keysym.sym == event.key.keysym.sym) {
                held = false;
            }
        }
        SDL_PushEvent(&event);
    }

    // Crossing the delay only arms the repeat and restarts the count; no event is sent yet. With
    // pumps a millisecond apart, a press at 5 arms at 506 and first repeats at 537, since both
    // limits must be exceeded and not just met.
    void RepeatHeldKey()
    {
        if (!held)
            return;
        const uint32_t waited = now - repeatFrom;
        if (!repeating && waited > RepeatDelayMs) {
            repeating = true;
            repeatFrom = now;
        } else if (repeating && waited > RepeatIntervalMs) {
            repeatFrom = now;
            SDL_PushEvent(&repeat);
        }
    }

    std::vector<Arrival> script;
    size_t next = 0;
    SDL_Event repeat = {};
    uint32_t repeatFrom = 0;
    bool repeating = false;
    bool held = false;
};

ScriptedInput::Arrival Key(uint32_t at, Uint8 type, SDLKey key, SDLMod mod = KMOD_NONE)
{
    return {at, shellrun::KeyEvent(type, key, mod)};
}

ScriptedInput::Arrival Button(uint32_t at, Uint8 type, Uint8 button, Uint16 x, Uint16 y)
{
    return {at, shellrun::MouseButton(type, button, x, y)};
}

ScriptedInput::Arrival Motion(uint32_t at, Uint16 x, Uint16 y)
{
    SDL_Event event = {};
    event.type = SDL_MOUSEMOTION;
    // SDL_Event is a union whose members all begin with the type, so this names the same byte as
    // the line before. The fields not set here stay zero.
    event.motion.type = SDL_MOUSEMOTION;
    event.motion.x = x;
    event.motion.y = y;
    return {at, event};
}

ScriptedInput::Arrival Focus(uint32_t at, bool gained)
{
    SDL_Event event = {};
    event.type = SDL_ACTIVEEVENT;
    event.active.type = SDL_ACTIVEEVENT;
    // Reports input focus alone, without the mouse or the minimised state that SDL can combine in
    // the same event.
    event.active.state = SDL_APPINPUTFOCUS;
    event.active.gain = gained ? 1 : 0;
    return {at, event};
}

// A root scene that notes the loop's clock with every tick and key press.
class TimedScene : public RecordingScene {
public:
    TimedScene(std::vector<std::string> &journal, std::vector<uint32_t> &keyDownTimes, SDL_Surface *screen,
               const ScriptedInput &clock)
        : RecordingScene(journal, "main", screen),
          keyDownTimes(keyDownTimes),
          clock(clock)
    {
    }
    int OnKeyDown(int key, int mod) override
    {
        // The time is noted when the loop hands the key over, which may be later than when it was
        // queued.
        keyDownTimes.push_back(clock.now);
        return RecordingScene::OnKeyDown(key, mod);
    }

    // Both references point into RunScripted's locals, which is sound because the loop deletes the
    // scene before RunScripted returns.
    std::vector<uint32_t> &keyDownTimes;
    const ScriptedInput &clock;
};

struct ScriptedRun {
    std::vector<std::string> journal;
    std::vector<uint32_t> keyDownTimes;
    std::vector<uint32_t> sleeps;
};

// Runs the loop on one root scene with the scripted input; a tick takes
// tickWorkMs[n] of the clock on the n-th tick (none by default).
ScriptedRun RunScripted(LoopWaiting waiting, const std::vector<ScriptedInput::Arrival> &script,
                        const std::map<int, uint32_t> &tickWorkMs = {})
{
    ScriptedRun run;
    // The clock takes its own copy of the script, so the same one can be played again under the
    // other waiting.
    ScriptedInput clock(script);
    TimedScene *scene = nullptr;
    StageFactories stages;
    stages.createMainWindow = [&](SDL_Surface *screen, bool) -> LEngine * {
        scene = new TimedScene(run.journal, run.keyDownTimes, screen, clock);
        // The scene has already written its tick line, so "at" follows it with the time at which
        // the tick began, before any work moves the clock. Ticks count from 1, and so do the keys
        // of tickWorkMs.
        scene->onTick = [&](RecordingScene &s) {
            run.journal.push_back("at " + std::to_string(clock.now));
            auto work = tickWorkMs.find(s.ticks);
            if (work != tickWorkMs.end())
                clock.Advance(work->second);
        };
        return scene;
    };
    ShellState state;
    state.waiting = waiting;
    RunMainLoop(state, stages, clock);
    run.sleeps = clock.sleeps;
    return run;
}

} // namespace

TEST_F(LoopTest, SleepingUntilTheTickIsDueKeepsEveryEventBeforeTheSameTick)
{
    const std::vector<ScriptedInput::Arrival> script = {
        Motion(3, 100, 100),
        Key(19, SDL_KEYDOWN, SDLK_SPACE),
        Key(20, SDL_KEYUP, SDLK_SPACE), // at a tick's moment
        Button(21, SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 50, 60),
        Button(39, SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 51, 61), // a millisecond before one
        Button(40, SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 52, 62),
        Motion(65, 120, 110), // while the third tick works
        Button(70, SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 53, 63),
        Focus(101, false),
        Focus(150, true),
        Button(155, SDL_MOUSEBUTTONDOWN, SDL_BUTTON_WHEELUP, 54, 64),
        Key(200, SDL_KEYDOWN, SDLK_RETURN),
        Key(230, SDL_KEYUP, SDLK_RETURN),
        Key(231, SDL_KEYDOWN, SDLK_F4, KMOD_LALT),
    };
    // The third tick takes 27 ms, so the fourth is due at once; the fifth
    // 15 ms.
    const std::map<int, uint32_t> work = {{3, 27}, {5, 15}};
    // The two journals hold the order of events and the start time of each tick, so equal journals
    // mean that every event came before the same tick. Key times are left out, as they do differ:
    // the press at 19 is handed over at 19 or at 20.
    const ScriptedRun before = RunScripted(LoopWaiting::EveryMillisecond, script, work);
    const ScriptedRun after = RunScripted(LoopWaiting::UntilTickDue, script, work);

    EXPECT_EQ(before.journal, after.journal);
    const std::vector<std::string> start = {
        "main move 100 100",
        "main key down 32 0",
        "main key up 32 0",
        "main tick 20 20",
        "at 20",
        "main left down 50 60",
        "main left up 51 61",
        "main right down 52 62",
        "main tick 20 20",
        "at 40",
        "main tick 20 20",
        "at 60",
        "main move 120 110",
        "main right up 53 63",
        "main tick 27 20",
        "at 87",
    };
    ASSERT_GE(after.journal.size(), start.size());
    // The third tick starts at 60 and works until 87. The events of 65 and 70 are queued during
    // that work and read before the fourth tick, which follows without a sleep and gets a step of
    // 27.
    EXPECT_EQ(start, std::vector<std::string>(after.journal.begin(), after.journal.begin() + start.size()));
    EXPECT_EQ("main close 0 0", after.journal[after.journal.size() - 2]);

    // One wake-up per tick (and one a millisecond while Enter is down),
    // against one a millisecond throughout.
    EXPECT_EQ(231u, std::accumulate(before.sleeps.begin(), before.sleeps.end(), 0u) + 27 + 15);
    // Enter is pumped at 207 and released at 230, which costs 23 short sleeps. With the ten longer
    // ones that makes 33, and 33 * 5 = 165 is below 189.
    EXPECT_LT(after.sleeps.size() * 5, before.sleeps.size());
    for (uint32_t ms : after.sleeps) {
        EXPECT_GE(ms, 1u);
        EXPECT_LE(ms, TickPeriodMs);
    }
}

TEST_F(LoopTest, AHeldKeyRepeatsAtTheRepeatIntervalUnderBothWaitings)
{
    const std::vector<ScriptedInput::Arrival> script = {
        Key(5, SDL_KEYDOWN, SDLK_SPACE),
        Key(700, SDL_KEYUP, SDLK_SPACE),
        Key(760, SDL_KEYDOWN, SDLK_F4, KMOD_LALT),
    };
    for (LoopWaiting waiting : {LoopWaiting::EveryMillisecond, LoopWaiting::UntilTickDue}) {
        const ScriptedRun run = RunScripted(waiting, script);
        const std::vector<uint32_t> &t = run.keyDownTimes;
        // The press and its repeats (Alt+F4 never reaches the scene).
        ASSERT_GE(t.size(), 3u);
        // The press is taken from the queue at the pump after it arrived:
        // at once, or when the tick is due.
        EXPECT_EQ(waiting == LoopWaiting::UntilTickDue ? 20u : 5u, t[0]);
        // 501 is the first wait above 500 and 31 the first above 30. This holds for both waitings
        // only because a held key makes the loop wake each millisecond; sleeping to the next tick
        // would round the repeats up to multiples of 20.
        EXPECT_EQ(t[0] + 501 + 31, t[1]);
        for (size_t i = 2; i < t.size(); ++i)
            EXPECT_EQ(31u, t[i] - t[i - 1]) << i;
        EXPECT_GT(t.back() + 31, 700u); // repeats until the release
        // Once the key is up the loop sleeps until the next tick again.
        if (waiting == LoopWaiting::UntilTickDue) {
            // The release at 700 falls on a tick, so the ticks go on at 720 and 740 and the last
            // sleep runs the full period to 760, where Alt+F4 arrives.
            EXPECT_EQ(20u, run.sleeps.back());
        }
    }
}
