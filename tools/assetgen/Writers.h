#pragma once

#include "Image.h"

#include <cstdint>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

// File encoders. Every one is deterministic: the same pixels give the same bytes.

// Baseline JPEG of the colour channels (alpha ignored).
Bytes EncodeJpeg(const Image &image, int quality);
// 8-bit GIF with a 256-level grey palette: one byte per pixel, 0 black .. 255 white.
Bytes EncodeGreyGif(int w, int h, const std::vector<uint8_t> &grey);
// Palette GIF of the colours; more than 256 colours are quantised. With
// transparency, pixels whose alpha is below 128 use a transparent index.
Bytes EncodePaletteGif(const Image &image, bool transparency);
// Uncompressed 32-bit TGA with alpha.
Bytes EncodeTga(const Image &image);
// 24-bit BMP (alpha ignored).
Bytes EncodeBmp(const Image &image);
// Mono 16-bit PCM WAV.
Bytes EncodeWav(const std::vector<int16_t> &samples, int rate);

// Gives fully transparent pixels the colour of their nearest visible
// neighbours, so that lossy compression leaves no dark fringe at soft edges.
Image BleedColours(const Image &image);
std::vector<uint8_t> AlphaOf(const Image &image);

// Writes the bytes, creating the folders on the way; throws on failure.
void SaveFile(const std::string &path, const Bytes &bytes);
