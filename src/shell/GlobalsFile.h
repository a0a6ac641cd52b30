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

// Fills Globals from the settings file when it was written under the
// current version text, or under any version while the current one is
// unknown; otherwise the defaults stay. A damaged file, or one of another
// version, is logged and kept aside (KeepDamagedFile) before anything can
// overwrite it. A player name that breaks IsUsablePlayerName gives the
// default name, logged.
void LoadGlobals();

// Writes Globals to the settings file under the current version text.
void SaveGlobals();

// Stores (direction 1) or fetches (direction 0) the exchanged fields with
// the given key prefix, in the file's key order.
void ExchangeGlobals(const char *prefix, int direction);
