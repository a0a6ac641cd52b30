/*
 * Checks how the clip library loads a table of pictures, shares images between rows and refuses
 * rows it can't load. Most tests run small tables over pictures written into a scratch folder.
 * Init reads the first rows and LoadNext one further row per call; Get then gives the library's
 * own prototype, while Load gives a clip the caller owns. Load failures go to a hook that records
 * the message instead of ending the program, and as hook and list are shared, they are set up and
 * restored around the tests. The last tests check the game's real table for its shape, its names
 * and, if the archive is there, its pictures.
 */
#include "clips/ClipLib.h"
#include "clips/BitmapFont.h"
#include "clips/LClip.h"

#include "base/Platform.h"
#include "BuildConfig.h"
#include "clips/PictureDecoder.h"
#include "storage/LDataFile.h"
#include "support/HostilePictures.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>
#include <SDL/SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using ClipPtr = std::unique_ptr<LClip>;

// Preload marks the rows that Init and LoadNext keep as prototypes. A row without it is read only
// when Load asks for it.
constexpr uint32_t P = ClipDesc::Preload;
constexpr uint32_t KP = ClipDesc::KeepAlphaMask | ClipDesc::Preload;

// A small table with the situations of the game's table: a kept font, rows
// sharing one picture, an empty row, rows read on demand, a kept row with an
// alpha mask and one with a sequence, and a row whose file is missing.
const ClipDesc Rows[] = {
    /* 0 */ {"../200/t/font.bmp", "", 1, P, 0, 0, 0, 0, 0, "", "", "", 1, 1, 200},
    /* 1 */ {"../200/t/logo.bmp", "../200/t/logoMask.bmp", 3, 0, 3, 7, 0, 0, 0, "", "", "", 1, 1, 200},
    /* 2 */ {"", "", 0, 0, 0, 0, 0, 0, 0, "", "", "", 0, 0, 0},
    /* 3 */ {"../200/t/b1.bmp", "", 1, 0, 0, 0, 0, 0, 0, "", "", "", 1, 1, 200},
    /* 4 */ {"../200/t/logo.bmp", "../200/t/logoMask.bmp", 3, P, 266, 1, -1201, 0, 0, "", "", "", 1, 1, 200},
    /* 5 */ {"../200/t/logo.bmp", "../200/t/logoMask.bmp", 1, P, 278, 1229, -1201, 0, 0, "", "", "", 1, 1, 200},
    /* 6 */ {"../200/t/rain.bmp", "../200/t/rainMask.bmp", 1, KP, -2, -1, -8, 0, 0, "", "", "", 1, 1, 200},
    /* 7 */ {"../200/t/anim.bmp", "", 4, P, 0, 0, 0, 5, 0, "", "", "0,1,2,3,s3", 1, 1, 100},
    /* 8 */ {"../200/t/missing.bmp", "", 1, 0, 0, 0, 0, 0, 0, "", "", "", 1, 1, 200},
};
// Has to match the number of entries in Rows, as the library is given a bare pointer and this
// count.
constexpr int RowCount = 9;
// Init handles rows 0 to 2, which leaves rows 3 to 8 for six calls of LoadNext.
constexpr int InitCount = 3;

// Global because the failure hook is a plain function without a context argument. Whoever compares
// it has to clear it first.
std::vector<std::string> failures;

// Returns to the library, which then carries on and hands a null clip to its caller. That lets a
// test look at both the message and the result.
void RecordFailure(const char *message)
{
    failures.push_back(message);
}

// A markerColour of 0 means a plain picture without a marker row. An assertion that fails in here
// leaves only this function; the calling test goes on.
void SaveBmp(const std::string &path, int w, int h, Uint32 colour, Uint32 markerColour = 0)
{
    SDL_Surface *s = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 32, 0xff0000, 0xff00, 0xff, 0);
    SDL_FillRect(s, nullptr, colour);
    if (markerColour) {
        // Marker row of a font: separator, 2 glyph columns, separator, 1, separator.
        const Uint32 row[] = {markerColour, colour, colour, markerColour, colour, markerColour};
        // The row is cut at the picture's width. A picture 4 pixels wide gets separator, two glyph
        // columns and separator, and so holds one glyph instead of two.
        for (int x = 0; x < 6 && x < w; x++)
            static_cast<Uint32 *>(s->pixels)[x] = row[x];
    }
    ASSERT_EQ(SDL_SaveBMP(s, path.c_str()), 0) << SDL_GetError();
    SDL_FreeSurface(s);
}

