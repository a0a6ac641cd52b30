/*
 * Encodes RGBA pictures and 16-bit samples into byte buffers in memory, and saves such buffers to
 * disk. The stb and giflib encoders hand over their output in pieces through callbacks that append
 * to a buffer local to the call, while the WAV header is built by hand. JPEG and BMP drop alpha,
 * TGA keeps it, and the palette GIF reduces it to one reserved index. Colours can be spread under
 * transparent pixels beforehand, and alpha taken out as a plane that the grey GIF encoder accepts.
 * Library failures and failed writes throw std::runtime_error.
 */
#include "Writers.h"

#include <gif_lib.h>

#include <stb_image_write.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>

namespace {

void AppendBytes(void *context, void *data, int size)
{
    auto *out = static_cast<Bytes *>(context);
    auto *p = static_cast<const uint8_t *>(data);
    out->insert(out->end(), p, p + size);
}

// Copies three of every four bytes without blending, so the colour stored under a transparent
// pixel reaches the encoder as it is. BleedColours can give those pixels a fitting colour first.
std::vector<uint8_t> RgbOf(const Image &image)
{
    std::vector<uint8_t> rgb(size_t(image.w) * image.h * 3);
    for (size_t i = 0, n = size_t(image.w) * image.h; i < n; ++i) {
        std::memcpy(&rgb[i * 3], &image.px[i * 4], 3);
    }
    return rgb;
}

// UserData is the buffer given to EGifOpen. Returning less than size would tell giflib that the
// write failed.
int GifWrite(GifFileType *gif, const GifByteType *data, int size)
{
    AppendBytes(gif->UserData, const_cast<GifByteType *>(data), size);
    return size;
}

// Writes one 8-bit image with a 256-entry palette.
Bytes WriteGif(int w, int h, const std::vector<GifColorType> &palette, const std::vector<uint8_t> &indices,
               int transparentIndex)
{
    Bytes out;
    int error = 0;
    GifFileType *gif = EGifOpen(&out, GifWrite, &error);
    if (!gif) {
        throw std::runtime_error("EGifOpen failed");
    }
    ColorMapObject *map = GifMakeMapObject(256, palette.data());
    bool ok = map != nullptr;
    // Transparency needs the GIF89a extension block, and the version must be set before the screen
    // descriptor writes the file header.
    EGifSetGifVersion(gif, transparentIndex >= 0);
    ok = ok && EGifPutScreenDesc(gif, w, h, 8, 0, map) == GIF_OK;
    if (ok && transparentIndex >= 0) {
        GraphicsControlBlock gcb{};
        gcb.DisposalMode = DISPOSAL_UNSPECIFIED;
        gcb.DelayTime = 0;
        gcb.TransparentColor = transparentIndex;
        GifByteType ext[4];
        EGifGCBToExtension(&gcb, ext);
        // The control block applies to the image that follows it, so it goes out before the image
        // descriptor.
        ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, ext) == GIF_OK;
    }
    ok = ok && EGifPutImageDesc(gif, 0, 0, w, h, false, nullptr) == GIF_OK;
    for (int y = 0; ok && y < h; ++y) {
        ok = EGifPutLine(gif, const_cast<GifPixelType *>(&indices[size_t(y) * w]), w) == GIF_OK;
    }
    // giflib made its own copy for the screen descriptor, so ours is freed whether or not the
    // steps above worked.
    if (map) {
        GifFreeMapObject(map);
    }
    // Closing comes first in the test so that the handle is released even when an earlier step
    // failed. It also writes the trailer into out, which must still exist here.
    if (EGifCloseFile(gif, &error) != GIF_OK || !ok) {
        throw std::runtime_error("GIF encoding failed");
    }
    return out;
}

} // namespace

Bytes EncodeJpeg(const Image &image, int quality)
{
    Bytes out;
    std::vector<uint8_t> rgb = RgbOf(image);
    if (!stbi_write_jpg_to_func(AppendBytes, &out, image.w, image.h, 3, rgb.data(), quality)) {
        throw std::runtime_error("JPEG encoding failed");
    }
    return out;
}

