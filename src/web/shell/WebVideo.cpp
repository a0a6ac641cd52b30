// The shell's display for the page: the game's 320x240 screen is the
// media layer's display surface itself; the page enlarges the canvas, so
// there is no scaling, no window to place and no pointer to map here.
#include "shell/Video.h"

#include "BuildConfig.h"
#include "base/Log.h"
#include "web/media/PageBridge.h"

#include <string>

SDL_Surface *ScreenSurface = nullptr;
bool RedrawAll = false;

namespace {

bool videoModeSet = false;
std::string captionNote;

void ApplyCaption()
{
    const std::string caption = std::string(build::AppTitle) + captionNote;
    SDL_WM_SetCaption(caption.c_str(), build::AppTitle);
}

}

// The page sizes its canvas itself; the scale and the input method are the
// desktop's concerns.
void SetScaleForRun(int)
{
}

void PrepareVideoStart()
{
}

bool InitVideoMode()
{
    if (videoModeSet)
        return true;
    videoModeSet = true;
    ScreenSurface = SDL_SetVideoMode(ScreenWidth, ScreenHeight, 32, SDL_SWSURFACE);
    if (!ScreenSurface) {
        logs::Outf("Unable to set video mode: %s\n", SDL_GetError());
        return false;
    }
    SDL_FillRect(ScreenSurface, nullptr, 0);
    RedrawAll = true;
    return true;
}

bool ToggleFullScreen()
{
    page_fullscreen();
    return true;
}

bool DisplayLost()
{
    return false;
}

// There is no window to drag on a page.
bool ShownFullScreen()
{
    return true;
}

const DisplayGeometry &CurrentDisplayGeometry()
{
    static const DisplayGeometry identity;
    return identity;
}

SDL_Surface *DisplaySurface()
{
    return nullptr;
}

int DesktopWidth()
{
    return 0;
}

int DesktopHeight()
{
    return 0;
}

void PresentScreenRects(const SDL_Rect *rects, int count)
{
    if (ScreenSurface && count > 0)
        SDL_UpdateRects(ScreenSurface, count, const_cast<SDL_Rect *>(rects));
}

void PresentWholeScreen()
{
    if (ScreenSurface)
        SDL_Flip(ScreenSurface);
}

void PlaceMainWindow()
{
}

void SetCaptionNote(const char *note)
{
    captionNote = note ? note : "";
    ApplyCaption();
}

void *FindMainWindow()
{
    ApplyCaption();
    return nullptr;
}

void MoveMainWindow(int, int, int, int)
{
}

bool DesktopPointer(int &, int &)
{
    return false;
}

void ResetVideoModeForTests()
{
    videoModeSet = false;
    ScreenSurface = nullptr;
    RedrawAll = false;
}

void SetDesktopSizeForTests(int, int)
{
}
