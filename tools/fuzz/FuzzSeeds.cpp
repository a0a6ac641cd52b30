// Writes the seed corpus of every fuzz target: fuzz_seeds <folder> creates
// <folder>/decipher, <folder>/archive, <folder>/properties, and
// <folder>/savedgame and <folder>/settings with real files the game wrote
// while it was played headless (each as the raw file, its plain image, its
// "key=value" lines and as an unedited base of the edited-file inputs).

#include "FuzzCommon.h"
#include "FuzzGame.h"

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

// A property file as each kind of input: the framed file, its plain image,
// its "key=value" lines, and the unedited choice of it as base number base.
bool SeedPropertyFile(const std::string &folder, int &index, const fuzz::Pairs &pairs, int base,
                      const BlowfishContext &ctx)
{
    const std::string image = savefiles::ImageOf(pairs);
    std::string lines;
    for (const auto &pair : pairs)
        lines += pair.first + "=" + pair.second + "\n";
    bool ok = Seed(folder, index++, WithMode(fuzz::RawFile, fuzz::FrameImage(image, ctx)));
    ok &= Seed(folder, index++, WithMode(fuzz::EncipheredText, Text(image)));
    ok &= Seed(folder, index++, WithMode(fuzz::KeyValueLines, Text(lines)));
    ok &= Seed(folder, index++, {fuzz::EditedFile, uint8_t(base)});
    return ok;
}

// One edited-file input: base number base changed by one edit.
bool SeedEdit(const std::string &folder, int &index, uint8_t mode, int base, const std::vector<unsigned char> &edit)
{
    std::vector<unsigned char> bytes = {mode, uint8_t(base)};
    bytes.insert(bytes.end(), edit.begin(), edit.end());
    return Seed(folder, index++, bytes);
}

// Edits of a saved game, each setting one number at the edges of what play
// reaches, so that every run loads each of them at once: every state,
// widths and edges no level makes, numbers at the ends of an int, a drop of
// no colour, a hole, a tree apart, a ring without its removed column.
std::vector<std::vector<unsigned char>> EdgeEdits(const fuzz::Pairs &save)
{
    std::vector<std::vector<unsigned char>> edits;
    for (int state :
         {0, 1, 2, 3, 4, 5, 9, 11, 12, 13, 14, 16, 17, 19, 20, 21, 22, 25, 26, 29, 30, 31, 32, 33, 34, 35, 39, 77})
        edits.push_back(fuzz::Edit(save, "Game.iGameState", 0, state));
    for (int width : {0, 1, 10, 12, 65})
        edits.push_back(fuzz::Edit(save, "Game.GameField.FieldW", 0, width));
    for (int32_t left : {-1, 16, 33, INT32_MIN, INT32_MAX})
        edits.push_back(fuzz::Edit(save, "Game.GameField.Field_LeftX", 0, left));
    for (const char *key : {"Game.Tips.Time", "Game.Tips.TimeLastTip", "Game.Score", "Game.Percent", "Game.BeginDrops",
                            "Game.CurrentRound", "Game.CounterAddDropWave.SignalVal", "Game.CounterAddDropWave.Count",
                            "Game.CounterAddDropWaveNumber.Count"}) {
        edits.push_back(fuzz::Edit(save, key, 0, INT32_MAX));
        edits.push_back(fuzz::Edit(save, key, 0, INT32_MIN));
    }
    for (uint8_t slot : {0, 1, 2})
        edits.push_back(fuzz::Edit(save, "Game.Tips.TipsNumber2", slot, INT32_MIN));
    edits.push_back(fuzz::Edit(save, "Game.GameField.DropNumber109", 1, 7));
    edits.push_back(fuzz::Edit(save, "Game.GameField.DropNumber109", 0, 0));
    edits.push_back(fuzz::Edit(save, "Game.GameTarget.DropNumber0", 0, 1));
    edits.push_back(fuzz::Edit(save, "Game.SkipColors.DropNumber3", 0, 1));
    return edits;
}

// Saved games of real play, each in every kind of input and with one of
// its numbers as an edit the fuzzer's mutations start from; the edges on
// the game after some moves.
bool SeedSavedGames(const std::string &folder, const BlowfishContext &ctx)
{
    const std::vector<fuzz::Pairs> saves = fuzz::PlayRealSaves();
    int index = 0;
    bool ok = saves.size() > 1;
    for (size_t i = 0; i < saves.size(); ++i) {
        ok &= SeedPropertyFile(folder, index, saves[i], int(i), ctx);
        for (const char *key : {"Game.iGameState", "Game.CurrentRound", "Game.Percent", "Game.Score", "Game.BeginDrops",
                                "Game.GameField.FieldW", "Game.GameField.Field_LeftX", "Game.GameField.DropNumber0",
                                "Game.GameTarget.DropNumber3", "Game.Tips.Time", "Game.Tips.TipsNumber2",
                                "Game.CounterAddDropWave.Count"}) {
            for (const auto &pair : saves[i])
                if (pair.first == key)
                    ok &=
                        SeedEdit(folder, index, fuzz::EditedFile, int(i),
                                 fuzz::Edit(saves[i], key, 0, int32_t(std::strtol(pair.second.c_str(), nullptr, 10))));
        }
    }
    if (saves.size() > 1)
        for (const std::vector<unsigned char> &edit : EdgeEdits(saves[1]))
            ok &= SeedEdit(folder, index, fuzz::EditedFile, 1, edit);
    return ok;
}

// Settings files the game wrote, each in every kind of input, read while
// the version text is unknown, and with one of its numbers as an edit.
bool SeedSettings(const std::string &folder, const BlowfishContext &ctx)
{
    const std::vector<fuzz::Pairs> settings = fuzz::WriteRealSettings(fuzz::SettingsVersion);
    int index = 0;
    bool ok = !settings.empty();
    for (size_t i = 0; i < settings.size(); ++i) {
        ok &= SeedPropertyFile(folder, index, settings[i], int(i), ctx);
        ok &= SeedEdit(folder, index, fuzz::EditedFile | fuzz::UnknownVersion, int(i), {});
        for (const char *key : {"Globals.SoundVolume", "Globals.Speed", "Globals.MainWindowPosX"})
            ok &= SeedEdit(folder, index, fuzz::EditedFile, int(i), fuzz::Edit(settings[i], key, 0, 1));
    }
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds <folder>\n");
        return 2;
    }
    const std::string root = argv[1];
    const BlowfishContext ctx = fuzz::GameContext();
    bool ok = true;
    for (const char *sub : {"", "/decipher", "/archive", "/properties", "/savedgame", "/settings"})
        mkdir((root + sub).c_str(), 0777);

    int index = 0;
    for (const std::string &text :
         {std::string(), std::string("12345678"), std::string("thirteen byte"), std::string(100, 'x')}) {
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
    GlobalCipher = ctx;
    ok &= SeedSavedGames(root + "/savedgame", ctx);
    ok &= SeedSettings(root + "/settings", ctx);
    if (!ok)
        std::fprintf(stderr, "fuzz_seeds: could not write every seed under %s\n", root.c_str());
    return ok ? 0 : 1;
}
