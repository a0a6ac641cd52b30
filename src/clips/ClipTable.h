#pragma once

#include "clips/ClipRows.h"

#include <cstdint>

// One row of the clip table: an image of the archive and how a clip made
// from it starts out. Texts are never null; an unused text is "".
struct ClipDesc {
    // Flags, byte 0: keep the clip's alpha in an AlphaMask.
    static constexpr uint32_t KeepAlphaMask = 0x00000001;
    // Flags, byte 1: load at start and keep a prototype.
    static constexpr uint32_t Preload = 0x00000100;

    const char *File; // archive name of the picture
    const char *Mask; // archive name of the grey mask, or ""
    int32_t Frames;   // frames side by side in the picture
    uint32_t Flags;
    int32_t X; // starting position of the anchor point
    int32_t Y;
    int32_t Z;       // depth; smaller is in front
    int32_t AnchorX; // anchor of every frame when both lists are empty
    int32_t AnchorY;
    const char *AnchorsA; // per-frame anchor lists
    const char *AnchorsB;
    const char *Sequence; // animation sequence, or ""
    int32_t Columns;      // sub-pixel copies across and down
    int32_t Rows;
    int32_t Delay; // milliseconds per animation step

    bool IsPreload() const { return (Flags & Preload) != 0; }
    bool KeepsAlphaMask() const { return (Flags & KeepAlphaMask) != 0; }
    bool IsEmpty() const { return File[0] == '\0'; }
};

// What the pictures of a range of rows must measure beyond holding their
// frames side by side, as the places that show them need it.
struct ClipFit {
    int32_t FirstRow;
    int32_t LastRow;
    int32_t FrameWidth; // exact size of every frame; 0 where it is free
    int32_t FrameHeight;
    int32_t Glyphs; // a font strip: glyphs its marker row must hold; 0 otherwise
};

// Rows in the table.
constexpr int ClipRowCount = 233;
static_assert(Index(ClipRow::Count) == ClipRowCount, "ClipRow names the rows of ClipTable");
// Rows examined by ClipLib::Init before the first frame is shown.
constexpr int ClipPreloadCount = 15;

// Every image of the game; code names images by ClipRow.
extern const ClipDesc ClipTable[ClipRowCount];

// The fixed sizes and font strips of ClipTable, by row ranges.
constexpr int ClipFitCount = 19;
extern const ClipFit ClipFits[ClipFitCount];
