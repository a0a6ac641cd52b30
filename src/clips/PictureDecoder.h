#pragma once

#include <SDL/SDL.h>

// Decodes a picture file's bytes (JPEG, GIF, TGA, BMP or PNG, told apart by
// their content) into a new surface of the kind SDL_image gives: 24-bit RGB
// for pictures without alpha, 32-bit with an alpha channel for those with
// one, and for a GIF with a transparent colour that colour as the colour
// key, its pixels holding it. Every build decodes with the same code, so a
// picture has the same pixels everywhere. Null (with the reason as SDL's
// error text) when the bytes are no picture of these kinds.
SDL_Surface *DecodePicture(const unsigned char *bytes, int length);