// The trailing underscore keeps the fixture's name apart from the global ClipLibrary, which the
// font test below uses.
class ClipLibrary_ : public ::testing::Test {
protected:
    // Runs once for the whole suite, as the video mode can be shared by all its tests, unlike the
    // folder and the pictures.
    static void SetUpTestSuite()
    {
        SDL_InitSubSystem(SDL_INIT_VIDEO);
        SDL_SetVideoMode(320, 240, 32, SDL_SWSURFACE);
    }

    void SetUp() override
    {
        // A new folder for each test, since some tests delete or overwrite pictures.
        folder.emplace();
        mkdir((folder->data + "t").c_str(), 0755);
        // The sizes go with the rows: the logo's 30 pixels make three frames of 10, and the
        // animation's 40 make four of 10. The picture of row 8 is left out on purpose, so that row
        // can't load.
        SaveBmp(Path("font.bmp"), 6, 4, 0x00ff00, 0xff00ff);
        SaveBmp(Path("logo.bmp"), 30, 10, 0x804020);
        SaveBmp(Path("logoMask.bmp"), 30, 10, 0x808080);
        SaveBmp(Path("b1.bmp"), 8, 8, 0x112233);
        SaveBmp(Path("rain.bmp"), 12, 6, 0x0000ff);
        SaveBmp(Path("rainMask.bmp"), 12, 6, 0x404040);
        SaveBmp(Path("anim.bmp"), 40, 5, 0xffffff);
        failures.clear();
        // The hook belongs to the class, not to one library, so the earlier one is remembered and
        // put back in TearDown.
        previousHook = ClipLib::SetFailureHook(&RecordFailure);
    }

    void TearDown() override
    {
        ClipLib::SetFailureHook(previousHook);
        folder.reset();
    }

    std::string Path(const char *name) const { return folder->data + "t/" + name; }

    // Brings the library to the state the game plays in, with every Preload row kept. It ends
    // because each LoadNext moves on by one row, also past rows it does not keep.
    void LoadAll()
    {
        ASSERT_TRUE(lib.Init());
        while (!lib.IsDone())
            lib.LoadNext();
    }

    std::optional<fixtures::ScratchFolder> folder;
    ClipLib::FailureHook previousHook = nullptr;
    // Built before SetUp has saved the pictures, so the files can be read from Init on but not
    // earlier.
    ClipLib lib{Rows, RowCount, InitCount};
};

TEST_F(ClipLibrary_, InitLoadsTheFirstRowsAndLoadNextTheRest)
{
    ASSERT_TRUE(lib.Init());
    EXPECT_FALSE(lib.IsDone());
    // Three of nine rows: 3 * 100 / 9 is 33, rounded down.
    EXPECT_EQ(lib.Percent(), 33);
    ASSERT_NE(lib.Get(0), nullptr);
    EXPECT_EQ(lib.Get(4), nullptr);

    std::vector<int> percents;
    while (!lib.IsDone())
        percents.push_back(lib.LoadNext());
    // The share counts rows passed, not pictures read: rows 3 and 8 are not kept, yet each moves
    // it on, from 33 to 44 and from 88 to 100.
    EXPECT_EQ(percents, (std::vector<int>{44, 55, 66, 77, 88, 100}));
    // A call after the end changes nothing and reports 100 again.
    EXPECT_EQ(lib.LoadNext(), 100);
    for (int row : {0, 4, 5, 6, 7})
        EXPECT_NE(lib.Get(row), nullptr) << row;
    // Rows 1, 3 and 8 are not marked to be kept, row 2 is empty, and -1 and RowCount lie outside
    // the table. Get answers null for all of them instead of failing.
    for (int row : {1, 2, 3, 8, -1, RowCount})
        EXPECT_EQ(lib.Get(row), nullptr) << row;
    // The missing picture of row 8 causes no failure yet, because loading passes over rows that
    // are not kept.
    EXPECT_TRUE(failures.empty());

    // A second Init starts over with an empty cache.
    ASSERT_TRUE(lib.Init());
    EXPECT_FALSE(lib.IsDone());
    EXPECT_EQ(lib.Get(4), nullptr);
    EXPECT_NE(lib.Get(0), nullptr);
}

