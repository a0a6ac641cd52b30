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

namespace {

// What the video code keeps for the whole run.
struct VideoContext {
    bool modeSet = false;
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
};

VideoContext video;

void ApplyCaption()
{
    const std::string caption = std::string(build::AppTitle) + video.captionNote;
    SDL_WM_SetCaption(caption.c_str(), build::AppTitle);
}

void MoveTopWindow(int x, int y);

// The desktop as the media library reports it before any mode is set (once
// a mode is set some versions report the mode instead). When it reports no
// size, the largest full-screen mode stands in for it.
void ReadDesktopSize()
{
    video.desktopW = 0;
    video.desktopH = 0;
    if (video.testDesktopSet) {
        if (video.testDesktopW > 0 && video.testDesktopH > 0) {
            video.desktopW = video.testDesktopW;
            video.desktopH = video.testDesktopH;
        }
        return;
    }
    const SDL_VideoInfo *info = SDL_GetVideoInfo();
    if (info && info->current_w > 0 && info->current_h > 0) {
        video.desktopW = info->current_w;
        video.desktopH = info->current_h;
        return;
    }
    SDL_Rect **modes = SDL_ListModes(nullptr, SDL_FULLSCREEN);
    if (modes && modes != reinterpret_cast<SDL_Rect **>(-1) && modes[0]) {
        video.desktopW = modes[0]->w;
        video.desktopH = modes[0]->h;
    }
}

void ReadForcedScale()
{
    if (video.scaleForRun > 0) {
        video.forcedScale = video.scaleForRun;
        return;
    }
    const char *text = std::getenv(ScaleVariable);
    video.forcedScale = ParseScaleText(text);
    if (text && *text && video.forcedScale == 0)
        logs::Logf("Ignoring %s=%s: expected a whole number from 1 to %d\n", ScaleVariable, text, MaxDisplayScale);
}

bool SameFormat(const SDL_PixelFormat *a, const SDL_PixelFormat *b)
{
    return a->BitsPerPixel == b->BitsPerPixel && a->Rmask == b->Rmask && a->Gmask == b->Gmask && a->Bmask == b->Bmask
        && a->Amask == b->Amask;
}

SDL_Surface *CreateScreenSized(const SDL_PixelFormat *format)
{
    SDL_Surface *surface = SDL_CreateRGBSurface(SDL_SWSURFACE, ScreenWidth, ScreenHeight, format->BitsPerPixel,
                                                format->Rmask, format->Gmask, format->Bmask, format->Amask);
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
        && TopStripOnDesktop(window, DragStripHeight, Globals.MainWindowPosX, Globals.MainWindowPosY, video.desktopW,
                             video.desktopH);
}

// Window position to ask for when the window is created; the stored
// position goes through the same checks as PlaceMainWindow.
void PresetWindowPosition(const DisplayGeometry &window)
{
    if (video.playerPlacesWindow || video.desktopW <= 0 || video.desktopH <= 0)
        return;
    const bool keep = KeepsStoredPosition(window);
    int x = keep ? Globals.MainWindowPosX : (video.desktopW - window.width) / 2;
    int y = keep ? Globals.MainWindowPosY : (video.desktopH - window.height) / 2;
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
        video.display = nullptr;
        return false;
    }
    KeepLockedForAsyncUpdates(surface);
    video.display = surface;
    video.displayFullScreen = fullScreen;
    video.geometry = wanted;
    video.geometry.width = surface->w;
    video.geometry.height = surface->h;
    video.geometry.offsetX = (surface->w - ScreenWidth * wanted.scale) / 2;
    video.geometry.offsetY = (surface->h - ScreenHeight * wanted.scale) / 2;
    logs::Logf("Display %dx%d %s, screen enlarged %d times at (%d, %d)\n", video.geometry.width, video.geometry.height,
               fullScreen ? "full screen" : "window", video.geometry.scale, video.geometry.offsetX,
               video.geometry.offsetY);
    return true;
}

