#include "ShellTestSupport.h"

#include "shell/Video.h"

#include <gtest/gtest.h>

namespace {

class VideoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        shelltest::UseDummyDrivers();
        Globals = GlobalSettings();
        ResetVideoModeForTests();
        ASSERT_EQ(0, SDL_Init(SDL_INIT_VIDEO));
    }
    void TearDown() override
    {
        ResetVideoModeForTests();
        SDL_Quit();
        Globals = GlobalSettings();
    }
};

}

TEST_F(VideoTest, SetsTheScreenOnceAndAsksForARedraw)
{
    ASSERT_TRUE(InitVideoMode());
    ASSERT_NE(nullptr, ScreenSurface);
    EXPECT_EQ(ScreenWidth, ScreenSurface->w);
    EXPECT_EQ(ScreenHeight, ScreenSurface->h);
    EXPECT_TRUE(RedrawAll);
    EXPECT_TRUE(Globals.FullScreen) << "the dummy display accepts full screen";

    SDL_Surface *first = ScreenSurface;
    RedrawAll = false;
    EXPECT_TRUE(InitVideoMode());
    EXPECT_EQ(first, ScreenSurface);
    EXPECT_FALSE(RedrawAll);
}

TEST_F(VideoTest, PlacingTheWindowCentresAnUnsetOrOffScreenPosition)
{
    ASSERT_TRUE(InitVideoMode());
    const SDL_VideoInfo *info = SDL_GetVideoInfo();
    ASSERT_NE(nullptr, info);
    const int w = info->current_w;
    const int h = info->current_h;
    struct Case {
        int x, y;
        int expectX, expectY;
    };
    const Case cases[] = {
        {-1, -1, (w - 320) / 2, (h - 240) / 2},
        {5, -1, (w - 320) / 2, (h - 240) / 2},
        {w, 0, (w - 320) / 2, (h - 240) / 2},
        {0, h, (w - 320) / 2, (h - 240) / 2},
        {0, 0, 0, 0},
        {w - 1, h - 1, w - 1, h - 1},
        {-7, 3, -7, 3},
    };
    for (const Case &c : cases) {
        Globals.MainWindowPosX = c.x;
        Globals.MainWindowPosY = c.y;
        PlaceMainWindow();
        EXPECT_EQ(c.expectX, Globals.MainWindowPosX) << c.x << "," << c.y;
        EXPECT_EQ(c.expectY, Globals.MainWindowPosY) << c.x << "," << c.y;
    }
}

TEST_F(VideoTest, NoWindowCanBeFoundButTheCaptionIsSet)
{
    ASSERT_TRUE(InitVideoMode());
    EXPECT_EQ(nullptr, FindMainWindow());
    char *title = nullptr;
    char *icon = nullptr;
    SDL_WM_GetCaption(&title, &icon);
    ASSERT_NE(nullptr, title);
    EXPECT_STREQ("RainbowDrops", title);
    MoveMainWindow(10, 10, 320, 240);
}
