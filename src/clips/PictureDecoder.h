#pragma once

#include <SDL/SDL.h>

// The largest picture DecodePicture takes: ten times the game's largest
// picture, and small enough that decoding one holds at most some 25 MB.
constexpr int MaxPictureSide = 4096;
constexpr int MaxPicturePixels = 1 << 20;

// What a picture file's header says of it.
struct PictureSize {
    int width = 0;
    int height = 0;
    int channels = 0; // 1 grey, 2 grey and alpha, 3 colour, 4 colour and alpha
};

// Reads a picture's size from its header, without decoding its pixels.
// False (with the reason as SDL's error text) when the bytes are no picture
// DecodePicture takes, or when a JPEG holds a Huffman table of more than
// 256 codes, which the decoder would write past its tables for.
bool ReadPictureSize(const unsigned char *bytes, int length, PictureSize &size);

// Decodes a picture file's bytes (JPEG, GIF, TGA or BMP, told apart by
// their content) into a new surface of the kind SDL_image gives: 24-bit RGB
// for pictures without alpha, 32-bit with an alpha channel for those with
// one, and for a GIF with a transparent colour that colour as the colour
// key, its pixels holding it. Every build decodes with the same code, so a
// picture has the same pixels everywhere. Null (with the reason as SDL's
// error text) when the bytes are no picture of these kinds. A picture
// larger than MaxPictureSide or MaxPicturePixels, or than a PictureLimit in
// force, is refused from its header, before any pixel is decoded, with a
// line in the log.
SDL_Surface *DecodePicture(const unsigned char *bytes, int length);

// While it lives, DecodePicture also refuses pictures wider than maxWidth
// or higher than maxHeight (0: that side is bounded by the general limit
// only). The limit in force before comes back when it ends.
class PictureLimit {
public:
    PictureLimit(int maxWidth, int maxHeight);
    ~PictureLimit();
    PictureLimit(const PictureLimit &) = delete;
    PictureLimit &operator=(const PictureLimit &) = delete;

private:
    int previousWidth;
    int previousHeight;
};

// Pictures DecodePicture has handed to the decoder since the program
// started; a picture refused from its header does not count.
long DecodedPictureCount();
