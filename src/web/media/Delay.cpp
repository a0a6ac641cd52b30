// SDL 1.2's wait for the page: a yield to the browser, which needs the
// build's asynchronous unwinding (ASYNCIFY).
#include "web/media/PageBridge.h"

#include <SDL/SDL.h>

extern "C" void SDL_Delay(Uint32 ms)
{
    page_sleep(static_cast<int>(ms));
}
