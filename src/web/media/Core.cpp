// SDL 1.2's start-up, errors, version and clock for the page (its wait is
// in Delay.cpp: only programs that wait take the page's sleep with them).
#include "web/media/PageBridge.h"
#include "web/media/SoftSurface.h"

#include <SDL/SDL.h>

#include <cstdarg>
#include <cstdio>

namespace {

Uint32 initialised = 0;
// Negative until the clock starts, which the first SDL_Init or SDL_GetTicks does. Later calls keep
// that start, so ticks do not jump back when a subsystem is initialised.
double startMs = -1;

} // namespace

extern "C" {

int SDL_Init(Uint32 flags)
{
    if (startMs < 0)
        startMs = page_now();
    initialised |= flags & (SDL_INIT_VIDEO | SDL_INIT_AUDIO | SDL_INIT_TIMER);
    return 0;
}

int SDL_InitSubSystem(Uint32 flags)
{
    return SDL_Init(flags);
}

void SDL_QuitSubSystem(Uint32 flags)
{
    initialised &= ~flags;
}

Uint32 SDL_WasInit(Uint32 flags)
{
    // Zero flags ask for the whole set.
    return initialised & (flags ? flags : ~0u);
}

void SDL_Quit(void)
{
    initialised = 0;
}

void SDL_SetError(const char *fmt, ...)
{
    // Longer messages are cut to 1023 characters.
    char text[1024];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
    soft::SetError(text);
}

char *SDL_GetError(void)
{
    return const_cast<char *>(soft::Error());
}

void SDL_ClearError(void)
{
    soft::SetError("");
}

const SDL_version *SDL_Linked_Version(void)
{
    static const SDL_version version = {SDL_MAJOR_VERSION, SDL_MINOR_VERSION, SDL_PATCHLEVEL};
    return &version;
}

Uint32 SDL_GetTicks(void)
{
    if (startMs < 0)
        startMs = page_now();
    // The step through 64 bits makes the count wrap to 0 after about 49 days; converting a double
    // too large for Uint32 directly would be undefined.
    return static_cast<Uint32>(static_cast<unsigned long long>(page_now() - startMs));
}
}
