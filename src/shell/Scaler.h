#pragma once

#include <SDL/SDL.h>

// The display rectangle covered by a screen rectangle scaled by k and
// placed at (ox, oy): (ox + k x, oy + k y, k w, k h), cut to a display of
// dw x dh. Its width or height is 0 when nothing of it is on the display.
SDL_Rect ScaledArea(const SDL_Rect &area, int k, int ox, int oy, int dw, int dh);

// Copies a rectangle of source, cut to the source, into target enlarged k
// times with sharp pixels (each source pixel a k x k block) at
// (ox + k x, oy + k y), cut to the target. Both surfaces must have the same
// bytes per pixel; nothing is copied otherwise. Returns the target rectangle
// written (the one to update on the display), empty when nothing was.
SDL_Rect ScaleArea(SDL_Surface *source, const SDL_Rect &area, SDL_Surface *target, int k, int ox, int oy);
