#pragma once

#include <string>

// Saving and loading of the settings record Globals in the property file
// named by GlobalsFileName, beside the executable.

// AppTitle + "_globals.sav".
std::string GlobalsFileName();

// Reads "../200/ver.txt" into Globals.ver, byte for byte; false (logged,
// the version unchanged and Globals.verKnown cleared) when it cannot be
// read or is empty.
bool ReadVersionText();

// The settings format this version writes ("Globals.Format"); it reads every
// format up to it. A file without the key is of format 1, as versions 1.0.0
// and 1.1.0 wrote it; format 2 names its format. Raise it when a key changes
// its meaning; a setting added as a new row keeps the format, since an older
// file simply lacks its key and the default is used.
constexpr int SettingsFormat = 2;

// Fills Globals from the settings file when its format is one this version
// reads, whatever version wrote it: missing keys keep their defaults, values
// beyond what the game takes are held to it (logged), and a player name that
// breaks IsUsablePlayerName gives the default name (logged). A damaged file,
// or one of a newer or unknown format, is logged and kept aside
// (KeepDamagedFile) before anything can overwrite it, and the defaults stay.
void LoadGlobals();

// Writes Globals to the settings file under the current version text and
// SettingsFormat.
void SaveGlobals();

// Stores (direction 1) or fetches (direction 0) every row of SettingTable
// with the given key prefix, in the file's key order.
void ExchangeGlobals(const char *prefix, int direction);
