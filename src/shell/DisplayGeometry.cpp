/*
 * Works out how the small game screen is enlarged on a real display, and turns display positions
 * back into game pixels. ChooseDisplayGeometry picks a whole factor, sizes the surface and centres
 * the picture; the two mapping functions undo that by taking off the offset and dividing by the
 * factor. The code is pure arithmetic on its arguments and keeps no state.
 */
#include "shell/DisplayGeometry.h"

#include "shell/Video.h"

#include <algorithm>
#include <cstdlib>

namespace {

// The window keeps nine tenths of the desktop at most.
constexpr int WindowShareTenths = 9;

int Clamp(int value, int low, int high)
{
    return std::min(std::max(value, low), high);
}

} // namespace

int FullScreenScale(int deskW, int deskH)
{
    if (deskW <= 0 || deskH <= 0)
        return 1;
    // The tighter direction decides: 1920x1080 allows 6 across and 4 down, so the factor is 4. A
    // desktop smaller than the screen gives 0 here and is raised to 1.
    return Clamp(std::min(deskW / ScreenWidth, deskH / ScreenHeight), 1, MaxDisplayScale);
}

int WindowScale(int deskW, int deskH)
{
    if (deskW <= 0 || deskH <= 0)
        return 1;
    // In 64 bits: a bogus desktop size must not overflow.
    const long long w = static_cast<long long>(deskW) * WindowShareTenths / (10LL * ScreenWidth);
    const long long h = static_cast<long long>(deskH) * WindowShareTenths / (10LL * ScreenHeight);
    // Limited while still in 64 bits, so the narrowing to int cannot lose anything. For 1280x960
    // both directions give 3.6, cut to 3, where full screen would take 4.
    return static_cast<int>(std::min<long long>(std::max<long long>(std::min(w, h), 1), MaxDisplayScale));
}

DisplayGeometry ChooseDisplayGeometry(bool fullScreen, int deskW, int deskH, int forcedScale)
{
    DisplayGeometry geometry;
    const bool deskKnown = deskW > 0 && deskH > 0;
    if (forcedScale > 0)
        geometry.scale = std::min(forcedScale, MaxDisplayScale);
    else
        geometry.scale = fullScreen ? FullScreenScale(deskW, deskH) : WindowScale(deskW, deskH);

    const int pictureW = ScreenWidth * geometry.scale;
    const int pictureH = ScreenHeight * geometry.scale;
    if (fullScreen && deskKnown) {
        // Never smaller than the picture, which keeps the offsets below from going negative.
        geometry.width = std::max(deskW, pictureW);
        geometry.height = std::max(deskH, pictureH);
    } else {
        geometry.width = pictureW;
        geometry.height = pictureH;
    }
    // At factor 4 on 1920x1080 the picture is 1280x960 and starts at (320, 60).
    geometry.offsetX = (geometry.width - pictureW) / 2;
    geometry.offsetY = (geometry.height - pictureH) / 2;
    return geometry;
}

int ParseScaleText(const char *text)
{
    if (!text || *text < '1' || *text > '9')
        return 0;
    int value = 0;
    for (const char *c = text; *c; ++c) {
        if (*c < '0' || *c > '9')
            return 0;
        value = value * 10 + (*c - '0');
        // Checked after each digit, so a long run of digits is refused before value can overflow.
        if (value > MaxDisplayScale)
            return 0;
    }
    return value;
}

bool DisplayToScreen(const DisplayGeometry &geometry, int displayX, int displayY, int &x, int &y)
{
    const int k = std::max(geometry.scale, 1);
    const int dx = displayX - geometry.offsetX;
    const int dy = displayY - geometry.offsetY;
    // Tested before dividing, because -1 / 4 is 0 and a border position would pass for the first
    // column.
    if (dx < 0 || dy < 0 || dx >= ScreenWidth * k || dy >= ScreenHeight * k)
        return false;
    x = dx / k;
    y = dy / k;
    return true;
}

void DisplayToScreenClamped(const DisplayGeometry &geometry, int displayX, int displayY, int &x, int &y)
{
    const int k = std::max(geometry.scale, 1);
    // The last enlarged pixel is the upper limit: at factor 4 that is 1279, which divides to
    // column 319.
    const int dx = Clamp(displayX - geometry.offsetX, 0, ScreenWidth * k - 1);
    const int dy = Clamp(displayY - geometry.offsetY, 0, ScreenHeight * k - 1);
    x = dx / k;
    y = dy / k;
}

bool TopStripOnDesktop(const DisplayGeometry &window, int stripRows, int x, int y, int deskW, int deskH)
{
    // In 64 bits: a stored position may be any int.
    const long long left = x;
    const long long right = left + window.width;
    const long long top = static_cast<long long>(y) + window.offsetY;
    const long long bottom = top + static_cast<long long>(stripRows) * std::max(window.scale, 1);
    return right > 0 && left < deskW && bottom > 0 && top < deskH;
}
