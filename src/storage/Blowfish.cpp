/*
 * Turns plain bytes into checksummed, enciphered frames and back, eight bytes at a time. SetKey
 * has to fill a context first; from then on Encipher and Decipher only read it, so one keyed
 * context serves many calls. EncipherBuffer and DecipherBuffer load big-endian words, run them
 * through the block functions and keep a running sum of the plain words, which ties a frame to the
 * key and content it was made with.
 */
#include "storage/Blowfish.h"

#include <cstring>

BlowfishContext GlobalCipher;

namespace {

// Built byte by byte, so the result depends on neither the host's byte order nor the pointer's
// alignment. Widening before the shift keeps a top byte of 0x80 or more out of the sign bit of an
// int.
inline uint32_t LoadBig(const unsigned char *p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

inline void StoreBig(unsigned char *p, uint32_t v)
{
    p[0] = static_cast<unsigned char>(v >> 24);
    p[1] = static_cast<unsigned char>(v >> 16);
    p[2] = static_cast<unsigned char>(v >> 8);
    p[3] = static_cast<unsigned char>(v);
}

// The round function and one round: dst ^= F(src) ^ p.
#define BF_F(x) (((S0[(x) >> 24] + S1[((x) >> 16) & 0xFF]) ^ S2[((x) >> 8) & 0xFF]) + S3[(x)&0xFF])
#define BF_ROUND(dst, src, p) dst ^= BF_F(src) ^ (p)

// The halves are not swapped after each round; the rounds alternate which half they change
// instead. That is why the last step stores r into L and l into R.
inline void Encipher(const BlowfishContext &ctx, uint32_t &L, uint32_t &R)
{
    // BF_F refers to S0 to S3 by name, so these locals must keep their names.
    const uint32_t *S0 = ctx.S[0], *S1 = ctx.S[1], *S2 = ctx.S[2], *S3 = ctx.S[3];
    const uint32_t *P = ctx.P;
    uint32_t l = L ^ P[0];
    uint32_t r = R;
    BF_ROUND(r, l, P[1]);
    BF_ROUND(l, r, P[2]);
    BF_ROUND(r, l, P[3]);
    BF_ROUND(l, r, P[4]);
    BF_ROUND(r, l, P[5]);
    BF_ROUND(l, r, P[6]);
    BF_ROUND(r, l, P[7]);
    BF_ROUND(l, r, P[8]);
    BF_ROUND(r, l, P[9]);
    BF_ROUND(l, r, P[10]);
    BF_ROUND(r, l, P[11]);
    BF_ROUND(l, r, P[12]);
    BF_ROUND(r, l, P[13]);
    BF_ROUND(l, r, P[14]);
    BF_ROUND(r, l, P[15]);
    BF_ROUND(l, r, P[16]);
    L = r ^ P[17];
    R = l;
}

// The same network with the P words taken in reverse, 17 down to 0. Since a round is an XOR,
// repeating it with the same P word undoes it; a change to the order in Encipher needs its mirror
// image here.
inline void Decipher(const BlowfishContext &ctx, uint32_t &L, uint32_t &R)
{
    const uint32_t *S0 = ctx.S[0], *S1 = ctx.S[1], *S2 = ctx.S[2], *S3 = ctx.S[3];
    const uint32_t *P = ctx.P;
    uint32_t l = L ^ P[17];
    uint32_t r = R;
    BF_ROUND(r, l, P[16]);
    BF_ROUND(l, r, P[15]);
    BF_ROUND(r, l, P[14]);
    BF_ROUND(l, r, P[13]);
    BF_ROUND(r, l, P[12]);
    BF_ROUND(l, r, P[11]);
    BF_ROUND(r, l, P[10]);
    BF_ROUND(l, r, P[9]);
    BF_ROUND(r, l, P[8]);
    BF_ROUND(l, r, P[7]);
    BF_ROUND(r, l, P[6]);
    BF_ROUND(l, r, P[5]);
    BF_ROUND(r, l, P[4]);
    BF_ROUND(l, r, P[3]);
    BF_ROUND(r, l, P[2]);
    BF_ROUND(l, r, P[1]);
    L = r ^ P[0];
    R = l;
}

#undef BF_ROUND
#undef BF_F

} // namespace

// Both tables are reloaded first, so a context can be keyed again without traces of its former
// key.
int SetKey(BlowfishContext &ctx, const unsigned char *key, int len, const uint32_t initialP[18])
{
    std::memcpy(ctx.S, BlowfishInitialS, sizeof ctx.S);
    std::memcpy(ctx.P, initialP, sizeof ctx.P);
    if (key != nullptr && len > 0) {
        int j = 0;
        // The key repeats until all 18 words are mixed: "abc" yields "abca", "bcab", "cabc" and so
        // on. That takes 72 bytes, so later key bytes have no effect. Sign extension overwrites
        // earlier bytes of a word: 41 80 42 43 gives 0xFF804243, not 0x41804243.
        for (uint32_t &p : ctx.P) {
            uint32_t d = 0;
            for (int k = 0; k < 4; ++k) {
                // Signed bytes: 0x80 and above extend into the upper bits.
                d = (d << 8) | static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(key[j])));
                if (++j >= len)
                    j = 0;
            }
            p ^= d;
        }
    }
    // L and R carry over from one call to the next, and each call already uses the entries
    // replaced before it. The P-array must therefore be finished before the S-boxes, and the order
    // of the entries is part of the result.
    uint32_t L = 0, R = 0;
    for (int i = 0; i < 18; i += 2) {
        Encipher(ctx, L, R);
        ctx.P[i] = L;
        ctx.P[i + 1] = R;
    }
    for (auto &box : ctx.S) {
        for (int e = 0; e < 256; e += 2) {
            Encipher(ctx, L, R);
            box[e] = L;
            box[e + 1] = R;
        }
    }
    return 1;
}

