/*
 * Describes the machine from kernel text files, uname and sysconf. ReadSystemInfo reads each file
 * whole and hands the text to a parser; the parsers open no files themselves and share the helpers
 * for splitting lines, trimming and reading numbers. Failures are not reported: an unreadable file
 * becomes empty text, which the parsers turn into an empty list or a record whose known flag stays
 * false.
 */
#include "base/SystemInfo.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sys/utsname.h>
#include <unistd.h>

namespace platform {
namespace {

// Reads a small text file whole; empty when it cannot be read.
std::string ReadText(const char *path, size_t limit = 1 << 20)
{
    std::string text;
    FILE *file = std::fopen(path, "rb");
    if (!file)
        return text;
    char chunk[4096];
    size_t got;
    // Reads until nothing more comes, because files under /proc do not state their real size
    // beforehand. The limit is tested before each chunk, so the text can pass it by up to 4095
    // bytes.
    while (text.size() < limit && (got = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        text.append(chunk, got);
    std::fclose(file);
    return text;
}

std::string Trim(const std::string &text)
{
    size_t begin = text.find_first_not_of(" \t\r\n");
    if (begin == std::string::npos)
        return std::string();
    size_t end = text.find_last_not_of(" \t\r\n");
    return text.substr(begin, end - begin + 1);
}

// Takes the number at the front and ignores what follows, so "16384 kB" gives 16384. The value is
// overwritten even when the result is false.
bool ParseInt(const std::string &text, long long &value)
{
    if (text.empty())
        return false;
    char *end = nullptr;
    // strtoll sets errno on overflow but never clears it, so an old error would look like a
    // failure here.
    errno = 0;
    value = std::strtoll(text.c_str(), &end, 10);
    return errno == 0 && end != text.c_str();
}

// Calls visit(key, value) with the untrimmed text either side of the first
// colon of every line that has one.
template <typename Visit> void ForEachKeyLine(const std::string &text, Visit visit)
{
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(pos, end - pos);
        // For a last line without a newline this lands one past the size, which ends the loop.
        pos = end + 1;
        const size_t colon = line.find(':');
        if (colon != std::string::npos)
            visit(line.substr(0, colon), line.substr(colon + 1));
    }
}

} // namespace

std::vector<ProcessorInfo> ParseCpuInfo(const std::string &text)
{
    std::vector<ProcessorInfo> result;
    std::string family, model, stepping;
    // Family, model and stepping arrive on separate lines, so they are held back until the
    // processor's block is over. The id is written only when all three were seen, and the pieces
    // are cleared so that none leaks into the next processor.
    auto finishId = [&]() {
        if (!result.empty() && !family.empty() && !model.empty() && !stepping.empty())
            result.back().id = "Family " + family + " Model " + model + " Stepping " + stepping;
        family.clear();
        model.clear();
        stepping.clear();
    };

    ForEachKeyLine(text, [&](const std::string &rawKey, const std::string &rawValue) {
        const std::string key = Trim(rawKey);
        const std::string value = Trim(rawValue);
        // Keys are case-sensitive: "processor" opens a new entry, while "Processor" below fills in
        // a model name.
        if (key == "processor") {
            finishId();
            result.emplace_back();
            return;
        }
        // Lines ahead of the first "processor" line have no entry to go to.
        if (result.empty())
            return;
        ProcessorInfo &cpu = result.back();
        if (key == "model name" || key == "Processor")
            cpu.model = value;
        else if (key == "vendor_id")
            cpu.vendor = value;
        else if (key == "cpu family")
            family = value;
        else if (key == "model")
            model = value;
        else if (key == "stepping")
            stepping = value;
        else if (key == "cpu MHz") {
            char *stop = nullptr;
            double mhz = std::strtod(value.c_str(), &stop);
            // The range check comes before the cast because converting an out-of-range double to
            // int is undefined. A value of 2400.08 is stored as 2400.
            if (stop != value.c_str() && std::isfinite(mhz) && mhz >= 0 && mhz < 1e9)
                cpu.mhz = static_cast<int>(mhz);
        }
    });
    // No further "processor" line follows the last block, so its id is completed here.
    finishId();
    return result;
}

MemoryInfo ParseMemInfo(const std::string &text)
{
    MemoryInfo memory;
    bool haveTotal = false;
    bool haveAvailable = false;
    uint64_t memFree = 0;
    bool haveFree = false;

    ForEachKeyLine(text, [&](const std::string &key, const std::string &rawValue) {
        long long kb = 0;
        // Lines with a value that is not a number, or is negative, are skipped without spoiling
        // the rest.
        if (!ParseInt(Trim(rawValue), kb) || kb < 0)
            return;
        uint64_t bytes = static_cast<uint64_t>(kb) * 1024u;
        if (key == "MemTotal") {
            memory.physicalTotal = bytes;
            haveTotal = true;
        } else if (key == "MemAvailable") {
            memory.physicalAvailable = bytes;
            haveAvailable = true;
        } else if (key == "MemFree") {
            memFree = bytes;
            haveFree = true;
        } else if (key == "SwapTotal") {
            memory.swapTotal = bytes;
        } else if (key == "SwapFree") {
            memory.swapFree = bytes;
        }
    });
    // Kernels before 3.14 have no MemAvailable.
    if (!haveAvailable && haveFree)
        memory.physicalAvailable = memFree;
    // The swap figures do not count towards this; they stay 0 when their lines are absent.
    memory.known = haveTotal && (haveAvailable || haveFree);
    return memory;
}

ScreenInfo ParseFrameBuffer(const std::string &virtualSize, const std::string &bitsPerPixel)
{
    ScreenInfo screen;
    std::string size = Trim(virtualSize);
    size_t comma = size.find(',');
    long long w = 0, h = 0, bpp = 0;
    // A text of "1920,1080" splits into 1920 and 1080. One bad number leaves the whole record
    // unknown rather than half filled.
    if (comma == std::string::npos || !ParseInt(size.substr(0, comma), w) || !ParseInt(size.substr(comma + 1), h)
        || !ParseInt(Trim(bitsPerPixel), bpp))
        return screen;
    // The upper bounds also ensure that the casts to int below lose nothing.
    if (w <= 0 || h <= 0 || bpp <= 0 || w > 100000 || h > 100000 || bpp > 64)
        return screen;
    screen.known = true;
    screen.width = static_cast<int>(w);
    screen.height = static_cast<int>(h);
    screen.bitsPerPixel = static_cast<int>(bpp);
    return screen;
}

SystemInfo ReadSystemInfo()
{
    SystemInfo info;
    struct utsname names;
    if (uname(&names) == 0) {
        info.kernel = std::string(names.sysname) + " " + names.release + " " + names.version + " " + names.machine;
    }
    info.processors = ParseCpuInfo(ReadText("/proc/cpuinfo"));
    long online = sysconf(_SC_NPROCESSORS_ONLN);
    // When sysconf gives no count, the number of parsed entries stands in.
    info.processorCount = online > 0 ? static_cast<int>(online) : static_cast<int>(info.processors.size());
    info.screen = ParseFrameBuffer(ReadText("/sys/class/graphics/fb0/virtual_size"),
                                   ReadText("/sys/class/graphics/fb0/bits_per_pixel"));
    info.memory = ParseMemInfo(ReadText("/proc/meminfo"));
    return info;
}

} // namespace platform
