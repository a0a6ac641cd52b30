#pragma once

// What the picture and font fuzzers and the seed writer share: the clip
// table's rows that name a picture, and a headless 32-bit screen with a
// scratch installation whose loose data folder the clip library reads.

#include "FuzzCommon.h"

#include "clips/ClipLib.h"
#include "clips/ClipTable.h"
#include "support/ImageFixtures.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fuzz {

// The rows of the game's table that name a picture; a picture input's first
// byte picks one of them (modulo their count).
inline const std::vector<int> &PictureRows()
{
    static const std::vector<int> rows = [] {
        std::vector<int> found;
        for (int row = 0; row < ClipRowCount; ++row)
            if (!ClipTable[row].IsEmpty())
                found.push_back(row);
        return found;
    }();
    return rows;
}

// The first input byte that picks row.
inline uint8_t PictureRowByte(int row)
{
    const std::vector<int> &rows = PictureRows();
    for (size_t i = 0; i < rows.size() && i < 256; ++i)
        if (rows[i] == row)
            return uint8_t(i);
    std::abort();
}

// The dummy video drivers and a 320x240 32-bit screen, as the game's
// display format; aborts when the media library cannot give them.
inline SDL_Surface *HeadlessScreen()
{
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (!fixtures::EnsureVideo32()) {
        std::fprintf(stderr, "fuzz: no headless screen: %s\n", SDL_GetError());
        std::abort();
    }
    return SDL_GetVideoSurface();
}

// A scratch installation (see MakeScratchFolder) with the folders of every
// picture the table names made under its loose data folder "../200/".
// Returns bin/.
inline std::string MakePictureFolder()
{
    const std::string bin = MakeScratchFolder();
    for (int row : PictureRows()) {
        const ClipDesc &desc = ClipTable[row];
        for (const char *name : {desc.File, desc.Mask}) {
            if (name == nullptr || name[0] == '\0')
                continue;
            std::error_code failed;
            std::filesystem::create_directories(std::filesystem::path(bin + name).parent_path(), failed);
        }
    }
    return bin;
}

} // namespace fuzz