int SetKey(BlowfishContext &ctx, const unsigned char *key, int len)
{
    return SetKey(ctx, key, len, GameInitialP);
}

int SetKey(BlowfishContext &ctx, const char *text)
{
    return SetKey(ctx, reinterpret_cast<const unsigned char *>(text), text != nullptr ? int(std::strlen(text)) : 0);
}

void EncipherBlock(const BlowfishContext &ctx, uint32_t &L, uint32_t &R)
{
    Encipher(ctx, L, R);
}

void DecipherBlock(const BlowfishContext &ctx, uint32_t &L, uint32_t &R)
{
    Decipher(ctx, L, R);
}

int EncipherBuffer(const unsigned char *plain, int n, unsigned char *out, int outCapacity, const BlowfishContext &ctx,
                   bool letterA)
{
    // FramedSize works in long long, so an n close to INT_MAX cannot overflow the comparison.
    if (n < 0 || FramedSize(n) > outCapacity)
        return -1;
    // With n = 10, whole is 8, the last block takes 2 text bytes and 6 padding bytes, and the
    // frame is 8 + 8 + 9 = 25 bytes long.
    const int whole = n - n % 8;
    uint32_t sum = 0;
    for (int i = 0; i < whole; i += 8) {
        uint32_t L = LoadBig(plain + i);
        uint32_t R = LoadBig(plain + i + 4);
        // Summed before enciphering, with wraparound modulo 2^32; DecipherBuffer has to sum after
        // deciphering to reach the same value.
        sum += L + R;
        Encipher(ctx, L, R);
        StoreBig(out + i, L);
        StoreBig(out + i + 4, R);
    }
    // When n is a multiple of 8 this block is padding throughout; it is still written, and it
    // counts in the checksum.
    unsigned char last[8];
    std::memset(last, FramePadByte, sizeof last);
    if (n > whole)
        std::memcpy(last, plain + whole, static_cast<size_t>(n - whole));
    uint32_t L = LoadBig(last);
    uint32_t R = LoadBig(last + 4);
    sum += L + R;
    Encipher(ctx, L, R);
    unsigned char *tail = out + whole;
    StoreBig(tail, L);
    StoreBig(tail + 4, R);
    StoreBig(tail + 8, sum);
    StoreBig(tail + 12, static_cast<uint32_t>(n));
    tail[16] = letterA ? FrameModeA : FrameModeN;
    return whole + 8 + FrameTrailerSize;
}

int DecipherBuffer(const unsigned char *framed, int total, unsigned char *out, int outCapacity,
                   const BlowfishContext &ctx)
{
    if (total < FrameMinSize)
        return -3;
    const unsigned char mode = framed[total - 1];
    if (mode != FrameModeA && mode != FrameModeN)
        return -3;
    const uint32_t n = LoadBig(framed + total - 5);
    // n is unsigned and may exceed INT_MAX in a damaged frame, hence the wider comparison.
    if (static_cast<long long>(n) > outCapacity)
        return -1;
    const uint32_t stored = LoadBig(framed + total - 9);
    // A frame of 25 bytes has 25 - 9 = 16 bytes of blocks, so an n of 16 or more is rejected
    // below.
    const int blockBytes = (total - FrameTrailerSize) / 8 * 8;
    uint32_t sum = 0;
    for (int i = 0; i < blockBytes; i += 8) {
        uint32_t L = LoadBig(framed + i);
        uint32_t R = LoadBig(framed + i + 4);
        Decipher(ctx, L, R);
        sum += L + R;
        StoreBig(out + i, L);
        StoreBig(out + i + 4, R);
    }
    // A frame always carries at least one padding byte after the text.
    if (sum != stored || static_cast<long long>(n) >= blockBytes)
        return -2;
    // n is below blockBytes here, so the cast to int cannot change it.
    return mode == FrameModeN ? static_cast<int>(n) : outCapacity;
}
