/*
 * Loads picture files into clips, cuts them into frames, shares or copies their pixels and masks,
 * and checks the outcome by reading pixels back. One fixture writes generated pictures into a data
 * folder and loads them by name; the other works on canvases made in memory. Clips refer to their
 * image record and alpha mask through reference counts, so the cloning tests compare pointers and
 * counts to see who holds what. Frames lie side by side in one surface, and a clip shows one of
 * them by moving its source rectangle, which is why many checks look at source.
 */
#include "clips/AlphaMask.h"
#include "clips/LClip.h"
#include "clips/Surface.h"
#include "support/ImageFixtures.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using fixtures::Rgba;

namespace {

// Decodes the raw pixel through the surface's own format. SDL reports 255 for a surface without an
// alpha channel, so a test that expects 255 must also check that the channel exists.
Uint8 AlphaOf(SDL_Surface *surface, int x, int y)
{
    Uint8 r, g, b, a;
    SDL_GetRGBA(GetPixel(surface, x, y), surface->format, &r, &g, &b, &a);
    return a;
}

Rgba ColourOf(SDL_Surface *surface, int x, int y)
{
    Rgba c;
    SDL_GetRGBA(GetPixel(surface, x, y), surface->format, &c.r, &c.g, &c.b, &c.a);
    return c;
}

// The red value tells columns apart and the green value rows, so a shifted or swapped read shows
// up. Pixel (5, 3) gives red 35 and green 39. The cast wraps past 255, from column 37 or row 20
// on.
Rgba Gradient(int x, int y)
{
    return {static_cast<uint8_t>(x * 7), static_cast<uint8_t>(y * 13), 90, 255};
}

// Odd squares are 255 and even ones ten times their column: (1, 0) gives 255, (2, 0) gives 20 and
// (1, 1) gives 10. Neighbours differ strongly, so a mask read one pixel off fails. The product
// fits a byte up to column 25.
uint8_t Checker(int x, int y)
{
    return static_cast<uint8_t>((x + y) % 2 ? 255 : x * 10);
}

class ClipLoadTest : public ::testing::Test {
protected:
    // A fatal failure here makes gtest skip the test body, so no test goes on without the video
    // mode its surfaces rely on.
    void SetUp() override { ASSERT_TRUE(fixtures::EnsureVideo32()); }

    // Loads and returns the log lines written meanwhile.
    std::string Load(LClip &clip, const char *file, const char *mask, int frames, bool keep, bool *result,
                     int columns = 1, int rows = 1)
    {
        // Capture starts just before the load and ends just after it, so the text holds nothing
        // but what the load wrote. gtest allows one stderr capture at a time, so each start needs
        // its matching end.
        testing::internal::CaptureStderr();
        *result = clip.LoadFromFile(file, mask, frames, keep, columns, rows);
        return testing::internal::GetCapturedStderr();
    }

    // gtest builds a new fixture object for each test, so every test gets its own folder object
    // and writes the pictures it needs.
    fixtures::LooseDataFolder data;
};

} // namespace

TEST_F(ClipLoadTest, FramesSideBySideShareTheWidthAndDropLeftoverColumns)
{
    // 320 columns over 3 frames give 106 each, 3 x 106 = 318, and the last 2 columns belong to no
    // frame.
    ASSERT_TRUE(data.Write("../200/wide.bmp", fixtures::MakeBmp24(320, 10, Gradient)));
    LClip clip;
    bool ok = false;
    EXPECT_EQ("", Load(clip, "../200/wide.bmp", "", 3, false, &ok));
    ASSERT_TRUE(ok);
    EXPECT_EQ(3, clip.FrameCount());
    EXPECT_EQ(106, clip.frameWidth);
    EXPECT_EQ(10, clip.frameHeight);
    EXPECT_EQ(0, clip.source.x);
    EXPECT_EQ(0, clip.source.y);
    EXPECT_EQ(106, clip.source.w);
    EXPECT_EQ(10, clip.source.h);
    EXPECT_EQ(3u, clip.anchors.size());
    EXPECT_EQ(0, clip.playState); // several frames: plays forward
    EXPECT_EQ(200, clip.delay);
    EXPECT_EQ(nullptr, clip.alphaMask);
    EXPECT_EQ(0u, clip.Surface()->format->Amask); // no transparency: no alpha
    Rgba c = ColourOf(clip.Surface(), 5, 3);
    EXPECT_EQ(35, c.r);
    EXPECT_EQ(39, c.g);

    // The source rectangle moves by whole frames: step 2 starts at 2 x 106 = 212.
    clip.SetStep(2);
    EXPECT_EQ(212, clip.source.x);
}

