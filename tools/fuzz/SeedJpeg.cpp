// The stb image writer's JPEG encoder for the seed writer, in a unit of its
// own: its bit writer shifts signed values left, which the sanitizers of the
// fuzz build must not stop on.

#include "SeedJpeg.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

std::vector<uint8_t> EncodeJpeg(const std::vector<uint8_t> &rgb, int w, int h)
{
    std::vector<uint8_t> jpeg;
    stbi_write_jpg_to_func(
        [](void *context, void *bytes, int size) {
            auto *out = static_cast<std::vector<uint8_t> *>(context);
            out->insert(out->end(), static_cast<uint8_t *>(bytes), static_cast<uint8_t *>(bytes) + size);
        },
        &jpeg, w, h, 3, rgb.data(), 90);
    return jpeg;
}