Bytes EncodeGreyGif(int w, int h, const std::vector<uint8_t> &grey)
{
    // Entry i is grey level i, so the grey bytes serve directly as indices.
    std::vector<GifColorType> palette(256);
    for (int i = 0; i < 256; ++i) {
        palette[size_t(i)] = GifColorType{GifByteType(i), GifByteType(i), GifByteType(i)};
    }
    return WriteGif(w, h, palette, grey, -1);
}

Bytes EncodePaletteGif(const Image &image, bool transparency)
{
    const size_t n = size_t(image.w) * image.h;
    std::vector<GifColorType> palette(256, GifColorType{0, 0, 0});
    std::vector<uint8_t> indices(n);
    std::map<uint32_t, int> exact;
    bool fits = true;
    // Index 255 is kept for transparent pixels. With transparency, 255 distinct colours take 0 to
    // 254 and still fit; one more switches to quantising. Alpha 127 counts as transparent, 128 as
    // opaque.
    const int limit = transparency ? 255 : 256;
    for (size_t i = 0; i < n && fits; ++i) {
        const uint8_t *p = &image.px[i * 4];
        if (transparency && p[3] < 128) {
            continue;
        }
        uint32_t key = (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
        if (!exact.count(key)) {
            if (int(exact.size()) >= limit) {
                fits = false;
                break;
            }
            int index = int(exact.size());
            exact[key] = index;
            palette[size_t(index)] = GifColorType{p[0], p[1], p[2]};
        }
    }
    if (fits) {
        for (size_t i = 0; i < n; ++i) {
            const uint8_t *p = &image.px[i * 4];
            if (transparency && p[3] < 128) {
                indices[i] = 255;
                continue;
            }
            // The lookup finds an entry because the first pass recorded the colour of each opaque
            // pixel.
            indices[i] = uint8_t(exact[(uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2]]);
        }
    } else {
        std::vector<GifByteType> r(n), g(n), b(n);
        for (size_t i = 0; i < n; ++i) {
            r[i] = image.px[i * 4];
            g[i] = image.px[i * 4 + 1];
            b[i] = image.px[i * 4 + 2];
        }
        // On entry this is the most colours the quantiser may use.
        int size = limit;
        if (GifQuantizeBuffer(unsigned(image.w), unsigned(image.h), &size, r.data(), g.data(), b.data(), indices.data(),
                              palette.data())
            != GIF_OK) {
            throw std::runtime_error("GIF quantisation failed");
        }
        // The quantiser has given transparent pixels a colour index as well, so they are marked
        // again afterwards.
        if (transparency) {
            for (size_t i = 0; i < n; ++i) {
                if (image.px[i * 4 + 3] < 128) {
                    indices[i] = 255;
                }
            }
        }
    }
    return WriteGif(image.w, image.h, palette, indices, transparency ? 255 : -1);
}

Bytes EncodeTga(const Image &image)
{
    Bytes out;
    // This is a global of the stb library: it stays off for later TGA writes too.
    stbi_write_tga_with_rle = 0;
    if (!stbi_write_tga_to_func(AppendBytes, &out, image.w, image.h, 4, image.px.data())) {
        throw std::runtime_error("TGA encoding failed");
    }
    return out;
}

Bytes EncodeBmp(const Image &image)
{
    Bytes out;
    std::vector<uint8_t> rgb = RgbOf(image);
    if (!stbi_write_bmp_to_func(AppendBytes, &out, image.w, image.h, 3, rgb.data())) {
        throw std::runtime_error("BMP encoding failed");
    }
    return out;
}

Bytes EncodeWav(const std::vector<int16_t> &samples, int rate)
{
    Bytes out;
    out.reserve(44 + samples.size() * 2);
    auto u32 = [&out](uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            // Lowest byte first, as RIFF requires: 0x01020304 goes out as 04 03 02 01.
            out.push_back(uint8_t(v >> (8 * i)));
        }
    };
    auto u16 = [&out](uint16_t v) {
        out.push_back(uint8_t(v));
        out.push_back(uint8_t(v >> 8));
    };
    auto tag = [&out](const char *t) {
        for (int i = 0; i < 4; ++i) {
            out.push_back(uint8_t(t[i]));
        }
    };
    const uint32_t dataBytes = uint32_t(samples.size() * 2);
    tag("RIFF");
    // Counts what follows this field: the 44 header bytes less the first 8, plus the samples. 100
    // samples give 200 data bytes, 236 here and a file of 244.
    u32(36 + dataBytes);
    tag("WAVE");
    tag("fmt ");
    u32(16);
    u16(1); // PCM
    u16(1); // mono
    u32(uint32_t(rate));
    u32(uint32_t(rate) * 2);
    u16(2);
    u16(16);
    tag("data");
    u32(dataBytes);
    for (int16_t s : samples) {
        u16(uint16_t(s));
    }
    return out;
}

