/*
 * Checks the text blocks that describe the machine and the display. The formatting functions get
 * structures filled in by hand and must return the exact text, so a change of label, spacing or
 * order shows up here. The functions that ask the real system are checked only for a few lines,
 * since the rest depends on the machine.
 */
#include "ShellTestSupport.h"

#include "shell/Diagnostics.h"

#include <gtest/gtest.h>

TEST(SystemInfoBlock, WritesWhatTheSystemGaveInLabelledLines)
{
    platform::SystemInfo info;
    info.kernel = "Linux 6.1.0 #1 SMP armv7l";
    info.processorCount = 2;
    platform::ProcessorInfo first;
    first.model = "ARMv7 Processor rev 10 (v7l)";
    first.vendor = "ARM";
    first.id = "Family 7 Model 1 Stepping 0";
    first.mhz = 400;
    // The second processor is left blank. It still counts in NumberOfProcessors but adds no lines
    // of its own.
    info.processors = {first, platform::ProcessorInfo()};
    info.screen = {true, 320, 240, 16};
    info.memory.known = true;
    info.memory.physicalTotal = 64ull << 20;
    // One byte short of 17 Mb, so it prints as 16. The use is worked out from the bytes: 49283073
    // of 67108864 are taken, which is 73.4 and prints as 73. From the rounded figures it would be
    // 48 of 64, or 75.
    info.memory.physicalAvailable = (16ull << 20) + 1048575; // rounds down
    // No swap is a known amount and is printed as 0 of 0. Memory is left out only when it is not
    // known at all.
    info.memory.swapTotal = 0;
    info.memory.swapFree = 0;

    EXPECT_EQ("===================== System info ==============================\n"
              "\tuname: Linux 6.1.0 #1 SMP armv7l\n"
              "Processor:\n"
              "NumberOfProcessors: 2\n"
              "\tType: ARMv7 Processor rev 10 (v7l)\n"
              "\tID: Family 7 Model 1 Stepping 0\n"
              "\tVendor: ARM\n"
              "\tClock: 400 MHz\n"
              "Screen: 320x240x16\n"
              "Memory allocation\n"
              "  memory use:  73\n"
              "  physical memory: 16 of 64 Mb\n"
              "  paging file:    0 of 0 Mb\n"
              "================================================================\n",
              FormatSystemInfo(info));
}

// An empty kernel name, a blank processor, an unknown screen and unknown memory each drop their
// lines whole, with no empty labels. The processor heading and the count stay.
TEST(SystemInfoBlock, LeavesOutWhatTheSystemCouldNotTell)
{
    platform::SystemInfo info;
    info.processorCount = 1;
    info.processors.resize(1);
    EXPECT_EQ("===================== System info ==============================\n"
              "Processor:\n"
              "NumberOfProcessors: 1\n"
              "================================================================\n",
              FormatSystemInfo(info));
}

TEST(SystemInfoBlock, ThisMachinesBlockNamesItsProcessorsAndMemory)
{
    // The values differ from one machine to the next, so only the labels are looked for. The
    // memory line also shows that the amounts could be read, as it is missing otherwise.
    std::string text = FormatSystemInfo(platform::ReadSystemInfo());
    EXPECT_NE(std::string::npos, text.find("NumberOfProcessors: "));
    EXPECT_NE(std::string::npos, text.find("  physical memory: "));
    EXPECT_EQ(0u, text.find("===================== System info"));
}

TEST(VideoInfoBlock, ListsTheCapabilitiesAndTheDisplayFormat)
{
    SDL_PixelFormat format = {};
    format.BitsPerPixel = 16;
    format.BytesPerPixel = 2;
    format.colorkey = 0;
    format.alpha = 255;
    // Everything starts at zero and only two flags are set, so a 1 beside any other question means
    // that a label is paired with the wrong field.
    SDL_VideoInfo info = {};
    info.wm_available = 1;
    info.blit_fill = 1;
    info.video_mem = 2048;
    info.vfmt = &format;

    EXPECT_EQ("====================== Video info ==============================\n"
              "Name of the video driver: x11\n"
              "Initialized video info:\n"
              "Is it possible to create hardware surfaces? . . . . .0\n"
              "Is there a window manager available . . . . . . . . .1\n"
              "Are hardware to hardware blits accelerated? . . . . .0\n"
              "Are hardware to hardware colorkey blits accelerated? 0\n"
              "Are hardware to hardware alpha blits accelerated? . .0\n"
              "Are software to hardware blits accelerated? . . . . .0\n"
              "Are software to hardware colorkey blits accelerated? 0\n"
              "Are software to hardware alpha blits accelerated? . .0\n"
              "Are color fills accelerated?  . . . . . . . . . . . .1\n"
              "Total amount of video memory in Kilobytes . . . . . .2048\n"
              "\n"
              "BitsPerPixel  16\n"
              "BytesPerPixel 2\n"
              "colorkey      0\n"
              "alpha         255\n"
              "================================================================\n",
              FormatVideoInfo("x11", &info));

    // Without a driver name its line goes, and without the information the capabilities and the
    // format go too, but the headings and the closing rule remain.
    EXPECT_EQ("====================== Video info ==============================\n"
              "Initialized video info:\n"
              "================================================================\n",
              FormatVideoInfo(nullptr, nullptr));
}

TEST(VideoInfoBlock, NamesTheRunningDriver)
{
    // Keeps the video system open until the test ends, so that WriteVideoInfo has a running driver
    // to name.
    shelltest::VideoScope video;
    ::testing::internal::CaptureStdout();
    WriteVideoInfo();
    std::string text = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(std::string::npos, text.find("Name of the video driver: dummy\n"));
    EXPECT_NE(std::string::npos, text.find("BitsPerPixel  32\n"));
}
