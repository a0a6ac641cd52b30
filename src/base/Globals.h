#pragma once

#include <string>

// The player's settings and the program-wide values kept from run to run.
// Loading and saving live in the shell; every layer may read them.
struct GlobalSettings {
    int SoundVolume = 64;
    int MusicVolume = 64;
    bool AutoSave = true;
    bool ShowTips = true;
    int Speed = 0;
    int KindGame = 0;
    bool DirectSound = true;
    bool FullScreen = true;
    bool DemoMode = false;
    bool SoundOn = true;
    bool MusicOn = true;
    bool DontShowBeginHelp = false;
    std::string PlayerName = "Manager";
    std::string ver = "1.0";
    int GameType = 1;
    int MainWindowPosX = -1;
    int MainWindowPosY = -1;
    int MaxLevelPuzzle = 0;
    int MaxLevelStrateg = 0;
};

extern GlobalSettings Globals;