TEST_F(ClipLibrary_, RowsNamingOnePictureShareOneImage)
{
    ASSERT_TRUE(lib.Init());
    // Before row 4 is cached, row 1 is read from its file each time.
    ClipPtr early1(lib.Load(1, false));
    ClipPtr early2(lib.Load(1, false));
    // Both clips stay alive to the end of the test, but they hold images of their own and so don't
    // count in the numbers below.
    ASSERT_TRUE(early1 && early2);
    EXPECT_NE(early1->image, early2->image);

    while (!lib.IsDone())
        lib.LoadNext();
    const LClip *logo = lib.Get(4);
    const LClip *second = lib.Get(5);
    ASSERT_TRUE(logo && second);
    EXPECT_EQ(second->image, logo->image);
    // Row 5 names one frame, but it takes over the image that row 4 had already cut into three.
    // The rows' order in the table therefore decides the frame count.
    EXPECT_EQ(second->FrameCount(), 3) << "shares the first prototype's frames";
    EXPECT_EQ(second->x, 278);
    EXPECT_EQ(second->y, 1229);
    // One reference for each of the two prototypes.
    EXPECT_EQ(logo->image->refCount, 2);

    // Row 1 is not kept, yet it names the same picture as row 4 and so gets the cached image now.
    // Its place still comes from its own row.
    ClipPtr shown(lib.Load(1, false));
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->image, logo->image);
    EXPECT_EQ(shown->x, 3);
    EXPECT_EQ(shown->y, 7);
    EXPECT_EQ(shown->z, 0);

    ClipPtr a(lib.Load(4, false));
    ClipPtr b(lib.Load(4, false));
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->image, logo->image);
    // The holders are the prototypes of rows 4 and 5 and the clips shown, a and b.
    EXPECT_EQ(logo->image->refCount, 5);
    a.reset();
    // Deleting a clip gives up its reference only. The image has to stay, since b and the
    // prototypes still draw from it.
    EXPECT_EQ(logo->image->refCount, 4);
    ASSERT_NE(b->Surface(), nullptr);
    EXPECT_EQ(b->Surface(), logo->Surface());

    // With true the clip gets an image of its own, so the shared count stays at 4 and changes to
    // this image can't reach the other clips.
    ClipPtr deep(lib.Load(4, true));
    ASSERT_TRUE(deep);
    EXPECT_NE(deep->image, logo->image);
    EXPECT_EQ(deep->image->refCount, 1);
    EXPECT_EQ(deep->FrameCount(), 3);
    EXPECT_EQ(logo->image->refCount, 4);
    EXPECT_TRUE(failures.empty());
}

TEST_F(ClipLibrary_, RowsThatAreNotKeptAreReadEveryTime)
{
    LoadAll();
    ClipPtr first(lib.Load(3, false));
    ClipPtr second(lib.Load(3, false));
    ASSERT_TRUE(first && second);
    EXPECT_NE(first->image, second->image);
    EXPECT_EQ(first->image->refCount, 1);
    EXPECT_EQ(lib.Get(3), nullptr) << "Load never fills the cache";

    // With the file gone a further Load has to fail, which shows that the earlier clips, though
    // still alive, are not used as a source.
    unlink(Path("b1.bmp").c_str());
    EXPECT_EQ(lib.Load(3, false), nullptr);
    EXPECT_EQ(failures, (std::vector<std::string>{"Error loading file ../200/t/b1.bmp. Please reinstall."}));
}

