// rdassetgen: draws every picture and synthesises every sound and music track
// of the game into a loose data folder, ready for the packer.
//
//   rdassetgen OUT_DIR [--version=TEXT] [--sheet=contact.png] [--mock=screen.png]
//              [--web-icons=FOLDER]

#include "Families.h"

#include <cstdio>
#include <exception>
#include <string>

namespace {

// Turns one command line into a full build of the asset folder. TakeOption picks off the
// --name=value arguments, main keeps the one plain argument as the output folder, and a single
// AssetSet then goes through the Make calls in turn. Only after the last of them is the set asked
// what is missing, since a row made later would otherwise be reported. The exit code is 2 for a
// bad command line, 1 for missing rows or an exception, and 0 otherwise.
bool TakeOption(const std::string &arg, const char *name, std::string &value)
{
    std::string prefix = std::string(name) + "=";
    if (arg.compare(0, prefix.size(), prefix) != 0) {
        return false;
    }
    value = arg.substr(prefix.size());
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    std::string outDir;
    std::string version = "1.0";
    std::string sheet;
    std::string mock;
    std::string webIcons;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (TakeOption(arg, "--version", version) || TakeOption(arg, "--sheet", sheet)
            || TakeOption(arg, "--mock", mock) || TakeOption(arg, "--web-icons", webIcons)) {
            continue;
        }
        // An option without its equals sign ends up here too, because TakeOption compares with
        // "--sheet=" and not "--sheet". A second plain argument is refused because outDir is
        // already set.
        if (arg.compare(0, 2, "--") == 0 || !outDir.empty()) {
            std::fprintf(stderr,
                         "usage: rdassetgen OUT_DIR [--version=TEXT] [--sheet=PNG] [--mock=PNG] [--web-icons=DIR]\n");
            return 2;
        }
        outDir = arg;
    }
    if (outDir.empty()) {
        std::fprintf(stderr,
                     "usage: rdassetgen OUT_DIR [--version=TEXT] [--sheet=PNG] [--mock=PNG] [--web-icons=DIR]\n");
        return 2;
    }
    try {
        AssetSet assets(outDir);
        MakeFonts(assets);
        MakeSkies(assets);
        MakeIntro(assets);
        MakeFrame(assets);
        MakeTexts(assets);
        MakeDrops(assets);
        MakeEffects(assets);
        MakeDialogs(assets);
        MakeMap(assets);
        MakeSounds(assets);
        MakeMusic(assets);
        MakeSmallFiles(assets, version);
        auto missing = assets.Missing();
        for (const std::string &line : missing) {
            std::fprintf(stderr, "rdassetgen: missing %s\n", line.c_str());
        }
        // The review pictures are written even when rows are missing: they show which.
        if (!sheet.empty()) {
            WriteContactSheet(assets, sheet);
        }
        // An empty string stands for an option not given, so "--mock=" skips the picture just as
        // leaving it out does.
        if (!mock.empty()) {
            WriteMockScreen(assets, mock);
        }
        if (!webIcons.empty()) {
            WriteWebIcons(webIcons);
        }
        if (!missing.empty()) {
            return 1;
        }
        std::printf("rdassetgen: %d files in %s\n", assets.FileCount(), outDir.c_str());
    } catch (const std::exception &e) {
        std::fprintf(stderr, "rdassetgen: %s\n", e.what());
        return 1;
    }
    return 0;
}
