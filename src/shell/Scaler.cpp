/*
 * Enlarges part of one surface onto another by a whole factor, without smoothing. ScaleArea cuts
 * the request to the source, has ScaledArea place it and cut it to the target, then fills the
 * result row by row. The first target row of each source row is expanded pixel by pixel, and the
 * remaining rows of that block are copied from the target row above.
 */
#include "shell/Scaler.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

// An array of bytes has size 3 and no alignment needs, so a pointer to it steps through 24-bit
// pixels correctly.
struct Pixel24 {
    uint8_t bytes[3];
};

// Writes count target pixels of one row: each source pixel k times, the
// first one only k - phase times (the row may start inside a block).
template <class Pixel> void ExpandRow(const uint8_t *from, uint8_t *to, int count, int k, int phase)
{
    const Pixel *in = reinterpret_cast<const Pixel *>(from);
    Pixel *out = reinterpret_cast<Pixel *>(to);
    int done = 0;
    while (done < count) {
        const Pixel value = *in++;
        // The second limit stops a block at the end of the row: count 7, k 3 and phase 1 give runs
        // of 2, 3 and 2.
        const int run = std::min(k - phase, count - done);
        for (int i = 0; i < run; ++i)
            out[done + i] = value;
        done += run;
        phase = 0;
    }
}

void ExpandRow(int bytesPerPixel, const uint8_t *from, uint8_t *to, int count, int k, int phase)
{
    switch (bytesPerPixel) {
    case 1:
        ExpandRow<uint8_t>(from, to, count, k, phase);
        break;
    case 2:
        ExpandRow<uint16_t>(from, to, count, k, phase);
        break;
    case 3:
        ExpandRow<Pixel24>(from, to, count, k, phase);
        break;
    // Means four bytes: ScaleArea has already refused sizes outside 1 to 4.
    default:
        ExpandRow<uint32_t>(from, to, count, k, phase);
        break;
    }
}

// Locks a surface for the life of the object where the library asks for it.
class SurfaceLock {
public:
    explicit SurfaceLock(SDL_Surface *surface)
        : surface(SDL_MUSTLOCK(surface) ? surface : nullptr)
    {
        if (this->surface && SDL_LockSurface(this->surface) < 0) {
            // A null surface keeps the destructor from unlocking what was never locked.
            this->surface = nullptr;
            failed = true;
        }
    }
    ~SurfaceLock()
    {
        if (surface)
            SDL_UnlockSurface(surface);
    }
    SurfaceLock(const SurfaceLock &) = delete;
    SurfaceLock &operator=(const SurfaceLock &) = delete;
    bool failed = false;

private:
    SDL_Surface *surface;
};

} // namespace

SDL_Rect ScaledArea(const SDL_Rect &area, int k, int ox, int oy, int dw, int dh)
{
    // 64-bit sums: neither a large factor nor a large rectangle may wrap.
    const long long left = std::max<long long>(ox + static_cast<long long>(k) * area.x, 0);
    const long long top = std::max<long long>(oy + static_cast<long long>(k) * area.y, 0);
    const long long right =
        std::min<long long>(ox + static_cast<long long>(k) * (area.x + static_cast<long long>(area.w)), dw);
    const long long bottom =
        std::min<long long>(oy + static_cast<long long>(k) * (area.y + static_cast<long long>(area.h)), dh);
    SDL_Rect result = {0, 0, 0, 0};
    // With k 2, ox 10, x 5 and w 20 the span is 20 to 60; a display 50 wide cuts it to 20 to 50.
    // An area wholly off the display ends up with its edges crossed and returns empty.
    if (k < 1 || right <= left || bottom <= top)
        return result;
    // Narrowed only after the cut, when the values lie within the display.
    result.x = static_cast<Sint16>(left);
    result.y = static_cast<Sint16>(top);
    result.w = static_cast<Uint16>(right - left);
    result.h = static_cast<Uint16>(bottom - top);
    return result;
}

SDL_Rect ScaleArea(SDL_Surface *source, const SDL_Rect &area, SDL_Surface *target, int k, int ox, int oy)
{
    SDL_Rect none = {0, 0, 0, 0};
    if (!source || !target || k < 1)
        return none;
    const int bytesPerPixel = source->format->BytesPerPixel;
    if (bytesPerPixel != target->format->BytesPerPixel || bytesPerPixel < 1 || bytesPerPixel > 4)
        return none;

    // The source rectangle cut to the source.
    const int left = std::max<int>(area.x, 0);
    const int top = std::max<int>(area.y, 0);
    const int right = std::min<int>(area.x + area.w, source->w);
    const int bottom = std::min<int>(area.y + area.h, source->h);
    if (right <= left || bottom <= top)
        return none;
    // Cutting to the source before scaling ensures that each target pixel has a source pixel to
    // read.
    SDL_Rect cut = {static_cast<Sint16>(left), static_cast<Sint16>(top), static_cast<Uint16>(right - left),
                    static_cast<Uint16>(bottom - top)};
    const SDL_Rect out = ScaledArea(cut, k, ox, oy, target->w, target->h);
    if (out.w == 0 || out.h == 0)
        return none;

    SurfaceLock sourceLock(source);
    SurfaceLock targetLock(target);
    if (sourceLock.failed || targetLock.failed)
        return none;

    // Read after locking, since a surface that needs a lock has valid pixels only while locked.
    const uint8_t *sourcePixels = static_cast<const uint8_t *>(source->pixels);
    uint8_t *targetPixels = static_cast<uint8_t *>(target->pixels);
    // The target's edge may cut into a block: with k 3, ox -4 and source column 0 requested, out.x
    // is 0, so drawing starts at source column 1 with phase 1, one of its three copies being off
    // the target. The difference is never negative, so the division rounds down.
    const int firstColumn = (out.x - ox) / k;
    const int phase = (out.x - ox) % k;
    const size_t rowBytes = static_cast<size_t>(out.w) * bytesPerPixel;
    const uint8_t *previousRow = nullptr;
    // Matches no real source row, so the first pass always expands and previousRow is not read
    // while null.
    int previousSourceRow = -1;
    for (int row = out.y; row < out.y + out.h; ++row) {
        uint8_t *to =
            targetPixels + static_cast<size_t>(row) * target->pitch + static_cast<size_t>(out.x) * bytesPerPixel;
        const int sourceRow = (row - oy) / k;
        if (sourceRow == previousSourceRow) {
            // previousRow points into the target, so an uncut block with k 3 costs one expansion
            // and two copies.
            std::memcpy(to, previousRow, rowBytes);
        } else {
            const uint8_t *from = sourcePixels + static_cast<size_t>(sourceRow) * source->pitch
                + static_cast<size_t>(firstColumn) * bytesPerPixel;
            ExpandRow(bytesPerPixel, from, to, out.w, k, phase);
        }
        previousRow = to;
        previousSourceRow = sourceRow;
    }
    return out;
}