TEST_F(ClipLibrary_, RowsThatCannotLoadEndTheProgram)
{
    // Row 7 is a kept row, so its failure comes up while LoadAll runs. The hook returns, and the
    // remaining rows are still loaded.
    unlink(Path("anim.bmp").c_str());
    LoadAll();
    EXPECT_EQ(lib.Get(7), nullptr);
    EXPECT_EQ(lib.Load(8, false), nullptr);
    EXPECT_EQ(lib.Load(2, false), nullptr);
    // The messages come in the order of the attempts. An empty row leaves the file name in the
    // message empty.
    EXPECT_EQ(failures,
              (std::vector<std::string>{
                  "Error loading file ../200/t/anim.bmp. Please reinstall.",
                  "Error loading file ../200/t/missing.bmp. Please reinstall.",
                  "Error loading file . Please reinstall.",
              }));

    // Without a hook a failed load exits the process. EXPECT_EXIT runs the call in a child
    // process, so the test itself goes on, and TearDown sets the hook again.
    ClipLib::SetFailureHook(nullptr);
    EXPECT_EXIT(lib.Load(8, false), ::testing::ExitedWithCode(255), "");
}

// A picture of the wrong size is refused with the library's message, as a
// missing one is, whether its row is kept or read on demand.
TEST_F(ClipLibrary_, PicturesThatDoNotFitTheirRowAreRefused)
{
    const ClipDesc rows[] = {
        /* 0 */ {"../200/t/sky.bmp", "", 1, P, 0, 0, 0, 0, 0, "", "", "", 1, 1, 200},
        /* 1 */ {"../200/t/strip.bmp", "", 3, 0, 0, 0, 0, 0, 0, "", "", "", 1, 1, 200},
        /* 2 */ {"../200/t/glyphs.bmp", "", 1, P, 0, 0, 0, 0, 0, "", "", "", 1, 1, 200},
        /* 3 */ {"../200/t/balls.bmp", "", 2, 0, 0, 0, 0, 0, 0, "", "", "", 3, 3, 200},
    };
    // Row 0 must be 8x6, row 2 must hold two glyphs, and row 3 must have frames of 5x5, so its two
    // frames need a 10x5 picture. Row 1 has no entry and is held only to a width that its three
    // frames divide.
    const ClipFit fits[] = {{0, 0, 8, 6, 0}, {2, 2, 0, 0, 2}, {3, 3, 5, 5, 0}};
    struct Case {
        const char *what;
        int row;
        int w, h;
        Uint32 marker; // a font's marker row: two glyphs in 6 columns
        bool fits;
    };
    // The cases sit close to the limits. A width of 31 leaves one column over after three frames,
    // and a 4x2 picture for row 3 gives frames of 2x2 instead of 5x5.
    const Case cases[] = {
        {"a picture of its row's size", 0, 8, 6, 0, true},
        {"a 1x1 picture", 0, 1, 1, 0, false},
        {"a picture one pixel too wide", 0, 9, 6, 0, false},
        {"three whole frames", 1, 30, 4, 0, true},
        {"frames that do not divide the width", 1, 31, 4, 0, false},
        {"a font strip with every glyph", 2, 6, 4, 0xff00ff, true},
        {"a 1x1 font strip", 2, 1, 1, 0, false},
        {"a font strip with one glyph too few", 2, 4, 4, 0xff00ff, false},
        {"a font strip without rows below its marker row", 2, 6, 1, 0xff00ff, false},
        {"sub-pixel copies of frames of the right size", 3, 10, 5, 0, true},
        {"sub-pixel copies of frames too small", 3, 4, 2, 0, false},
    };
    for (const Case &c : cases) {
        const std::string file = rows[c.row].File;
        // Saved under the file name in the row's path, replacing the picture an earlier case left
        // there.
        SaveBmp(Path(file.substr(file.rfind('/') + 1).c_str()), c.w, c.h, 0x00ff00, c.marker);
        failures.clear();
        // A new library for each case, so no image of an earlier case can be reused. Load works
        // here without Init having run.
        ClipLib fitted(rows, 4, 0, fits, 3);
        ClipPtr clip(fitted.Load(c.row, false));
        EXPECT_EQ(c.fits, clip != nullptr) << c.what;
        if (c.fits)
            EXPECT_TRUE(failures.empty()) << c.what;
        else
            EXPECT_EQ(failures, std::vector<std::string>{"Error loading file " + file + ". Please reinstall."})
                << c.what;
    }
}

