// SDL 1.2's video calls for the page: surfaces in the program's own memory
// (SoftSurface), a display surface of 32-bit XRGB pixels, and the changed
// areas of each finished frame put on the page's canvas.
#include "web/media/PageBridge.h"
#include "web/media/SoftSurface.h"

#include <SDL/SDL.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Owned here: SDL_SetVideoMode creates and replaces it, and SDL_FreeSurface leaves it alone. Null
// until a mode is set.
SDL_Surface *display = nullptr;
SDL_PixelFormat *screenFormat = nullptr;
SDL_VideoInfo info;
// RGBA bytes for the whole canvas, kept between frames so that an area can be updated without
// redoing the rest.
std::vector<unsigned char> canvasPixels;
unsigned presentedAreas = 0;
char caption[256] = "";

// The display's format, also before a mode is set (it never changes).
SDL_PixelFormat *ScreenFormat()
{
    // Made on first use and then kept, so pointers handed out by SDL_GetVideoInfo stay valid.
    if (!screenFormat)
        screenFormat = soft::AllocFormat(32, 0xff0000u, 0xff00u, 0xffu, 0);
    return screenFormat;
}

// Copies each area of the display into the canvas's RGBA bytes and puts
// that area, and only it, on the page's canvas: the browser then repaints
// only what changed, and nothing when nothing did.
void Present(const SDL_Rect *rects, int count)
{
    if (!display || count <= 0)
        return;
    const size_t size = static_cast<size_t>(display->w) * display->h * 4;
    // Filling with 255 also sets the alpha bytes, which the loop below does not write.
    if (canvasPixels.size() != size)
        canvasPixels.assign(size, 255);
    for (int i = 0; i < count; ++i) {
        // Areas may reach past the display and are cut to it: x -4 with width 10 becomes 0 to 6.
        const int x0 = std::max<int>(rects[i].x, 0);
        const int y0 = std::max<int>(rects[i].y, 0);
        const int x1 = std::min<int>(rects[i].x + rects[i].w, display->w);
        const int y1 = std::min<int>(rects[i].y + rects[i].h, display->h);
        // Areas that are empty or wholly outside are neither put on the page nor counted.
        if (x0 >= x1 || y0 >= y1)
            continue;
        for (int y = y0; y < y1; ++y) {
            const Uint32 *in =
                reinterpret_cast<const Uint32 *>(static_cast<const Uint8 *>(display->pixels) + y * display->pitch) + x0;
            // Canvas rows are exactly w x 4 bytes, while display rows are pitch bytes apart, so
            // the two positions are worked out separately.
            unsigned char *out = &canvasPixels[(static_cast<size_t>(y) * display->w + x0) * 4];
            for (int x = x0; x < x1; ++x, ++in, out += 4) {
                // Shifts take the colours from the pixel value whatever the machine's byte order:
                // 0x00ff8000 becomes the bytes 255, 128, 0.
                out[0] = static_cast<unsigned char>(*in >> 16);
                out[1] = static_cast<unsigned char>(*in >> 8);
                out[2] = static_cast<unsigned char>(*in);
            }
        }
        page_present(canvasPixels.data(), x0, y0, x1 - x0, y1 - y0);
        ++presentedAreas;
    }
}

} // namespace

