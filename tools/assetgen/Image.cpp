/*
 * Moves pictures between two pixel layouts: Image keeps straight RGBA bytes, while Canvas wraps a
 * Cairo surface of premultiplied 32-bit words. Art is drawn through a Canvas context, may be
 * softened with Blur or layered with Draw, and leaves as an Image through ToImage. Code that reads
 * surface memory directly flushes Cairo's pending drawing first, and code that writes it marks the
 * surface dirty afterwards so that Cairo drops stale copies.
 */
#include "Image.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

// The first frame sets the size for the whole strip, and a later mismatch throws. With frames 48
// wide, frame 3 starts at x = 144. An empty list gives a 0 x 0 image.
Image StackFrames(const std::vector<Image> &frames)
{
    if (frames.empty()) {
        return Image();
    }
    const int fw = frames[0].w;
    const int fh = frames[0].h;
    Image out(fw * int(frames.size()), fh);
    for (size_t i = 0; i < frames.size(); ++i) {
        if (frames[i].w != fw || frames[i].h != fh) {
            throw std::runtime_error("frames of unequal size");
        }
        for (int y = 0; y < fh; ++y) {
            std::memcpy(out.At(int(i) * fw, y), frames[i].At(0, y), size_t(fw) * 4);
        }
    }
    return out;
}

// The rectangle may hang over the edges of src: those pixels keep the zeros of the new image and
// so are transparent. With x = -2 the two leftmost columns stay empty.
Image Crop(const Image &src, int x, int y, int w, int h)
{
    Image out(w, h);
    for (int j = 0; j < h; ++j) {
        for (int i = 0; i < w; ++i) {
            int sx = x + i;
            int sy = y + j;
            if (sx >= 0 && sy >= 0 && sx < src.w && sy < src.h) {
                std::memcpy(out.At(i, j), src.At(sx, sy), 4);
            }
        }
    }
    return out;
}

Image Enlarge(const Image &src, int factor)
{
    Image out(src.w * factor, src.h * factor);
    for (int y = 0; y < out.h; ++y) {
        for (int x = 0; x < out.w; ++x) {
            // Integer division repeats source pixels: with factor 3, columns 0..2 read source
            // column 0 and 3..5 read column 1.
            std::memcpy(out.At(x, y), src.At(x / factor, y / factor), 4);
        }
    }
    return out;
}

Canvas::Canvas(int width, int height)
    : w(width),
      h(height),
      surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)),
      cr(cairo_create(surface))
{
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_GOOD);
}

Canvas::Canvas(const Image &image)
    : Canvas(image.w, image.h)
{
    cairo_surface_flush(surface);
    unsigned char *data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < h; ++y) {
        uint32_t *row = reinterpret_cast<uint32_t *>(data + size_t(y) * stride);
        for (int x = 0; x < w; ++x) {
            const uint8_t *p = image.At(x, y);
            uint32_t a = p[3];
            // Premultiplies with rounding: 200 at alpha 128 gives 25727 / 255 = 100. A channel of
            // 255 gives exactly a, so no channel exceeds its alpha, as Cairo requires.
            uint32_t r = (p[0] * a + 127) / 255;
            uint32_t g = (p[1] * a + 127) / 255;
            uint32_t b = (p[2] * a + 127) / 255;
            row[x] = (a << 24) | (r << 16) | (g << 8) | b;
        }
    }
    cairo_surface_mark_dirty(surface);
}

Canvas::~Canvas()
{
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

Image Canvas::ToImage() const
{
    cairo_surface_flush(surface);
    Image out(w, h);
    const unsigned char *data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < h; ++y) {
        const uint32_t *row = reinterpret_cast<const uint32_t *>(data + size_t(y) * stride);
        for (int x = 0; x < w; ++x) {
            uint32_t v = row[x];
            uint32_t a = v >> 24;
            uint8_t *p = out.At(x, y);
            p[3] = uint8_t(a);
            // A fully transparent pixel has no colour to recover, and dividing by its alpha would
            // be a division by zero.
            if (a == 0) {
                p[0] = p[1] = p[2] = 0;
                continue;
            }
            // Adding a / 2 rounds to nearest. A stored 100 at alpha 128 comes back as 199, so low
            // alpha loses some colour precision.
            p[0] = uint8_t(std::min<uint32_t>(255, (((v >> 16) & 255) * 255 + a / 2) / a));
            p[1] = uint8_t(std::min<uint32_t>(255, (((v >> 8) & 255) * 255 + a / 2) / a));
            p[2] = uint8_t(std::min<uint32_t>(255, ((v & 255) * 255 + a / 2) / a));
        }
    }
    return out;
}

