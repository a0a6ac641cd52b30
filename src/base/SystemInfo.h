#pragma once
// What the kernel tells about the machine: processors, memory, the frame
// buffer and the system's name, read from /proc, /sys and uname for the
// start-up diagnostics.

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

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

} // namespace platform
