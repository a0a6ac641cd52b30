// LProperties::Load on any file, and fetches of every type from what it read.

#include "FuzzCommon.h"
#include "storage/LProperties.h"

namespace {

// Set once before the first input; file names are appended to it directly, so it has to end in a
// separator.
std::string folder;

}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    folder = fuzz::MakeScratchFolder();
    GlobalCipher = fuzz::GameContext();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The first byte selects how FileOfInput reads the rest, so an empty input has nothing to
    // build from.
    if (size < 1)
        return 0;
    const std::vector<unsigned char> file = fuzz::FileOfInput(data, size, GlobalCipher);
    if (!fuzz::WriteFile(folder + "fuzz.sav", file.data(), file.size()))
        std::abort();

    if (Properties.Load("fuzz.sav")) {
        // Every name is fetched as every type, whatever its value holds, so text such as a
        // player's name also reaches the number fetches.
        for (const char *name : {"A", "SoundVolume", "PlayerName", "Pos"}) {
            std::string text;
            long number = 0;
            int value = 0;
            bool flag = false;
            int pair[2] = {0, 0};
            Properties.ExchangeString("Globals.", name, text, 0);
            Properties.ExchangeString("", name, text, 0);
            Properties.ExchangeLong("", name, number, 0);
            Properties.ExchangeInt("", name, value, 0, true);
            Properties.ExchangeBool("", name, flag, 0, true);
            Properties.ExchangeIntPair("", name, pair, 0, true);
        }
    }
    // Properties outlives this call, so it is closed even after a refused load, before the next
    // input.
    Properties.Close();
    return 0;
}
