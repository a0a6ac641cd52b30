/*
 * Checks the block cipher, its key schedule and the frame that EncipherBuffer and DecipherBuffer
 * put around a text. The cipher is compared with published vectors by handing SetKey the published
 * P-array; the frame tests use the game's own table. A frame is the padded, enciphered blocks
 * followed by nine unenciphered bytes: checksum, length and mode letter. Bad frames must be
 * refused with a code: -1 when the length exceeds the capacity, -2 when checksum or length do not
 * match the blocks, -3 for an unknown letter or a frame too short for one block.
 */
#include "storage/Blowfish.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The published initial P-array (the first 144 hexadecimal digits of pi);
// the game itself starts from its own table.
const uint32_t PublishedP[18] = {
    0x243F6A88, 0x85A308D3, 0x13198A2E, 0x03707344, 0xA4093822, 0x299F31D0, 0x082EFA98, 0xEC4E6C89, 0x452821E6,
    0x38D01377, 0xBE5466CF, 0x34E90C6C, 0xC0AC29B7, 0xC97C50DD, 0x3F84D5B5, 0xB5470917, 0x9216D5D9, 0x8979FB1B,
};

const char *const GameKey = "RainbowDrops";

// Takes two digits at a time, so "4EF9" gives 0x4E and 0xF9; a single digit left at the end is
// ignored.
std::vector<unsigned char> FromHex(const std::string &hex)
{
    std::vector<unsigned char> bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<unsigned char>(std::stoul(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

// The bytes are widened before the shift, because a byte of 0x80 or more shifted by 24 would not
// fit a signed int.
uint32_t Big(const unsigned char *p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

void PutBig(std::vector<unsigned char> &out, uint32_t v)
{
    // shift has to be signed: the loop ends when it drops from 0 to -8.
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<unsigned char>(v >> shift));
}

// This form of SetKey takes no P-array, so the schedule starts from the game's own table.
BlowfishContext GameContext(const char *key = GameKey)
{
    BlowfishContext ctx;
    SetKey(ctx, key);
    return ctx;
}

// 17 spare bytes cover the worst case, 8 of padding and 9 of trailer. For 13 plain bytes the
// buffer starts at 30 and is cut to the 25 really used; a failure gives an empty vector.
std::vector<unsigned char> Frame(const std::vector<unsigned char> &plain, const BlowfishContext &ctx)
{
    std::vector<unsigned char> framed(plain.size() + 17);
    int total = EncipherBuffer(plain.data(), static_cast<int>(plain.size()), framed.data(),
                               static_cast<int>(framed.size()), ctx, false);
    framed.resize(total < 0 ? 0 : static_cast<size_t>(total));
    return framed;
}

// Steps of 7 from 0x30 keep neighbouring bytes different; the cast wraps values above 255, so
// index 30 gives 258 - 256 = 2.
std::vector<unsigned char> Sample(int n)
{
    std::vector<unsigned char> plain;
    for (int i = 0; i < n; ++i)
        plain.push_back(static_cast<unsigned char>(0x30 + i * 7));
    return plain;
}

} // namespace

// Eric Young's ECB vectors whose keys mean the same under signed key mixing
// (no byte of 0x80..0xFE).
TEST(BlowfishTest, PublishedVectorsWithPublishedPArray)
{
    struct Case {
        const char *key, *plain, *cipher;
    };
    // Keys of 0xFF bytes may stay in the list: sign extension only sets bits that the other 0xFF
    // bytes of the word set anyway, so the word is 0xFFFFFFFF either way.
    const Case cases[] = {
        {"0000000000000000", "0000000000000000", "4EF997456198DD78"},
        {"FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "51866FD5B85ECB8A"},
        {"3000000000000000", "1000000000000001", "7D856F9A613063F2"},
        {"1111111111111111", "1111111111111111", "2466DD878B963C9D"},
        {"1111111111111111", "0123456789ABCDEF", "7D0CC630AFDA1EC7"},
        {"0101010101010101", "0123456789ABCDEF", "FA34EC4847B268B2"},
        {"1F1F1F1F0E0E0E0E", "0123456789ABCDEF", "A790795108EA3CAE"},
        {"0000000000000000", "FFFFFFFFFFFFFFFF", "014933E0CDAFF6E4"},
        {"FFFFFFFFFFFFFFFF", "0000000000000000", "F21E9A77B71C49BC"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        std::vector<unsigned char> key = FromHex(c.key), plain = FromHex(c.plain), cipher = FromHex(c.cipher);
        BlowfishContext ctx;
        EXPECT_EQ(SetKey(ctx, key.data(), 8, PublishedP), 1);
        // Both block functions change L and R in place, so deciphering the result must lead back
        // to the plain words.
        uint32_t L = Big(plain.data()), R = Big(plain.data() + 4);
        EncipherBlock(ctx, L, R);
        EXPECT_EQ(L, Big(cipher.data()));
        EXPECT_EQ(R, Big(cipher.data() + 4));
        DecipherBlock(ctx, L, R);
        EXPECT_EQ(L, Big(plain.data()));
        EXPECT_EQ(R, Big(plain.data() + 4));
    }
}

// Key bytes are mixed in as signed bytes: a byte of 0x80 or more fills the
// upper bits of its word, so these keys all yield the word 0xFFFFFF80.
TEST(BlowfishTest, HighKeyBytesAreSignExtended)
{
    // Each byte is ORed in after a shift by 8. As a signed byte 0x80 is 0xFFFFFF80, which
    // overwrites the upper bits whatever came before. The one-byte key is repeated to fill the
    // word and ends at the same value, while 0x7F extends with zeros and gives 0x0000007F.
    const unsigned char reference[] = {0xFF, 0xFF, 0xFF, 0x80};
    const unsigned char zeroHigh[] = {0x00, 0x00, 0x00, 0x80};
    const unsigned char single[] = {0x80};
    const unsigned char low[] = {0x00, 0x00, 0x00, 0x7F};
    BlowfishContext expected, a, b, c;
    SetKey(expected, reference, 4);
    SetKey(a, zeroHigh, 4);
    SetKey(b, single, 1);
    SetKey(c, low, 4);
    EXPECT_EQ(std::memcmp(&expected, &a, sizeof a), 0);
    EXPECT_EQ(std::memcmp(&expected, &b, sizeof b), 0);
    EXPECT_NE(std::memcmp(&expected, &c, sizeof c), 0);
}

// The frame is built here from single blocks: the blocks (text padded with
// 'a'), the plain checksum, n and the mode letter, all big-endian.
TEST(BlowfishTest, FrameLayoutByteForByte)
{
    const BlowfishContext ctx = GameContext();
    // The lengths cover no text, a full block and a partial one. Padding adds 1 to 8 bytes, so 0
    // becomes 8 while 8 and 13 both become 16.
    for (int n : {0, 8, 13}) {
        SCOPED_TRACE(n);
        std::vector<unsigned char> plain = Sample(n);
        std::vector<unsigned char> padded = plain;
        padded.resize(static_cast<size_t>(n - n % 8 + 8), 'a');
        std::vector<unsigned char> expected;
        uint32_t sum = 0;
        for (size_t i = 0; i < padded.size(); i += 8) {
            uint32_t L = Big(&padded[i]), R = Big(&padded[i + 4]);
            // The sum is taken before EncipherBlock overwrites L and R, and it wraps at 32 bits.
            sum += L + R;
            EncipherBlock(ctx, L, R);
            PutBig(expected, L);
            PutBig(expected, R);
        }
        PutBig(expected, sum);
        PutBig(expected, static_cast<uint32_t>(n));
        expected.push_back('n');

        std::vector<unsigned char> framed = Frame(plain, ctx);
        EXPECT_EQ(framed, expected);
        EXPECT_EQ(framed.size(), n == 0 ? 17u : 25u);
        EXPECT_EQ(static_cast<long long>(framed.size()), FramedSize(n));

        // Deciphering writes the padded blocks but returns only n, so the output is compared with
        // the padded text, including its 'a' bytes.
        std::vector<unsigned char> out(framed.size(), 0xEE);
        EXPECT_EQ(DecipherBuffer(framed.data(), int(framed.size()), out.data(), int(out.size()), ctx), n);
        out.resize(padded.size());
        EXPECT_EQ(out, padded);
    }
}

// Every file of the game depends on the game's own P-array and the key
// schedule; a change to either would orphan them all.
TEST(BlowfishTest, GameKeyFrameIsStable)
{
    // 13 plain bytes make 16 bytes of blocks and 9 of trailer, so the expected text has 50
    // hexadecimal digits.
    std::vector<unsigned char> framed = Frame(Sample(13), GameContext());
    std::string hex;
    for (unsigned char byte : framed) {
        char digits[3];
        std::snprintf(digits, sizeof digits, "%02X", byte);
        hex += digits;
    }
    EXPECT_EQ(hex, "7C1F6042972D516471D3CDB0C5CF4F26695B70840000000D6E");
}

TEST(BlowfishTest, ModeLetterAReturnsCapacity)
{
    // The last argument of EncipherBuffer selects the letter 'a' instead of 'n'. For such a frame
    // DecipherBuffer returns the capacity, here 64, and not the length 5, so the caller must know
    // how many bytes count.
    const BlowfishContext ctx = GameContext();
    std::vector<unsigned char> plain = Sample(5), framed(40), out(64);
    int total = EncipherBuffer(plain.data(), 5, framed.data(), int(framed.size()), ctx, true);
    ASSERT_EQ(total, 17);
    EXPECT_EQ(framed[16], 'a');
    EXPECT_EQ(DecipherBuffer(framed.data(), total, out.data(), 64, ctx), 64);
    EXPECT_EQ(std::memcmp(out.data(), plain.data(), 5), 0);
}

TEST(BlowfishTest, EncipherRefusesSmallOutput)
{
    const BlowfishContext ctx = GameContext();
    // 16 bytes are padded to 24, and the trailer brings the frame to 33; one byte less must be
    // refused.
    std::vector<unsigned char> plain = Sample(16), out(33);
    EXPECT_EQ(EncipherBuffer(plain.data(), 16, out.data(), 32, ctx, false), -1);
    EXPECT_EQ(EncipherBuffer(plain.data(), 16, out.data(), 33, ctx, false), 33);
}

TEST(BlowfishTest, DecipherRejectsBadFrames)
{
    const BlowfishContext ctx = GameContext();
    const std::vector<unsigned char> good = Frame(Sample(13), ctx);
    ASSERT_EQ(good.size(), 25u);
    struct Case {
        const char *what;
        int offset;       // byte to change, counted from the end when negative
        unsigned char to; // its new value
        int capacity;
        int expected;
        bool untouched; // out must keep its old contents
    };
    // The good frame has 25 bytes: -9 is the first checksum byte, -2 the lowest byte of the length
    // and -1 the letter. Length 101 exceeds the capacity of 100. Length 16 fits the capacity, but
    // would need 24 bytes of blocks where the frame has 16.
    const Case cases[] = {
        {"a block byte", 3, 0x00, 100, -2, false},          {"the checksum", -9, 0x00, 100, -2, false},
        {"length beyond capacity", -2, 101, 100, -1, true}, {"length beyond the blocks", -2, 16, 100, -2, false},
        {"unknown mode letter", -1, 'x', 100, -3, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<unsigned char> framed = good;
        // A negative offset becomes a huge unsigned value, and the addition wraps back to the
        // right index: 25 - 9 = 16.
        unsigned char &byte = framed[c.offset >= 0 ? size_t(c.offset) : framed.size() + c.offset];
        // If the byte already has the new value, one bit is flipped instead, so that the frame
        // really changes.
        if (byte == c.to)
            byte ^= 0x01;
        else
            byte = c.to;
        std::vector<unsigned char> out(100, 0xEE);
        EXPECT_EQ(DecipherBuffer(framed.data(), int(framed.size()), out.data(), c.capacity, ctx), c.expected);
        if (c.untouched) {
            EXPECT_EQ(out, std::vector<unsigned char>(100, 0xEE));
        }
    }
}

TEST(BlowfishTest, DecipherWithAnotherKeyFailsTheChecksum)
{
    // The trailer is not enciphered, so the length 40 reads correctly under the other key and only
    // the checksum can reveal the mismatch.
    std::vector<unsigned char> framed = Frame(Sample(40), GameContext());
    std::vector<unsigned char> out(framed.size());
    EXPECT_EQ(DecipherBuffer(framed.data(), int(framed.size()), out.data(), int(out.size()), GameContext("Other")), -2);
}

TEST(BlowfishTest, FramesShorterThanOneBlockAreRejected)
{
    const BlowfishContext ctx = GameContext();
    std::vector<unsigned char> framed = Frame({}, ctx);
    std::vector<unsigned char> out(32, 0xEE);
    for (int total : {0, 1, 9, 16}) {
        SCOPED_TRACE(total);
        // Keep a valid-looking trailer at the end of the shortened frame.
        std::vector<unsigned char> cut(framed.end() - std::min<int>(total, 9), framed.end());
        // Zeros in front bring the frame to the wanted length: 16 becomes 7 zeros and the 9
        // trailer bytes. The letter is valid whenever total is above 0, so the short length must
        // be what causes the -3.
        cut.insert(cut.begin(), static_cast<size_t>(total) - cut.size(), 0);
        EXPECT_EQ(DecipherBuffer(cut.data(), total, out.data(), 32, ctx), -3);
    }
    EXPECT_EQ(out, std::vector<unsigned char>(32, 0xEE));
}
