// fsync for the page. Emscripten's own waits for a sync of the whole
// browser-storage folder, yielding to the browser in the middle of a save;
// a page that is being left never gets the turn back, and the save stays a
// temporary file. Here a file's sync returns at once: the player's folder
// goes to the browser's storage whole once the save is complete (the
// saved-file hook, Page.sync in library_page.js).
#include <unistd.h>

extern "C" int fsync(int)
{
    return 0;
}