TEST_F(ClipLoadTest, FrameCountMustFitThePictureWidth)
{
    ASSERT_TRUE(data.Write("../200/strip.bmp", fixtures::MakeBmp24(8, 2, Gradient)));
    struct Case {
        int frames;
        bool ok;
    };
    // The picture is 8 pixels wide, so 8 frames of one column is the last count that fits, and 9
    // would leave a frame without any width. Zero is refused as well, before it can be used as a
    // divisor.
    const Case cases[] = {{8, true}, {9, false}, {0, false}, {1, true}};
    for (const Case &c : cases) {
        LClip clip;
        bool ok = false;
        std::string log = Load(clip, "../200/strip.bmp", "", c.frames, false, &ok);
        EXPECT_EQ(c.ok, ok) << c.frames;
        EXPECT_EQ(c.ok ? "" : "Error(LClip::LoadFromFile): iNumberFrames == 0 || iNumberFrames > PicW.\n", log);
        // This guard also keeps the case of 0 frames away from the division below.
        if (c.ok) {
            EXPECT_EQ(8 / c.frames, clip.frameWidth);
        }
    }
}

TEST_F(ClipLoadTest, OneFrameClipIsStopped)
{
    ASSERT_TRUE(data.Write("../200/one.bmp", fixtures::MakeBmp24(4, 4, Gradient)));
    LClip clip;
    bool ok = false;
    Load(clip, "../200/one.bmp", "", 1, false, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(2, clip.playState);
}

TEST_F(ClipLoadTest, GreyMaskBecomesAlphaInEveryMaskFormat)
{
    const int w = 6;
    const int h = 3;
    // The .jpg name holds BMP data. That data is lossless, so the red values can be compared
    // exactly further down, which real JPEG compression would not allow.
    ASSERT_TRUE(data.Write("../200/pic.jpg", fixtures::MakeBmp24(w, h, Gradient)));
    ASSERT_TRUE(data.Write("../200/pic.gif", fixtures::MakeGifGrey(w, h, Checker)));
    ASSERT_TRUE(data.Write("../200/pic8.bmp", fixtures::MakeBmp8Grey(w, h, Checker)));
    ASSERT_TRUE(data.Write("../200/pic24.bmp", fixtures::MakeBmp24(w, h, [](int x, int y) {
                               uint8_t v = Checker(x, y);
                               return Rgba{v, v, v, 255};
                           })));
    // The three masks hold the same grey values as an 8-bit GIF, an 8-bit BMP and a 24-bit BMP.
    // One expected result serves them all, so a conversion that alters the greys shows up.
    for (const char *maskName : {"../200/pic.gif", "../200/pic8.bmp", "../200/pic24.bmp"}) {
        for (bool keep : {false, true}) {
            LClip clip;
            bool ok = false;
            EXPECT_EQ("", Load(clip, "../200/pic.jpg", maskName, 2, keep, &ok));
            ASSERT_TRUE(ok) << maskName;
            SDL_Surface *s = clip.Surface();
            // Without an alpha channel each pixel would read as 255 and match half of the checker
            // pattern, so the test stops here rather than compare meaningless values.
            ASSERT_GE(AlphaByteOffset(s), 0);
            EXPECT_TRUE(s->flags & SDL_SRCALPHA) << "drawn blended by its alpha";
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                    EXPECT_EQ(Checker(x, y), AlphaOf(s, x, y)) << maskName << " " << x << "," << y;
                    EXPECT_EQ(Gradient(x, y).r, ColourOf(s, x, y).r);
                }
            }
            if (keep) {
                // The kept mask spans the whole picture, 6 pixels, and not one 3-pixel frame. Code
                // that indexes it must use picture coordinates.
                ASSERT_NE(nullptr, clip.alphaMask);
                EXPECT_EQ(w, clip.alphaMask->width);
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x)
                        EXPECT_EQ(Checker(x, y), clip.alphaMask->At(x, y));
            } else {
                EXPECT_EQ(nullptr, clip.alphaMask);
            }
        }
    }
}

