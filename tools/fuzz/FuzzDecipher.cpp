// DecipherBuffer on any bytes taken as a frame, and the frame round trip.

#include "FuzzCommon.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const BlowfishContext ctx = fuzz::GameContext();
    if (size > (1u << 20))
        return 0;
    const int total = int(size);

    // Exactly the room the caller must provide: total - 9 bytes.
    std::vector<unsigned char> out(size > FrameTrailerSize ? size - FrameTrailerSize : 0);
    int got = DecipherBuffer(data, total, out.data(), int(out.size()), ctx);
    if (got >= 0 && data[size - 1] == FrameModeN && got >= total - FrameTrailerSize)
        __builtin_trap();

    std::vector<unsigned char> framed = fuzz::Frame(data, size, ctx);
    std::vector<unsigned char> back(framed.size() - FrameTrailerSize);
    if (DecipherBuffer(framed.data(), int(framed.size()), back.data(), int(back.size()), ctx) != total
        || (size > 0 && std::memcmp(back.data(), data, size) != 0))
        __builtin_trap();
    return 0;
}
