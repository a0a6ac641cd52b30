// The stb image writer's implementation, in a unit of its own: its JPEG bit
// writer shifts signed values left, which the sanitizer build must not stop on.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
