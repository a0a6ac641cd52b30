#pragma once

#include "shell/ShellStages.h"

class FrameClock;

struct ShellOptions {
    // Null: the media library's millisecond counter and delay.
    FrameClock *clock = nullptr;
    StageFactories stages = GameStages();
};

// The whole program after the output redirection: start-up, the main loop
// and shutdown. Returns the process exit code.
int RunShell(const ShellOptions &options = ShellOptions());

// Loads the sound effects and starts the music as the settings say: the
// audio part of the start-up, after the intro's first frame.
void StartAudio();
