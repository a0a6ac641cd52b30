#pragma once

#include <string>

// Saving and loading of the settings record Globals in the property file
// named by GlobalsFileName, beside the executable.

// AppTitle + "_globals.sav".
std::string GlobalsFileName();

// Reads "../200/ver.txt" into Globals.ver, byte for byte; false (logged,
// the version unchanged) when it cannot be read.
bool ReadVersionText();

// Fills Globals from the settings file when it was written under the
// current version text; otherwise the defaults stay.
void LoadGlobals();

// Writes Globals to the settings file under the current version text.
void SaveGlobals();

// Stores (direction 1) or fetches (direction 0) the exchanged fields with
// the given key prefix, in the file's key order.
void ExchangeGlobals(const char *prefix, int direction);
