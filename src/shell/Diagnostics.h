#pragma once

#include "base/SystemInfo.h"

#include <SDL/SDL.h>

#include <string>

// The two information blocks written to standard output at start-up, so
// that a player's "stdout.txt" tells what machine the game ran on.

// Writes the processor, screen and memory block.
void WriteSystemInfo();
// Writes the video driver and display format block.
void WriteVideoInfo();

// The texts of the blocks, from the values given (null or unknown values
// leave their lines out).
std::string FormatSystemInfo(const platform::SystemInfo &info);
std::string FormatVideoInfo(const char *driverName, const SDL_VideoInfo *info);
