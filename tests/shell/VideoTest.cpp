/*
 * Checks how the game's fixed-size screen reaches a display of another size: the mode set-up, the
 * whole-number enlargement, the black borders, the window's position and the switch between window
 * and full screen. Tests state a desktop size first and then call InitVideoMode, because the
 * geometry is worked out from that size. The picture tests paint a known pattern on the screen,
 * present it and compare the display pixel by pixel. Globals, Program and the video mode are
 * shared by the whole process, so the fixture resets the settings and the mode around each test.
 */
#include "ShellTestSupport.h"

#include "shell/Video.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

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
        // The mode is reset while SDL is still running, before SDL_Quit takes its surfaces away.
        ResetVideoModeForTests();
        SDL_Quit();
        Globals = GlobalSettings();
    }
};

} // namespace

TEST_F(VideoTest, SetsTheScreenOnceAndAsksForARedraw)
{
    ASSERT_TRUE(InitVideoMode());
    ASSERT_NE(nullptr, Program.screenSurface);
    EXPECT_EQ(ScreenWidth, Program.screenSurface->w);
    EXPECT_EQ(ScreenHeight, Program.screenSurface->h);
    EXPECT_TRUE(Program.redrawAll);
    EXPECT_TRUE(Globals.FullScreen) << "the dummy display accepts full screen";

    SDL_Surface *first = Program.screenSurface;
    // Cleared by hand so that the second InitVideoMode would be caught if it set the mode, and
    // with it the flag, again.
    Program.redrawAll = false;
    EXPECT_TRUE(InitVideoMode());
    EXPECT_EQ(first, Program.screenSurface);
    EXPECT_FALSE(Program.redrawAll);
}

TEST_F(VideoTest, PlacingTheWindowCentresAnUnsetOrOffScreenPosition)
{
    // The window on this desktop is the screen enlarged twice, 640x480.
    SetDesktopSizeForTests(1366, 768);
    ASSERT_TRUE(InitVideoMode());
    const int w = DesktopWidth();
    const int h = DesktopHeight();
    ASSERT_EQ(1366, w);
    // Gives 363, and 144 for the height below.
    const int centreX = (1366 - 640) / 2;
    const int centreY = (768 - 480) / 2;
    struct Case {
        int x, y;
        int expectX, expectY;
    };
    // The two coordinates are judged as a pair: 5,-1 is centred in both, so the valid 5 is lost. A
    // value of -1 means unset, yet other negative values such as -7 are real positions. At x -640
    // the 640 wide window ends just left of the desktop, while -639 leaves one column; at y -32
    // the strip is gone, while -31 leaves one row. The INT_MIN and INT_MAX case guards the sums
    // against overflow.
    const Case cases[] = {
        {-1, -1, centreX, centreY},
        {5, -1, centreX, centreY},
        {w, 0, centreX, centreY},
        {0, h, centreX, centreY},
        {0, 0, 0, 0},
        {w - 1, h - 1, w - 1, h - 1},
        {-7, 3, -7, 3},
        // Some of the top strip (32 rows at this size) must stay on the
        // desktop for the player to take the window again.
        {-5000, -5000, centreX, centreY},
        {-640, 3, centreX, centreY},
        {-639, 3, -639, 3},
        {5, -32, centreX, centreY},
        {5, -31, 5, -31},
        {INT_MIN, INT_MAX, centreX, centreY},
    };
    for (const Case &c : cases) {
        // PlaceMainWindow reads its input from these settings and writes its answer back to them,
        // so both are set anew for each case.
        Globals.MainWindowPosX = c.x;
        Globals.MainWindowPosY = c.y;
        PlaceMainWindow();
        EXPECT_EQ(c.expectX, Globals.MainWindowPosX) << c.x << "," << c.y;
        EXPECT_EQ(c.expectY, Globals.MainWindowPosY) << c.x << "," << c.y;
    }
}

