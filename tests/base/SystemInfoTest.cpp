/*
 * Checks the parsers that turn the text of /proc/cpuinfo, /proc/meminfo and the frame buffer's
 * size and depth into structs. They take strings, so the samples give the same result on any
 * machine. What cannot be read shows as an empty string, as -1 or as a known flag left false.
 */
#include "base/SystemInfo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(CpuInfo, ReadsEachProcessorBlock)
{
    const std::string text = "processor\t: 0\n"
                             "vendor_id\t: GenuineIntel\n"
                             "cpu family\t: 6\n"
                             "model\t\t: 167\n"
                             "model name\t: Intel(R) Xeon(R) Processor\n"
                             "stepping\t: 1\n"
                             "cpu MHz\t\t: 2600.875\n"
                             "flags\t\t: fpu vme\n"
                             "\n"
                             "processor\t: 1\n"
                             "cpu MHz\t\t: not a number\n"
                             "\n";
    std::vector<platform::ProcessorInfo> cpus = platform::ParseCpuInfo(text);
    ASSERT_EQ(2u, cpus.size());
    EXPECT_EQ("Intel(R) Xeon(R) Processor", cpus[0].model);
    EXPECT_EQ("GenuineIntel", cpus[0].vendor);
    // The id is put together from the family, model and stepping lines.
    EXPECT_EQ("Family 6 Model 167 Stepping 1", cpus[0].id);
    // 2600.875 is cut to 2600, not rounded up to 2601.
    EXPECT_EQ(2600, cpus[0].mhz);
    // The second block lacks these lines and must not inherit the first one's values.
    EXPECT_EQ("", cpus[1].model);
    EXPECT_EQ("", cpus[1].vendor);
    EXPECT_EQ("", cpus[1].id);
    EXPECT_EQ(-1, cpus[1].mhz);
    EXPECT_TRUE(platform::ParseCpuInfo("").empty());
}

TEST(MemInfo, TakesAvailableMemoryAndSwapInBytes)
{
    platform::MemoryInfo memory = platform::ParseMemInfo("MemTotal:       2048000 kB\n"
                                                         "MemFree:         100000 kB\n"
                                                         "MemAvailable:   1024000 kB\n"
                                                         "SwapTotal:       512000 kB\n"
                                                         "SwapFree:        256000 kB\n");
    EXPECT_TRUE(memory.known);
    EXPECT_EQ(2048000ull * 1024, memory.physicalTotal);
    // MemAvailable is preferred to MemFree, which would give 100000 kB here. The kB figures count
    // 1024 bytes each.
    EXPECT_EQ(1024000ull * 1024, memory.physicalAvailable);
    EXPECT_EQ(512000ull * 1024, memory.swapTotal);
    EXPECT_EQ(256000ull * 1024, memory.swapFree);

    // Without a MemAvailable line, MemFree is used instead: 300 kB gives 307200 bytes.
    platform::MemoryInfo old = platform::ParseMemInfo("MemTotal: 1000 kB\nMemFree: 300 kB\n");
    EXPECT_TRUE(old.known);
    EXPECT_EQ(300ull * 1024, old.physicalAvailable);

    // A MemTotal line without a number is not enough to make the record known.
    EXPECT_FALSE(platform::ParseMemInfo("garbage\nMemTotal: lots\n").known);
}

TEST(FrameBuffer, NeedsBothSizesAndTheDepth)
{
    // The line ends in the input must not upset the numbers.
    platform::ScreenInfo screen = platform::ParseFrameBuffer("320,240\n", "16\n");
    EXPECT_TRUE(screen.known);
    EXPECT_EQ(320, screen.width);
    EXPECT_EQ(240, screen.height);
    EXPECT_EQ(16, screen.bitsPerPixel);
    EXPECT_FALSE(platform::ParseFrameBuffer("", "").known);
    EXPECT_FALSE(platform::ParseFrameBuffer("320", "16").known);
    // A width of 0 is refused even though all three numbers can be read.
    EXPECT_FALSE(platform::ParseFrameBuffer("0,240", "16").known);
}
