// rdiconpng: turns the game's window icon (a BMP) into the PNG icons of the
// desktop's icon theme, enlarged by whole factors so that its pixels stay
// sharp.
//
//   rdiconpng <icon.bmp> <output folder> <size>...
//
// writes <output folder>/<size>x<size>/rainbowdrops.png for every size, a
// whole multiple of the icon's own square size.

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_BMP
#include <stb_image.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// stbi_load expands the BMP to this many bytes per pixel whatever it holds, so the copy loop and
// the PNG's row length can both rely on it.
constexpr int Channels = 4;
constexpr int LargestSize = 1024;

// Creates a single level only, so the parent must exist: main makes the output folder before any
// size folder.
bool MakeFolder(const std::string &path)
{
    struct stat info;
    if (mkdir(path.c_str(), 0755) == 0)
        return true;
    // mkdir also fails when the path already exists. That counts as success if it is a folder, so
    // the tool can run again over its earlier output.
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s <icon.bmp> <output folder> <size>...\n", argv[0]);
        return 2;
    }
    int w = 0;
    int h = 0;
    int channels = 0;
    unsigned char *pixels = stbi_load(argv[1], &w, &h, &channels, Channels);
    if (!pixels) {
        std::fprintf(stderr, "%s: cannot read %s: %s\n", argv[0], argv[1], stbi_failure_reason());
        return 1;
    }
    if (w != h || w <= 0) {
        std::fprintf(stderr, "%s: %s is %dx%d, not square\n", argv[0], argv[1], w, h);
        stbi_image_free(pixels);
        return 1;
    }
    std::string folder = argv[2];
    int result = MakeFolder(folder) ? 0 : 1;
    for (int i = 3; i < argc && result == 0; ++i) {
        int size = std::atoi(argv[i]);
        // atoi gives 0 for text that is no number, and since w is at least 1 the first test
        // refuses it. For a 32-pixel icon 64 passes, while 48 fails because 48 % 32 is 16.
        if (size < w || size > LargestSize || size % w != 0) {
            std::fprintf(stderr, "%s: size %s is no whole multiple of %d up to %d\n", argv[0], argv[i], w, LargestSize);
            result = 1;
            break;
        }
        const int factor = size / w;
        std::vector<unsigned char> out(static_cast<size_t>(size) * size * Channels);
        // Integer division maps each factor x factor block of output to one source pixel. With w
        // 32 and size 64, factor is 2 and output pixel x 5, y 3 reads source x 2, y 1: pixel 34,
        // byte 136.
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                for (int c = 0; c < Channels; ++c)
                    out[(static_cast<size_t>(y) * size + x) * Channels + c] =
                        pixels[(static_cast<size_t>(y / factor) * w + x / factor) * Channels + c];
        std::string sized = folder + "/" + std::to_string(size) + "x" + std::to_string(size);
        std::string path = sized + "/rainbowdrops.png";
        if (!MakeFolder(sized) || !stbi_write_png(path.c_str(), size, size, Channels, out.data(), size * Channels)) {
            std::fprintf(stderr, "%s: cannot write %s\n", argv[0], path.c_str());
            result = 1;
        }
    }
    stbi_image_free(pixels);
    return result;
}
