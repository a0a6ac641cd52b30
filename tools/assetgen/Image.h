#pragma once

#include <cairo.h>

#include <cstddef>
#include <cstdint>
#include <vector>

// Straight (not premultiplied) RGBA pixels, row after row, 4 bytes each.
struct Image {
    int w = 0;
    int h = 0;
    std::vector<uint8_t> px;

    Image() = default;
    Image(int width, int height)
        : w(width),
          h(height),
          px(size_t(width) * height * 4, 0)
    {
    }

    uint8_t *At(int x, int y) { return &px[(size_t(y) * w + x) * 4]; }
    const uint8_t *At(int x, int y) const { return &px[(size_t(y) * w + x) * 4]; }
};

// Frames of equal size laid side by side, left to right.
Image StackFrames(const std::vector<Image> &frames);
Image Crop(const Image &src, int x, int y, int w, int h);
// Nearest-neighbour enlargement (contact sheet and previews).
Image Enlarge(const Image &src, int factor);

// A Cairo drawing surface (premultiplied ARGB32) with the few pixel operations
// Cairo lacks.
class Canvas {
public:
    Canvas(int width, int height);
    explicit Canvas(const Image &image);
    ~Canvas();
    Canvas(const Canvas &) = delete;
    Canvas &operator=(const Canvas &) = delete;

    cairo_t *Cr() const { return cr; }
    cairo_surface_t *Surface() const { return surface; }
    int Width() const { return w; }
    int Height() const { return h; }

    Image ToImage() const;
    // Three box-blur passes over the premultiplied pixels; radius in pixels.
    void Blur(double radius);
    // Paints another canvas with its top-left at (x, y).
    void Draw(const Canvas &src, double x, double y, double alpha = 1.0);
    // Multiplies every pixel's alpha by a factor (0..1).
    void Fade(double factor);

private:
    int w;
    int h;
    cairo_surface_t *surface;
    cairo_t *cr;
};
