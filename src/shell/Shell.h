#pragma once

#include "shell/MainLoop.h"
#include "shell/ShellStages.h"

#include <optional>

struct ShellOptions {
    // Null: the media library's millisecond counter and delay.
    FrameClock *clock = nullptr;
    StageFactories stages = GameStages();
    // Chosen on the command line for this run only: full screen or a
    // window in place of the stored choice, and the enlargement (0: none).
    std::optional<bool> fullScreen;
    int scale = 0;
    // The game's own waiting unless a tool compares it with the former one.
    LoopWaiting waiting = LoopWaiting::UntilTickDue;
};

// The whole program after the output redirection: start-up, the main loop
// and shutdown. Returns the process exit code.
int RunShell(const ShellOptions &options = ShellOptions());

// Loads the sound effects and starts the music as the settings say: the
// audio part of the start-up, after the intro's first frame.
void StartAudio();
