#pragma once

#include <cstdint>

// The 64-bit block cipher behind the archive and the property files, and
// the frame that wraps an enciphered buffer:
//   blocks | checksum (4, big-endian) | plain length n (4, big-endian) | mode
// The blocks hold the plain text padded with 'a' bytes to a whole number of
// blocks, always with at least one padding byte; the checksum is the sum of
// the L and R words of the plain blocks. Framed length = 8 * (n / 8 + 1) + 9.
struct BlowfishContext {
    uint32_t S[4][256];
    uint32_t P[18];
};

// Initial S-boxes of the published cipher.
extern const uint32_t BlowfishInitialS[4][256];
// Initial P-array used by every context of this game and its tools.
extern const uint32_t GameInitialP[18];

// Framing constants: the trailer after the blocks, the shortest frame, and
// the two mode letters.
constexpr int FrameTrailerSize = 9;
constexpr int FrameMinSize = 8 + FrameTrailerSize;
constexpr unsigned char FramePadByte = 0x61;
constexpr unsigned char FrameModeN = 0x6E;
constexpr unsigned char FrameModeA = 0x61;

// Length of the frame EncipherBuffer writes for n plain bytes.
constexpr long long FramedSize(long long n)
{
    return n + (8 - n % 8) + FrameTrailerSize;
}

// Keys ctx from GameInitialP. Key bytes are mixed in as signed bytes, so a
// byte of 0x80 or more sets the high bits of its word. A key of length 0
// (or a null key) leaves the P-array unmixed. Returns 1.
int SetKey(BlowfishContext &ctx, const unsigned char *key, int len);
// Keys ctx with every byte of a text (the application title); null is empty.
int SetKey(BlowfishContext &ctx, const char *text);
// The same schedule starting from another initial P-array.
int SetKey(BlowfishContext &ctx, const unsigned char *key, int len, const uint32_t initialP[18]);

// One block; L holds bytes 0..3 and R bytes 4..7, both big-endian.
void EncipherBlock(const BlowfishContext &ctx, uint32_t &L, uint32_t &R);
void DecipherBlock(const BlowfishContext &ctx, uint32_t &L, uint32_t &R);

// Writes the frame of plain[0..n) to out with mode letter 'a' or 'n' and
// returns its length, or -1 when outCapacity is smaller than that (out is
// then unusable).
int EncipherBuffer(const unsigned char *plain, int n, unsigned char *out, int outCapacity, const BlowfishContext &ctx,
                   bool letterA);

// Checks and deciphers a frame of total bytes. out must have room for
// total - 9 bytes: every block is written, the padding included.
// Returns n (mode 'n') or outCapacity (mode 'a');
// -1 when n is larger than outCapacity (out untouched);
// -2 when the checksum fails or n does not fit the blocks (out holds garbage);
// -3 when the mode letter is unknown or total is below 17 (out untouched).
int DecipherBuffer(const unsigned char *framed, int total, unsigned char *out, int outCapacity,
                   const BlowfishContext &ctx);

// The program-wide context, keyed with the application title at start-up;
// the property files use it.
extern BlowfishContext GlobalCipher;
