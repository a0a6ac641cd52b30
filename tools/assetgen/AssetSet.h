#pragma once

#include "Image.h"
#include "Writers.h"

#include "clips/ClipRows.h"

#include <map>
#include <string>
#include <vector>

// The generated files of the game. Pictures are written in the format their
// names say and kept in memory for the contact sheet and the mock screen.
class AssetSet {
public:
    explicit AssetSet(std::string outDir);

    // Writes the picture of a clip-table row, and its grey mask from the
    // picture's alpha when the row names one; the width must hold the row's
    // frames exactly.
    void Row(ClipRow row, const Image &image);
    // Writes any other file under its archive name ("../200/...").
    void File(const std::string &archiveName, const Bytes &bytes);

    // The picture written under an archive name, or null.
    const Image *Find(const std::string &archiveName) const;
    const Image &RowImage(ClipRow row) const;
    // Table rows whose picture or mask was not written, as readable lines.
    std::vector<std::string> Missing() const;
    int FileCount() const { return fileCount; }

private:
    void WritePicture(const std::string &file, const std::string &mask, const Image &image);
    std::string Path(const std::string &archiveName) const;

    std::string outDir;
    std::map<std::string, Image> pictures;
    int fileCount = 0;
};
