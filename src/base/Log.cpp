/*
 * Sends plain or printf-style text to standard error or standard output, flushing before each call
 * returns so that a later crash cannot lose it in the stdio buffer.
 */
#include "base/Log.h"

#include <cstdarg>

namespace logs {

void Log(const char *text)
{
    std::fputs(text, stderr);
    std::fflush(stderr);
}

void Logf(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    std::fflush(stderr);
}

void Out(const char *text)
{
    std::fputs(text, stdout);
    std::fflush(stdout);
}

void Outf(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    std::vfprintf(stdout, format, args);
    va_end(args);
    std::fflush(stdout);
}

} // namespace logs

void LogLine(const char *format, ...)
{
    char buffer[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    std::fputs(buffer, stdout);
    // Added after formatting, so a text cut to fit the buffer still ends its line.
    std::fputs("\n", stdout);
    std::fflush(stdout);
}
