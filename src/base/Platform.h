#pragma once

#include <string>

// The few services the game needs from the operating system.
namespace platform {

// Size of the buffer ExePath fills, terminator included.
constexpr int PathBufferSize = 300;

// The executable's folder with a trailing '/', from /proc/self/exe.
// Empty when it cannot be read or does not fit the path buffer.
const std::string &ExeFolder();

// Overrides the executable's folder (tests point it at a temporary folder).
// An empty text returns to the real folder.
void SetExeFolderForTests(const std::string &folder);

}

// The absolute path of name beside the executable, in a static buffer that
// the next call overwrites. A path that does not fit the buffer is refused:
// the result is then an empty text, which no file open accepts.
const char *ExePath(const char *name);