// Full screen in one try; a window at the chosen size and, failing that,
// at the bare screen size.
bool OpenDisplay(bool fullScreen, int depth)
{
    const DisplayGeometry wanted = ChooseDisplayGeometry(fullScreen, video.desktopW, video.desktopH, video.forcedScale);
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
    if (!Program.screenSurface) {
        Program.screenSurface = CreateScreenSized(video.display->format);
        if (!Program.screenSurface) {
            logs::Outf("Unable to create the screen surface: %s\n", SDL_GetError());
            return false;
        }
    }
    if (video.staging) {
        SDL_FreeSurface(video.staging);
        video.staging = nullptr;
    }
    if (!SameFormat(Program.screenSurface->format, video.display->format))
        video.staging = CreateScreenSized(video.display->format);
    return true;
}

SDL_Surface *PresentSource(SDL_Rect area)
{
    if (!video.staging)
        return Program.screenSurface;
    SDL_BlitSurface(Program.screenSurface, &area, video.staging, &area);
    return video.staging;
}

// The display size a window has, or would have after a switch.
DisplayGeometry WindowGeometry()
{
    if (video.display && !video.displayFullScreen)
        return video.geometry;
    return ChooseDisplayGeometry(false, video.desktopW, video.desktopH, video.forcedScale);
}

} // namespace

void SetScaleForRun(int scale)
{
    video.scaleForRun = scale > 0 && scale <= MaxDisplayScale ? scale : 0;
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
    if (video.modeSet)
        return true;
    video.modeSet = true;

    ReadDesktopSize();
    ReadForcedScale();
    video.playerPlacesWindow = std::getenv("SDL_VIDEO_WINDOW_POS") || std::getenv("SDL_VIDEO_CENTERED");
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
    SDL_FillRect(Program.screenSurface, nullptr, 0);
    Program.redrawAll = true;
    return true;
}

bool ToggleFullScreen()
{
    if (!video.display)
        return !video.displayLost;
    const bool wanted = !video.displayFullScreen;
    const int depth = Program.screenSurface->format->BitsPerPixel;
    if (!OpenDisplay(wanted, depth)) {
        logs::Outf("Unable to set video mode: %s\n", SDL_GetError());
        if (!OpenDisplay(!wanted, depth)) {
            logs::Outf("Second probe. Unable to set video mode: %s\n", SDL_GetError());
            video.displayLost = true;
            return false;
        }
    }
    Globals.FullScreen = video.displayFullScreen;
    if (!video.displayFullScreen)
        PlaceMainWindow();
    else
        // The compatibility layer over the newer library keeps the window
        // where the window stood, and without a window manager nothing
        // moves it to the desktop's corner.
        MoveTopWindow(0, 0);
    if (!FitScreenToDisplay()) {
        video.displayLost = true;
        video.display = nullptr;
        return false;
    }
    PresentWholeScreen();
    return true;
}

bool DisplayLost()
{
    return video.displayLost;
}

bool ShownFullScreen()
{
    if (video.display)
        return video.displayFullScreen;
    const SDL_Surface *video = SDL_GetVideoSurface();
    return video && (video->flags & SDL_FULLSCREEN) != 0;
}

const DisplayGeometry &CurrentDisplayGeometry()
{
    static const DisplayGeometry identity;
    return video.display ? video.geometry : identity;
}

SDL_Surface *DisplaySurface()
{
    return video.display;
}

int DesktopWidth()
{
    return video.desktopW;
}

int DesktopHeight()
{
    return video.desktopH;
}

void PresentScreenRects(const SDL_Rect *rects, int count)
{
    if (!Program.screenSurface || count <= 0)
        return;
    if (!video.display) {
        if (Program.screenSurface == SDL_GetVideoSurface())
            SDL_UpdateRects(Program.screenSurface, count, const_cast<SDL_Rect *>(rects));
        return;
    }
    video.updateRects.clear();
    for (int i = 0; i < count; ++i) {
        SDL_Rect out = ScaleArea(PresentSource(rects[i]), rects[i], video.display, video.geometry.scale,
                                 video.geometry.offsetX, video.geometry.offsetY);
        if (out.w != 0 && out.h != 0)
            video.updateRects.push_back(out);
    }
    if (!video.updateRects.empty())
        SDL_UpdateRects(video.display, static_cast<int>(video.updateRects.size()), video.updateRects.data());
}