extern "C" {

unsigned page_presented_areas()
{
    return presentedAreas;
}

// Depth and flags are ignored, as the display is 32-bit in every mode. Asking for the current size
// returns the same surface with its picture. Another size gives up the old surface, so callers
// must take the new pointer; if creation fails the result is null and no display remains.
SDL_Surface *SDL_SetVideoMode(int width, int height, int, Uint32)
{
    if (display) {
        if (display->w == width && display->h == height)
            return display;
        soft::FreeSurface(display);
    }
    const SDL_PixelFormat *f = ScreenFormat();
    display = soft::CreateRGBSurface(SDL_SWSURFACE, width, height, 32, f->Rmask, f->Gmask, f->Bmask, 0);
    return display;
}

SDL_Surface *SDL_GetVideoSurface(void)
{
    return display;
}

const SDL_VideoInfo *SDL_GetVideoInfo(void)
{
    // Every call refreshes and returns the same structure. Before a mode is set the size is given
    // as -1.
    info.vfmt = display ? display->format : ScreenFormat();
    info.current_w = display ? display->w : -1;
    info.current_h = display ? display->h : -1;
    return &info;
}

SDL_Rect **SDL_ListModes(SDL_PixelFormat *, Uint32)
{
    // Any size: the page enlarges the canvas itself.
    return reinterpret_cast<SDL_Rect **>(-1);
}

char *SDL_VideoDriverName(char *name, int length)
{
    if (!name || length <= 0)
        return nullptr;
    // snprintf cuts the name to fit and ends it with a zero: a length of 3 gives "pa".
    std::snprintf(name, static_cast<size_t>(length), "%s", "page");
    return name;
}

// Sends the whole display, whatever changed; callers that know the changed areas save work with
// SDL_UpdateRects. Other surfaces are ignored and still return 0.
int SDL_Flip(SDL_Surface *screen)
{
    if (screen == display && display) {
        SDL_Rect whole = {0, 0, static_cast<Uint16>(display->w), static_cast<Uint16>(display->h)};
        Present(&whole, 1);
    }
    return 0;
}

void SDL_UpdateRects(SDL_Surface *screen, int count, SDL_Rect *rects)
{
    // If both are null the test passes, and Present returns at once.
    if (screen == display)
        Present(rects, count);
}

void SDL_UpdateRect(SDL_Surface *screen, Sint32 x, Sint32 y, Uint32 w, Uint32 h)
{
    if (screen != display || !display)
        return;
    // Four zeros stand for the whole screen in SDL. A zero width or height in other cases is just
    // an empty area, which Present skips.
    if (w == 0 && h == 0 && x == 0 && y == 0) {
        SDL_Flip(screen);
        return;
    }
    SDL_Rect area = {static_cast<Sint16>(x), static_cast<Sint16>(y), static_cast<Uint16>(w), static_cast<Uint16>(h)};
    Present(&area, 1);
}

void SDL_WM_SetCaption(const char *title, const char *)
{
    // Titles longer than 255 characters are cut, and null clears the caption.
    std::snprintf(caption, sizeof caption, "%s", title ? title : "");
}

void SDL_WM_GetCaption(char **title, char **icon)
{
    // Title and icon name are the same buffer, which belongs to this code: the caller must not
    // free it, and the next SDL_WM_SetCaption changes it.
    if (title)
        *title = caption;
    if (icon)
        *icon = caption;
}

void SDL_WM_SetIcon(SDL_Surface *, Uint8 *)
{
    // The page shows the game's icon as its own.
}

SDL_Surface *SDL_CreateRGBSurface(Uint32 flags, int width, int height, int depth, Uint32 rmask, Uint32 gmask,
                                  Uint32 bmask, Uint32 amask)
{
    return soft::CreateRGBSurface(flags, width, height, depth, rmask, gmask, bmask, amask);
}

void SDL_FreeSurface(SDL_Surface *surface)
{
    // The display is released only by a change of mode, so a caller that frees it does no harm.
    if (surface != display)
        soft::FreeSurface(surface);
}

int SDL_LockSurface(SDL_Surface *surface)
{
    return soft::LockSurface(surface);
}

void SDL_UnlockSurface(SDL_Surface *surface)
{
    soft::UnlockSurface(surface);
}

Uint32 SDL_MapRGB(const SDL_PixelFormat *const format, const Uint8 r, const Uint8 g, const Uint8 b)
{
    return soft::MapRGB(format, r, g, b);
}

Uint32 SDL_MapRGBA(const SDL_PixelFormat *const format, const Uint8 r, const Uint8 g, const Uint8 b, const Uint8 a)
{
    return soft::MapRGBA(format, r, g, b, a);
}

void SDL_GetRGB(Uint32 pixel, const SDL_PixelFormat *const format, Uint8 *r, Uint8 *g, Uint8 *b)
{
    soft::GetRGB(pixel, format, r, g, b);
}

void SDL_GetRGBA(Uint32 pixel, const SDL_PixelFormat *const format, Uint8 *r, Uint8 *g, Uint8 *b, Uint8 *a)
{
    soft::GetRGBA(pixel, format, r, g, b, a);
}

int SDL_SetColorKey(SDL_Surface *surface, Uint32 flag, Uint32 key)
{
    return soft::SetColorKey(surface, flag, key);
}

int SDL_SetAlpha(SDL_Surface *surface, Uint32 flag, Uint8 alpha)
{
    return soft::SetAlpha(surface, flag, alpha);
}

SDL_bool SDL_SetClipRect(SDL_Surface *surface, const SDL_Rect *rect)
{
    return soft::SetClipRect(surface, rect);
}

// SDL's choice between logical and physical palette is ignored: a surface has one palette, so this
// does the same as SDL_SetColors.
int SDL_SetPalette(SDL_Surface *surface, int, SDL_Color *colors, int first, int count)
{
    return soft::SetPalette(surface, colors, first, count);
}

int SDL_SetColors(SDL_Surface *surface, SDL_Color *colors, int first, int count)
{
    return soft::SetPalette(surface, colors, first, count);
}

int SDL_FillRect(SDL_Surface *dst, SDL_Rect *rect, Uint32 color)
{
    return soft::FillRect(dst, rect, color);
}

int SDL_UpperBlit(SDL_Surface *src, SDL_Rect *srcRect, SDL_Surface *dst, SDL_Rect *dstRect)
{
    return soft::UpperBlit(src, srcRect, dst, dstRect);
}

int SDL_LowerBlit(SDL_Surface *src, SDL_Rect *srcRect, SDL_Surface *dst, SDL_Rect *dstRect)
{
    return soft::LowerBlit(src, srcRect, dst, dstRect);
}

SDL_Surface *SDL_ConvertSurface(SDL_Surface *surface, SDL_PixelFormat *format, Uint32 flags)
{
    return soft::ConvertSurface(surface, format, flags);
}

SDL_Surface *SDL_DisplayFormat(SDL_Surface *surface)
{
    // The target format is the display's, so a video mode must be set first; without one the call
    // fails with an error text.
    if (!display) {
        soft::SetError("No video mode has been set");
        return nullptr;
    }
    return soft::DisplayFormat(surface, display->format);
}

SDL_Surface *SDL_DisplayFormatAlpha(SDL_Surface *surface)
{
    // Needs the display for its colour order, which the converted picture keeps while gaining an
    // alpha byte.
    if (!display) {
        soft::SetError("No video mode has been set");
        return nullptr;
    }
    return soft::DisplayFormatAlpha(surface, display->format);
}
}
