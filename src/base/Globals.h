#pragma once

#include <cstddef>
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
    // False when the version text could not be read: the settings file is
    // then used and kept under its own version.
    bool verKnown = true;
    int GameType = 1;
    int MainWindowPosX = -1;
    int MainWindowPosY = -1;
    int MaxLevelPuzzle = 0;
    int MaxLevelStrateg = 0;
};

extern GlobalSettings Globals;

// The longest player name: the saved game's file name (title, "_", name,
// ".sav", and ".tmp" or ".damaged" while it is written or kept aside) must
// fit every file system the game runs on.
constexpr size_t MaxPlayerNameLength = 64;

// The one rule for player names, checked when the settings are read and
// again before a saved game's file name is made from one: 1 to
// MaxPlayerNameLength bytes, none of them a control byte (below 0x20, or
// 0x7f) or a slash or backslash that could lead the path elsewhere.
bool IsUsablePlayerName(const std::string &name);
