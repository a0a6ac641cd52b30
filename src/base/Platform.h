#pragma once

#include <cstdint>
#include <string>
#include <vector>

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

// The folder part (with its trailing '/') of an executable path as the
// kernel reports it; empty when the path has no '/' or does not fit
// PathBufferSize bytes with its terminator.
std::string FolderOfExePath(const char *path, size_t length);

// Sends standard output and standard error into one file: stderr shares
// stdout's descriptor (and so its file position) and is unbuffered. At
// process exit the file is removed when nothing was written to it. Returns
// false, leaving the streams alone, when the file cannot be created.
bool RedirectStdStreams(const char *path);

// What the system can tell about one processor; empty texts and a negative
// clock stand for values it does not give.
struct ProcessorInfo {
    std::string model;
    std::string vendor;
    std::string id;
    int mhz = -1;
};

// Memory figures in bytes.
struct MemoryInfo {
    bool known = false;
    uint64_t physicalTotal = 0;
    uint64_t physicalAvailable = 0;
    uint64_t swapTotal = 0;
    uint64_t swapFree = 0;
};

struct ScreenInfo {
    bool known = false;
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
};

struct SystemInfo {
    std::string kernel; // "sysname release version machine", empty when unknown
    int processorCount = 0;
    std::vector<ProcessorInfo> processors;
    ScreenInfo screen;
    MemoryInfo memory;
};

// Parsers of the kernel's text files, kept apart from the reads so that
// they can be fed prepared text.
std::vector<ProcessorInfo> ParseCpuInfo(const std::string &text);
MemoryInfo ParseMemInfo(const std::string &text);
// The frame buffer's "virtual_size" ("W,H") and "bits_per_pixel" files.
ScreenInfo ParseFrameBuffer(const std::string &virtualSize, const std::string &bitsPerPixel);

// Gathers everything from /proc, /sys and uname.
SystemInfo ReadSystemInfo();

}

// The absolute path of name beside the executable, in a static buffer that
// the next call overwrites. A path that does not fit the buffer is refused:
// the result is then an empty text, which no file open accepts.
const char *ExePath(const char *name);
