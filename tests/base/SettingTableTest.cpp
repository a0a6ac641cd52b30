#include "base/Globals.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

// Every key is stored once, and every control of the options shows exactly
// one setting: a second row for a key or a control would be read or shown
// in place of the first.
TEST(SettingTableTest, KeysAndControlsAreEachTakenOnce)
{
    std::set<std::string> keys;
    std::multiset<OptionsControl> controls;
    for (const SettingRow &row : SettingTable) {
        EXPECT_TRUE(keys.insert(row.key).second) << row.key;
        if (row.shownBy != OptionsControl::None)
            controls.insert(row.shownBy);
    }
    for (OptionsControl control : {OptionsControl::SoundLevel, OptionsControl::SoundSwitch, OptionsControl::MusicLevel,
                                   OptionsControl::MusicSwitch, OptionsControl::TipsBox, OptionsControl::SpeedBoxes,
                                   OptionsControl::FullScreenBox}) {
        EXPECT_EQ(controls.count(control), 1u) << static_cast<int>(control);
        ASSERT_NE(SettingShownBy(control), nullptr);
        EXPECT_EQ(SettingShownBy(control)->shownBy, control);
    }
    EXPECT_EQ(SettingShownBy(OptionsControl::None), nullptr);
}

// A new settings record holds each row's default, inside the row's range.
TEST(SettingTableTest, ANewRecordHoldsTheDefaultsInRange)
{
    const GlobalSettings fresh;
    for (const SettingRow &row : SettingTable) {
        if (row.type == SettingType::Text) {
            EXPECT_EQ(fresh.*row.text, row.textByDefault) << row.key;
            EXPECT_TRUE(row.usable(fresh.*row.text)) << row.key;
            continue;
        }
        EXPECT_EQ(row.Get(fresh), row.byDefault) << row.key;
        EXPECT_LE(row.low, row.byDefault) << row.key;
        EXPECT_GE(row.high, row.byDefault) << row.key;
    }
    EXPECT_EQ(fresh.SoundVolume, 64);
    EXPECT_EQ(fresh.PlayerName, "Manager");
    EXPECT_TRUE(fresh.FullScreen);
    EXPECT_EQ(fresh.MainWindowPosX, -1);
    EXPECT_EQ(fresh.GameType, 1);
}
