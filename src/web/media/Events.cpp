// SDL 1.2's event queue for the page: the page script queues the player's
// input (pointer positions already in game pixels, keys as SDL key
// symbols, focus changes) and the game takes it through SDL_PollEvent. Key
// repeat is made here, as SDL 1.2 makes it, from SDL_EnableKeyRepeat.
#include "web/media/PageBridge.h"

#include <SDL/SDL.h>

#include <deque>

namespace {

std::deque<SDL_Event> queue;
int repeatDelay = 0;
int repeatInterval = 0;
// The key held down, for its repeats.
bool keyHeld = false;
SDL_Event heldKey;
// Tick at which the held key is next due; it means something only while keyHeld is set.
Uint32 nextRepeat = 0;
int mouseX = 0;
int mouseY = 0;
Uint8 buttons = 0;

// Turns the page's fields, with the event type first, into an SDL event. It also updates the
// pointer position and button mask, so events must be converted once each and in order.
SDL_Event FromPage(const int *f)
{
    SDL_Event e;
    SDL_memset(&e, 0, sizeof e);
    e.type = static_cast<Uint8>(f[0]);
    switch (f[0]) {
    case SDL_ACTIVEEVENT:
        e.active.gain = static_cast<Uint8>(f[1]);
        e.active.state = static_cast<Uint8>(f[2]);
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        e.key.state = f[0] == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.sym = static_cast<SDLKey>(f[1]);
        e.key.keysym.mod = static_cast<SDLMod>(f[2]);
        break;
    case SDL_MOUSEMOTION:
        e.motion.state = buttons;
        e.motion.x = static_cast<Uint16>(f[1]);
        e.motion.y = static_cast<Uint16>(f[2]);
        // The movement is taken before mouseX and mouseY are overwritten: from 100 to 90 gives
        // -10.
        e.motion.xrel = static_cast<Sint16>(f[1] - mouseX);
        e.motion.yrel = static_cast<Sint16>(f[2] - mouseY);
        mouseX = f[1];
        mouseY = f[2];
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        e.button.button = static_cast<Uint8>(f[1]);
        e.button.state = f[0] == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = static_cast<Uint16>(f[2]);
        e.button.y = static_cast<Uint16>(f[3]);
        // Only buttons 1 to 8 have a bit in the Uint8 mask; button 3, for example, is the bit 4.
        if (f[1] >= 1 && f[1] <= 8) {
            const Uint8 bit = static_cast<Uint8>(SDL_BUTTON(f[1]));
            buttons = static_cast<Uint8>(f[0] == SDL_MOUSEBUTTONDOWN ? buttons | bit : buttons & ~bit);
        }
        mouseX = f[2];
        mouseY = f[3];
        break;
    default:
        break;
    }
    return e;
}

// Only the key pressed last repeats. Releasing another key leaves it repeating.
void TrackRepeat(const SDL_Event &e)
{
    if (e.type == SDL_KEYDOWN) {
        keyHeld = true;
        heldKey = e;
        nextRepeat = SDL_GetTicks() + static_cast<Uint32>(repeatDelay);
    } else if (e.type == SDL_KEYUP && keyHeld && e.key.keysym.sym == heldKey.key.keysym.sym) {
        keyHeld = false;
    }
}

} // namespace

extern "C" {

void SDL_PumpEvents(void)
{
    int fields[5];
    while (page_next_event(fields)) {
        SDL_Event e = FromPage(fields);
        TrackRepeat(e);
        queue.push_back(e);
    }
    if (keyHeld && repeatDelay > 0) {
        const Uint32 now = SDL_GetTicks();
        // The signed difference stays right when the tick counter wraps between the two times.
        if (static_cast<Sint32>(now - nextRepeat) >= 0) {
            queue.push_back(heldKey);
            // Counted from now, not from the missed time, so a late call adds one repeat rather
            // than a burst. An interval of 0 becomes 1 ms.
            nextRepeat = now + static_cast<Uint32>(repeatInterval > 0 ? repeatInterval : 1);
        }
    }
}

int SDL_PollEvent(SDL_Event *event)
{
    SDL_PumpEvents();
    if (queue.empty())
        return 0;
    if (event)
        *event = queue.front();
    // With a null event the call only tells whether something waits, and the event stays queued.
    if (event)
        queue.pop_front();
    return 1;
}

// A pushed event bypasses FromPage and TrackRepeat, so it changes neither the mouse state nor the
// key repeat.
int SDL_PushEvent(SDL_Event *event)
{
    queue.push_back(*event);
    return 0;
}

int SDL_EnableKeyRepeat(int delay, int interval)
{
    repeatDelay = delay;
    repeatInterval = interval;
    // Forgets the held key, so that it does not start repeating when repeat is switched on again.
    if (delay == 0)
        keyHeld = false;
    return 0;
}

Uint8 SDL_GetMouseState(int *x, int *y)
{
    if (x)
        *x = mouseX;
    if (y)
        *y = mouseY;
    return buttons;
}

Uint8 SDL_GetRelativeMouseState(int *x, int *y)
{
    // The page's window does not move.
    if (x)
        *x = 0;
    if (y)
        *y = 0;
    return buttons;
}
}