TEST_F(ClipLoadTest, TgaKeepsItsAlphaAndFeedsTheAlphaMask)
{
    // Alpha differs at every pixel of the 4 x 2 picture, from 0 at (0, 0) to 91 at (3, 1), so
    // flipped rows or swapped columns are caught.
    auto pixel = [](int x, int y) { return Rgba{200, 10, 20, static_cast<uint8_t>(x * 30 + y)}; };
    // Upper case: the TGA decoder is chosen by name regardless of case.
    ASSERT_TRUE(data.Write("../200/Sun.TGA", fixtures::MakeTga32(4, 2, pixel)));
    LClip clip;
    bool ok = false;
    EXPECT_EQ("", Load(clip, "../200/Sun.TGA", "", 2, true, &ok));
    ASSERT_TRUE(ok);
    ASSERT_NE(nullptr, clip.alphaMask);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 4; ++x) {
            EXPECT_EQ(pixel(x, y).a, AlphaOf(clip.Surface(), x, y));
            EXPECT_EQ(pixel(x, y).a, clip.alphaMask->At(x, y));
        }
    }
    EXPECT_EQ(200, ColourOf(clip.Surface(), 1, 1).r);
    EXPECT_TRUE(clip.Surface()->flags & SDL_SRCALPHA);

    LClip plain;
    Load(plain, "../200/Sun.TGA", "", 2, false, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(nullptr, plain.alphaMask);
    // Dropping the separate mask leaves the pixels' own alpha alone: 2 x 30 + 1 = 61.
    EXPECT_EQ(61, AlphaOf(plain.Surface(), 2, 1));
}

