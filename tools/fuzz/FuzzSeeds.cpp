// Writes the seed corpus of every fuzz target: fuzz_seeds <folder> creates
// <folder>/decipher, <folder>/archive, <folder>/properties, <folder>/savedgame
// and <folder>/settings with real files the game wrote while it was played
// headless (each as the raw file, its plain image, its "key=value" lines and
// as an unedited base of the edited-file inputs), <folder>/picture with
// pictures of every format for rows they fit, font strips among them,
// <folder>/font, <folder>/version and <folder>/commandline.

#include "FuzzCommon.h"
#include "FuzzGame.h"
#include "FuzzPictures.h"
#include "SeedJpeg.h"

#include "shell/DisplayGeometry.h"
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

// A baseline JPEG of w x h pixels in flat blocks of colour, which compress
// to a few bytes each.
fixtures::Bytes MakeJpeg(int w, int h)
{
    std::vector<uint8_t> rgb;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            rgb.insert(rgb.end(), {uint8_t(x / 16 * 40), uint8_t(y / 16 * 30), 90});
    return EncodeJpeg(rgb, w, h);
}

// A grey GIF whose colour 0 is transparent (a graphic control extension
// before its image).
fixtures::Bytes MakeTransparentGif(int w, int h)
{
    fixtures::Bytes gif = fixtures::MakeGifGrey(w, h, [](int x, int y) { return uint8_t((x + y) % 4 * 60); });
    const size_t afterColours = 13 + 3 * 256;
    const fixtures::Bytes control = {0x21, 0xf9, 4, 1, 0, 0, 0, 0};
    gif.insert(gif.begin() + long(afterColours), control.begin(), control.end());
    return gif;
}

// A glyph strip of count glyphs four columns wide and one pixel high below
// the marker row, as a TGA or a grey GIF.
bool IsSeparator(int x)
{
    return x % 5 == 0;
}

fixtures::Bytes MakeTgaStrip(int count)
{
    return fixtures::MakeTga32(1 + count * 5, 2, [](int x, int y) {
        return y > 0         ? fixtures::Rgba{255, 255, 255, 255}
            : IsSeparator(x) ? fixtures::Rgba{255, 0, 255, 255}
                             : fixtures::Rgba{0, 0, 0, 255};
    });
}

fixtures::Bytes MakeGifStrip(int count)
{
    return fixtures::MakeGifGrey(1 + count * 5, 2, [](int x, int y) {
        return uint8_t(y > 0 ? 128 : IsSeparator(x) ? 0 : 255);
    });
}

// Pictures in every format the archive holds, each for a row it fits, all
// small: the largest seed sets the largest input the fuzzer tries.
bool SeedPictures(const std::string &folder)
{
    auto pixels = [](int x, int y) { return fixtures::Rgba{uint8_t(x * 5), uint8_t(y * 9), 90, uint8_t(x * y)}; };
    const std::pair<ClipRow, fixtures::Bytes> pictures[] = {
        {ClipRow::QuitYes, fixtures::MakeBmp24(48, 16, pixels)},
        {ClipRow::GameOver, fixtures::MakeBmp8Grey(20, 10, [](int x, int y) { return uint8_t(x * y); })},
        {ClipRow::DemoPointer, fixtures::MakeTga32(32, 16, pixels)},
        {ClipRow::CloudHint, fixtures::MakeGifGrey(20, 10, [](int x, int y) { return uint8_t(x * 9 + y); })},
        {ClipRow::GameOver, MakeTransparentGif(24, 12)},
        {ClipRow::NewGameButton, MakeJpeg(48, 16)},
        {ClipRow::SkyFirst, MakeJpeg(320, 240)},
        {ClipRow::WindowFont, MakeTgaStrip(95)},
        {ClipRow::SmallFont, MakeGifStrip(95)},
        {ClipRow::ScoreFont, MakeGifStrip(10)},
    };
    bool ok = true;
    int index = 0;
    for (const auto &picture : pictures) {
        std::vector<unsigned char> bytes = {fuzz::PictureRowByte(Index(picture.first))};
        bytes.insert(bytes.end(), picture.second.begin(), picture.second.end());
        ok &= picture.second.size() > 20 && Seed(folder, index++, bytes);
    }
    return ok;
}

// Font inputs (see FuzzFont.cpp): header, marker row, text.
bool SeedFonts(const std::string &folder)
{
    struct FontSeed {
        uint8_t header[4];
        int glyphWidth; // columns of a glyph; 0: a marker row without separators
        const char *text;
    };
    const FontSeed seeds[] = {
        {{255, 7, 0x21, 120}, 4, "The quick brown fox jumps  over the lazy dog, 12 times!"},
        {{50, 5 | 0x80, 0x10, 30}, 4, "0123456789 42 7"},
        {{9, 3, 0x0f, 0}, 2, "a b  c   "},
        {{15, 1, 0x01, 8}, 0, "one glyph"},
    };
    bool ok = true;
    int index = 0;
    for (const FontSeed &seed : seeds) {
        std::vector<unsigned char> bytes(seed.header, seed.header + 4);
        for (int x = 0; x <= seed.header[0]; ++x)
            bytes.push_back(seed.glyphWidth > 0 && x % (seed.glyphWidth + 1) == 0 ? 0 : 200);
        bytes.insert(bytes.end(), seed.text, seed.text + std::strlen(seed.text));
        ok &= Seed(folder, index++, bytes);
    }
    return ok;
}

// Version files loose, in the archive, empty and missing (see FuzzVersion.cpp).
bool SeedVersions(const std::string &folder)
{
    const std::pair<uint8_t, std::string> versions[] = {
        {0, build::VersionText},
        {1, build::VersionText},
        {1, "1.0.0\n"},
        {0, "1.0"},
        {0, ""},
        {2, ""},
        {0, std::string("9.9\r\n\x01=\xff", 8)},
    };
    bool ok = true;
    int index = 0;
    for (const auto &version : versions)
        ok &= Seed(folder, index++, WithMode(version.first, Text(version.second)));
    return ok;
}

// Command lines, their arguments separated by zero bytes.
bool SeedCommandLines(const std::string &folder)
{
    const std::vector<std::vector<std::string>> lines = {
        {"--window", "--scale", "3"},
        {"--scale=2"},
        {"--fullscreen"},
        {"--help"},
        {"--version"},
        {"--", "--window"},
        {"-x"},
        {"--scale=" + std::to_string(MaxDisplayScale)},
        {"--scale=" + std::to_string(MaxDisplayScale + 1)},
        {"--scale"},
        {"--window=1"},
        {"plain"},
        {"--fullscreen", "--help", "--bad"},
        {""},
    };
    bool ok = true;
    int index = 0;
    for (const std::vector<std::string> &line : lines) {
        std::string joined;
        for (const std::string &argument : line)
            joined += (&argument == &line.front() ? std::string() : std::string(1, '\0')) + argument;
        ok &= Seed(folder, index++, Text(joined));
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
    for (const char *sub : {"", "/decipher", "/archive", "/properties", "/savedgame", "/settings", "/picture", "/font",
                            "/version", "/commandline"})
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
    ok &= SeedPictures(root + "/picture");
    ok &= SeedFonts(root + "/font");
    ok &= SeedVersions(root + "/version");
    ok &= SeedCommandLines(root + "/commandline");
    if (!ok)
        std::fprintf(stderr, "fuzz_seeds: could not write every seed under %s\n", root.c_str());
    return ok ? 0 : 1;
}
