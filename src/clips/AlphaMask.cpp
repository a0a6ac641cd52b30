/*
 * Pairs a record with its pixel buffer and counts the holders in a plain integer; every Create or
 * Share needs one matching Release.
 */
#include "clips/AlphaMask.h"

#include <cstddef>
#include <new>

AlphaMask *AlphaMask::Create(int width, int height)
{
    if (width <= 0 || height <= 0)
        return nullptr;
    AlphaMask *mask = new (std::nothrow) AlphaMask;
    if (!mask)
        return nullptr;
    // Widening before the multiplication avoids int overflow, and the trailing parentheses zero
    // the bytes.
    mask->bytes = new (std::nothrow) uint8_t[static_cast<std::size_t>(width) * static_cast<std::size_t>(height)]();
    if (!mask->bytes) {
        delete mask;
        return nullptr;
    }
    mask->width = width;
    mask->height = height;
    return mask;
}

AlphaMask *AlphaMask::Share(AlphaMask *mask)
{
    if (mask)
        ++mask->refCount;
    return mask;
}

void AlphaMask::Release(AlphaMask *mask)
{
    if (!mask)
        return;
    if (--mask->refCount > 0)
        return;
    delete[] mask->bytes;
    delete mask;
}
