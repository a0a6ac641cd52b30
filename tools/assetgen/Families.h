#pragma once

#include "AssetSet.h"

#include <string>

// Each family draws and writes one group of the game's files.
void MakeFonts(AssetSet &assets);
void MakeSkies(AssetSet &assets);
void MakeIntro(AssetSet &assets);
void MakeFrame(AssetSet &assets);
void MakeTexts(AssetSet &assets);
void MakeDrops(AssetSet &assets);
void MakeEffects(AssetSet &assets);
void MakeDialogs(AssetSet &assets);
void MakeMap(AssetSet &assets);
void MakeSounds(AssetSet &assets);
void MakeMusic(AssetSet &assets);
void MakeSmallFiles(AssetSet &assets, const std::string &versionText);

// Review pictures (not packed): every row's frames at 2x, and a composed play screen.
void WriteContactSheet(const AssetSet &assets, const std::string &path);
void WriteMockScreen(const AssetSet &assets, const std::string &path);
// The web page's icons (not packed): 192 and 512 pixels, and a maskable 512,
// as PNG files in folder.
void WriteWebIcons(const std::string &folder);