TEST_F(VideoTest, AnUnknownDesktopKeepsTheStoredWindowPosition)
{
    // A size of 0 by 0 stands for a desktop that could not be measured. With nothing to centre on,
    // even the unset -1 and the far-off 5000 must stay as they are.
    SetDesktopSizeForTests(0, 0);
    ASSERT_TRUE(InitVideoMode());
    ASSERT_EQ(0, DesktopWidth());
    Globals.MainWindowPosX = -1;
    Globals.MainWindowPosY = 5000;
    PlaceMainWindow();
    EXPECT_EQ(-1, Globals.MainWindowPosX);
    EXPECT_EQ(5000, Globals.MainWindowPosY);
}

TEST_F(VideoTest, NoWindowCanBeFoundButTheCaptionIsSet)
{
    ASSERT_TRUE(InitVideoMode());
    // The dummy driver opens no window of the system, so there is none to find.
    EXPECT_EQ(nullptr, FindMainWindow());
    char *title = nullptr;
    char *icon = nullptr;
    // The strings belong to SDL and must not be freed.
    SDL_WM_GetCaption(&title, &icon);
    ASSERT_NE(nullptr, title);
    EXPECT_STREQ("RainbowDrops", title);
    // Has no expectation of its own: the call only has to return when there is no window to move.
    MoveMainWindow(10, 10, 320, 240);
}

namespace {

// Every pixel of the screen, each a different byte value pattern.
void PaintScreen(SDL_Surface *screen, int seed)
{
    SDL_LockSurface(screen);
    const int bpp = screen->format->BytesPerPixel;
    for (int y = 0; y < screen->h; ++y) {
        Uint8 *row = static_cast<Uint8 *>(screen->pixels) + y * screen->pitch;
        // The lowest bit is set in each byte, so no painted pixel can equal the black border. At x
        // 1, y 1 and seed 0 the sum 20 becomes 21. Seeds 0 and 99 give different bytes at every
        // position, which lets the test tell old picture from new.
        for (int x = 0; x < screen->w * bpp; ++x)
            row[x] = static_cast<Uint8>(x * 7 + y * 13 + seed) | 1;
    }
    SDL_UnlockSurface(screen);
}

// Compares raw bytes with the pixel size of a, so both surfaces must have the same pixel format.
bool SameBytes(SDL_Surface *a, int ax, int ay, SDL_Surface *b, int bx, int by)
{
    const int bpp = a->format->BytesPerPixel;
    const Uint8 *pa = static_cast<const Uint8 *>(a->pixels) + ay * a->pitch + ax * bpp;
    const Uint8 *pb = static_cast<const Uint8 *>(b->pixels) + by * b->pitch + bx * bpp;
    return std::memcmp(pa, pb, static_cast<size_t>(bpp)) == 0;
}

// Counts the display pixels that are not what the screen, enlarged by the
// current geometry, or the black border puts there. Pixels of screen
// positions for which stale(x, y) holds must keep their old bytes, which
// the caller passes as a copy of the screen.
template <class Stale> int DisplayMismatches(SDL_Surface *screen, SDL_Surface *old, Stale stale)
{
    SDL_Surface *display = DisplaySurface();
    const DisplayGeometry &g = CurrentDisplayGeometry();
    const Uint32 black = SDL_MapRGB(display->format, 0, 0, 0);
    const int bpp = display->format->BytesPerPixel;
    int mismatches = 0;
    SDL_LockSurface(display);
    for (int y = 0; y < display->h; ++y) {
        for (int x = 0; x < display->w; ++x) {
            const int sx = (x - g.offsetX) / g.scale;
            const int sy = (y - g.offsetY) / g.scale;
            // The left and top borders are tested on x and y because division rounds towards zero:
            // with offset 203 and scale 3, x 202 gives -1 / 3 = 0, which looks like column 0. On
            // the right, x 1162 gives 319 and is inside, while 1163 gives 320 and is border.
            const bool inside = x >= g.offsetX && y >= g.offsetY && sx < ScreenWidth && sy < ScreenHeight;
            bool good;
            if (!inside) {
                Uint32 value = 0;
                std::memcpy(&value, static_cast<Uint8 *>(display->pixels) + y * display->pitch + x * bpp,
                            static_cast<size_t>(bpp));
                good = value == black;
            } else {
                // Stale positions are compared with the old picture, which proves that the display
                // was left alone there.
                good = SameBytes(display, x, y, stale(sx, sy) ? old : screen, sx, sy);
            }
            // Every mismatch is counted but only the first three are reported, so a wholly wrong
            // picture doesn't flood the log.
            if (!good && ++mismatches <= 3)
                ADD_FAILURE() << "display pixel " << x << "," << y;
        }
    }
    SDL_UnlockSurface(display);
    return mismatches;
}

// For a full present: no position is stale, so the second surface is not looked at and the screen
// itself can fill its place.
int DisplayMismatches(SDL_Surface *screen)
{
    return DisplayMismatches(screen, screen, [](int, int) { return false; });
}

// Sets a variable for one block. The end of the block removes it instead of restoring an earlier
// value, and the name is kept as a pointer, so its text must outlive the object.
class EnvironmentValue {
public:
    EnvironmentValue(const char *name, const char *value)
        : name(name)
    {
        setenv(name, value, 1);
    }
    ~EnvironmentValue() { unsetenv(name); }

private:
    const char *name;
};

} // namespace