// A picture or mask larger than its row's frames, or than any picture of
// the game where the row fixes no size (a font), is refused from its
// header: the decoder never sees it.
TEST_F(ClipLibrary_, OversizedPicturesAreRefusedBeforeDecoding)
{
    const ClipDesc rows[] = {
        /* 0 */ {"../200/t/sky.tga", "", 1, P, 0, 0, 0, 0, 0, "", "", "", 1, 1, 200},
        /* 1 */ {"../200/t/strip.gif", "", 3, 0, 0, 0, 0, 0, 0, "", "", "", 1, 1, 200},
        /* 2 */ {"../200/t/font.tga", "", 1, P, 0, 0, 0, 0, 0, "", "", "", 1, 1, 200},
        /* 3 */ {"../200/t/logo.bmp", "../200/t/huge.gif", 1, 0, 0, 0, 0, 0, 0, "", "", "", 1, 1, 200},
    };
    // Row 1 allows three frames of 4x4, so 12x4 at most, and a width of 13 is refused. Row 2 asks
    // for two glyphs but gives no size, so the general limit has to catch it. Row 3's 30x10 holds
    // for its mask too.
    const ClipFit fits[] = {{0, 0, 8, 6, 0}, {1, 1, 4, 4, 0}, {2, 2, 0, 0, 2}, {3, 3, 30, 10, 0}};
    ASSERT_TRUE(folder->Write("../200/t/huge.gif", hostile::GifHeader(23000, 23000)));
    struct Case {
        const char *what;
        int row;
        hostile::Bytes bytes; // the row's picture; none for row 3's own
        long decoded;         // pictures the decoder saw
    };
    // In the last case the picture itself fits and is decoded, which makes the count 1; the mask
    // is then turned down before it is decoded.
    const Case cases[] = {
        {"a sky one pixel too wide", 0, hostile::TgaHeader(9, 6), 0},
        {"a sky of 16383x16383", 0, hostile::TgaHeader(16383, 16383), 0},
        {"a strip of three frames and a column", 1, hostile::GifHeader(13, 4), 0},
        {"a font of 16383x16383", 2, hostile::TgaHeader(16383, 16383), 0},
        {"a font of 23000x23000", 2, hostile::GifHeader(23000, 23000), 0},
        {"a mask of 23000x23000 for a picture that fits", 3, {}, 1},
    };
    for (const Case &c : cases) {
        const std::string file = rows[c.row].File;
        if (!c.bytes.empty()) {
            ASSERT_TRUE(folder->Write(file, c.bytes));
        }
        failures.clear();
        ClipLib fitted(rows, 4, 0, fits, 4);
        // The counter runs on over all pictures of the process, so only its growth during this
        // Load counts.
        const long before = DecodedPictureCount();
        testing::internal::CaptureStderr();
        ClipPtr clip(fitted.Load(c.row, false));
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(nullptr, clip) << c.what;
        EXPECT_EQ(c.decoded, DecodedPictureCount() - before) << c.what;
        EXPECT_EQ(failures, std::vector<std::string>{"Error loading file " + file + ". Please reinstall."}) << c.what;
        // The message for the player is the same for every failed load. The log line shows that
        // this one was refused for its size and not, for instance, because the file could not be
        // found.
        EXPECT_NE(std::string::npos, log.find("Error(DecodePicture):  Picture of ")) << c.what << "\n" << log;
    }
}

