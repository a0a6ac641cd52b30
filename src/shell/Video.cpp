#include "shell/Video.h"

#include "base/Globals.h"
#include "base/Log.h"
#include "BuildConfig.h"
#include "shell/EventPump.h"
#include "shell/Scaler.h"

#include <SDL/SDL_syswm.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <string>
#include <vector>

SDL_Surface *ScreenSurface = nullptr;
bool RedrawAll = false;

namespace {

bool videoModeSet = false;
bool displayLost = false;
// The real display; null while the screen surface is the display itself.
SDL_Surface *display = nullptr;
DisplayGeometry geometry;
bool displayFullScreen = false;
int desktopW = 0;
int desktopH = 0;
int forcedScale = 0;
int scaleForRun = 0;
bool testDesktopSet = false;
int testDesktopW = 0;
int testDesktopH = 0;
// The screen converted to the display's format, only when a later mode
// came with a format other than the screen's.
SDL_Surface *staging = nullptr;
// Set when the player placed the window through the media library's own
// variables; the stored position is then not forced on it.
bool playerPlacesWindow = false;
std::vector<SDL_Rect> updateRects;
std::string captionNote;

void ApplyCaption()
{
    const std::string caption = std::string(build::AppTitle) + captionNote;
    SDL_WM_SetCaption(caption.c_str(), build::AppTitle);
}

void MoveTopWindow(int x, int y);

// The desktop as the media library reports it before any mode is set (once
// a mode is set some versions report the mode instead). When it reports no
// size, the largest full-screen mode stands in for it.
void ReadDesktopSize()
{
    desktopW = 0;
    desktopH = 0;
    if (testDesktopSet) {
        if (testDesktopW > 0 && testDesktopH > 0) {
            desktopW = testDesktopW;
            desktopH = testDesktopH;
        }
        return;
    }
    const SDL_VideoInfo *info = SDL_GetVideoInfo();
    if (info && info->current_w > 0 && info->current_h > 0) {
        desktopW = info->current_w;
        desktopH = info->current_h;
        return;
    }
    SDL_Rect **modes = SDL_ListModes(nullptr, SDL_FULLSCREEN);
    if (modes && modes != reinterpret_cast<SDL_Rect **>(-1) && modes[0]) {
        desktopW = modes[0]->w;
        desktopH = modes[0]->h;
    }
}

void ReadForcedScale()
{
    if (scaleForRun > 0) {
        forcedScale = scaleForRun;
        return;
    }
    const char *text = std::getenv(ScaleVariable);
    forcedScale = ParseScaleText(text);
    if (text && *text && forcedScale == 0)
        logs::Logf("Ignoring %s=%s: expected a whole number from 1 to %d\n", ScaleVariable, text,
                   MaxDisplayScale);
}

bool SameFormat(const SDL_PixelFormat *a, const SDL_PixelFormat *b)
{
    return a->BitsPerPixel == b->BitsPerPixel && a->Rmask == b->Rmask && a->Gmask == b->Gmask
           && a->Bmask == b->Bmask && a->Amask == b->Amask;
}

SDL_Surface *CreateScreenSized(const SDL_PixelFormat *format)
{
    SDL_Surface *surface = SDL_CreateRGBSurface(SDL_SWSURFACE, ScreenWidth, ScreenHeight,
                                                format->BitsPerPixel, format->Rmask, format->Gmask,
                                                format->Bmask, format->Amask);
    if (surface && format->palette)
        SDL_SetColors(surface, format->palette->colors, 0, format->palette->ncolors);
    return surface;
}

// The stored position is kept unless it is unset (-1) or it would leave
// nothing of the window's top strip on the desktop, where the player could
// never take the frameless window again.
bool KeepsStoredPosition(const DisplayGeometry &window)
{
    return Globals.MainWindowPosX != -1 && Globals.MainWindowPosY != -1
           && TopStripOnDesktop(window, DragStripHeight, Globals.MainWindowPosX, Globals.MainWindowPosY,
                                desktopW, desktopH);
}

// Window position to ask for when the window is created; the stored
// position goes through the same checks as PlaceMainWindow.
void PresetWindowPosition(const DisplayGeometry &window)
{
    if (playerPlacesWindow || desktopW <= 0 || desktopH <= 0)
        return;
    const bool keep = KeepsStoredPosition(window);
    int x = keep ? Globals.MainWindowPosX : (desktopW - window.width) / 2;
    int y = keep ? Globals.MainWindowPosY : (desktopH - window.height) / 2;
    char text[32];
    std::snprintf(text, sizeof text, "%d,%d", x, y);
    setenv("SDL_VIDEO_WINDOW_POS", text, 1);
}

// Where the media library grants asynchronous updates (X11 on more than one
// processor), it hands each frame to the window system without waiting for
// it to be taken, but waits then at the next lock of the display: one round
// trip, one wake-up of the program, a frame. Kept locked, the display is
// never waited for: the next frame is drawn a tick later, when the window
// system has long copied the last one (and, were it ever that late, it
// would copy the newer pixels that the next update shows anyway).
void KeepLockedForAsyncUpdates(SDL_Surface *surface)
{
    if ((surface->flags & SDL_ASYNCBLIT) && !surface->locked)
        SDL_LockSurface(surface);
}

// Asks for one display mode; on success it becomes the display and the
// geometry follows the size actually granted.
bool TryMode(const DisplayGeometry &wanted, bool fullScreen, int depth)
{
    if (!fullScreen)
        PresetWindowPosition(wanted);
    SDL_Surface *surface = SDL_SetVideoMode(wanted.width, wanted.height, depth,
                                            (fullScreen ? SDL_FULLSCREEN : SDL_NOFRAME) | SDL_ASYNCBLIT);
    if (!surface) {
        display = nullptr;
        return false;
    }
    KeepLockedForAsyncUpdates(surface);
    display = surface;
    displayFullScreen = fullScreen;
    geometry = wanted;
    geometry.width = surface->w;
    geometry.height = surface->h;
    geometry.offsetX = (surface->w - ScreenWidth * wanted.scale) / 2;
    geometry.offsetY = (surface->h - ScreenHeight * wanted.scale) / 2;
    logs::Logf("Display %dx%d %s, screen enlarged %d times at (%d, %d)\n", geometry.width,
               geometry.height, fullScreen ? "full screen" : "window", geometry.scale,
               geometry.offsetX, geometry.offsetY);
    return true;
}

// Full screen in one try; a window at the chosen size and, failing that,
// at the bare screen size.
bool OpenDisplay(bool fullScreen, int depth)
{
    const DisplayGeometry wanted = ChooseDisplayGeometry(fullScreen, desktopW, desktopH, forcedScale);
    if (TryMode(wanted, fullScreen, depth))
        return true;
    if (fullScreen || wanted.scale == 1)
        return false;
    return TryMode(ChooseDisplayGeometry(false, 0, 0, 1), false, depth);
}

// Makes the screen surface on the first display and keeps the staging
// surface in step with the display's format afterwards.
bool FitScreenToDisplay()
{
    if (!ScreenSurface) {
        ScreenSurface = CreateScreenSized(display->format);
        if (!ScreenSurface) {
            logs::Outf("Unable to create the screen surface: %s\n", SDL_GetError());
            return false;
        }
    }
    if (staging) {
        SDL_FreeSurface(staging);
        staging = nullptr;
    }
    if (!SameFormat(ScreenSurface->format, display->format))
        staging = CreateScreenSized(display->format);
    return true;
}

SDL_Surface *PresentSource(SDL_Rect area)
{
    if (!staging)
        return ScreenSurface;
    SDL_BlitSurface(ScreenSurface, &area, staging, &area);
    return staging;
}

// The display size a window has, or would have after a switch.
DisplayGeometry WindowGeometry()
{
    if (display && !displayFullScreen)
        return geometry;
    return ChooseDisplayGeometry(false, desktopW, desktopH, forcedScale);
}

}

