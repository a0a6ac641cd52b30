#pragma once

#include <cstdio>

// Diagnostics go to two streams that the platform layer redirects into
// "stdout.txt" in the folder the game writes to, once the one-copy lock is
// held: the log (standard error, flushed after every write) and standard
// output.
namespace logs {

// Writes text to the log and flushes.
void Log(const char *text);
// Formatted printing to the log, flushed.
void Logf(const char *format, ...) __attribute__((format(printf, 1, 2)));
// Writes text to standard output and flushes.
void Out(const char *text);
// Formatted printing to standard output, flushed.
void Outf(const char *format, ...) __attribute__((format(printf, 1, 2)));

} // namespace logs

// Formats into a 1024-byte buffer (longer results are cut to 1023
// characters) and writes it to standard output followed by a line break.
void LogLine(const char *format, ...) __attribute__((format(printf, 1, 2)));
