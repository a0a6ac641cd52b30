#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>
#include <string>

// The player's settings and the program-wide values kept from run to run.
// Loading and saving live in the shell; every layer may read them. Each
// stored setting is one row of SettingTable below, which gives its key, its
// default and the values the game takes; a new setting is a new member here
// and a new row there.
struct GlobalSettings {
    // Every setting of SettingTable at its default.
    GlobalSettings();

    int SoundVolume;
    int MusicVolume;
    bool AutoSave;
    bool ShowTips;
    int Speed;
    int KindGame;
    bool DirectSound;
    bool FullScreen;
    bool DemoMode;
    bool SoundOn;
    bool MusicOn;
    bool DontShowBeginHelp;
    std::string PlayerName;
    std::string ver = "1.0";
    // False when the version text could not be read: the settings file is
    // then used and kept under its own version.
    bool verKnown = true;
    int GameType;
    int MainWindowPosX;
    int MainWindowPosY;
    int MaxLevelPuzzle;
    int MaxLevelStrateg;
};

extern GlobalSettings Globals;

// The mixer's full volume, the top of both volume settings.
constexpr int MaxVolume = 128;

// The longest player name: the saved game's file name (title, "_", name,
// ".sav", and ".tmp" or ".damaged-N" while it is written or kept aside) must
// fit every file system the game runs on.
constexpr size_t MaxPlayerNameLength = 64;

// The one rule for player names, checked when the settings are read and
// again before a saved game's file name is made from one: 1 to
// MaxPlayerNameLength bytes, none of them a control byte (below 0x20, or
// 0x7f) or a slash or backslash that could lead the path elsewhere.
bool IsUsablePlayerName(const std::string &name);

// How a setting is held: a number held to a range, a switch, or a text
// held to a rule.
enum class SettingType : uint8_t { Number, Switch, Text };

// The control of the options dialog that shows a setting. A volume slider
// shows a level and its switch together.
enum class OptionsControl : uint8_t {
    None,
    SoundLevel,
    SoundSwitch,
    MusicLevel,
    MusicSwitch,
    TipsBox,
    SpeedBoxes,
    FullScreenBox,
};

// One stored setting: its key (after the file's prefix), the member that
// holds it, its default, what the game takes, and where the options show it.
struct SettingRow {
    const char *key;
    SettingType type;
    int GlobalSettings::*number;
    bool GlobalSettings::*flag;
    std::string GlobalSettings::*text;
    int low; // Number: the values the game takes
    int high;
    int byDefault; // Number and Switch
    const char *textByDefault;
    bool (*usable)(const std::string &); // Text: the rule a stored text keeps
    const char *what;                    // Text: its name and what a refused
    const char *refusal;                 // one cannot do, for the log
    OptionsControl shownBy;

    // A Number, or a Switch as 0 or 1.
    int Get(const GlobalSettings &settings) const;
    // A Number held to low..high; a Switch set when value is not 0.
    void Set(GlobalSettings &settings, int value) const;
    void Reset(GlobalSettings &settings) const;
};

constexpr SettingRow NumberSetting(const char *key, int GlobalSettings::*member, int byDefault, int low, int high,
                                   OptionsControl shownBy = OptionsControl::None)
{
    return {key,    SettingType::Number, member,  nullptr, nullptr, low,
            high,   byDefault,           nullptr, nullptr, nullptr, nullptr,
            shownBy};
}

// A number the game never checks: any int is kept.
constexpr SettingRow KeptNumber(const char *key, int GlobalSettings::*member, int byDefault)
{
    return NumberSetting(key, member, byDefault, INT_MIN, INT_MAX);
}

constexpr SettingRow SwitchSetting(const char *key, bool GlobalSettings::*member, bool byDefault,
                                   OptionsControl shownBy = OptionsControl::None)
{
    return {key,    SettingType::Switch, nullptr, member,  nullptr, 0,
            1,      byDefault ? 1 : 0,   nullptr, nullptr, nullptr, nullptr,
            shownBy};
}

constexpr SettingRow TextSetting(const char *key, std::string GlobalSettings::*member, const char *byDefault,
                                 bool (*usable)(const std::string &), const char *what, const char *refusal)
{
    return {key,     SettingType::Text,   nullptr, nullptr, member, 0, 0, 0, byDefault, usable, what,
            refusal, OptionsControl::None};
}

// Every stored setting, in the settings file's order.
constexpr int SettingCount = 18;
extern const SettingRow SettingTable[SettingCount];

// The row the control shows; null when none does.
const SettingRow *SettingShownBy(OptionsControl control);
