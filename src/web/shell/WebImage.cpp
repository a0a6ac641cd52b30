// SDL_image's calls for the page, on the game's own picture decoder.
#include "clips/PictureDecoder.h"

#include <SDL/SDL.h>
#include <SDL/SDL_image.h>

#include <vector>

extern "C" {

SDL_Surface *IMG_Load_RW(SDL_RWops *src, int freesrc)
{
    if (!src) {
        SDL_SetError("Passed a NULL data source");
        return nullptr;
    }
    std::vector<unsigned char> bytes;
    unsigned char block[4096];
    int got;
    // Short reads go on; zero or an error ends the loop, and what was read until then is still
    // decoded.
    while ((got = SDL_RWread(src, block, 1, sizeof block)) > 0)
        bytes.insert(bytes.end(), block, block + got);
    // Closed before decoding, so the source is released even when the bytes make no picture.
    if (freesrc)
        SDL_RWclose(src);
    return DecodePicture(bytes.data(), static_cast<int>(bytes.size()));
}

SDL_Surface *IMG_LoadTGA_RW(SDL_RWops *src)
{
    return IMG_Load_RW(src, 0);
}
}