namespace {

// One box pass along a line of n values spaced by step, zero outside.
void BoxLine(float *line, int n, int step, int r, std::vector<float> &tmp)
{
    tmp.resize(size_t(n));
    double sum = 0.0;
    for (int i = -r; i <= r; ++i) {
        if (i >= 0 && i < n) {
            sum += line[size_t(i) * step];
        }
    }
    const double norm = 1.0 / (2 * r + 1);
    for (int i = 0; i < n; ++i) {
        tmp[size_t(i)] = float(sum * norm);
        // Slides the window from i to i + 1 by dropping one value and adding one, so the cost
        // doesn't grow with r.
        int out = i - r;
        int in = i + r + 1;
        if (out >= 0) {
            sum -= line[size_t(out) * step];
        }
        if (in < n) {
            sum += line[size_t(in) * step];
        }
    }
    // Results wait in tmp until here because the sliding sum still has to subtract the original
    // values.
    for (int i = 0; i < n; ++i) {
        line[size_t(i) * step] = tmp[size_t(i)];
    }
}

} // namespace

void Canvas::Blur(double radius)
{
    // Half-width of the box: a radius of 5 gives 3, a box 7 pixels wide. The minimum of 1 means
    // even radius 0 blurs a little.
    int r = std::max(1, int(std::lround(radius * 0.58)));
    cairo_surface_flush(surface);
    unsigned char *data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    // Floats carry the values through all passes, so rounding to bytes happens only once.
    std::vector<float> ch(size_t(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint32_t v = reinterpret_cast<uint32_t *>(data + size_t(y) * stride)[x];
            float *c = &ch[(size_t(y) * w + x) * 4];
            c[0] = float((v >> 16) & 255);
            c[1] = float((v >> 8) & 255);
            c[2] = float(v & 255);
            c[3] = float(v >> 24);
        }
    }
    std::vector<float> tmp;
    for (int pass = 0; pass < 3; ++pass) {
        for (int k = 0; k < 4; ++k) {
            for (int y = 0; y < h; ++y) {
                BoxLine(&ch[size_t(y) * w * 4 + k], w, 4, r, tmp);
            }
            for (int x = 0; x < w; ++x) {
                // A step of w * 4 floats moves down one row within the same channel.
                BoxLine(&ch[size_t(x) * 4 + k], h, w * 4, r, tmp);
            }
        }
    }
    for (int y = 0; y < h; ++y) {
        uint32_t *row = reinterpret_cast<uint32_t *>(data + size_t(y) * stride);
        for (int x = 0; x < w; ++x) {
            const float *c = &ch[(size_t(y) * w + x) * 4];
            uint32_t a = uint32_t(std::clamp(std::lround(c[3]), 0l, 255l));
            // Colour is capped at the rounded alpha to keep the pixel validly premultiplied.
            auto chan = [a](float f) { return uint32_t(std::clamp<long>(std::lround(f), 0l, long(a))); };
            row[x] = (a << 24) | (chan(c[0]) << 16) | (chan(c[1]) << 8) | chan(c[2]);
        }
    }
    cairo_surface_mark_dirty(surface);
}

void Canvas::Draw(const Canvas &src, double x, double y, double alpha)
{
    cairo_save(cr);
    cairo_set_source_surface(cr, src.surface, x, y);
    cairo_paint_with_alpha(cr, alpha);
    cairo_restore(cr);
}

void Canvas::Fade(double factor)
{
    cairo_save(cr);
    // DEST_IN scales what is already there by the source's alpha; the black itself has no effect.
    cairo_set_operator(cr, CAIRO_OPERATOR_DEST_IN);
    cairo_set_source_rgba(cr, 0, 0, 0, factor);
    cairo_paint(cr);
    cairo_restore(cr);
}