// Gives fully transparent pixels the colour of their surroundings and leaves alpha untouched. Even
// alpha 1 counts as a known colour.
Image BleedColours(const Image &image)
{
    Image out = image;
    const int w = image.w;
    const int h = image.h;
    std::vector<uint8_t> known(size_t(w) * h);
    double sum[3] = {0, 0, 0};
    double count = 0;
    for (size_t i = 0; i < known.size(); ++i) {
        known[i] = image.px[i * 4 + 3] > 0;
        if (known[i]) {
            for (int k = 0; k < 3; ++k) {
                sum[k] += image.px[i * 4 + size_t(k)];
            }
            count += 1;
        }
    }
    // Each pass grows the known area by one pixel, diagonals included, so neighbours' colours
    // reach at most 8 pixels out.
    for (int pass = 0; pass < 8; ++pass) {
        // Pixels filled in this pass are marked only in next; marking them in known would let
        // colours run further along the scan direction.
        std::vector<uint8_t> next = known;
        bool changed = false;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                if (known[size_t(y) * w + x]) {
                    continue;
                }
                int acc[3] = {0, 0, 0};
                int n = 0;
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) {
                        int nx = x + dx;
                        int ny = y + dy;
                        if (nx < 0 || ny < 0 || nx >= w || ny >= h || !known[size_t(ny) * w + nx]) {
                            continue;
                        }
                        const uint8_t *q = out.At(nx, ny);
                        acc[0] += q[0];
                        acc[1] += q[1];
                        acc[2] += q[2];
                        ++n;
                    }
                }
                if (n > 0) {
                    uint8_t *p = out.At(x, y);
                    for (int k = 0; k < 3; ++k) {
                        // Integer mean, rounded down: neighbours of 10, 20 and 25 give 55 / 3 =
                        // 18.
                        p[k] = uint8_t(acc[k] / n);
                    }
                    next[size_t(y) * w + x] = 1;
                    changed = true;
                }
            }
        }
        known.swap(next);
        if (!changed) {
            break;
        }
    }
    for (size_t i = 0; i < known.size(); ++i) {
        if (!known[i]) {
            for (int k = 0; k < 3; ++k) {
                // Pixels out of reach get the mean of the originally known colours, or black if
                // the picture is wholly transparent.
                out.px[i * 4 + size_t(k)] = uint8_t(count > 0 ? sum[k] / count : 0);
            }
        }
    }
    return out;
}

std::vector<uint8_t> AlphaOf(const Image &image)
{
    std::vector<uint8_t> alpha(size_t(image.w) * image.h);
    for (size_t i = 0; i < alpha.size(); ++i) {
        alpha[i] = image.px[i * 4 + 3];
    }
    return alpha;
}

void SaveFile(const std::string &path, const Bytes &bytes)
{
    std::filesystem::path p(path);
    // A bare file name has an empty parent, for which there is no directory to create.
    if (p.has_parent_path()) {
        std::filesystem::create_directories(p.parent_path());
    }
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
    // A failed open is caught here as well, since the stream's error state lasts through the
    // write.
    if (!f) {
        throw std::runtime_error("cannot write " + path);
    }
}
