// The version text as the start-up reads it: "../200/ver.txt" holding the
// input after its first byte, byte for byte, in the archive (bit 0x01 of
// the first byte) or loose beside it, or no such file at all (bit 0x02).
// ReadVersionText must take exactly those bytes, or report a missing or
// empty file and leave the version unknown; settings saved under the
// version must load back the same; the help window's line "V. " + version
// is drawn with a font.

#include "FuzzPictures.h"

#include "base/Globals.h"
#include "clips/BitmapFont.h"
#include "clips/PictureDecoder.h"
#include "shell/GlobalsFile.h"
#include "storage/ArchiveWriter.h"
#include "storage/LDataFile.h"
#include "support/PlayFixtures.h"

namespace {

constexpr uint8_t InArchive = 0x01;
constexpr uint8_t Missing = 0x02;
const char *const VersionName = "../200/ver.txt";

std::string folder;
SDL_Surface *screen = nullptr;
SDL_Surface *fontStrip = nullptr;
BitmapFont font;

// Puts the version file where the start-up looks for it; the archive, when
// asked for, is opened as the start-up opens it.
void PlaceVersionFile(uint8_t how, const uint8_t *text, size_t size)
{
    DataFile.Close();
    std::remove((folder + "data.dat").c_str());
    std::remove((folder + VersionName).c_str());
    if ((how & Missing) != 0)
        return;
    if ((how & InArchive) == 0) {
        if (!fuzz::WriteFile(folder + VersionName, text, size))
            std::abort();
        return;
    }
    std::vector<unsigned char> image;
    std::string error;
    if (!BuildArchive({{VersionName, std::vector<unsigned char>(text, text + size)}}, fuzz::GameContext(), image, error)
        || !fuzz::WriteFile(folder + "data.dat", image.data(), image.size())
        || !DataFile.Open("data.dat", build::AppTitle))
        std::abort();
}

// Settings of a player, other than the defaults wherever they can be.
GlobalSettings PlayersSettings()
{
    GlobalSettings chosen = Globals;
    fuzz::ChoosePlayersSettings(chosen);
    return chosen;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    GlobalCipher = fuzz::GameContext();
    screen = fuzz::HeadlessScreen();
    folder = fuzz::MakeScratchFolder();
    std::filesystem::create_directories(folder + "../200");
    const fixtures::Bytes strip = fixtures::MakeFontStrip();
    fontStrip = DecodePicture(strip.data(), int(strip.size()));
    if (!fontStrip || !font.FromSurface(fontStrip, GlyphOrderAscii))
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    PlaceVersionFile(data[0], data + 1, size - 1);
    Globals = GlobalSettings();
    const std::string before = Globals.ver;
    const bool read = ReadVersionText();
    const bool expected = (data[0] & Missing) == 0 && size > 1;
    if (read != expected || Globals.verKnown != read)
        __builtin_trap();
    if (Globals.ver != (read ? std::string(reinterpret_cast<const char *>(data + 1), size - 1) : before))
        __builtin_trap();

    const std::string settings = UserFilePath(GlobalsFileName().c_str());
    std::remove(settings.c_str());
    std::remove((settings + ".damaged").c_str());
    const GlobalSettings chosen = PlayersSettings();
    Globals = chosen;
    SaveGlobals();
    Globals = GlobalSettings();
    Globals.ver = chosen.ver;
    Globals.verKnown = chosen.verKnown;
    LoadGlobals();
    if (!fuzz::SameSettings(Globals, chosen))
        __builtin_trap();

    const std::string line = "V. " + Globals.ver;
    font.DrawCentered(screen, 200, line.c_str(), 0);
    return 0;
}
