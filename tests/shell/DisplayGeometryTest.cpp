/*
 * Checks the arithmetic that fits the 320x240 screen onto a desktop and maps pointer positions
 * back. ChooseDisplayGeometry takes the kind of display, the desktop size and a forced scale,
 * where 0 means none, and gives the scale, the size of the mode and the offset of the picture in
 * it. ParseScaleText uses the same 0 for text it refuses. The pointer test feeds a chosen geometry
 * to the two mapping functions, which undo the offset and the scale.
 */
#include "shell/DisplayGeometry.h"

#include <gtest/gtest.h>

namespace {

void ExpectGeometry(const DisplayGeometry &expected, const DisplayGeometry &actual)
{
    EXPECT_EQ(expected.scale, actual.scale);
    EXPECT_EQ(expected.width, actual.width);
    EXPECT_EQ(expected.height, actual.height);
    EXPECT_EQ(expected.offsetX, actual.offsetX);
    EXPECT_EQ(expected.offsetY, actual.offsetY);
}

} // namespace

// The scale is the smaller of the whole quotients: 1366x768 gives 4 across and 3 down, so 3. The
// picture is then 960x720, and half of what is left over makes the offsets 203 and 24. An odd
// remainder rounds down, as in 639 - 320 = 319, which gives 159.
TEST(DisplayGeometry, FullScreenTakesTheDesktopAndCentresTheLargestWholeScale)
{
    struct Case {
        int deskW, deskH;
        DisplayGeometry expected; // scale, width, height, offsetX, offsetY
    };
    const Case cases[] = {
        {320, 240, {1, 320, 240, 0, 0}},       {640, 480, {2, 640, 480, 0, 0}},
        {1366, 768, {3, 1366, 768, 203, 24}},  {1920, 1080, {4, 1920, 1080, 320, 60}},
        {3840, 2160, {9, 3840, 2160, 480, 0}}, {1280, 960, {4, 1280, 960, 0, 0}},
        {800, 600, {2, 800, 600, 80, 60}},     {639, 479, {1, 639, 479, 159, 119}}, // just short of 2
        {300, 200, {1, 320, 240, 0, 0}}, // smaller than the screen: the mode grows
        {0, 0, {1, 320, 240, 0, 0}},     // unknown desktop: the bare screen
        {-1, -1, {1, 320, 240, 0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.deskW << "x" << c.deskH);
        ExpectGeometry(c.expected, ChooseDisplayGeometry(true, c.deskW, c.deskH, 0));
        EXPECT_EQ(c.expected.scale, FullScreenScale(c.deskW, c.deskH));
    }
}

// The picture may take at most nine tenths of the desktop each way. For 1920x1080 the height limit
// is 972 rows, so scale 4 with 960 just fits. Scale 1 is the floor even where it leaves no margin.
TEST(DisplayGeometry, AWindowLeavesATenthOfTheDesktopFree)
{
    struct Case {
        int deskW, deskH;
        int scale;
    };
    const Case cases[] = {
        {320, 240, 1},  // no room for a margin: still the bare screen
        {640, 480, 1},  // 2 would fill the desktop
        {1366, 768, 2}, // 3 would leave 48 of 768 rows
        {1920, 1080, 4}, {3840, 2160, 8}, {1280, 960, 3}, {0, 0, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.deskW << "x" << c.deskH);
        const DisplayGeometry window = ChooseDisplayGeometry(false, c.deskW, c.deskH, 0);
        // A window is exactly as large as the scaled picture, so it has no border and its offsets
        // are 0.
        ExpectGeometry({c.scale, 320 * c.scale, 240 * c.scale, 0, 0}, window);
        EXPECT_EQ(c.scale, WindowScale(c.deskW, c.deskH));
        // Desktops that are unknown or no wider than the screen get scale 1 regardless, and the
        // margin cannot hold there.
        if (c.deskW > 320) {
            EXPECT_LE(window.width * 10, c.deskW * 9);
            EXPECT_LE(window.height * 10, c.deskH * 9);
        }
    }
}

// A forced scale ignores the window's margin: 6 gives 1440 rows on a desktop of 1080. Full screen
// keeps the desktop's size while the picture fits and otherwise takes the picture's own, so 5 on
// 1366x768 becomes 1600x1200. A scale of 99 is cut to MaxDisplayScale.
TEST(DisplayGeometry, AForcedScaleWinsAndGrowsAFullScreenThatCannotHoldIt)
{
    ExpectGeometry({3, 1920, 1080, 480, 180}, ChooseDisplayGeometry(true, 1920, 1080, 3));
    ExpectGeometry({5, 1600, 1200, 0, 0}, ChooseDisplayGeometry(true, 1366, 768, 5));
    ExpectGeometry({1, 1920, 1080, 800, 420}, ChooseDisplayGeometry(true, 1920, 1080, 1));
    ExpectGeometry({6, 1920, 1440, 0, 0}, ChooseDisplayGeometry(false, 1920, 1080, 6));
    ExpectGeometry({2, 640, 480, 0, 0}, ChooseDisplayGeometry(true, 0, 0, 2));
    ExpectGeometry({MaxDisplayScale, 320 * MaxDisplayScale, 240 * MaxDisplayScale, 0, 0},
                   ChooseDisplayGeometry(false, 0, 0, 99));
}

// Refused text is never cut or clamped into range: 17 gives 0 and not 16, and a number too long
// for an int gives 0 as well.
TEST(DisplayGeometry, ScaleTextIsAPlainWholeNumberInRangeOrNothing)
{
    struct Case {
        const char *text;
        int scale;
    };
    const Case cases[] = {
        {"3", 3},
        {"1", 1},
        {"16", 16},
        {"10", 10},
        {nullptr, 0},
        {"", 0},
        {"0", 0},
        {"17", 0},
        {"-2", 0},
        {"2x", 0},
        {"2.5", 0},
        {"four", 0},
        {"99999999999999999999999", 0},
        // Digits only: no sign, no spaces, no leading zero.
        {" 4", 0},
        {"4 ", 0},
        {"\t4", 0},
        {"4\n", 0},
        {"+2", 0},
        {"02", 0},
        {"00", 0},
        {"1 6", 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.scale, ParseScaleText(c.text)) << (c.text ? c.text : "(null)");
}

// At scale 4 from (320, 60), column 1599 maps to 1279 / 4 = 319 and column 1600 is the first one
// outside. Column 319 needs its own check, because -1 / 4 is 0 in C++ and would pass for the first
// column.
TEST(DisplayGeometry, PointerPositionsMapBackToTheScreenAndTheBorderIsOutside)
{
    const DisplayGeometry geometry = ChooseDisplayGeometry(true, 1920, 1080, 0); // x4 at (320, 60)
    struct Case {
        int displayX, displayY;
        bool inside;
        int x, y; // mapped, when inside
        int clampX, clampY;
    };
    const Case cases[] = {
        {320, 60, true, 0, 0, 0, 0},        {323, 63, true, 0, 0, 0, 0},
        {324, 64, true, 1, 1, 1, 1},        {1599, 1019, true, 319, 239, 319, 239},
        {1600, 500, false, 0, 0, 319, 110}, {319, 60, false, 0, 0, 0, 0},
        {800, 59, false, 0, 0, 120, 0},     {800, 1020, false, 0, 0, 120, 239},
        {0, 0, false, 0, 0, 0, 0},          {1919, 1079, false, 0, 0, 319, 239},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.displayX << "," << c.displayY);
        // A value that no mapping gives, to show that DisplayToScreen leaves both outputs
        // untouched when the position is outside.
        int x = -7;
        int y = -7;
        EXPECT_EQ(c.inside, DisplayToScreen(geometry, c.displayX, c.displayY, x, y));
        EXPECT_EQ(c.inside ? c.x : -7, x);
        EXPECT_EQ(c.inside ? c.y : -7, y);
        // The clamped form writes both outputs even for the border, each axis on its own: (1600,
        // 500) gives the last column, 319, and row 440 / 4 = 110.
        DisplayToScreenClamped(geometry, c.displayX, c.displayY, x, y);
        EXPECT_EQ(c.clampX, x);
        EXPECT_EQ(c.clampY, y);
    }

    // Without scaling the display is the screen.
    int x = 0;
    int y = 0;
    EXPECT_TRUE(DisplayToScreen(DisplayGeometry{1, 320, 240, 0, 0}, 319, 239, x, y));
    EXPECT_EQ(319, x);
    EXPECT_EQ(239, y);
    // The far edge is exclusive: 320 is one past the last column even though the row is valid.
    EXPECT_FALSE(DisplayToScreen(DisplayGeometry{1, 320, 240, 0, 0}, 320, 0, x, y));
}