TEST_F(ClipLibrary_, CopiesStartAsTheRowSays)
{
    LoadAll();
    ClipPtr anim(lib.Load(7, false));
    ASSERT_TRUE(anim);
    EXPECT_EQ(anim->delay, 100);
    EXPECT_EQ(anim->FrameCount(), 4);
    // The sequence "0,1,2,3,s3" has five entries although the picture has only four frames.
    EXPECT_EQ(anim->sequence.size(), 5u);
    EXPECT_EQ(anim->position, 0);
    EXPECT_EQ(anim->playState, 0);
    EXPECT_EQ(anim->anchorX, 5);
    EXPECT_EQ(anim->anchorY, 0);
    // One full delay of 100 moves the clip from frame 0 to frame 1, and so the source rectangle by
    // one frame width.
    anim->Tick(100);
    EXPECT_EQ(anim->source.x, anim->frameWidth);

    ClipPtr rain(lib.Load(6, false));
    ASSERT_TRUE(rain);
    EXPECT_EQ(rain->x, -2);
    EXPECT_EQ(rain->y, -1);
    EXPECT_EQ(rain->z, -8);
    ASSERT_NE(rain->alphaMask, nullptr);
    // The mask is the prototype's own, not a second copy.
    EXPECT_EQ(rain->alphaMask, lib.Get(6)->alphaMask);

    // A row without a picture of its own keeps the shared frames but gets
    // its own place.
    ClipPtr logo(lib.Load(5, false));
    ASSERT_TRUE(logo);
    EXPECT_EQ(logo->FrameCount(), 3);
    EXPECT_EQ(logo->z, -1201);
    EXPECT_EQ(logo->y, 1229);
}

TEST_F(ClipLibrary_, FontFromRowOwnsItsCopy)
{
    // The font takes its row from the global library, so that library is given the small test
    // table for this test.
    ClipLibrary.UseTable(Rows, RowCount, InitCount);
    ASSERT_TRUE(ClipLibrary.Init());
    const LClip *prototype = ClipLibrary.Get(0);
    ASSERT_NE(prototype, nullptr);
    {
        BitmapFont font;
        ASSERT_TRUE(font.FromRow(0, "xy"));
        // The marker row has runs of 2 and 1 columns, which go to the characters in order. The
        // height of 4 is the whole picture's, marker row included.
        EXPECT_EQ(font.GlyphWidth('x'), 2);
        EXPECT_EQ(font.GlyphWidth('y'), 1);
        EXPECT_EQ(font.Height(), 4);
        // The font's clip shares the prototype's image, so the count is 2 while the font lives and
        // falls back to 1 when the block ends.
        EXPECT_EQ(prototype->image->refCount, 2);
    }
    EXPECT_EQ(prototype->image->refCount, 1);
    // Other users of the global library expect the game's table, so it is put back.
    ClipLibrary.UseTable(ClipTable, ClipRowCount, ClipPreloadCount);
}

