// The shell's display for the page: the game's 320x240 screen is the
// media layer's display surface itself; the page enlarges the canvas, so
// there is no scaling, no window to place and no pointer to map here.
#include "shell/Video.h"

#include "base/Log.h"
#include "BuildConfig.h"
#include "web/media/PageBridge.h"

#include <string>

namespace {

// What the video code keeps for the whole run.
struct VideoContext {
    bool modeSet = false;
    std::string captionNote;
};

VideoContext video;

void ApplyCaption()
{
    const std::string caption = std::string(build::AppTitle) + video.captionNote;
    SDL_WM_SetCaption(caption.c_str(), build::AppTitle);
}

} // namespace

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
    if (video.modeSet)
        return true;
    video.modeSet = true;
    Program.screenSurface = SDL_SetVideoMode(ScreenWidth, ScreenHeight, 32, SDL_SWSURFACE);
    if (!Program.screenSurface) {
        logs::Outf("Unable to set video mode: %s\n", SDL_GetError());
        return false;
    }
    SDL_FillRect(Program.screenSurface, nullptr, 0);
    Program.redrawAll = true;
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
    if (Program.screenSurface && count > 0)
        SDL_UpdateRects(Program.screenSurface, count, const_cast<SDL_Rect *>(rects));
}

void PresentWholeScreen()
{
    if (Program.screenSurface)
        SDL_Flip(Program.screenSurface);
}

void PlaceMainWindow()
{
}

void SetCaptionNote(const char *note)
{
    video.captionNote = note ? note : "";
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
    video.modeSet = false;
    Program.screenSurface = nullptr;
    Program.redrawAll = false;
}

void SetDesktopSizeForTests(int, int)
{
}
