// Checks the generated game data: every picture of the clip table in the
// format its name says with whole frames and matching masks, well-formed font
// strips, effects and music that the mixer accepts and plays, the archive's
// round trip through the packer, and that generating again gives the same bytes.

#include "clips/ClipTable.h"

#include <gtest/gtest.h>
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Checks the generated files under LooseDir, and the archive packed from them, by decoding them
// with SDL_image and SDL_mixer and by running the generator and packer as separate programs. A
// clip table name passes through Loose to become a path on disk, which ReadAll or LoadPicture then
// opens. Those helpers report trouble only as an empty or null result, so the tests assert on it
// before going on. DataTest skips a test when there is no data, and MixerTest adds an audio device
// that has to be opened before any SDL_mixer call and closed afterwards.
const std::string LooseDir = RD_TEST_LOOSE_DIR;
// Loose strips this from archive names, and the archive test puts it back in front of relative
// paths to search the packer's list.
const std::string Prefix = "../200/";

using Bytes = std::vector<unsigned char>;

// A file that cannot be opened gives an empty vector rather than an exception, so callers must
// check the size or the magic.
Bytes ReadAll(const fs::path &path)
{
    std::ifstream f(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

std::string Loose(const std::string &archiveName)
{
    // Cuts by length without comparing: "../200/Wav/Tips.wav" becomes LooseDir + "/Wav/Tips.wav".
    // A name shorter than the prefix makes substr throw.
    return LooseDir + "/" + archiveName.substr(Prefix.size());
}

bool EndsWith(const std::string &s, const std::string &tail)
{
    // The size test comes first because the unsigned subtraction would wrap for a string shorter
    // than the tail.
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Decodes a picture as the game does: TGA by name, the rest by content.
SDL_Surface *LoadPicture(const std::string &path)
{
    SDL_RWops *rw = SDL_RWFromFile(path.c_str(), "rb");
    if (!rw) {
        return nullptr;
    }
    // TGA has no signature at its start to recognise it by, hence the explicit type. The 1 makes
    // SDL_image close rw, on failure too; the caller frees the surface.
    return EndsWith(path, ".tga") ? IMG_LoadTyped_RW(rw, 1, const_cast<char *>("TGA")) : IMG_Load_RW(rw, 1);
}

// The picture as 32-bit pixels in a known layout (r, g, b, a bytes).
SDL_Surface *ToRgba(SDL_Surface *s)
{
    // Fields not set here stay zero, which is right for Rshift: red sits in the lowest byte.
    // Opaque red therefore reads as 0xff0000ff, and a shift by 24 gives the alpha. The result is a
    // new surface, so the caller frees both it and the source.
    SDL_PixelFormat fmt{};
    fmt.BitsPerPixel = 32;
    fmt.BytesPerPixel = 4;
    fmt.Rmask = 0x000000ff;
    fmt.Gmask = 0x0000ff00;
    fmt.Bmask = 0x00ff0000;
    fmt.Amask = 0xff000000;
    fmt.Gshift = 8;
    fmt.Bshift = 16;
    fmt.Ashift = 24;
    fmt.alpha = 255;
    return SDL_ConvertSurface(s, &fmt, SDL_SWSURFACE);
}

uint32_t PixelAt(SDL_Surface *s, int x, int y)
{
    // Valid only for 4-byte pixels, as ToRgba makes them, and for coordinates inside the surface.
    // Rows are stepped by pitch, which counts bytes and may exceed w * 4.
    return *reinterpret_cast<const uint32_t *>(static_cast<const uint8_t *>(s->pixels) + y * s->pitch + x * 4);
}

class DataTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip in SetUp keeps the test body from running, so ver.txt alone decides whether the
        // data counts as generated.
        if (!fs::exists(LooseDir + "/ver.txt")) {
            GTEST_SKIP() << "the game data has not been generated (RD_DATA off?)";
        }
    }
};

bool HasMagic(const Bytes &b, const std::string &magic)
{
    // Where char is signed, '\xFF' is -1 and would not equal the byte 255 without the cast. The
    // size test makes short and empty files fail instead of being read past their end.
    return b.size() >= magic.size() && std::equal(magic.begin(), magic.end(), b.begin(), [](char m, unsigned char c) {
               return (unsigned char)m == c;
           });
}

TEST_F(DataTest, EveryPictureOfTheClipTableHasItsFormatFramesAndMask)
{
    for (int row = 0; row < ClipRowCount; ++row) {
        const ClipDesc &d = ClipTable[row];
        if (d.IsEmpty()) {
            continue;
        }
        SCOPED_TRACE("row " + std::to_string(row) + " " + d.File);
        const std::string file = d.File;
        const Bytes bytes = ReadAll(Loose(file));
        ASSERT_FALSE(bytes.empty());
        if (EndsWith(file, ".jpg")) {
            EXPECT_TRUE(HasMagic(bytes, "\xFF\xD8\xFF"));
        } else if (EndsWith(file, ".gif")) {
            EXPECT_TRUE(HasMagic(bytes, "GIF8"));
        }
        SDL_Surface *pic = LoadPicture(Loose(file));
        ASSERT_NE(pic, nullptr) << IMG_GetError();
        // Frames share the width equally: 320 pixels with 4 frames leave 0, while 322 would leave
        // 2 and fail.
        EXPECT_EQ(pic->w % d.Frames, 0) << "width " << pic->w << " for " << d.Frames << " frames";
        if (EndsWith(file, ".tga")) {
            EXPECT_EQ(pic->format->BitsPerPixel, 32);
            EXPECT_NE(pic->format->Amask, 0u) << "a TGA picture carries its alpha";
        }
        // An empty mask name means the picture has no separate mask.
        if (d.Mask[0] != '\0') {
            ASSERT_TRUE(HasMagic(ReadAll(Loose(d.Mask)), "GIF8"));
            SDL_Surface *mask = LoadPicture(Loose(d.Mask));
            ASSERT_NE(mask, nullptr) << IMG_GetError();
            EXPECT_EQ(mask->w, pic->w);
            EXPECT_EQ(mask->h, pic->h);
            // Grey: every palette entry has equal channels.
            ASSERT_NE(mask->format->palette, nullptr);
            for (int i = 0; i < mask->format->palette->ncolors; ++i) {
                const SDL_Color &c = mask->format->palette->colors[i];
                ASSERT_TRUE(c.r == c.g && c.g == c.b) << "palette entry " << i;
            }
            SDL_FreeSurface(mask);
        }
        SDL_FreeSurface(pic);
    }
}

// Glyph runs of a strip's marker row, found the way the game's font reader does.
int CountGlyphRuns(SDL_Surface *strip, int wanted)
{
    // The top left pixel defines the separator colour, so a strip has to begin with a separator.
    // For a row S g g S g S the scan steps through i = 0, 1, 3, 4 and returns 2.
    const uint32_t separator = PixelAt(strip, 0, 0);
    int runs = 0;
    int i = 0;
    while (runs < wanted) {
        int k;
        if (PixelAt(strip, i, 0) == separator) {
            k = i + 1;
        } else {
            k = i;
            while (k < strip->w && PixelAt(strip, k, 0) != separator) {
                ++k;
            }
            ++runs;
        }
        // Nothing is left to count once the last column is reached; this also ends the loop when
        // there are fewer runs than wanted.
        if (k >= strip->w - 1) {
            break;
        }
        i = k;
    }
    return runs;
}

TEST_F(DataTest, FontStripsHaveOneMarkerRunPerGlyph)
{
    const struct {
        int row;
        int glyphs;
    } fonts[] = {{0, 95}, {126, 95}, {218, 95}, {137, 10}};
    for (const auto &font : fonts) {
        SCOPED_TRACE("row " + std::to_string(font.row));
        SDL_Surface *pic = LoadPicture(Loose(ClipTable[font.row].File));
        ASSERT_NE(pic, nullptr);
        SDL_Surface *strip = ToRgba(pic);
        ASSERT_NE(strip, nullptr);
        // Exactly as many runs as glyphs: no glyph merged, none missing or extra.
        EXPECT_EQ(CountGlyphRuns(strip, 1000), font.glyphs);
        EXPECT_EQ(PixelAt(strip, strip->w - 1, 0), PixelAt(strip, 0, 0)) << "the strip ends with a separator";
        // The marker row is opaque, so the separator compares alike in every pixel format.
        EXPECT_EQ(PixelAt(strip, 0, 0) >> 24, 255u);
        // Some ink below the marker row.
        int ink = 0;
        // Starts at row 1 because the opaque marker row would otherwise count as ink.
        for (int y = 1; y < strip->h; ++y) {
            for (int x = 0; x < strip->w; ++x) {
                ink += (PixelAt(strip, x, y) >> 24) > 128;
            }
        }
        // The limit is for the whole strip, not for each glyph: 95 glyphs need more than 380
        // pixels.
        EXPECT_GT(ink, font.glyphs * 4);
        SDL_FreeSurface(strip);
        SDL_FreeSurface(pic);
    }
}

const char *const EffectFiles[22] = {
    "null.wav",        "MoveSide.wav",   "Tips.wav",      "ActiveOk.wav",    "ClickBt.wav", "Light.wav",
    "Light.wav",       "Light.wav",      "ActiveBad.wav", "BadGameOver.wav", "AddRain.wav", "Targeted.wav",
    "CommonDrops.wav", "RemoveRain.wav", "null.wav",      "Eagle.wav",       "null.wav",    "Meadowlark.wav",
    "Oriole.wav",      "null.wav",       "Woodlark.wav",  "DropLife.wav"};

uint32_t U32(const Bytes &b, size_t at)
{
    // Lowest byte first, as WAV stores numbers: 0x22 0x56 0 0 gives 0x5622, which is 22050. Each
    // byte is widened before the shift so that a high top byte cannot overflow an int. The caller
    // makes sure that at + 3 is in range.
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

TEST_F(DataTest, EffectsAreQuiet16BitWavesWithoutClicks)
{
    for (const char *name : EffectFiles) {
        SCOPED_TRACE(name);
        const Bytes b = ReadAll(LooseDir + "/Wav/" + name);
        // Guards the fixed header offsets below and keeps the size minus 44 from wrapping.
        ASSERT_GE(b.size(), 44u);
        ASSERT_TRUE(HasMagic(b, "RIFF"));
        EXPECT_EQ(U32(b, 24), 22050u);     // sample rate
        EXPECT_EQ(b[34] | b[35] << 8, 16); // bits per sample
        const size_t count = (b.size() - 44) / 2;
        ASSERT_GT(count, 0u);
        int peak = 0;
        for (size_t i = 0; i < count; ++i) {
            // The cast to int16_t restores the sign: bytes 0x00 0x80 form 32768 and become -32768.
            // Keeping the result in an int lets abs return 32768 without overflow.
            int s = int16_t(b[44 + 2 * i] | b[45 + 2 * i] << 8);
            peak = std::max(peak, std::abs(s));
        }
        // Full scale 32767 times 10^(-1/20) is about 29203.6, hence the limit.
        EXPECT_LT(peak, 29204) << "peak above -1 dBFS";
        auto sample = [&](size_t i) { return std::abs(int(int16_t(b[44 + 2 * i] | b[45 + 2 * i] << 8))); };
        EXPECT_LT(sample(0), 200) << "starts with a fade";
        EXPECT_LT(sample(count - 1), 200) << "ends with a fade";
    }
}

class MixerTest : public DataTest {
protected:
    void OpenMixer(const char *driver)
    {
        // SDL picks its audio driver during SDL_Init, so the variable has to be set first.
        setenv("SDL_AUDIODRIVER", driver, 1);
        ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
        ASSERT_EQ(Mix_OpenAudio(22050, AUDIO_S16LSB, 2, 4096), 0) << Mix_GetError();
        // Reached only when both calls above succeeded. A failed assertion leaves just this
        // helper, not the test that called it.
        opened = true;
    }
    void TearDown() override
    {
        // Runs after a failed assertion too, so a test that stops halfway still gives the device
        // back.
        if (opened) {
            Mix_CloseAudio();
            SDL_Quit();
        }
    }
    bool opened = false;
};

TEST_F(MixerTest, EveryEffectLoadsIntoTheMixer)
{
    OpenMixer("dummy");
    for (const char *name : EffectFiles) {
        const Bytes b = ReadAll(LooseDir + "/Wav/" + name);
        // The RWops reads straight from b without copying, so b has to outlive the load.
        SDL_RWops *rw = SDL_RWFromConstMem(b.data(), int(b.size()));
        Mix_Chunk *chunk = Mix_LoadWAV_RW(rw, 1);
        ASSERT_NE(chunk, nullptr) << name << ": " << Mix_GetError();
        EXPECT_GT(chunk->alen, 0u) << name;
        Mix_FreeChunk(chunk);
    }
}

std::vector<fs::path> MusicFiles()
{
    std::vector<fs::path> files;
    // Iterating over a missing folder would throw; this way the caller's count check reports it.
    if (fs::exists(LooseDir + "/midi")) {
        for (const auto &e : fs::directory_iterator(LooseDir + "/midi")) {
            files.push_back(e.path());
        }
    }
    // Directory order is unspecified; sorting makes each run play the tracks in the same order.
    std::sort(files.begin(), files.end());
    return files;
}

TEST_F(MixerTest, EveryMusicTrackPlaysAudiblyThroughTheMixer)
{
    const auto files = MusicFiles();
    ASSERT_GE(files.size(), 3u);
    const fs::path out = fs::temp_directory_path() / ("rd_music_" + std::to_string(::getpid()) + ".raw");
    // The disk driver reads both variables when the device opens, so they are set before
    // OpenMixer. A delay of 0 lets it write faster than real time.
    setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "0", 1);
    for (const fs::path &file : files) {
        SCOPED_TRACE(file.string());
        OpenMixer("disk");
        const Bytes b = ReadAll(file);
        ASSERT_TRUE(HasMagic(b, "MThd"));
        Mix_Music *music = Mix_LoadMUS(file.c_str());
        ASSERT_NE(music, nullptr) << Mix_GetError();
        // The device thread writes silence from the moment the mixer opens, so
        // the music is looked for after the point where it was started.
        ASSERT_EQ(Mix_PlayMusic(music, 0), 0) << Mix_GetError();
        std::error_code ec;
        const uintmax_t start = fs::file_size(out, ec);
        // Two seconds of stereo 16-bit output, written by the mixer's own thread.
        const uintmax_t wanted = 22050u * 4u * 2u;
        // Polls in 20 ms steps and gives up after about 30 seconds of sleeping; the gcount check
        // below then fails the track.
        for (int waited = 0; waited < 30000 && fs::file_size(out, ec) < start + wanted; waited += 20) {
            SDL_Delay(20);
        }
        Mix_HaltMusic();
        Mix_FreeMusic(music);
        // Closing the device ends its thread and closes the output file, so the file is complete
        // before it is read. Clearing opened keeps TearDown from closing a second time.
        Mix_CloseAudio();
        SDL_Quit();
        opened = false;
        std::ifstream raw(out, std::ios::binary);
        raw.seekg(std::streamoff(start));
        std::vector<char> pcm(wanted);
        raw.read(pcm.data(), std::streamsize(wanted));
        ASSERT_EQ(uintmax_t(raw.gcount()), wanted);
        double energy = 0;
        const size_t n = wanted / 2;
        for (size_t i = 0; i < n; ++i) {
            // The low byte must be unsigned, or its sign bits would spoil the high byte when the
            // two are combined.
            double v = int16_t(uint8_t(pcm[2 * i]) | uint8_t(pcm[2 * i + 1]) << 8);
            energy += v * v;
        }
        // Root mean square over both channels, 88200 samples in all; a steady level of 100 would
        // still fail.
        EXPECT_GT(std::sqrt(energy / n), 100.0) << "the track is silent";
        fs::remove(out);
    }
}

std::string CommandOutput(const std::string &command)
{
    std::string output;
    // A command that cannot be started and one that prints nothing both give an empty string.
    FILE *p = popen(command.c_str(), "r");
    if (!p) {
        return output;
    }
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) {
        output.append(buf, n);
    }
    pclose(p);
    return output;
}

