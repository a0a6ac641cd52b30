/*
 * Captures standard output to check how LogLine formats, cuts and ends a line.
 */
#include "base/Log.h"

#include <gtest/gtest.h>

#include <string>

TEST(LogLine, CutsALongResultTo1023Characters)
{
    std::string longText(2000, 'x');
    ::testing::internal::CaptureStdout();
    LogLine("%s", longText.c_str());
    std::string written = ::testing::internal::GetCapturedStdout();
    // The newline is not counted in the limit: 1024 characters come out in all.
    EXPECT_EQ(std::string(1023, 'x') + "\n", written);
}

TEST(LogLine, FormatsLikePrintfAndEndsTheLine)
{
    ::testing::internal::CaptureStdout();
    LogLine("row %d: %s", 148, "../200/rain.png");
    EXPECT_EQ("row 148: ../200/rain.png\n", ::testing::internal::GetCapturedStdout());
}
