#include "ShellTestSupport.h"

#include "shell/EventPump.h"

#include <gtest/gtest.h>

using shelltest::PushKey;
using shelltest::RecordingScene;

namespace {

class EventPumpTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Globals = GlobalSettings();
        AppInactive = false;
        WindowDrag = false;
        scene = new RecordingScene(journal, "scene", video.screen);
        scene->Show(&CurrentScene);
        journal.clear();
    }
    void TearDown() override
    {
        CurrentScene = nullptr;
        delete scene;
        WindowDrag = false;
        AppInactive = false;
    }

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
    std::vector<std::string> journal;
    RecordingScene *scene = nullptr;
};

}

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
    PushButton(SDL_MOUSEBUTTONDOWN, 4, 15, 105);
    PushButton(SDL_MOUSEBUTTONUP, 4, 15, 105); // wheel releases: not used
    PushButton(SDL_MOUSEBUTTONDOWN, 5, 16, 106);
    PushButton(SDL_MOUSEBUTTONUP, 5, 16, 106);

    EXPECT_TRUE(PumpEvents());
    const std::vector<std::string> expected = {
        "scene move 300 200",
        "scene key down 32 1",
        "scene key up 32 0",
        "scene left down 10 100",
        "scene left up 11 101",
        "scene right down 13 103",
        "scene right up 14 104",
        "scene wheel up 15 105",
        "scene wheel down 16 106",
    };
    EXPECT_EQ(expected, journal);
}

TEST_F(EventPumpTest, AltF4StopsThePumpAndLeavesTheRestQueued)
{
    for (SDLMod alt : {KMOD_LALT, KMOD_RALT, static_cast<SDLMod>(KMOD_LALT | KMOD_LCTRL)}) {
        journal.clear();
        PushKey(SDL_KEYDOWN, SDLK_a, KMOD_NONE);
        PushKey(SDL_KEYDOWN, SDLK_F4, alt);
        PushKey(SDL_KEYDOWN, SDLK_b, KMOD_NONE);

        EXPECT_FALSE(PumpEvents()) << alt;
        EXPECT_EQ(std::vector<std::string>{"scene key down 97 0"}, journal) << alt;
        EXPECT_TRUE(Globals.FullScreen) << "Alt+F4 does not toggle the mode";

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
    EXPECT_EQ(screenBefore, SDL_GetVideoSurface());

    PushKey(SDL_KEYDOWN, SDLK_F4, KMOD_LSHIFT);
    EXPECT_TRUE(PumpEvents());
    EXPECT_TRUE(Globals.FullScreen);
}

TEST_F(EventPumpTest, ActivationFollowsFocusButIgnoresPointerFocus)
{
    PushActive(SDL_APPMOUSEFOCUS, 0);
    EXPECT_TRUE(PumpEvents());
    EXPECT_TRUE(journal.empty());
    EXPECT_FALSE(AppInactive);

    PushActive(SDL_APPINPUTFOCUS, 0);
    EXPECT_TRUE(PumpEvents());
    EXPECT_TRUE(AppInactive);

    PushActive(SDL_APPACTIVE, 1);
    EXPECT_TRUE(PumpEvents());
    EXPECT_FALSE(AppInactive);
    EXPECT_EQ((std::vector<std::string>{"scene activate 0", "scene activate 1"}), journal);
}

TEST_F(EventPumpTest, PressInTheTopStripStartsAWindowDragThatReleaseEnds)
{
    PushButton(SDL_MOUSEBUTTONDOWN, 1, 50, 16);
    EXPECT_TRUE(PumpEvents());
    EXPECT_FALSE(WindowDrag);

    PushButton(SDL_MOUSEBUTTONDOWN, 1, 50, 15);
    EXPECT_TRUE(PumpEvents());
    EXPECT_TRUE(WindowDrag);
    EXPECT_EQ("scene left down 50 15", journal.back());

    PushButton(SDL_MOUSEBUTTONUP, 3, 50, 15);
    EXPECT_TRUE(PumpEvents());
    EXPECT_TRUE(WindowDrag);

    PushButton(SDL_MOUSEBUTTONUP, 1, 50, 100);
    EXPECT_TRUE(PumpEvents());
    EXPECT_FALSE(WindowDrag);
}

TEST_F(EventPumpTest, TheSystemsQuitRequestActsAsAltF4)
{
    SDL_Event quit = {};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    PushKey(SDL_KEYDOWN, SDLK_a, KMOD_NONE);
    EXPECT_FALSE(PumpEvents());
    EXPECT_TRUE(journal.empty());
    EXPECT_TRUE(PumpEvents());
    EXPECT_EQ(std::vector<std::string>{"scene key down 97 0"}, journal);
}

TEST_F(EventPumpTest, EventsWithoutAScenePassHarmlessly)
{
    CurrentScene = nullptr;
    PushKey(SDL_KEYDOWN, SDLK_F4, KMOD_NONE);
    PushButton(SDL_MOUSEBUTTONDOWN, 1, 5, 5);
    PushActive(SDL_APPINPUTFOCUS, 0);
    SDL_Event expose = {};
    expose.type = SDL_VIDEOEXPOSE;
    SDL_PushEvent(&expose);
    EXPECT_TRUE(PumpEvents());
    EXPECT_FALSE(Globals.FullScreen);
    EXPECT_TRUE(AppInactive);
    EXPECT_TRUE(journal.empty());
}
