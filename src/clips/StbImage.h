#pragma once

// The picture decoders of stb_image (Debian's libstb-dev), limited to the
// formats the game ships. PNG is left out: its deflate stream can unpack to
// far more memory than the picture's size, and no picture of the game is
// one.
#define STBI_ONLY_JPEG
#define STBI_ONLY_BMP
#define STBI_ONLY_GIF
#define STBI_ONLY_TGA
#define STBI_NO_STDIO
#include <stb/stb_image.h>
