#include "shell/Video.h"

#include "base/Globals.h"
#include "base/Log.h"
#include "BuildConfig.h"

SDL_Surface *ScreenSurface = nullptr;
bool RedrawAll = false;

namespace {
bool videoModeSet = false;
}

bool InitVideoMode()
{
    if (videoModeSet)
        return true;
    videoModeSet = true;

    const SDL_VideoInfo *info = SDL_GetVideoInfo();
    int bpp = info && info->vfmt ? info->vfmt->BitsPerPixel : 32;

    ScreenSurface = SDL_SetVideoMode(ScreenWidth, ScreenHeight, 0, SDL_FULLSCREEN);
    if (!ScreenSurface) {
        logs::Outf("Unable to set video mode: %s\n", SDL_GetError());
        Globals.FullScreen = false;
        ScreenSurface = SDL_SetVideoMode(ScreenWidth, ScreenHeight, bpp, SDL_NOFRAME);
        if (!ScreenSurface) {
            logs::Outf("Second probe. Unable to set video mode: %s\n", SDL_GetError());
            return false;
        }
        PlaceMainWindow();
    }
    RedrawAll = true;
    return true;
}

void PlaceMainWindow()
{
    const SDL_VideoInfo *info = SDL_GetVideoInfo();
    int w = info ? info->current_w : -1;
    int h = info ? info->current_h : -1;
    if (w != -1 && h != -1) {
        bool keep = Globals.MainWindowPosX != -1 && Globals.MainWindowPosY != -1
                    && Globals.MainWindowPosX < w && Globals.MainWindowPosY < h;
        if (!keep) {
            Globals.MainWindowPosX = (w - ScreenWidth) / 2;
            Globals.MainWindowPosY = (h - ScreenHeight) / 2;
        }
    }
    MoveMainWindow(Globals.MainWindowPosX, Globals.MainWindowPosY, ScreenWidth, ScreenHeight);
}

void *FindMainWindow()
{
    SDL_WM_SetCaption(build::AppTitle, build::AppTitle);
    return nullptr;
}

void MoveMainWindow(int, int, int, int)
{
    if (!FindMainWindow())
        return;
}

void ResetVideoModeForTests()
{
    videoModeSet = false;
    ScreenSurface = nullptr;
    RedrawAll = false;
}
