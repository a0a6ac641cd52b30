// Linked into every test executable: the tests run headless, on the media
// library's dummy video and audio drivers, unless the environment names
// others (a test may still switch drivers for itself).

#include <cstdlib>

namespace {

const bool headless = [] {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    return true;
}();

} // namespace