TEST_F(ClipLoadTest, LoadFailuresLogTheirMessages)
{
    ASSERT_TRUE(data.Write("../200/pic.jpg", fixtures::MakeBmp24(4, 2, Gradient)));
    // One column narrower than the 4 x 2 picture. The file decodes well, so it gets past the
    // reading step and is refused on its size.
    ASSERT_TRUE(data.Write("../200/small.gif", fixtures::MakeGifGrey(3, 2, Checker)));
    ASSERT_TRUE(data.Write("../200/bad.gif", {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'}));
    struct Case {
        const char *file;
        const char *mask;
        std::string log;
    };
    const Case cases[] = {
        {"", "", ""},
        {"../200/none.jpg", "", "Error(LClip::LoadFromFile(Mask)):  Unable to load file: ../200/none.jpg\n"},
        {"../200/pic.jpg", "../200/none.gif",
         "Error(LClip::LoadFromFile(Mask)):  Unable to load file mask: ../200/none.gif\n"},
        {"../200/pic.jpg", "../200/bad.gif",
         "Error(LClip::LoadFromFile(FMaskName)):  Unable to load file: ../200/bad.gif\n"
         "Error(LClip::LoadFromFile):  Unable to load file: ../200/pic.jpg\n"},
        {"../200/pic.jpg", "../200/small.gif",
         "Error(mask->w != PicW || mask->h != PicH || mask->format->BitsPerPixel != 8):  File: "
         "../200/pic.jpg     Mask: ../200/small.gif\n"},
        {"../200/bad.gif", "", "Error(LClip::LoadFromFile):  Unable to load file: ../200/bad.gif\n"},
    };
    for (const Case &c : cases) {
        LClip clip;
        // Starts as true, so the check below passes only if the load reports the failure itself.
        bool ok = true;
        EXPECT_EQ(c.log, Load(clip, c.file, c.mask, 1, true, &ok)) << c.file << " " << c.mask;
        EXPECT_FALSE(ok);
        // The load was asked to keep a mask, yet a failed one must leave none behind.
        EXPECT_EQ(nullptr, clip.alphaMask);
        ASSERT_NE(nullptr, clip.image); // an image record without pixels
        EXPECT_EQ(nullptr, clip.Surface());
    }
}

TEST_F(ClipLoadTest, SubpixelCopiesAreBuiltAndRecordedAtLoad)
{
    // The width of 12 splits into 4 frames of 3 columns, and the height of 5 is that of a single
    // copy.
    ASSERT_TRUE(data.Write("../200/balls.tga", fixtures::MakeTga32(12, 5, [](int x, int) {
                               return Rgba{1, 2, 3, static_cast<uint8_t>(x * 20)};
                           })));
    LClip clip;
    bool ok = false;
    Load(clip, "../200/balls.tga", "", 4, false, &ok, 3, 3);
    ASSERT_TRUE(ok);
    // 3 columns times 3 rows make 9 copies, stacked downwards: 9 x 5 = 45 lines. The frame height
    // stays 5, so a frame still covers one copy only.
    EXPECT_EQ(45, clip.Surface()->h);
    EXPECT_EQ(3, clip.image->columns);
    EXPECT_EQ(3, clip.image->rows);
    EXPECT_EQ(4, clip.FrameCount());
    EXPECT_EQ(5, clip.frameHeight);
    clip.SetPosition(0.0, 0.5);
    EXPECT_EQ(15, clip.source.y);
}

namespace {

class ClipTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(fixtures::EnsureVideo32()); }

    // A prototype of two 4 x 2 frames with alpha and a kept mask of 200.
    std::unique_ptr<LClip> Prototype()
    {
        // The canvas is made at the full strip width of 8, and the frame fields are narrowed to 4
        // afterwards. The order matters, because MakeCanvas sets the frame count to 1, the play
        // state to stopped and the source size to the whole canvas, and would undo these values if
        // called later.
        auto clip = std::make_unique<LClip>();
        clip->frameWidth = 8;
        clip->frameHeight = 2;
        clip->MakeCanvas(true);
        clip->image->frameCount = 2;
        clip->frameWidth = 4;
        clip->source.w = 4;
        clip->playState = 0;
        clip->alphaMask = AlphaMask::Create(8, 2);
        for (int i = 0; i < 16; ++i)
            clip->alphaMask->bytes[i] = 200;
        // Writes the mask into the blank canvas. At full strength 255 each pixel takes the mask's
        // 200, and weaker values scale it down.
        clip->SetAlpha(255, nullptr, true);
        return clip;
    }
};

} // namespace

TEST_F(ClipTest, ShallowCloneSharesPixelsUntilMadeUnique)
{
    auto prototype = Prototype();
    prototype->userValue = 5;
    prototype->z = -7;
    prototype->SetPosition(3.5, 4);
    prototype->SetSequence("1,0");
    prototype->SetStep(0);
    // Queued only so that the empty queue of the copy, checked below, proves that waypoints are
    // not cloned. KeepDepth leaves z at -7.
    prototype->QueueWaypoint(Waypoint{}, false, KeepDepth);

    LClip copy;
    copy.Clone(*prototype, false);
    EXPECT_EQ(prototype->image, copy.image);
    EXPECT_EQ(2, prototype->image->refCount);
    EXPECT_EQ(prototype->alphaMask, copy.alphaMask);
    EXPECT_EQ(2, prototype->alphaMask->refCount);
    EXPECT_EQ(5, copy.userValue);
    EXPECT_EQ(-7, copy.z);
    EXPECT_EQ(3.5, copy.x);
    // Frame 1 starts at 1 x 4 pixels, so the copy took over the source rectangle along with the
    // sequence.
    EXPECT_EQ(4, copy.source.x); // the sequence shows frame 1 at step 0
    EXPECT_EQ(2u, copy.sequence.size());
    EXPECT_TRUE(copy.waypoints.empty());

    // Written through the prototype and read through the copy: with a shared image, a change made
    // by either clip shows in both.
    prototype->SetAlpha(0, nullptr, true);
    EXPECT_EQ(0, AlphaOf(copy.Surface(), 1, 1));

    // Gives the copy its own image and drops its reference to the shared one, so the prototype's
    // count falls back to 1. The new image takes the pixels as they are now, with alpha 0.
    copy.MakeUnique();
    EXPECT_NE(prototype->image, copy.image);
    EXPECT_TRUE(copy.Surface()->flags & SDL_SRCALPHA);
    EXPECT_EQ(1, prototype->image->refCount);
    EXPECT_EQ(2, copy.FrameCount());
    // The 200 comes back from the mask, although the pixels had been set to 0. SetAlpha thus works
    // from the mask and loses nothing over repeated calls.
    prototype->SetAlpha(255, nullptr, true);
    EXPECT_EQ(200, AlphaOf(prototype->Surface(), 1, 1));
    EXPECT_EQ(0, AlphaOf(copy.Surface(), 1, 1));
}

TEST_F(ClipTest, DeepCloneOwnsACopyAndClonesOutliveTheirPrototype)
{
    auto prototype = Prototype();
    LClip deep;
    deep.Clone(*prototype, true);
    EXPECT_NE(prototype->image, deep.image);
    EXPECT_EQ(1, deep.image->refCount);
    EXPECT_EQ(2, deep.FrameCount());
    // The last pixel of the second frame, which shows that the whole strip was copied and not just
    // the frame on display.
    EXPECT_EQ(200, AlphaOf(deep.Surface(), 7, 1));
    EXPECT_TRUE(deep.Surface()->flags & SDL_SRCALPHA) << "the copy blends like its prototype";
    prototype->SetAlpha(0, nullptr, true);
    EXPECT_EQ(200, AlphaOf(deep.Surface(), 7, 1));

    auto shallow = std::make_unique<LClip>();
    shallow->Clone(*prototype, false);
    // Destroying the prototype gives up its references only. The image stays alive for the shallow
    // clone, and the mask count drops from 3 to 2.
    prototype.reset();
    EXPECT_EQ(1, shallow->image->refCount);
    EXPECT_EQ(2, shallow->alphaMask->refCount); // the deep copy holds the other reference
    EXPECT_TRUE(shallow->SetAlpha(128, nullptr, true));
    // The surviving mask still scales: 200 x 128 / 255 is about 100.4, stored as 100.
    EXPECT_EQ(100, AlphaOf(shallow->Surface(), 0, 0));
}

TEST_F(ClipTest, ShareImageTakesOnlyThePixels)
{
    auto prototype = Prototype();
    LClip other;
    other.z = 9;
    other.ShareImage(*prototype);
    EXPECT_EQ(prototype->image, other.image);
    EXPECT_EQ(2, prototype->image->refCount);
    EXPECT_EQ(nullptr, other.alphaMask);
    EXPECT_EQ(9, other.z);
    // Not even the frame size comes along, so a clip that borrows an image this way has to set its
    // own geometry before it can show a frame.
    EXPECT_EQ(0, other.frameWidth);
}

TEST_F(ClipTest, SetVisibleMarksChangedOnlyOnAChange)
{
    LClip clip;
    // Cleared by hand so that the flag can only come from the calls that follow. The first call
    // changes nothing because a new clip is already visible.
    clip.changed = 0;
    clip.SetVisible(true);
    EXPECT_EQ(0, clip.changed);
    clip.SetVisible(false);
    EXPECT_EQ(0, clip.visible);
    EXPECT_EQ(1, clip.changed);
    clip.changed = 0;
    clip.SetVisible(false);
    EXPECT_EQ(0, clip.changed);
}

TEST_F(ClipTest, WaypointQueueKeepsOrderAndDepthRule)
{
    LClip clip;
    clip.z = 5;
    Waypoint a;
    a.x = 1;
    a.speed = 0.5;
    Waypoint b;
    b.x = 2;
    // The second argument chooses between appending and replacing, the third sets the clip's z.
    // KeepDepth is a special value that leaves z alone; 0 is a real depth, as the next call shows.
    clip.QueueWaypoint(a, false, KeepDepth);
    EXPECT_EQ(5, clip.z);
    clip.QueueWaypoint(b, false, 0);
    EXPECT_EQ(0, clip.z);
    ASSERT_EQ(2u, clip.waypoints.size());
    EXPECT_EQ(1, clip.waypoints.front().x);

    clip.SetFrontWaypointSpeed(0.12);
    EXPECT_EQ(0.12, clip.waypoints.front().speed);
    EXPECT_EQ(1, clip.waypoints.front().x);

    // Replacing drops both earlier waypoints, so only b is left.
    clip.QueueWaypoint(b, true, -12);
    ASSERT_EQ(1u, clip.waypoints.size());
    EXPECT_EQ(2, clip.waypoints.front().x);
    EXPECT_EQ(-12, clip.z);

    LClip other;
    other.QueueWaypoints(clip.waypoints, false, KeepDepth);
    // Appending gives the order b, a, b, so index 1 holds a with x = 1.
    other.QueueWaypoints(std::deque<Waypoint>{a, b}, false, 3);
    ASSERT_EQ(3u, other.waypoints.size());
    EXPECT_EQ(1, other.waypoints[1].x);
    EXPECT_EQ(3, other.z);
    // The argument is the very queue being replaced. Emptying it before taking a copy would lose
    // all three waypoints.
    other.QueueWaypoints(other.waypoints, true, KeepDepth); // its own queue
    EXPECT_EQ(3u, other.waypoints.size());

    LClip idle;
    // With no waypoint in the queue, the call must neither touch a front element nor create one.
    idle.SetFrontWaypointSpeed(1.0);
    EXPECT_TRUE(idle.waypoints.empty());
}

TEST_F(ClipTest, InsideAndLocalUseTheTruncatedPositionAndAnchor)
{
    LClip clip;
    clip.frameWidth = 10;
    clip.frameHeight = 5;
    // Truncation gives 20 and 30, and taking off the anchor (3, 1) gives (17, 29). With the
    // fractions kept, the left edge would be 17.7 and the first check would fail.
    clip.x = 20.7;
    clip.y = 30.2;
    clip.anchorX = 3;
    clip.anchorY = 1;
    // The frame's top-left is at (17, 29).
    EXPECT_TRUE(clip.IsInside(17, 29));
    // The last pixel inside: 17 + 10 - 1 = 26 and 29 + 5 - 1 = 33. The right and bottom edges are
    // exclusive, so 27 is already outside.
    EXPECT_TRUE(clip.IsInside(26, 33));
    EXPECT_FALSE(clip.IsInside(27, 33));
    EXPECT_FALSE(clip.IsInside(16.9, 30));
    int px = 18;
    int py = 35;
    // The coordinates are converted in place even when the point lies outside: 35 - 29 = 6 is
    // beyond the height of 5, so the result is false, but px and py have changed.
    EXPECT_FALSE(clip.ToLocal(px, py));
    EXPECT_EQ(1, px);
    EXPECT_EQ(6, py);
}

TEST_F(ClipTest, CanvasIsBlankAndStopped)
{
    LClip clip;
    clip.frameWidth = 5;
    clip.frameHeight = 3;
    // Set beforehand so that the empty sequence checked below proves that MakeCanvas clears it.
    clip.SetSequence("0,1");
    clip.MakeCanvas(true);
    ASSERT_NE(nullptr, clip.Surface());
    EXPECT_EQ(5, clip.Surface()->w);
    EXPECT_EQ(3, AlphaByteOffset(clip.Surface()));
    EXPECT_TRUE(clip.Surface()->flags & SDL_SRCALPHA) << "drawn blended by its alpha";
    EXPECT_EQ(0u, GetPixel(clip.Surface(), 4, 2));
    EXPECT_TRUE(clip.sequence.empty());
    EXPECT_EQ(2, clip.playState);
    EXPECT_EQ(1, clip.FrameCount());
    EXPECT_EQ(5, clip.source.w);
    EXPECT_EQ(3, clip.source.h);

    LClip opaque;
    opaque.frameWidth = 2;
    opaque.frameHeight = 2;
    opaque.MakeCanvas(false);
    ASSERT_NE(nullptr, opaque.Surface());
    EXPECT_EQ(0u, opaque.Surface()->format->Amask);
    EXPECT_FALSE(opaque.Surface()->flags & SDL_SRCALPHA);
}

TEST_F(ClipTest, OpaqueBlitCopiesAlphaUnchangedAndRestoresBlending)
{
    auto source = Prototype(); // alpha 200 everywhere
    // Selects the second frame, so the blit has to read from x = 4 and not from the start of the
    // strip.
    source->SetStep(1);
    LClip box;
    box.frameWidth = 4;
    box.frameHeight = 2;
    box.MakeCanvas(true);
    // An SDL blit between two alpha surfaces blends and leaves the target's alpha alone, which
    // would keep the blank box at 0. The opaque mode has to turn blending off on the source for
    // the copy, then on again for later drawing.
    EXPECT_EQ(0, box.BlitFrom(*source, true));
    EXPECT_EQ(200, AlphaOf(box.Surface(), 3, 1));
    EXPECT_TRUE(source->Surface()->flags & SDL_SRCALPHA) << "blending restored";

    LClip blended;
    blended.frameWidth = 4;
    blended.frameHeight = 2;
    blended.MakeCanvas(true);
    // Filling writes all four channels directly, without blending, so both surfaces start from
    // known values.
    SDL_FillRect(blended.Surface(), nullptr, SDL_MapRGBA(blended.Surface()->format, 0, 100, 255, 30));
    SDL_FillRect(source->Surface(), nullptr, SDL_MapRGBA(source->Surface()->format, 255, 0, 0, 200));
    EXPECT_EQ(0, blended.BlitFrom(*source, false));
    // Colour blended as d + (s - d) x 200 / 256 rounded down; the canvas
    // keeps its own alpha.
    const Rgba c = ColourOf(blended.Surface(), 3, 1);
    // Red is 0 + 255 x 200 / 256 = 199.2, so 199. Green is 100 - 78.1, so 21, and blue 255 -
    // 199.2, so 55. Falling channels also round down; rounding the difference towards zero would
    // give 22 and 56.
    EXPECT_EQ(199, c.r);
    EXPECT_EQ(21, c.g);
    EXPECT_EQ(55, c.b);
    EXPECT_EQ(30, c.a);
}
