#pragma once

#include <SDL/SDL.h>

// SDL 1.2's software surfaces, pixel formats and blits, for the page, where
// there is no SDL of its own: the same structures, the same rules (colour
// keys, surface alpha, per-pixel alpha, copies with alpha switched off,
// clipping written back into the rectangles, the masks of every format) and
// the same pixels. The page's media layer forwards SDL's video calls here;
// the desktop build links it only for the tests that hold it to real SDL.
namespace soft {

// The text of the last error, as SDL_GetError gives it.
const char *Error();
void SetError(const char *text);

SDL_PixelFormat *AllocFormat(int bitsPerPixel, Uint32 rmask, Uint32 gmask, Uint32 bmask, Uint32 amask);
void FreeFormat(SDL_PixelFormat *format);

SDL_Surface *CreateRGBSurface(Uint32 flags, int width, int height, int depth, Uint32 rmask, Uint32 gmask, Uint32 bmask,
                              Uint32 amask);
void FreeSurface(SDL_Surface *surface);
int LockSurface(SDL_Surface *surface);
void UnlockSurface(SDL_Surface *surface);

Uint32 MapRGB(const SDL_PixelFormat *format, Uint8 r, Uint8 g, Uint8 b);
Uint32 MapRGBA(const SDL_PixelFormat *format, Uint8 r, Uint8 g, Uint8 b, Uint8 a);
void GetRGB(Uint32 pixel, const SDL_PixelFormat *format, Uint8 *r, Uint8 *g, Uint8 *b);
void GetRGBA(Uint32 pixel, const SDL_PixelFormat *format, Uint8 *r, Uint8 *g, Uint8 *b, Uint8 *a);

int SetColorKey(SDL_Surface *surface, Uint32 flag, Uint32 key);
int SetAlpha(SDL_Surface *surface, Uint32 flag, Uint8 value);
SDL_bool SetClipRect(SDL_Surface *surface, const SDL_Rect *rect);
// Sets palette entries of an 8-bit surface; 0 for other surfaces.
int SetPalette(SDL_Surface *surface, const SDL_Color *colors, int first, int count);

// Clips rect (null: the whole clip rectangle) to the clip rectangle and
// writes the result back into it, as SDL 1.2 does.
int FillRect(SDL_Surface *dst, SDL_Rect *rect, Uint32 color);
int UpperBlit(SDL_Surface *src, SDL_Rect *srcRect, SDL_Surface *dst, SDL_Rect *dstRect);
int LowerBlit(SDL_Surface *src, SDL_Rect *srcRect, SDL_Surface *dst, SDL_Rect *dstRect);

SDL_Surface *ConvertSurface(SDL_Surface *surface, const SDL_PixelFormat *format, Uint32 flags);
// SDL_DisplayFormat and SDL_DisplayFormatAlpha for a display of this format.
SDL_Surface *DisplayFormat(SDL_Surface *surface, const SDL_PixelFormat *display);
SDL_Surface *DisplayFormatAlpha(SDL_Surface *surface, const SDL_PixelFormat *display);

} // namespace soft
