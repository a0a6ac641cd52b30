#include "scene/LEngine.h"

#include <gtest/gtest.h>
#include <SDL/SDL.h>

// The shell may show the 320x240 game screen enlarged on a larger display:
// dialogs centre on the screen their scenes draw into, not on the display.
TEST(CentreOn, CentresOnTheGameScreenWhenTheDisplayIsLarger)
{
    ASSERT_EQ(0, SDL_InitSubSystem(SDL_INIT_VIDEO));
    ASSERT_NE(nullptr, SDL_SetVideoMode(1280, 960, 32, SDL_SWSURFACE));
    SDL_Surface *screen = SDL_CreateRGBSurface(SDL_SWSURFACE, 320, 240, 32, 0xff0000, 0xff00, 0xff, 0);
    ASSERT_NE(nullptr, screen);
    {
        LEngine dialog(screen, 0, 0, 160, 100, false);
        dialog.CentreOn(nullptr);
        EXPECT_EQ(80, dialog.x);
        EXPECT_EQ(70, dialog.y);

        LEngine window(screen, 0, 0, 320, 240, false);
        window.CentreOn(nullptr);
        EXPECT_EQ(0, window.x);
        EXPECT_EQ(0, window.y);
    }
    SDL_FreeSurface(screen);
}