void PresentWholeScreen()
{
    if (!Program.screenSurface)
        return;
    if (!video.display) {
        if (Program.screenSurface == SDL_GetVideoSurface())
            SDL_Flip(Program.screenSurface);
        return;
    }
    const int pictureW = ScreenWidth * video.geometry.scale;
    const int pictureH = ScreenHeight * video.geometry.scale;
    const Uint32 black = SDL_MapRGB(video.display->format, 0, 0, 0);
    // Top, bottom, left and right borders; the fill clips what lies off
    // the display.
    SDL_Rect borders[4] = {
        {0, 0, static_cast<Uint16>(video.geometry.width), static_cast<Uint16>(std::max(video.geometry.offsetY, 0))},
        {0, static_cast<Sint16>(video.geometry.offsetY + pictureH), static_cast<Uint16>(video.geometry.width),
         static_cast<Uint16>(std::max(video.geometry.height - video.geometry.offsetY - pictureH, 0))},
        {0, 0, static_cast<Uint16>(std::max(video.geometry.offsetX, 0)), static_cast<Uint16>(video.geometry.height)},
        {static_cast<Sint16>(video.geometry.offsetX + pictureW), 0,
         static_cast<Uint16>(std::max(video.geometry.width - video.geometry.offsetX - pictureW, 0)),
         static_cast<Uint16>(video.geometry.height)},
    };
    for (SDL_Rect &border : borders) {
        if (border.w != 0 && border.h != 0)
            SDL_FillRect(video.display, &border, black);
    }
    SDL_Rect whole = {0, 0, ScreenWidth, ScreenHeight};
    ScaleArea(PresentSource(whole), whole, video.display, video.geometry.scale, video.geometry.offsetX,
              video.geometry.offsetY);
    SDL_Flip(video.display);
}

void PlaceMainWindow()
{
    const DisplayGeometry window = WindowGeometry();
    if (video.desktopW > 0 && video.desktopH > 0 && !KeepsStoredPosition(window)) {
        Globals.MainWindowPosX = (video.desktopW - window.width) / 2;
        Globals.MainWindowPosY = (video.desktopH - window.height) / 2;
    }
    MoveMainWindow(Globals.MainWindowPosX, Globals.MainWindowPosY, window.width, window.height);
}

void SetCaptionNote(const char *note)
{
    video.captionNote = note ? note : "";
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
    using QueryPointer = int (*)(Display *, Window, Window *, Window *, int *, int *, int *, int *, unsigned int *);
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
    explicit X11Lock(const SDL_SysWMinfo &info)
        : info(info)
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

} // namespace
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

} // namespace

void MoveMainWindow(int x, int y, int, int)
{
    // Only a window has a place of its own; full screen covers the desktop.
    if (!video.display || video.displayFullScreen)
        return;
    MoveTopWindow(x, y);
}

bool DesktopPointer(int &x, int &y)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    if (!video.display)
        return false;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWMInfo(&info) <= 0 || info.subsystem != SDL_SYSWM_X11 || !info.info.x11.display || !X11().queryPointer)
        return false;
    X11Lock lock(info);
    Window root = 0;
    Window child = 0;
    int windowX = 0;
    int windowY = 0;
    unsigned int buttons = 0;
    return X11().queryPointer(info.info.x11.display, TopWindow(info), &root, &child, &x, &y, &windowX, &windowY,
                              &buttons)
        != 0;
#else
    (void)x;
    (void)y;
    return false;
#endif
}

void ResetVideoModeForTests()
{
    if (video.display && Program.screenSurface)
        SDL_FreeSurface(Program.screenSurface);
    if (video.staging)
        SDL_FreeSurface(video.staging);
    video.staging = nullptr;
    video.display = nullptr;
    video.geometry = DisplayGeometry();
    video.displayFullScreen = false;
    video.displayLost = false;
    video.desktopW = 0;
    video.desktopH = 0;
    video.forcedScale = 0;
    video.scaleForRun = 0;
    video.testDesktopSet = false;
    video.testDesktopW = 0;
    video.testDesktopH = 0;
    video.modeSet = false;
    Program.screenSurface = nullptr;
    Program.redrawAll = false;
}

void SetDesktopSizeForTests(int w, int h)
{
    video.testDesktopSet = true;
    video.testDesktopW = w;
    video.testDesktopH = h;
}