TEST(ClipTableRows, HoldTheirShape)
{
    int preloadInInit = 0;
    for (int row = 0; row < ClipRowCount; row++) {
        const ClipDesc &d = ClipTable[row];
        // Text fields that a row does not use are empty strings, never null, so they can be
        // compared and searched without a check.
        ASSERT_TRUE(d.File && d.Mask && d.AnchorsA && d.AnchorsB && d.Sequence) << row;
        EXPECT_STREQ(d.AnchorsA, "") << row;
        EXPECT_STREQ(d.AnchorsB, "") << row;
        if (d.IsEmpty()) {
            EXPECT_STREQ(d.Mask, "") << row;
            EXPECT_STREQ(d.Sequence, "") << row;
            // Or-ing the numbers checks them in one go, as a bit set in any of them stays set in
            // the result.
            EXPECT_EQ(d.Frames | d.Flags | d.X | d.Y | d.Z | d.Columns | d.Rows | d.Delay, 0) << row;
            continue;
        }
        EXPECT_EQ(std::strncmp(d.File, "../200/", 7), 0) << row;
        EXPECT_GE(d.Frames, 1) << row;
        // With the two known flags taken out, nothing may be left over.
        EXPECT_EQ(d.Flags & ~(ClipDesc::Preload | ClipDesc::KeepAlphaMask), 0u) << row;
        if (d.Mask[0] && row != 0) {
            // Apart from the small font, a mask is the picture's name with ".gif".
            std::string file = d.File;
            // A picture "x/logo.jpg" must therefore have the mask "x/logo.gif".
            EXPECT_EQ(file.substr(0, file.rfind('.')) + ".gif", d.Mask) << row;
        }
        // Counts only the kept rows that Init reaches, as Init loads before anything can be shown.
        if (row < ClipPreloadCount && d.IsPreload())
            preloadInInit++;
    }
    EXPECT_EQ(preloadInInit, 1) << "only the small font is kept before the intro";
    EXPECT_STREQ(ClipTable[Index(ClipRow::SmallFont)].Mask, "../200/Game/fontSmallMask.gif");
    EXPECT_EQ(ClipTable[Index(ClipRow::Rainbow)].Flags, ClipDesc::Preload | ClipDesc::KeepAlphaMask);
    const ClipDesc &balls = ClipTable[Index(ClipRow::SmallBalls)];
    // One picture holds the small balls in nine sub-pixel copies.
    EXPECT_EQ(balls.Columns * balls.Rows, 9);
}

// A row's name must match the picture the table gives it: a name off by one
// would show the neighbouring picture.
TEST(ClipTableRows, NamesShowTheirPictures)
{
    // Ranges of rows are checked at an end or at a known offset, such as CloudFirst + 8 for the
    // ninth cloud, so a row added or removed inside a range shows up.
    const struct {
        ClipRow row;
        const char *picture;
    } cases[] = {
        {ClipRow::SmallFont, "fontSmall.gif"},
        {ClipRow::IntroBackground, "introBG.jpg"},
        {ClipRow::IntroLogo, "LogoIntro.jpg"},
        {ClipRow::IntroDrop, "IntroDrop.jpg"},
        {ClipRow::SkyFirst, "b1.jpg"},
        {ClipRow::SkyLast, "b52.jpg"},
        {ClipRow::FrameTopLeft, "bg_0_0.jpg"},
        {ClipRow::FrameBottomRight, "bg_598_318.jpg"},
        {ClipRow::NewGameButton, "new_game.jpg"},
        {ClipRow::DemoButton, "demo.jpg"},
        {ClipRow::OptionsButton, "options.jpg"},
        {ClipRow::QuitButton, "quit.jpg"},
        {ClipRow::HelpButton, "help.jpg"},
        {ClipRow::OptionsBackground, "BG.jpg"},
        {ClipRow::OptionsCancel, "btnCancel.jpg"},
        {ClipRow::MusicTrack, "slider.jpg"},
        {ClipRow::SoundHandle, "slider_handle.jpg"},
        {ClipRow::QuitHeader, "HeaderQuit.jpg"},
        {ClipRow::NewGameHeader, "HeaderNEWGAME.jpg"},
        {ClipRow::NewGameNo, "No.jpg"},
        {ClipRow::HelpBackground, "helpBG.jpg"},
        {ClipRow::MapSunCurrent, "sunActive.jpg"},
        {ClipRow::MapRainFirst, "rain1.tga"},
        {ClipRow::MapStorm, "rain4.jpg"},
        {ClipRow::MapOk, "MapBTNOK.jpg"},
        {ClipRow::WindowFont, "FontForWindows.tga"},
        {ClipRow::MessageBackground, "SmallBG.jpg"},
        {ClipRow::DemoPointer, "DemoMouse.tga"},
        {ClipRow::Light, "light.jpg"},
        {ClipRow::LightGor, "lightGor.jpg"},
        {ClipRow::GameOver, "gameover.gif"},
        {ClipRow::SmallBalls, "SmallBalls.tga"},
        {ClipRow::RainCarrier, "MoveToRain.tga"},
        {ClipRow::Rainbow, "Rain.jpg"},
        {ClipRow::CloudFirst, "Cloud1.jpg"},
        {ClipRow::CloudFirst + (CloudRowCount - 1), "Cloud9.jpg"},
        {ClipRow::DropBornFirst, "Born0.tga"},
        {ClipRow::DropActiveBadFirst + 6, "ActiveBad6.tga"},
        {ClipRow::MarkerBornFirst, "DropTargetBorn0.tga"},
        {ClipRow::TipArrowLeft, "TipsArrowLeft.tga"},
        {ClipRow::TipBackground, "TipsBackground.jpg"},
        {ClipRow::PauseText, "TextPause.tga"},
        {ClipRow::LevelComplete, "LevelComplete.tga"},
        {ClipRow::RingDropFirst, "RingDrop0.tga"},
        {ClipRow::RingCount, "RingCount.tga"},
    };
    for (const auto &c : cases) {
        const std::string file = ClipTable[Index(c.row)].File;
        EXPECT_EQ(file.substr(file.rfind('/') + 1), c.picture) << "row " << Index(c.row);
    }
    // Both ends belong to the range, hence the 1 added.
    EXPECT_EQ(Index(ClipRow::SkyLast) - Index(ClipRow::SkyFirst) + 1, SkyRowCount);
}

