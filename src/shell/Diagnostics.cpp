/*
 * Builds two plain-text reports, one on the machine and one on the display, and sends them to the
 * log. The Format functions work purely from the values handed to them and read no live state. The
 * Write functions gather those values from the platform layer and SDL, then pass on each finished
 * block in one call. A missing value drops its own lines, while the headings and the closing rule
 * stay.
 */
#include "shell/Diagnostics.h"

#include "base/Log.h"

#include <cmath>

namespace {

const char *const ClosingLine = "================================================================\n";

long long Megabytes(uint64_t bytes)
{
    // Whole megabytes, with the fraction cut off: 1572864 bytes is 1.5 and gives 1.
    return static_cast<long long>(std::trunc(static_cast<double>(bytes) * (1.0 / 1048576)));
}

void AddLine(std::string &text, const char *label, long long value)
{
    text += label;
    text += std::to_string(value);
    text += "\n";
}

} // namespace

std::string FormatSystemInfo(const platform::SystemInfo &info)
{
    std::string text = "===================== System info ==============================\n";
    if (!info.kernel.empty())
        text += "\tuname: " + info.kernel + "\n";

    text += "Processor:\n";
    AddLine(text, "NumberOfProcessors: ", info.processorCount);
    for (const platform::ProcessorInfo &cpu : info.processors) {
        if (!cpu.model.empty())
            text += "\tType: " + cpu.model + "\n";
        if (!cpu.id.empty())
            text += "\tID: " + cpu.id + "\n";
        if (!cpu.vendor.empty())
            text += "\tVendor: " + cpu.vendor + "\n";
        // A negative clock leaves the line out; 0 is still printed.
        if (cpu.mhz >= 0)
            text += "\tClock: " + std::to_string(cpu.mhz) + " MHz\n";
    }

    if (info.screen.known) {
        text += "Screen: " + std::to_string(info.screen.width) + "x" + std::to_string(info.screen.height) + "x"
            + std::to_string(info.screen.bitsPerPixel) + "\n";
    }

    const platform::MemoryInfo &memory = info.memory;
    if (memory.known) {
        text += "Memory allocation\n";
        // Keeps the division from a zero total, and the unsigned subtraction from wrapping to a
        // huge number when more is reported available than exists.
        if (memory.physicalTotal > 0 && memory.physicalAvailable <= memory.physicalTotal) {
            uint64_t used = memory.physicalTotal - memory.physicalAvailable;
            // Multiplying before dividing keeps the percentage in whole numbers: with 5000 used of
            // 8000 it gives 62, where dividing first would give 0.
            AddLine(text, "  memory use:  ", static_cast<long long>(used * 100 / memory.physicalTotal));
        }
        text += "  physical memory: " + std::to_string(Megabytes(memory.physicalAvailable)) + " of "
            + std::to_string(Megabytes(memory.physicalTotal)) + " Mb\n";
        text += "  paging file:    " + std::to_string(Megabytes(memory.swapFree)) + " of "
            + std::to_string(Megabytes(memory.swapTotal)) + " Mb\n";
    }

    text += ClosingLine;
    return text;
}

std::string FormatVideoInfo(const char *driverName, const SDL_VideoInfo *info)
{
    std::string text = "====================== Video info ==============================\n";
    if (driverName)
        text += std::string("Name of the video driver: ") + driverName + "\n";
    text += "Initialized video info:\n";
    // Without a record the block is just its headings, the driver name if there is one, and the
    // closing rule.
    if (info) {
        AddLine(text, "Is it possible to create hardware surfaces? . . . . .", info->hw_available);
        AddLine(text, "Is there a window manager available . . . . . . . . .", info->wm_available);
        AddLine(text, "Are hardware to hardware blits accelerated? . . . . .", info->blit_hw);
        AddLine(text, "Are hardware to hardware colorkey blits accelerated? ", info->blit_hw_CC);
        AddLine(text, "Are hardware to hardware alpha blits accelerated? . .", info->blit_hw_A);
        AddLine(text, "Are software to hardware blits accelerated? . . . . .", info->blit_sw);
        AddLine(text, "Are software to hardware colorkey blits accelerated? ", info->blit_sw_CC);
        AddLine(text, "Are software to hardware alpha blits accelerated? . .", info->blit_sw_A);
        AddLine(text, "Are color fills accelerated?  . . . . . . . . . . . .", info->blit_fill);
        AddLine(text, "Total amount of video memory in Kilobytes . . . . . .", info->video_mem);
        text += "\n";
        // The pixel format hangs off its own pointer, so it is checked apart from the record that
        // holds it.
        if (info->vfmt) {
            AddLine(text, "BitsPerPixel  ", info->vfmt->BitsPerPixel);
            AddLine(text, "BytesPerPixel ", info->vfmt->BytesPerPixel);
            AddLine(text, "colorkey      ", info->vfmt->colorkey);
            AddLine(text, "alpha         ", info->vfmt->alpha);
        }
    }
    text += ClosingLine;
    return text;
}

void WriteSystemInfo()
{
    logs::Out(FormatSystemInfo(platform::ReadSystemInfo()).c_str());
}

void WriteVideoInfo()
{
    char name[1024];
    // On success the result points into name, so the buffer has to live until the text is built;
    // it is null when video is not initialised, which drops the name line.
    const char *driver = SDL_VideoDriverName(name, sizeof name);
    logs::Out(FormatVideoInfo(driver, SDL_GetVideoInfo()).c_str());
}
