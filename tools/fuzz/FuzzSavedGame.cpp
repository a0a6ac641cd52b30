// A saved game as the main window's start uses it: the file is read into a
// new game, which resumes after its map (or starts anew), plays like a
// player for a tap or two while the rules of a running game are checked
// after every tick, stops as a quit does and is saved; a save that is to be
// resumed must load again. Held numbers that overflow, states that freeze
// the stop, and fields no level makes are all found here.

#include "FuzzGame.h"

#include "base/Random.h"
#include "BuildConfig.h"

namespace {

const std::string Player = "Fuzz";

// The real saved games that edited inputs start from.
std::vector<fuzz::Pairs> bases;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    GlobalCipher = fuzz::GameContext();
    bases = fuzz::PlayRealSaves();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    gamedriver::GameDriver &d = fuzz::Driver();
    Globals.PlayerName = Player;
    const std::string name = std::string(build::AppTitle) + "_" + Player + ".sav";
    const std::string path = UserFilePath(name.c_str());
    std::remove((path + ".damaged").c_str());
    const std::vector<unsigned char> file = fuzz::FileOfInput(data, size, GlobalCipher, bases);
    if (!fuzz::WriteFile(path, file.data(), file.size()))
        std::abort();

    rnd::Reset();
    d.transitions.clear();
    d.Create().Begin();
    fuzz::PlayStopAndSave(d, path);
    return 0;
}