TEST_F(VideoTest, FullScreenEnlargesTheScreenOntoTheDesktopWithBlackBorders)
{
    SetDesktopSizeForTests(1366, 768);
    ASSERT_TRUE(InitVideoMode());
    SDL_Surface *display = DisplaySurface();
    ASSERT_NE(nullptr, display);
    EXPECT_EQ(display, SDL_GetVideoSurface());
    EXPECT_EQ(1366, display->w);
    EXPECT_EQ(768, display->h);
    ASSERT_NE(nullptr, Program.screenSurface);
    EXPECT_NE(display, Program.screenSurface);
    EXPECT_EQ(ScreenWidth, Program.screenSurface->w);
    EXPECT_EQ(ScreenHeight, Program.screenSurface->h);
    EXPECT_EQ(display->format->BitsPerPixel, Program.screenSurface->format->BitsPerPixel);
    // The height decides: 1366 / 320 gives 4 but 768 / 240 gives 3. The picture is then 960x720,
    // which leaves (1366 - 960) / 2 = 203 and (768 - 720) / 2 = 24 as borders.
    EXPECT_EQ(3, CurrentDisplayGeometry().scale);
    EXPECT_EQ(203, CurrentDisplayGeometry().offsetX);
    EXPECT_EQ(24, CurrentDisplayGeometry().offsetY);
    EXPECT_TRUE(Globals.FullScreen);

    // White first, so the borders pass only if presenting really paints them black.
    SDL_FillRect(display, nullptr, SDL_MapRGB(display->format, 255, 255, 255));
    PaintScreen(Program.screenSurface, 0);
    PresentWholeScreen();
    EXPECT_EQ(0, DisplayMismatches(Program.screenSurface));

    // Only the rectangles handed over change on the display.
    SDL_Surface *old = SDL_ConvertSurface(Program.screenSurface, Program.screenSurface->format, SDL_SWSURFACE);
    // This copy holds the picture now on the display; it must be taken before the screen is
    // painted again.
    ASSERT_NE(nullptr, old);
    PaintScreen(Program.screenSurface, 99);
    // The first touches the top left corner, the second ends exactly at the far edges (300 + 20 =
    // 320, 200 + 40 = 240), and the third is one pixel, which covers 3x3 on the display.
    const SDL_Rect rects[] = {{0, 0, 10, 5}, {300, 200, 20, 40}, {150, 100, 1, 1}};
    PresentScreenRects(rects, 3);
    // Right and lower edges are exclusive, as in SDL: the first rectangle covers columns 0 to 9.
    auto stale = [&rects](int x, int y) {
        for (const SDL_Rect &r : rects) {
            if (x >= r.x && y >= r.y && x < r.x + r.w && y < r.y + r.h)
                return false;
        }
        return true;
    };
    EXPECT_EQ(0, DisplayMismatches(Program.screenSurface, old, stale));
    SDL_FreeSurface(old);
}

