// SDL 1.2's memory streams for the page.
#include <SDL/SDL.h>

#include <cstdlib>
#include <cstring>

namespace {

// The position is held between base and stop: seeking to -10 from the start lands on 0. Seeking 0
// from the end returns the stream's size.
int MemSeek(SDL_RWops *rw, int offset, int whence)
{
    Uint8 *base = rw->hidden.mem.base;
    Uint8 *at = whence == RW_SEEK_SET ? base : whence == RW_SEEK_CUR ? rw->hidden.mem.here : rw->hidden.mem.stop;
    at += offset;
    if (at < base)
        at = base;
    if (at > rw->hidden.mem.stop)
        at = rw->hidden.mem.stop;
    rw->hidden.mem.here = at;
    return static_cast<int>(at - base);
}

int MemRead(SDL_RWops *rw, void *ptr, int size, int count)
{
    if (size <= 0 || count <= 0)
        return 0;
    const long available = rw->hidden.mem.stop - rw->hidden.mem.here;
    // Only whole items are read: with 10 bytes left and items of 4, two are copied and 2 bytes
    // stay unread. At the end the result is 0.
    int whole = static_cast<int>(available / size);
    if (whole > count)
        whole = count;
    std::memcpy(ptr, rw->hidden.mem.here, static_cast<size_t>(whole) * size);
    rw->hidden.mem.here += static_cast<size_t>(whole) * size;
    return whole;
}

int MemWrite(SDL_RWops *rw, const void *ptr, int size, int count)
{
    if (size <= 0 || count <= 0)
        return 0;
    const long room = rw->hidden.mem.stop - rw->hidden.mem.here;
    // The memory never grows; a write that does not fit stores the whole items that do and returns
    // their number.
    int whole = static_cast<int>(room / size);
    if (whole > count)
        whole = count;
    std::memcpy(rw->hidden.mem.here, ptr, static_cast<size_t>(whole) * size);
    rw->hidden.mem.here += static_cast<size_t>(whole) * size;
    return whole;
}

int ConstWrite(SDL_RWops *, const void *, int, int)
{
    SDL_SetError("Can't write to read-only memory");
    return -1;
}

// Frees the stream record only. The memory belongs to the caller and must stay valid as long as
// the stream is used.
int MemClose(SDL_RWops *rw)
{
    SDL_FreeRW(rw);
    return 0;
}

SDL_RWops *MemoryStream(void *mem, int size, bool writable)
{
    SDL_RWops *rw = SDL_AllocRW();
    if (!rw)
        return nullptr;
    rw->seek = MemSeek;
    rw->read = MemRead;
    rw->write = writable ? MemWrite : ConstWrite;
    rw->close = MemClose;
    rw->hidden.mem.base = static_cast<Uint8 *>(mem);
    rw->hidden.mem.here = rw->hidden.mem.base;
    // A negative size gives an empty stream, which keeps stop from lying before base.
    rw->hidden.mem.stop = rw->hidden.mem.base + (size > 0 ? size : 0);
    return rw;
}

} // namespace

extern "C" {

SDL_RWops *SDL_AllocRW(void)
{
    auto *rw = static_cast<SDL_RWops *>(std::calloc(1, sizeof(SDL_RWops)));
    if (!rw)
        SDL_SetError("Out of memory");
    return rw;
}

void SDL_FreeRW(SDL_RWops *area)
{
    std::free(area);
}

SDL_RWops *SDL_RWFromMem(void *mem, int size)
{
    return MemoryStream(mem, size, true);
}

SDL_RWops *SDL_RWFromConstMem(const void *mem, int size)
{
    // Dropping const is sound because the stream gets ConstWrite, which refuses each write without
    // touching the memory.
    return MemoryStream(const_cast<void *>(mem), size, false);
}
}
