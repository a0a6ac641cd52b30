#include "shell/GlobalsFile.h"

#include "base/Globals.h"
#include "base/Log.h"
#include "BuildConfig.h"
#include "storage/LDataFile.h"
#include "storage/LProperties.h"

namespace {

const char *const Prefix = "Globals.";
const char *const VersionFile = "../200/ver.txt";

// The player's name becomes part of the saved game's file name, so a name
// that could lead the path elsewhere is not taken from the file.
bool UsableAsFileName(const std::string &name)
{
    if (name.empty())
        return false;
    for (unsigned char c : name) {
        if (c < 0x20 || c == '/' || c == '\\')
            return false;
    }
    return true;
}

}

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
        return false;
    }
    Globals.ver.clear();
    Globals.ver.assign(reinterpret_cast<const char *>(buffer), static_cast<size_t>(length));
    LDataFile::FreeBuffer(buffer);
    return true;
}

void ExchangeGlobals(const char *prefix, int direction)
{
    GlobalSettings &g = Globals;
    std::string playerName = g.PlayerName;
    Properties.ExchangeString(prefix, "PlayerName", playerName, direction);
    if (direction != 0 || UsableAsFileName(playerName))
        g.PlayerName = playerName;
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
    std::string name = GlobalsFileName();
    if (Properties.Load(name.c_str())) {
        std::string storedVersion;
        Properties.ExchangeString(Prefix, "ver", storedVersion, 0);
        // Settings written by another version are dropped; the file is
        // rewritten with the current version at shutdown.
        if (storedVersion == Globals.ver) {
            Properties.ExchangeInt(Prefix, "GameType", Globals.GameType, 0);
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
    ExchangeGlobals(Prefix, 1);
    Properties.ExchangeInt(Prefix, "GameType", Globals.GameType, 1);
    Properties.Close();
}
