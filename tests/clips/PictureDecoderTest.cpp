// Pictures built to hurt the decoder are refused before it touches them:
// JPEG Huffman tables it would overflow, and sizes it would spend gigabytes
// on.

#include "clips/PictureDecoder.h"
#include "support/HostilePictures.h"
#include "support/ImageFixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using hostile::Bytes;

// Everything one decoding attempt leaves behind. The struct does not free the surface, so a test
// that gets one must release it.
struct Decoded {
    SDL_Surface *surface = nullptr;
    bool decoded = false; // the decoder reached the pixels
    std::string error;
    std::string log;
};

// Runs one attempt and gathers its traces. The picture counter is compared with its earlier value
// because it keeps running from test to test. The SDL error is overwritten first, since it would
// otherwise still hold the message of an earlier refusal and make this attempt look refused too.
Decoded Decode(const Bytes &bytes)
{
    Decoded result;
    const long before = DecodedPictureCount();
    SDL_SetError("none");
    testing::internal::CaptureStderr();
    result.surface = DecodePicture(bytes.data(), static_cast<int>(bytes.size()));
    result.log = testing::internal::GetCapturedStderr();
    result.decoded = DecodedPictureCount() != before;
    result.error = SDL_GetError();
    return result;
}

// JPEG allows extra 0xff bytes ahead of a marker. The argument is taken by value, so the caller's
// bytes stay as they were.
hostile::Bytes FillBytesFirst(hostile::Bytes bytes)
{
    bytes.insert(bytes.begin(), {0xff, 0xff});
    return bytes;
}

// Compared with the whole error text, so the wording in the decoder and here must change together.
const std::string TooManyCodes = "Corrupt JPEG: a Huffman table of more than 256 codes";

} // namespace

TEST(PictureDecoder, JpegHuffmanTablesOfMoreThan256CodesAreRefusedBeforeDecoding)
{
    struct Case {
        const char *what;
        Bytes bytes;
        bool refused;
    };
    // 256 and 257 mark the boundary. In {12, 300} the first table is harmless, so the check has to
    // read on through the segment to find the second.
    const Case cases[] = {
        {"256 codes before the frame", hostile::JpegWithHuffmanTables({256}), false},
        {"257 codes before the frame", hostile::JpegWithHuffmanTables({257}), true},
        {"2000 codes", hostile::JpegWithHuffmanTables({2000}), true},
        {"the second table of a segment", hostile::JpegWithHuffmanTables({12, 300}), true},
        {"after the frame, read only when decoding", hostile::JpegWithHuffmanTables({300}, true), true},
        {"behind a fill byte", hostile::JpegWithHuffmanTables({300}, false, true), true},
        {"in a file that starts with fill bytes", FillBytesFirst(hostile::JpegWithHuffmanTables({300})), true},
    };
    for (const Case &c : cases) {
        const Decoded result = Decode(c.bytes);
        EXPECT_EQ(nullptr, result.surface) << c.what; // none of them is a whole picture
        EXPECT_EQ(c.refused, result.error == TooManyCodes) << c.what << ": " << result.error;
        if (c.refused) {
            EXPECT_FALSE(result.decoded) << c.what;
        }

        PictureSize size;
        // Asking only for the size applies the same table check, so a caller that reads the size
        // first is turned away there already.
        EXPECT_EQ(!c.refused, ReadPictureSize(c.bytes.data(), static_cast<int>(c.bytes.size()), size)) << c.what;
    }
}

// Sizes are read from the header; a picture over the bounds costs no more
// than its header.
TEST(PictureDecoder, PicturesLargerThanTheBoundsAreRefusedFromTheirHeader)
{
    // The cases below are worked out from these two bounds. If either changes, the test stops here
    // instead of reporting misleading failures.
    ASSERT_EQ(1024 * 1024, MaxPicturePixels);
    ASSERT_EQ(4096, MaxPictureSide);
    struct Case {
        const char *what;
        Bytes bytes;
        bool refused;
    };
    // Each bound is tested alone. 1025 x 1024 has both sides within 4096 but 1,049,600 pixels,
    // over the 1,048,576 allowed, while 4097 x 1 has few pixels and fails on its side.
    const Case cases[] = {
        {"TGA 16383x16383", hostile::TgaHeader(16383, 16383), true},
        {"GIF 23000x23000", hostile::GifHeader(23000, 23000), true},
        {"JPEG 4000x4000", hostile::JpegFrameHeader(4000, 4000), true},
        {"BMP 3000x3000", fixtures::detail::BmpHeaders(3000, 3000, 24, 0, 9000), true},
        {"TGA 1025x1024, a pixel too many", hostile::TgaHeader(1025, 1024), true},
        {"TGA 4097x1, a side too long", hostile::TgaHeader(4097, 1), true},
        {"TGA 1024x1024, the most pixels", hostile::TgaHeader(1024, 1024), false},
        {"GIF 4096x2, the longest side", hostile::GifHeader(4096, 2), false},
    };
    for (const Case &c : cases) {
        const Decoded result = Decode(c.bytes);
        // The accepted cases are bare headers, so the test asks whether the decoder was reached,
        // not whether a surface came out.
        EXPECT_EQ(c.refused, !result.decoded) << c.what << ": " << result.error;
        if (c.refused) {
            EXPECT_EQ(nullptr, result.surface) << c.what;
            EXPECT_EQ(0u, result.error.find("Picture of ")) << c.what << ": " << result.error;
            EXPECT_NE(std::string::npos, result.log.find("Error(DecodePicture):  Picture of ")) << result.log;
        }
        // SDL ignores a null surface here, so refused cases need no branch of their own.
        SDL_FreeSurface(result.surface);
    }
}

TEST(PictureDecoder, ALimitInForceNarrowsTheBoundsUntilItEnds)
{
    const Bytes sky = fixtures::MakeGifGrey(32, 24, [](int x, int y) { return static_cast<uint8_t>(x + y); });
    const Bytes wide = hostile::GifHeader(640, 24);
    {
        // The limit holds as long as this object lives, so the braces decide which calls it
        // covers.
        PictureLimit row(32, 24);
        Decoded fits = Decode(sky);
        ASSERT_NE(nullptr, fits.surface) << fits.error;
        EXPECT_EQ(32, fits.surface->w);
        SDL_FreeSurface(fits.surface);
        {
            // Limits nest: the narrower width of 16 rules out the 32-pixel picture that has just
            // fitted.
            PictureLimit inner(16, 0);
            EXPECT_FALSE(Decode(sky).decoded);
        }
        const Decoded tooWide = Decode(wide);
        EXPECT_FALSE(tooWide.decoded);
        // The message names 32x24, so the outer limit is back in force after the inner one ended.
        // The general pixel bound still applies beside it.
        EXPECT_EQ("Picture of 640x24 pixels is larger than 32x24 or 1048576 pixels", tooWide.error);
    }
    // With both limits gone, 640 x 24 = 15,360 pixels is well within the general bounds.
    const Decoded free = Decode(wide);
    EXPECT_TRUE(free.decoded) << free.error;
    SDL_FreeSurface(free.surface);
}