void SetScaleForRun(int scale)
{
    scaleForRun = scale > 0 && scale <= MaxDisplayScale ? scale : 0;
}

void PrepareVideoStart()
{
    // The media library opens an input method on X11, whose compose table
    // (half a megabyte of text for a UTF-8 locale) takes 10-30 ms to read.
    // The game reads keys only, never composed text; an empty table leaves
    // every key as it is. A player's own choice of table stands.
    setenv("XCOMPOSEFILE", "/dev/null", 0);
}

bool InitVideoMode()
{
    if (videoModeSet)
        return true;
    videoModeSet = true;

    ReadDesktopSize();
    ReadForcedScale();
    playerPlacesWindow = std::getenv("SDL_VIDEO_WINDOW_POS") || std::getenv("SDL_VIDEO_CENTERED");
    // The compatibility layer over the newer media library scales on its
    // own when asked for a size other than its window's; it is asked for
    // exact sizes, and should it scale anyway, sharp pixels.
    setenv("SDL12COMPAT_SCALE_METHOD", "nearest", 0);

    const SDL_VideoInfo *info = SDL_GetVideoInfo();
    int bpp = info && info->vfmt ? info->vfmt->BitsPerPixel : 32;

    bool opened = false;
    if (Globals.FullScreen) {
        opened = OpenDisplay(true, 0);
        if (!opened) {
            logs::Outf("Unable to set video mode: %s\n", SDL_GetError());
            Globals.FullScreen = false;
        }
    }
    if (!opened) {
        if (!OpenDisplay(false, bpp)) {
            logs::Outf("Second probe. Unable to set video mode: %s\n", SDL_GetError());
            return false;
        }
        PlaceMainWindow();
    }
    if (!FitScreenToDisplay())
        return false;
    SDL_FillRect(ScreenSurface, nullptr, 0);
    RedrawAll = true;
    return true;
}

