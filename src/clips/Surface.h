#pragma once

#include <SDL/SDL.h>

class LClip;
struct AlphaMask;

// Pixel-level helpers for clip images. Every operation that touches alpha
// works on 32-bit surfaces whose alpha sits in the most significant byte
// (mask 0xff000000) or the least significant one (mask 0xff); any other
// layout is left untouched and reported through SDL_GetError.

// The pixel value at (x, y) for 1- to 4-byte surfaces (0 for other sizes).
// An x outside the surface is logged and answers 0; so does a y outside it.
// The caller locks the surface when SDL requires it.
Uint32 GetPixel(SDL_Surface *surface, int x, int y);

// Byte offset of the alpha channel inside a 4-byte pixel in memory: 3 for
// mask 0xff000000 and 0 for 0xff on a little-endian machine. -1 (with the
// SDL error "Unsupported surface alpha mask format") for anything else.
int AlphaByteOffset(const SDL_Surface *surface);

// Locks when SDL requires it; false when that lock fails.
bool LockForPixels(SDL_Surface *surface);
void UnlockForPixels(SDL_Surface *surface);

// Replaces the clip's alpha mask by one read from its image's alpha bytes.
// False on an unsupported format, a failed lock or no image.
bool MakeAlphaMaskFromImage(LClip &clip);

// Lowers every pixel's alpha by the low 8 bits of step, stopping at 0.
// 0 on success, -1 on an unsupported format or a failed lock.
int FadeAlpha(SDL_Surface *surface, int step);

// Makes a grey mask the picture's alpha: each pixel keeps its colour and its
// alpha becomes old alpha AND the mask's blue channel (its grey level). Both
// surfaces must have the same size and the picture's format must be the
// screen format with alpha. When keep is given, the grey levels are also
// written into it (width x height bytes). Pictures of 0 or more than 4 bytes
// per pixel are skipped; 1 to 3 bytes per pixel log an error and fail.
bool ApplyMaskToAlpha(SDL_Surface *picture, SDL_Surface *mask, AlphaMask *keep);

// Grows the clip's image into columns x rows copies stacked vertically, copy
// k = g + i x columns shifted right by g / columns and down by i / rows of a
// pixel (bilinear). The image record is replaced by a new one (count 1).
// False only when the grown surface cannot be made (the image is unchanged).
bool BuildSubpixelCopies(LClip &clip, int columns, int rows);

// A new surface of the given size with the pixel format, palette, colour key
// and surface alpha of the model; pixels zero.
SDL_Surface *CreateSurfaceLike(SDL_Surface *model, int width, int height);

// An exact copy of a surface, pixels included.
SDL_Surface *CopySurface(SDL_Surface *source);

// SDL_DisplayFormatAlpha whose result is always marked for blending by its
// alpha channel (SDL_SRCALPHA), as SDL 1.2 marks it. sdl12-compat leaves the
// mark off when the picture had no alpha of its own (a JPEG with a grey mask,
// a blank canvas), which would make such images draw as opaque blocks.
SDL_Surface *DisplayFormatAlpha(SDL_Surface *surface);

// Every drawing blit of the game: SDL_BlitSurface (with its clipping, its
// errors and the final rectangle written back into dstRect) and
// SDL_LowerBlit (rectangles already clipped), with the pixels SDL 1.2 gives
// on every SDL 1.2 interface. Blending by per-pixel alpha between 32-bit
// surfaces of the same colour layout is computed here as SDL 1.2 computes
// it: each colour channel d + (s - d) x a / 256 rounded down, alpha 0 leaves
// the pixel, alpha 255 copies the colour, and the destination's fourth byte
// (its alpha, or the unused byte) is always kept. sdl12-compat rounds
// differently and writes alpha into that byte. Copies and colour-key blits
// give the same pixels on both and are left to SDL, as are other formats.
int BlitSurface(SDL_Surface *src, SDL_Rect *srcRect, SDL_Surface *dst, SDL_Rect *dstRect);
int LowerBlitSurface(SDL_Surface *src, SDL_Rect *srcRect, SDL_Surface *dst, SDL_Rect *dstRect);