std::map<std::string, Bytes> FolderFiles(const fs::path &root)
{
    std::map<std::string, Bytes> files;
    for (const auto &e : fs::recursive_directory_iterator(root)) {
        if (e.is_regular_file()) {
            // Keys are relative paths with forward slashes, so comparing two maps finds missing,
            // extra and changed files alike. Empty folders go unnoticed.
            files[fs::relative(e.path(), root).generic_string()] = ReadAll(e.path());
        }
    }
    return files;
}

TEST_F(DataTest, ArchiveRoundTripsThroughThePackerByteForByte)
{
    ASSERT_TRUE(fs::exists(RD_TEST_ARCHIVE));
    const auto loose = FolderFiles(LooseDir);
    const std::string list =
        CommandOutput(std::string("'") + RD_TEST_RDPACK + "' list '" + RD_TEST_ARCHIVE + "' '" + RD_TEST_TITLE + "'");
    for (const auto &entry : loose) {
        // The leading space and the newline pin the whole name, so a longer name that merely
        // contains this one does not match.
        EXPECT_NE(list.find(" " + Prefix + entry.first + "\n"), std::string::npos) << entry.first;
    }
    const fs::path out = fs::temp_directory_path() / ("rd_extract_" + std::to_string(::getpid()));
    // Files left by an earlier process with the same id would show up as extra entries.
    fs::remove_all(out);
    ASSERT_EQ(std::system((std::string("'") + RD_TEST_RDPACK + "' extract '" + RD_TEST_ARCHIVE + "' '" + RD_TEST_TITLE
                           + "' '" + out.string() + "'")
                              .c_str()),
              0);
    EXPECT_TRUE(FolderFiles(out) == loose) << "extracted files differ from the generated ones";
    fs::remove_all(out);
}

