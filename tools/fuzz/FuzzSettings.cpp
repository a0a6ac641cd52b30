// The settings file as the start-up uses it: LoadGlobals under a known
// version text (or, with the input's mode bit 0x80, an unreadable one). The
// settings read must save and read back the same, their player name must
// name a saved game, and the game then runs with them: the player's saved
// game resumes, plays a tap or two, stops and is saved under the name,
// where the next start finds it.

#include "FuzzGame.h"

#include "base/Random.h"
#include "BuildConfig.h"
#include "shell/GlobalsFile.h"

namespace {

const char *const Version = fuzz::SettingsVersion;

// A real saved game, resumable, made once by playing a level headless.
std::vector<unsigned char> savedGame;
// The real settings files that edited inputs start from.
std::vector<fuzz::Pairs> bases;

void ResetSettings(bool versionKnown)
{
    Globals = GlobalSettings();
    Globals.ver = versionKnown ? Version : GlobalSettings().ver;
    Globals.verKnown = versionKnown;
}

std::string SavePathOf(const std::string &player)
{
    const std::string name = std::string(build::AppTitle) + "_" + player + ".sav";
    return UserFilePath(name.c_str());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    GlobalCipher = fuzz::GameContext();
    const std::vector<fuzz::Pairs> saves = fuzz::PlayRealSaves();
    if (saves.empty())
        std::abort();
    savedGame = fuzz::FrameImage(savefiles::ImageOf(saves.front()), GlobalCipher);
    bases = fuzz::WriteRealSettings(Version);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    gamedriver::GameDriver &d = fuzz::Driver();
    const bool versionKnown = (data[0] & fuzz::UnknownVersion) == 0;
    const std::string path = UserFilePath(GlobalsFileName().c_str());
    std::remove((path + ".damaged").c_str());
    const std::vector<unsigned char> file = fuzz::FileOfInput(data, size, GlobalCipher, bases);
    if (!fuzz::WriteFile(path, file.data(), file.size()))
        std::abort();

    ResetSettings(versionKnown);
    LoadGlobals();
    const GlobalSettings loaded = Globals;
    if (!IsUsablePlayerName(loaded.PlayerName)) {
        std::fprintf(stderr, "fuzz: the settings gave a player name no saved game can have\n");
        std::abort();
    }
    SaveGlobals();
    ResetSettings(versionKnown);
    LoadGlobals();
    if (!fuzz::SameSettings(Globals, loaded)) {
        std::fprintf(stderr, "fuzz: the settings read back differ from those saved\n");
        std::abort();
    }

    const std::string savePath = SavePathOf(Globals.PlayerName);
    if (!fuzz::WriteFile(savePath, savedGame.data(), savedGame.size()))
        std::abort();
    rnd::Reset();
    d.transitions.clear();
    Game &g = d.Create();
    g.Begin();
    if (!g.Snapshot().saveResumable)
        fuzz::Fail(g, "the player's saved game did not resume under the name the settings gave");
    fuzz::PlayStopAndSave(d, savePath, fuzz::FileBytes(path));
    std::remove(savePath.c_str());
    std::remove((savePath + ".damaged").c_str());
    return 0;
}