// Loads every row of the real table from the generated archive.
TEST(ClipTableArchive, EveryRowLoads)
{
    // The archive is looked for next to the folder of the test program. It is generated and may
    // not be there, in which case the test is skipped, not failed.
    std::string bin = platform::ExeFolder() + "../bin/";
    if (access((bin + "data.dat").c_str(), R_OK) != 0)
        GTEST_SKIP() << "no data.dat in " << bin;
    SDL_InitSubSystem(SDL_INIT_VIDEO);
    SDL_SetVideoMode(320, 240, 32, SDL_SWSURFACE);
    // The folder has to be changed before the archive is opened, since Open is given only the bare
    // file name.
    platform::SetExeFolderForTests(bin);
    ASSERT_TRUE(DataFile.Open("data.dat", build::AppTitle));
    failures.clear();
    ClipLib::FailureHook previous = ClipLib::SetFailureHook(&RecordFailure);

    ClipLib lib;
    ASSERT_TRUE(lib.Init());
    EXPECT_NE(lib.Get(0), nullptr);
    // Row 92 is a kept row beyond those Init loads, so it is null here and present after the loop.
    EXPECT_EQ(lib.Get(92), nullptr);
    int percent = 0;
    int calls = 0;
    while (!lib.IsDone()) {
        percent = lib.LoadNext();
        calls++;
    }
    // One call for each row Init left over, empty rows and rows read on demand included.
    EXPECT_EQ(calls, ClipRowCount - ClipPreloadCount);
    EXPECT_EQ(percent, 100);
    EXPECT_NE(lib.Get(92), nullptr);
    // Goes over the whole table again through Load, which also reads the rows that are not kept
    // and so were passed over so far.
    for (int row = 0; row < ClipRowCount; row++) {
        if (ClipTable[row].IsEmpty())
            continue;
        ClipPtr clip(lib.Load(row, false));
        ASSERT_TRUE(clip) << row;
        EXPECT_EQ(clip->z, ClipTable[row].Z) << row;
    }
    // Row 148 carries an alpha mask and row 75 has three frames, so masks and frames are checked
    // on real pictures as well.
    ClipPtr rain(lib.Load(148, false));
    ASSERT_TRUE(rain && rain->alphaMask);
    EXPECT_EQ(rain->alphaMask, lib.Get(148)->alphaMask);
    ClipPtr logo(lib.Load(75, false));
    EXPECT_EQ(logo->FrameCount(), 3);
    // The message part is evaluated only when the check fails, so front is not called on an empty
    // list.
    EXPECT_TRUE(failures.empty()) << failures.front();

    // The hook, the open archive and the folder are global and would otherwise stay changed for
    // later tests.
    ClipLib::SetFailureHook(previous);
    DataFile.Close();
    platform::SetExeFolderForTests("");
}

} // namespace