TEST_F(DataTest, GeneratingAgainGivesTheSameBytes)
{
    const fs::path out = fs::temp_directory_path() / ("rd_regen_" + std::to_string(::getpid()));
    fs::remove_all(out);
    // The version is passed in because it ends up in ver.txt, which is compared too. Only standard
    // output is dropped; error messages still show.
    ASSERT_EQ(std::system((std::string("'") + RD_TEST_GENERATOR + "' '" + out.string()
                           + "' '--version=" + RD_TEST_VERSION + "' > /dev/null")
                              .c_str()),
              0);
    EXPECT_TRUE(FolderFiles(out) == FolderFiles(LooseDir));
    fs::remove_all(out);
}

TEST_F(DataTest, VersionTextAndIcon)
{
    const Bytes ver = ReadAll(LooseDir + "/ver.txt");
    // The match is exact, so even a trailing newline in the file would fail.
    EXPECT_EQ(std::string(ver.begin(), ver.end()), std::string(RD_TEST_VERSION));
    SDL_Surface *icon = LoadPicture(LooseDir + "/icon.bmp");
    ASSERT_NE(icon, nullptr);
    EXPECT_TRUE(HasMagic(ReadAll(LooseDir + "/icon.bmp"), "BM"));
    EXPECT_EQ(icon->w, 32);
    EXPECT_EQ(icon->h, 32);
    SDL_FreeSurface(icon);
}

} // namespace