TEST_F(VideoTest, AltEnterSwitchKeepsTheScreenAndStoresTheChoice)
{
    SetDesktopSizeForTests(1920, 1080);
    ASSERT_TRUE(InitVideoMode());
    SDL_Surface *screen = Program.screenSurface;
    PaintScreen(screen, 5);
    PresentWholeScreen();

    ASSERT_TRUE(ToggleFullScreen());
    EXPECT_FALSE(Globals.FullScreen);
    // The address itself must survive the switch, so that pointers to the screen taken earlier
    // stay good; only the display surface may be replaced.
    EXPECT_EQ(screen, Program.screenSurface);
    ASSERT_NE(nullptr, DisplaySurface());
    EXPECT_EQ(1280, DisplaySurface()->w);
    EXPECT_EQ(960, DisplaySurface()->h);
    EXPECT_EQ(4, CurrentDisplayGeometry().scale);
    EXPECT_EQ(0, CurrentDisplayGeometry().offsetX);
    EXPECT_EQ(0, DisplayMismatches(screen)) << "the new display shows the picture at once";
    // Leaving full screen also places the window, here at 320 and 60.
    EXPECT_EQ((1920 - 1280) / 2, Globals.MainWindowPosX);
    EXPECT_EQ((1080 - 960) / 2, Globals.MainWindowPosY);

    ASSERT_TRUE(ToggleFullScreen());
    EXPECT_TRUE(Globals.FullScreen);
    EXPECT_EQ(screen, Program.screenSurface);
    EXPECT_EQ(1920, DisplaySurface()->w);
    // The scale of 4 makes the picture 1280 wide, so (1920 - 1280) / 2 = 320 is left on each side.
    EXPECT_EQ(320, CurrentDisplayGeometry().offsetX);
    EXPECT_EQ(0, DisplayMismatches(screen));
    EXPECT_FALSE(DisplayLost());
}

TEST_F(VideoTest, AStoredWindowChoiceOpensAWindowCentredWhenUnsetOrOffTheDesktop)
{
    // One value is the unset mark, the other lies far off the desktop; both must lead to the same
    // centred window.
    for (int stored : {-1, -5000}) {
        // Needed in each round, because InitVideoMode keeps an existing screen and would not open
        // a window for the second value. The desktop size is given again after the reset.
        ResetVideoModeForTests();
        SetDesktopSizeForTests(1366, 768);
        Globals.FullScreen = false;
        Globals.MainWindowPosX = stored;
        Globals.MainWindowPosY = stored;
        ASSERT_TRUE(InitVideoMode());
        EXPECT_FALSE(Globals.FullScreen);
        ASSERT_NE(nullptr, DisplaySurface());
        EXPECT_EQ(640, DisplaySurface()->w);
        EXPECT_EQ(480, DisplaySurface()->h);
        EXPECT_EQ(0u, DisplaySurface()->flags & SDL_FULLSCREEN);
        // (1366 - 640) / 2 = 363 and (768 - 480) / 2 = 144.
        EXPECT_EQ(363, Globals.MainWindowPosX) << stored;
        EXPECT_EQ(144, Globals.MainWindowPosY) << stored;
    }
}

TEST_F(VideoTest, TheScaleVariableForcesAFactorAndANonsenseValueIsIgnored)
{
    SetDesktopSizeForTests(1366, 768);
    {
        // Must be in place before InitVideoMode, which looks at it when choosing the scale. The
        // inner block removes it before the second half starts.
        EnvironmentValue forced(ScaleVariable, "2");
        ASSERT_TRUE(InitVideoMode());
        EXPECT_EQ(2, CurrentDisplayGeometry().scale);
        // Twice 320x240 is 640x480, so the borders on this desktop are 363 and 144 instead of the
        // 203 and 24 of scale 3.
        EXPECT_EQ(363, CurrentDisplayGeometry().offsetX);
        EXPECT_EQ(144, CurrentDisplayGeometry().offsetY);
    }
    ResetVideoModeForTests();
    SetDesktopSizeForTests(1366, 768);
    {
        // The command line's rule: digits only, so a sign is nonsense too.
        EnvironmentValue nonsense(ScaleVariable, "+2");
        ::testing::internal::CaptureStderr();
        ASSERT_TRUE(InitVideoMode());
        const std::string log = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(std::string::npos, log.find("Ignoring RAINBOWDROPS_SCALE=+2")) << log;
        // Back to the factor that fits the desktop, the same 3 as without the variable.
        EXPECT_EQ(3, CurrentDisplayGeometry().scale);
    }
}
