// Writes the seed corpus of every fuzz target: fuzz_seeds <folder> creates
// <folder>/decipher, <folder>/archive and <folder>/properties.

#include "FuzzCommon.h"
#include "storage/ArchiveWriter.h"

#include <sys/stat.h>

namespace {

std::vector<unsigned char> Text(const std::string &text)
{
    return std::vector<unsigned char>(text.begin(), text.end());
}

std::vector<unsigned char> WithMode(uint8_t mode, std::vector<unsigned char> bytes)
{
    bytes.insert(bytes.begin(), mode);
    return bytes;
}

bool Seed(const std::string &folder, int index, const std::vector<unsigned char> &bytes)
{
    std::string path = folder + "/seed" + std::to_string(index);
    return fuzz::WriteFile(path, bytes.data(), bytes.size());
}

}

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds <folder>\n");
        return 2;
    }
    const std::string root = argv[1];
    const BlowfishContext ctx = fuzz::GameContext();
    bool ok = true;
    for (const char *sub : {"", "/decipher", "/archive", "/properties"})
        mkdir((root + sub).c_str(), 0777);

    int index = 0;
    for (const std::string &text : {std::string(), std::string("12345678"), std::string("thirteen byte"),
                                    std::string(100, 'x')}) {
        std::vector<unsigned char> plain = Text(text);
        ok &= Seed(root + "/decipher", index++, fuzz::Frame(plain.data(), plain.size(), ctx));
    }

    std::vector<ArchiveEntry> entries = {
        {"../200/ver.txt", Text("1.0.0")},
        {"../200/empty.txt", {}},
        {"../200/midi/a.mid", Text("MThd some music")},
        {"../200/Wav/drop.wav", std::vector<unsigned char>(70, 0x55)},
    };
    index = 0;
    for (size_t count : {size_t(0), size_t(1), entries.size()}) {
        std::vector<ArchiveEntry> some(entries.begin(), entries.begin() + long(count));
        std::vector<unsigned char> image;
        std::string error;
        ok &= BuildArchive(some, ctx, image, error);
        ok &= Seed(root + "/archive", index++, WithMode(fuzz::RawFile, image));
        // The same archive with its table in plain for the structured mode.
        const int framed = int(LoadLittle(image.data()));
        std::vector<unsigned char> table(static_cast<size_t>(framed));
        DecipherBuffer(image.data() + ArchiveHeaderSize, framed, table.data(), framed, ctx);
        table.resize(count * ArchiveRecordSize);
        std::vector<unsigned char> structured = {fuzz::EncipheredText, uint8_t(count)};
        structured.insert(structured.end(), table.begin(), table.end());
        structured.insert(structured.end(), image.begin() + ArchiveHeaderSize + framed, image.end());
        ok &= Seed(root + "/archive", index++, structured);
    }

    index = 0;
    const std::string image = "       3      19Globals.SoundVolume       264       1A       11"
                              "      10PlayerName      11Player one";
    ok &= Seed(root + "/properties", index++, WithMode(fuzz::EncipheredText, Text(image)));
    ok &= Seed(root + "/properties", index++, WithMode(fuzz::EncipheredText, Text("       0")));
    std::vector<unsigned char> plain = Text(image);
    ok &= Seed(root + "/properties", index++, WithMode(fuzz::RawFile, fuzz::Frame(plain.data(), plain.size(), ctx)));
    if (!ok)
        std::fprintf(stderr, "fuzz_seeds: could not write every seed under %s\n", root.c_str());
    return ok ? 0 : 1;
}
