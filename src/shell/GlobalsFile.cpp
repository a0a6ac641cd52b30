#include "shell/GlobalsFile.h"

#include "base/Globals.h"
#include "base/Log.h"
#include "BuildConfig.h"
#include "storage/AtomicFile.h"
#include "storage/LDataFile.h"
#include "storage/LProperties.h"

#include <cstdio>
#include <string>

namespace {

const char *const Prefix = "Globals.";
// Names the settings format: what the keys mean and how their values are
// written. The version text names the program that wrote the file.
const char *const FormatKey = "Format";
const char *const VersionFile = "../200/ver.txt";
const char *const DefaultsOutcome = "the settings start from the defaults";

// A version text as a log shows it: bytes outside printable ASCII as \xNN.
std::string Printable(const std::string &text)
{
    std::string out;
    for (unsigned char c : text) {
        if (c >= 0x20 && c < 0x7f && c != '\\') {
            out += static_cast<char>(c);
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
            out += escaped;
        }
    }
    return out;
}

// Holds a fetched value to what the game takes, with a log line when it
// did not.
void HoldFetched(const SettingRow &row)
{
    GlobalSettings &g = Globals;
    if (row.type == SettingType::Text) {
        const std::string stored = g.*row.text;
        if (row.usable(stored))
            return;
        row.Reset(g);
        logs::Logf("Error(LoadGlobals):  %s [%s] (%zu bytes) %s; \"%s\" is used\n", row.what,
                   Printable(stored.substr(0, MaxPlayerNameLength)).c_str(), stored.size(), row.refusal,
                   (g.*row.text).c_str());
        return;
    }
    const int value = row.Get(g);
    row.Set(g, value);
    if (row.Get(g) != value)
        logs::Logf("Error(LoadGlobals):  %s%s = %d lies outside %d..%d; %d is used\n", Prefix, row.key, value, row.low,
                   row.high, row.Get(g));
}

// Stores (direction 1) or fetches (direction 0) one setting; a missing key
// keeps the setting as it is.
void ExchangeSetting(const char *prefix, const SettingRow &row, int direction)
{
    GlobalSettings &g = Globals;
    bool fetched = false;
    switch (row.type) {
    case SettingType::Number:
        fetched = Properties.ExchangeInt(prefix, row.key, g.*row.number, direction);
        break;
    case SettingType::Switch:
        fetched = Properties.ExchangeBool(prefix, row.key, g.*row.flag, direction);
        break;
    case SettingType::Text:
        fetched = Properties.ExchangeString(prefix, row.key, g.*row.text, direction);
        break;
    }
    if (fetched && direction == 0)
        HoldFetched(row);
}

// The format of a settings file: the number under "Globals.Format", or 1
// for a file without one; 0 for a text that is no format number.
int FormatOf(std::string &text)
{
    if (!Properties.ExchangeString(Prefix, FormatKey, text, 0, true))
        return 1;
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos)
        return 0;
    return std::stoi(text);
}

} // namespace

std::string GlobalsFileName()
{
    return std::string(build::AppTitle) + "_" + "globals.sav";
}

bool ReadVersionText()
{
    unsigned char *buffer = nullptr;
    int length = DataFile.ReadFileAlloc(VersionFile, buffer);
    if (length < 0 || !buffer) {
        logs::Log("Error load from file [../200/ver.txt]\n");
        Globals.verKnown = false;
        return false;
    }
    if (length == 0) {
        LDataFile::FreeBuffer(buffer);
        logs::Log("Error(ReadVersionText):  ../200/ver.txt is empty\n");
        Globals.verKnown = false;
        return false;
    }
    Globals.ver.clear();
    Globals.ver.assign(reinterpret_cast<const char *>(buffer), static_cast<size_t>(length));
    LDataFile::FreeBuffer(buffer);
    Globals.verKnown = true;
    return true;
}

void ExchangeGlobals(const char *prefix, int direction)
{
    for (const SettingRow &row : SettingTable)
        ExchangeSetting(prefix, row, direction);
}

void LoadGlobals()
{
    const std::string name = GlobalsFileName();
    const bool loaded = Properties.Load(name.c_str());
    const std::string path = Properties.LoadedPath();
    if (!Properties.problem.empty()) {
        KeepDamagedFile("LoadGlobals", path, Properties.problem, DefaultsOutcome);
    } else if (loaded) {
        std::string formatText;
        const int format = FormatOf(formatText);
        std::string storedVersion;
        const bool versioned = Properties.ExchangeString(Prefix, "ver", storedVersion, 0, true);
        if (format < 1 || format > SettingsFormat) {
            // A later version's file may mean other things by the same keys:
            // it stays for that version, and this one starts afresh.
            const std::string problem = format < 1 ? "names an unknown settings format [" + Printable(formatText) + "]"
                                                   : "is of settings format " + std::to_string(format) + " (version ["
                    + Printable(storedVersion) + "]), newer than this version's " + std::to_string(SettingsFormat);
            KeepDamagedFile("LoadGlobals", path, problem, DefaultsOutcome);
        } else {
            if (!Globals.verKnown) {
                // Without a version of its own the game keeps writing the
                // settings under the file's version.
                if (versioned)
                    Globals.ver = storedVersion;
                logs::Logf("Error(LoadGlobals):  The version text is unknown; the settings of %s (version [%s]) "
                           "are used\n",
                           path.c_str(), Printable(Globals.ver).c_str());
            } else if (storedVersion != Globals.ver) {
                logs::Outf("The settings of version [%s] (format %d) are carried over to version [%s]\n",
                           Printable(storedVersion).c_str(), format, Printable(Globals.ver).c_str());
            }
            ExchangeGlobals(Prefix, 0);
        }
    }
    Properties.Close();
}

void SaveGlobals()
{
    std::string name = GlobalsFileName();
    if (!Properties.Create(name.c_str()))
        return;
    Properties.ExchangeString(Prefix, "ver", Globals.ver, 1);
    int format = SettingsFormat;
    Properties.ExchangeInt(Prefix, FormatKey, format, 1);
    ExchangeGlobals(Prefix, 1);
    Properties.Close();
}