bool ToggleFullScreen()
{
    if (!display)
        return !displayLost;
    const bool wanted = !displayFullScreen;
    const int depth = ScreenSurface->format->BitsPerPixel;
    if (!OpenDisplay(wanted, depth)) {
        logs::Outf("Unable to set video mode: %s\n", SDL_GetError());
        if (!OpenDisplay(!wanted, depth)) {
            logs::Outf("Second probe. Unable to set video mode: %s\n", SDL_GetError());
            displayLost = true;
            return false;
        }
    }
    Globals.FullScreen = displayFullScreen;
    if (!displayFullScreen)
        PlaceMainWindow();
    else
        // The compatibility layer over the newer library keeps the window
        // where the window stood, and without a window manager nothing
        // moves it to the desktop's corner.
        MoveTopWindow(0, 0);
    if (!FitScreenToDisplay()) {
        displayLost = true;
        display = nullptr;
        return false;
    }
    PresentWholeScreen();
    return true;
}

bool DisplayLost()
{
    return displayLost;
}

bool ShownFullScreen()
{
    if (display)
        return displayFullScreen;
    const SDL_Surface *video = SDL_GetVideoSurface();
    return video && (video->flags & SDL_FULLSCREEN) != 0;
}

const DisplayGeometry &CurrentDisplayGeometry()
{
    static const DisplayGeometry identity;
    return display ? geometry : identity;
}

SDL_Surface *DisplaySurface()
{
    return display;
}

int DesktopWidth()
{
    return desktopW;
}

int DesktopHeight()
{
    return desktopH;
}

void PresentScreenRects(const SDL_Rect *rects, int count)
{
    if (!ScreenSurface || count <= 0)
        return;
    if (!display) {
        if (ScreenSurface == SDL_GetVideoSurface())
            SDL_UpdateRects(ScreenSurface, count, const_cast<SDL_Rect *>(rects));
        return;
    }
    updateRects.clear();
    for (int i = 0; i < count; ++i) {
        SDL_Rect out = ScaleArea(PresentSource(rects[i]), rects[i], display, geometry.scale,
                                 geometry.offsetX, geometry.offsetY);
        if (out.w != 0 && out.h != 0)
            updateRects.push_back(out);
    }
    if (!updateRects.empty())
        SDL_UpdateRects(display, static_cast<int>(updateRects.size()), updateRects.data());
}

void PresentWholeScreen()
{
    if (!ScreenSurface)
        return;
    if (!display) {
        if (ScreenSurface == SDL_GetVideoSurface())
            SDL_Flip(ScreenSurface);
        return;
    }
    const int pictureW = ScreenWidth * geometry.scale;
    const int pictureH = ScreenHeight * geometry.scale;
    const Uint32 black = SDL_MapRGB(display->format, 0, 0, 0);
    // Top, bottom, left and right borders; the fill clips what lies off
    // the display.
    SDL_Rect borders[4] = {
        {0, 0, static_cast<Uint16>(geometry.width), static_cast<Uint16>(std::max(geometry.offsetY, 0))},
        {0, static_cast<Sint16>(geometry.offsetY + pictureH), static_cast<Uint16>(geometry.width),
         static_cast<Uint16>(std::max(geometry.height - geometry.offsetY - pictureH, 0))},
        {0, 0, static_cast<Uint16>(std::max(geometry.offsetX, 0)), static_cast<Uint16>(geometry.height)},
        {static_cast<Sint16>(geometry.offsetX + pictureW), 0,
         static_cast<Uint16>(std::max(geometry.width - geometry.offsetX - pictureW, 0)),
         static_cast<Uint16>(geometry.height)},
    };
    for (SDL_Rect &border : borders) {
        if (border.w != 0 && border.h != 0)
            SDL_FillRect(display, &border, black);
    }
    SDL_Rect whole = {0, 0, ScreenWidth, ScreenHeight};
    ScaleArea(PresentSource(whole), whole, display, geometry.scale, geometry.offsetX,
              geometry.offsetY);
    SDL_Flip(display);
}

