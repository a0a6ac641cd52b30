#include "shell/GlobalsFile.h"

#include "base/Globals.h"
#include "base/Log.h"
#include "BuildConfig.h"
#include "storage/AtomicFile.h"
#include "storage/LDataFile.h"
#include "storage/LProperties.h"

#include <cstdio>

namespace {

const char *const Prefix = "Globals.";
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

// Fetches every setting of the file, the player's name by its rule.
void FetchSettings()
{
    Properties.ExchangeInt(Prefix, "GameType", Globals.GameType, 0);
    ExchangeGlobals(Prefix, 0);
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
    GlobalSettings &g = Globals;
    std::string playerName = g.PlayerName;
    if (Properties.ExchangeString(prefix, "PlayerName", playerName, direction) && direction == 0) {
        if (IsUsablePlayerName(playerName)) {
            g.PlayerName = playerName;
        } else {
            g.PlayerName = GlobalSettings().PlayerName;
            logs::Logf("Error(LoadGlobals):  The player's name [%s] (%zu bytes) cannot name a saved game; "
                       "\"%s\" is used\n",
                       Printable(playerName.substr(0, MaxPlayerNameLength)).c_str(), playerName.size(),
                       g.PlayerName.c_str());
        }
    }
    Properties.ExchangeInt(prefix, "SoundVolume", g.SoundVolume, direction);
    Properties.ExchangeInt(prefix, "MusicVolume", g.MusicVolume, direction);
    Properties.ExchangeBool(prefix, "AutoSave", g.AutoSave, direction);
    Properties.ExchangeInt(prefix, "Speed", g.Speed, direction);
    Properties.ExchangeInt(prefix, "KindGame", g.KindGame, direction);
    Properties.ExchangeBool(prefix, "DirectSound", g.DirectSound, direction);
    Properties.ExchangeBool(prefix, "FullScreen", g.FullScreen, direction);
    Properties.ExchangeBool(prefix, "DemoMode", g.DemoMode, direction);
    Properties.ExchangeBool(prefix, "SoundOn", g.SoundOn, direction);
    Properties.ExchangeBool(prefix, "MusicOn", g.MusicOn, direction);
    Properties.ExchangeBool(prefix, "DontShowBeginHelp", g.DontShowBeginHelp, direction);
    Properties.ExchangeInt(prefix, "MainWindowPosX", g.MainWindowPosX, direction);
    Properties.ExchangeInt(prefix, "MainWindowPosY", g.MainWindowPosY, direction);
    Properties.ExchangeInt(prefix, "MaxLevelPuzzle", g.MaxLevelPuzzle, direction);
    Properties.ExchangeInt(prefix, "MaxLevelStrateg", g.MaxLevelStrateg, direction);
    Properties.ExchangeBool(prefix, "ShowTips", g.ShowTips, direction);
}

void LoadGlobals()
{
    const std::string name = GlobalsFileName();
    const bool loaded = Properties.Load(name.c_str());
    const std::string path = Properties.LoadedPath();
    if (!Properties.problem.empty()) {
        KeepDamagedFile("LoadGlobals", path, Properties.problem, DefaultsOutcome);
    } else if (loaded) {
        std::string storedVersion;
        const bool versioned = Properties.ExchangeString(Prefix, "ver", storedVersion, 0);
        if (!Globals.verKnown) {
            // Without a version of its own the game cannot tell the file's
            // version from another: it takes the settings and keeps writing
            // them under the file's version, so that nothing is lost.
            if (versioned)
                Globals.ver = storedVersion;
            logs::Logf("Error(LoadGlobals):  The version text is unknown; the settings of %s (version [%s]) "
                       "are used\n",
                       path.c_str(), Printable(Globals.ver).c_str());
            FetchSettings();
        } else if (storedVersion == Globals.ver) {
            FetchSettings();
        } else {
            // Settings of another version are dropped, and the file is
            // rewritten with the current version at shutdown.
            const std::string problem = versioned
                ? "was written by version [" + Printable(storedVersion) + "], not [" + Printable(Globals.ver) + "]"
                : "names no version";
            KeepDamagedFile("LoadGlobals", path, problem, DefaultsOutcome);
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
    ExchangeGlobals(Prefix, 1);
    Properties.ExchangeInt(Prefix, "GameType", Globals.GameType, 1);
    Properties.Close();
}
