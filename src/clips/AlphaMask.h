#pragma once

#include <cstdint>

// Full-strength alpha of every pixel of a clip's image (all frames side by
// side), one byte per pixel, row after row. Shared by a clip and its copies
// and reference-counted; SetAlpha and SetAlphaChannel rebuild pixel alpha
// from it so that repeated calls never accumulate rounding loss.
struct AlphaMask {
    int32_t refCount = 1;
    int32_t width = 0;
    int32_t height = 0;
    uint8_t *bytes = nullptr; // width x height

    // A zero-filled mask with count 1, or null when the size is not positive
    // or the buffer cannot be had.
    static AlphaMask *Create(int width, int height);
    // Adds one reference and returns the mask (null passes through).
    static AlphaMask *Share(AlphaMask *mask);
    // Drops one reference; frees buffer and record at zero. Null is ignored.
    static void Release(AlphaMask *mask);

    uint8_t At(int x, int y) const { return bytes[y * width + x]; }
};
