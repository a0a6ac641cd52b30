/*
 * Encodes pictures in the format their file extension asks for, saves them below one output
 * directory and remembers the unencoded pixels by archive name. A clip-table row is checked first,
 * then its picture and optional mask are encoded and saved through the same function that saves
 * other files, which also counts them. The lookups and the final check read the remembered
 * pictures, so they must run after the rows have been written, and they don't know of files saved
 * directly.
 */
#include "AssetSet.h"

#include "clips/ClipTable.h"

#include <stdexcept>

namespace {

constexpr int JpegQuality = 92;
const std::string Prefix = "../200/";

std::string Extension(const std::string &name)
{
    size_t dot = name.rfind('.');
    // The dot belongs to the result. For "../200/name" the last dot is in the prefix, so
    // "./200/name" comes back, matches no format and ends in the throw of WritePicture.
    return dot == std::string::npos ? "" : name.substr(dot);
}

bool HasTransparency(const Image &image)
{
    for (size_t i = 3; i < image.px.size(); i += 4) {
        if (image.px[i] < 255) {
            return true;
        }
    }
    return false;
}

// A picture without a mask is shown opaque: flatten it over black.
Image Opaque(const Image &image)
{
    Image out = image;
    for (size_t i = 0; i < out.px.size(); i += 4) {
        for (int k = 0; k < 3; ++k) {
            // Must run before alpha becomes 255 below. A value of 200 at alpha 128 gives 25600 /
            // 255 = 100.
            out.px[i + size_t(k)] = uint8_t(out.px[i + size_t(k)] * out.px[i + 3] / 255);
        }
        out.px[i + 3] = 255;
    }
    return out;
}

} // namespace

AssetSet::AssetSet(std::string dir)
    : outDir(std::move(dir))
{
}

std::string AssetSet::Path(const std::string &archiveName) const
{
    if (archiveName.compare(0, Prefix.size(), Prefix) != 0) {
        throw std::runtime_error("archive name without prefix: " + archiveName);
    }
    return outDir + "/" + archiveName.substr(Prefix.size());
}

void AssetSet::File(const std::string &archiveName, const Bytes &bytes)
{
    SaveFile(Path(archiveName), bytes);
    ++fileCount;
}

void AssetSet::Row(ClipRow row, const Image &image)
{
    const ClipDesc &desc = ClipTable[Index(row)];
    if (desc.IsEmpty()) {
        throw std::runtime_error("empty row " + std::to_string(Index(row)));
    }
    // Testing Frames first keeps the remainder from dividing by zero. Three frames accept a width
    // of 54 but not 55.
    if (desc.Frames <= 0 || image.w % desc.Frames != 0) {
        throw std::runtime_error("row " + std::to_string(Index(row)) + ": width " + std::to_string(image.w)
                                 + " does not hold " + std::to_string(desc.Frames) + " frames");
    }
    WritePicture(desc.File, desc.Mask, image);
}

void AssetSet::WritePicture(const std::string &file, const std::string &mask, const Image &image)
{
    const std::string ext = Extension(file);
    if (ext == ".jpg") {
        File(file, EncodeJpeg(mask.empty() ? Opaque(image) : BleedColours(image), JpegQuality));
    } else if (ext == ".tga") {
        File(file, EncodeTga(image));
    } else if (ext == ".gif") {
        File(file,
             mask.empty() ? EncodePaletteGif(image, HasTransparency(image))
                          : EncodePaletteGif(BleedColours(image), false));
    } else if (ext == ".bmp") {
        File(file, EncodeBmp(Opaque(image)));
    } else {
        throw std::runtime_error("unknown picture format: " + file);
    }
    if (!mask.empty()) {
        File(mask, EncodeGreyGif(image.w, image.h, AlphaOf(image)));
        // An empty image marks the mask as written, so Find gives a non-null pointer without
        // pixels for it.
        pictures[mask] = Image();
    }
    pictures[file] = image;
}

const Image *AssetSet::Find(const std::string &archiveName) const
{
    auto found = pictures.find(archiveName);
    return found == pictures.end() ? nullptr : &found->second;
}

const Image &AssetSet::RowImage(ClipRow row) const
{
    const Image *image = Find(ClipTable[Index(row)].File);
    if (!image) {
        throw std::runtime_error("row " + std::to_string(Index(row)) + " not generated");
    }
    return *image;
}

std::vector<std::string> AssetSet::Missing() const
{
    std::vector<std::string> missing;
    for (int row = 0; row < ClipRowCount; ++row) {
        const ClipDesc &desc = ClipTable[row];
        if (desc.IsEmpty()) {
            continue;
        }
        const Image *image = Find(desc.File);
        if (!image) {
            missing.push_back("row " + std::to_string(row) + ": " + desc.File);
        } else if (image->w % desc.Frames != 0) {
            // Possible when two rows name one file with different frame counts, since Row checked
            // only its own.
            missing.push_back("row " + std::to_string(row) + ": width not a multiple of the frames");
        }
        if (desc.Mask[0] != '\0' && !Find(desc.Mask)) {
            missing.push_back("row " + std::to_string(row) + ": mask " + desc.Mask);
        }
    }
    return missing;
}
