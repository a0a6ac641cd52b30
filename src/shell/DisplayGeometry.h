#pragma once

// Where the 320x240 game screen sits on the real display: every game pixel
// becomes a scale x scale block, the picture starts at (offsetX, offsetY)
// and the rest of the display is black border.
struct DisplayGeometry {
    int scale = 1;
    int width = 0; // display surface size to ask for
    int height = 0;
    int offsetX = 0;
    int offsetY = 0;
};

// Largest factors handed out; beyond this a screen surface would be absurd.
constexpr int MaxDisplayScale = 16;

// The largest whole factor whose picture fits a full-screen display of
// deskW x deskH; at least 1.
int FullScreenScale(int deskW, int deskH);

// The largest whole factor whose window leaves about a tenth of the desktop
// free in each direction; at least 1.
int WindowScale(int deskW, int deskH);

// The display mode for full screen or a window on a desktop of deskW x
// deskH (either 0 or less when unknown). forcedScale > 0 takes the place
// of the chosen factor; a full-screen display then grows when the forced
// picture does not fit the desktop. Full screen on an unknown desktop is the
// bare picture size.
DisplayGeometry ChooseDisplayGeometry(bool fullScreen, int deskW, int deskH, int forcedScale);

// The factor a player forces with text such as "3" (the --scale option and
// the scale variable alike): a whole number from 1 to MaxDisplayScale
// written in decimal digits only, without sign, spaces or leading zeros.
// 0 for anything else.
int ParseScaleText(const char *text);

// Maps a display position back to the game screen. False (and x, y
// untouched) when it lies on the border outside the picture.
bool DisplayToScreen(const DisplayGeometry &geometry, int displayX, int displayY, int &x, int &y);

// As DisplayToScreen, but a position on the border is pulled to the nearest
// screen pixel instead (for motion and releases, whose scene must see the
// pointer leave a control).
void DisplayToScreenClamped(const DisplayGeometry &geometry, int displayX, int displayY, int &x, int &y);

// True when some of the window's top strip, its first stripRows screen rows
// enlarged, lies on a desktop of deskW x deskH with the window's corner at
// (x, y): the player can still take the strip there and drag the window.
bool TopStripOnDesktop(const DisplayGeometry &window, int stripRows, int x, int y, int deskW, int deskH);