void PlaceMainWindow()
{
    const DisplayGeometry window = WindowGeometry();
    if (desktopW > 0 && desktopH > 0 && !KeepsStoredPosition(window)) {
        Globals.MainWindowPosX = (desktopW - window.width) / 2;
        Globals.MainWindowPosY = (desktopH - window.height) / 2;
    }
    MoveMainWindow(Globals.MainWindowPosX, Globals.MainWindowPosY, window.width, window.height);
}

void SetCaptionNote(const char *note)
{
    captionNote = note ? note : "";
    ApplyCaption();
}

void *FindMainWindow()
{
    ApplyCaption();
#if defined(SDL_VIDEO_DRIVER_X11)
    static SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWMInfo(&info) > 0 && info.subsystem == SDL_SYSWM_X11 && info.info.x11.display
        && (info.info.x11.wmwindow || info.info.x11.window))
        return &info;
#endif
    return nullptr;
}

#if defined(SDL_VIDEO_DRIVER_X11)
namespace {

// The few calls of the window system's library that place the window and
// read the pointer. The library is already loaded by the media library;
// the game itself does not link it.
struct X11Calls {
    using Move = int (*)(Display *, Window, int, int);
    using Flush = int (*)(Display *);
    using QueryPointer = int (*)(Display *, Window, Window *, Window *, int *, int *, int *, int *,
                                 unsigned int *);
    Move move = nullptr;
    Flush flush = nullptr;
    QueryPointer queryPointer = nullptr;

    X11Calls()
    {
        if (void *library = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD)) {
            move = reinterpret_cast<Move>(dlsym(library, "XMoveWindow"));
            flush = reinterpret_cast<Flush>(dlsym(library, "XFlush"));
            queryPointer = reinterpret_cast<QueryPointer>(dlsym(library, "XQueryPointer"));
        }
    }
};

const X11Calls &X11()
{
    static const X11Calls calls;
    return calls;
}

// The top-level window: the managed one where the library keeps two.
Window TopWindow(const SDL_SysWMinfo &info)
{
    return info.info.x11.wmwindow ? info.info.x11.wmwindow : info.info.x11.window;
}

class X11Lock {
public:
    explicit X11Lock(const SDL_SysWMinfo &info) : info(info)
    {
        if (info.info.x11.lock_func)
            info.info.x11.lock_func();
    }
    ~X11Lock()
    {
        if (info.info.x11.unlock_func)
            info.info.x11.unlock_func();
    }
    X11Lock(const X11Lock &) = delete;
    X11Lock &operator=(const X11Lock &) = delete;

private:
    const SDL_SysWMinfo &info;
};

}
#endif

namespace {

void MoveTopWindow(int x, int y)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    auto *info = static_cast<SDL_SysWMinfo *>(FindMainWindow());
    if (!info || !X11().move || !X11().flush)
        return;
    X11Lock lock(*info);
    X11().move(info->info.x11.display, TopWindow(*info), x, y);
    X11().flush(info->info.x11.display);
#else
    (void)x;
    (void)y;
#endif
}

}

void MoveMainWindow(int x, int y, int, int)
{
    // Only a window has a place of its own; full screen covers the desktop.
    if (!display || displayFullScreen)
        return;
    MoveTopWindow(x, y);
}

bool DesktopPointer(int &x, int &y)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    if (!display)
        return false;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWMInfo(&info) <= 0 || info.subsystem != SDL_SYSWM_X11 || !info.info.x11.display
        || !X11().queryPointer)
        return false;
    X11Lock lock(info);
    Window root = 0;
    Window child = 0;
    int windowX = 0;
    int windowY = 0;
    unsigned int buttons = 0;
    return X11().queryPointer(info.info.x11.display, TopWindow(info), &root, &child, &x, &y, &windowX,
                              &windowY, &buttons)
           != 0;
#else
    (void)x;
    (void)y;
    return false;
#endif
}

void ResetVideoModeForTests()
{
    if (display && ScreenSurface)
        SDL_FreeSurface(ScreenSurface);
    if (staging)
        SDL_FreeSurface(staging);
    staging = nullptr;
    display = nullptr;
    geometry = DisplayGeometry();
    displayFullScreen = false;
    displayLost = false;
    desktopW = 0;
    desktopH = 0;
    forcedScale = 0;
    scaleForRun = 0;
    testDesktopSet = false;
    testDesktopW = 0;
    testDesktopH = 0;
    videoModeSet = false;
    ScreenSurface = nullptr;
    RedrawAll = false;
}

void SetDesktopSizeForTests(int w, int h)
{
    testDesktopSet = true;
    testDesktopW = w;
    testDesktopH = h;
}
