/*
 * Keeps the table of stored settings and the code that applies its rows to a settings record. A
 * row points at the GlobalSettings member it stands for, so Get, Set and Reset need only the row
 * and a record, and its type tells which member pointer is not null. Building a record resets it
 * row by row, numbers and switches going through Set.
 */
#include "base/Globals.h"

#include <algorithm>
#include <iterator>

using G = GlobalSettings;
using C = OptionsControl;

// clang-format off
constexpr SettingRow SettingTable[] = {
    TextSetting("PlayerName", &G::PlayerName, "Manager", IsUsablePlayerName,
                "The player's name", "cannot name a saved game"),
    NumberSetting("SoundVolume",     &G::SoundVolume,       64, 0, MaxVolume, C::SoundLevel),
    NumberSetting("MusicVolume",     &G::MusicVolume,       64, 0, MaxVolume, C::MusicLevel),
    SwitchSetting("AutoSave",        &G::AutoSave,          true),
    NumberSetting("Speed",           &G::Speed,             0, 0, 1,          C::SpeedBoxes),
    KeptNumber(   "KindGame",        &G::KindGame,          0),
    SwitchSetting("DirectSound",     &G::DirectSound,       true),
    SwitchSetting("FullScreen",      &G::FullScreen,        true,             C::FullScreenBox),
    SwitchSetting("DemoMode",        &G::DemoMode,          false),
    SwitchSetting("SoundOn",         &G::SoundOn,           true,             C::SoundSwitch),
    SwitchSetting("MusicOn",         &G::MusicOn,           true,             C::MusicSwitch),
    SwitchSetting("DontShowBeginHelp", &G::DontShowBeginHelp, false),
    KeptNumber(   "MainWindowPosX",  &G::MainWindowPosX,    -1),
    KeptNumber(   "MainWindowPosY",  &G::MainWindowPosY,    -1),
    KeptNumber(   "MaxLevelPuzzle",  &G::MaxLevelPuzzle,    0),
    KeptNumber(   "MaxLevelStrateg", &G::MaxLevelStrateg,   0),
    SwitchSetting("ShowTips",        &G::ShowTips,          true,             C::TipsBox),
    KeptNumber(   "GameType",        &G::GameType,          1),
};
// clang-format on

static_assert(std::size(SettingTable) == SettingCount, "SettingCount counts the rows of SettingTable");

// Defined after the table, which is constant: the defaults are there before
// any settings record is made.
GlobalSettings Globals;

GlobalSettings::GlobalSettings()
{
    // The int and bool members have no initializers of their own, so one without a row would stay
    // indeterminate; ver and verKnown keep the values given in the struct.
    for (const SettingRow &row : SettingTable)
        row.Reset(*this);
}

int SettingRow::Get(const GlobalSettings &settings) const
{
    if (type == SettingType::Number)
        return settings.*number;
    if (type == SettingType::Switch)
        return settings.*flag ? 1 : 0;
    return 0;
}

void SettingRow::Set(GlobalSettings &settings, int value) const
{
    // With SoundVolume's range of 0 to 128, 200 is stored as 128 and -5 as 0; a Text row changes
    // nothing here.
    if (type == SettingType::Number)
        settings.*number = std::clamp(value, low, high);
    else if (type == SettingType::Switch)
        settings.*flag = value != 0;
}

void SettingRow::Reset(GlobalSettings &settings) const
{
    if (type == SettingType::Text)
        settings.*text = textByDefault;
    else
        Set(settings, byDefault);
}

const SettingRow *SettingShownBy(OptionsControl control)
{
    // Rows without a control carry None too, so searching for it would return the PlayerName row.
    if (control == OptionsControl::None)
        return nullptr;
    for (const SettingRow &row : SettingTable)
        if (row.shownBy == control)
            return &row;
    return nullptr;
}

bool IsUsablePlayerName(const std::string &name)
{
    if (name.empty() || name.size() > MaxPlayerNameLength)
        return false;
    // Unsigned, so that bytes from 0x80 up, as in UTF-8 letters, do not turn negative and count as
    // control bytes where char is signed.
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7f || c == '/' || c == '\\')
            return false;
    return true;
}
