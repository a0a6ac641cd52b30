/*
 * Hands out clips by table row and caches a prototype for each preload row that loads. Init takes
 * the first rows at once and repeated LoadNext calls walk the others in order. Load returns a new
 * clip that the caller must delete: a clone of the row's own prototype, else of one showing the
 * same file, else a freshly decoded picture that passed the size checks. Failures go to one hook
 * shared by all libraries, which by default ends the program.
 */
#include "clips/ClipLib.h"

#include "base/Log.h"
#include "clips/BitmapFont.h"
#include "clips/PictureDecoder.h"

#include <cstdlib>
#include <cstring>
#include <string>

ClipLib ClipLibrary;

namespace {

// Never null, since SetFailureHook swaps a null for the default; Fail can therefore call it
// untested.
ClipLib::FailureHook failureHook = &ClipLib::DefaultFailure;

bool IsEmptyText(const char *text)
{
    return text == nullptr || text[0] == '\0';
}

} // namespace

ClipLib::ClipLib()
    : ClipLib(ClipTable, ClipRowCount, ClipPreloadCount, ClipFits, ClipFitCount)
{
}

ClipLib::ClipLib(const ClipDesc *table, int rowCount, int initCount, const ClipFit *fits, int fitCount)
    : table(table),
      rowCount(rowCount),
      initCount(initCount),
      fits(fits),
      fitCount(fitCount)
{
}

ClipLib::~ClipLib()
{
    Clear();
}

void ClipLib::UseTable(const ClipDesc *newTable, int newRowCount, int newInitCount, const ClipFit *newFits,
                       int newFitCount)
{
    // The cache is keyed by row number, so prototypes of the old table must go before the numbers
    // change meaning.
    Clear();
    table = newTable;
    rowCount = newRowCount;
    initCount = newInitCount;
    fits = newFits;
    fitCount = newFitCount;
    nextRow = 0;
    done = 0;
}

bool ClipLib::Init()
{
    Clear();
    done = 0;
    nextRow = 0;
    for (int i = 0; i < initCount; i++)
        LoadNext();
    // LoadNext sets done itself; this covers an empty table with no rows to take at the start.
    if (nextRow >= rowCount)
        done = 1;
    return true;
}

int ClipLib::LoadNext()
{
    if (nextRow >= rowCount) {
        done = 1;
        return 100;
    }
    int row = nextRow;
    if (table[row].IsPreload()) {
        LClip *clip = Load(row, false);
        if (clip)
            cache[row].reset(clip);
    }
    // The row is passed even when its load failed, so with a hook that returns, a bad picture is
    // not tried again on the next call.
    nextRow++;
    if (nextRow >= rowCount)
        done = 1;
    return Percent();
}

int ClipLib::Percent() const
{
    if (rowCount <= 0)
        return 100;
    // Rounds down, so 100 appears only after the last row: 199 of 200 rows give 99.
    return nextRow * 100 / rowCount;
}

LClip *ClipLib::Load(int row, bool deep)
{
    if (row < 0 || row >= rowCount) {
        logs::Logf("Error(ClipLib::Load):  No such row: %d\n", row);
        Fail("");
        return nullptr;
    }
    const ClipDesc &desc = table[row];

    auto own = cache.find(row);
    // The row's own prototype already went through ApplyRow, so a clone of it needs nothing more.
    if (own != cache.end()) {
        LClip *clip = new LClip();
        clip->Clone(*own->second, deep);
        return clip;
    }

    // A prototype of another row showing the same picture lends its image,
    // frame count and alpha mask; this row's placement is applied on top.
    const LClip *sameFile = nullptr;
    if (!IsEmptyText(desc.File)) {
        for (const auto &entry : cache) {
            // Only File is compared, so rows naming the same file must agree on mask, frames,
            // columns and rows. Cached rows have a file name, because a load without one fails.
            if (std::strcmp(table[entry.first].File, desc.File) == 0) {
                sameFile = entry.second.get();
                break;
            }
        }
    }

    LClip *clip = new LClip();
    if (sameFile) {
        clip->Clone(*sameFile, deep);
    } else if (!LoadPicture(row, *clip) || !Fits(row, *clip)) {
        // The clip is freed before Fail because the hook may not return.
        delete clip;
        Fail(desc.File ? desc.File : "");
        return nullptr;
    }
    ApplyRow(*clip, desc);
    return clip;
}

bool ClipLib::LoadPicture(int row, LClip &clip) const
{
    const ClipDesc &desc = table[row];
    if (IsEmptyText(desc.File))
        return false;
    // A picture larger than its row's frames is refused from its header,
    // before its pixels take any memory.
    int maxWidth = 0;
    int maxHeight = 0;
    // When several entries cover the row, the last one with a usable figure sets each limit. A
    // frame width of 40 with 8 frames allows a picture 320 wide.
    for (int i = 0; i < fitCount; i++) {
        const ClipFit &fit = fits[i];
        if (row < fit.FirstRow || row > fit.LastRow)
            continue;
        // Testing by division keeps the product on the next line from overflowing, and the check
        // on Frames before it rules out dividing by zero.
        if (fit.FrameWidth > 0 && desc.Frames > 0 && fit.FrameWidth <= MaxPictureSide / desc.Frames)
            maxWidth = fit.FrameWidth * desc.Frames;
        if (fit.FrameHeight > 0)
            maxHeight = fit.FrameHeight;
    }
    PictureLimit limit(maxWidth, maxHeight);
    return clip.LoadFromFile(desc.File, desc.Mask ? desc.Mask : "", desc.Frames, desc.KeepsAlphaMask(), desc.Columns,
                             desc.Rows);
}

bool ClipLib::Fits(int row, const LClip &clip) const
{
    const ClipDesc &desc = table[row];
    const SDL_Surface *picture = clip.Surface();
    // Sub-pixel copies stack the picture downwards; its width is the file's.
    if (!picture || picture->w % desc.Frames != 0) {
        logs::Logf("Error(ClipLib::Load):  %s is %d pixels wide, not %d frames side by side\n", desc.File,
                   picture ? picture->w : 0, desc.Frames);
        return false;
    }
    // Every entry covering the row has to be met, and a figure of 0 in one makes no demand.
    for (int i = 0; i < fitCount; i++) {
        const ClipFit &fit = fits[i];
        if (row < fit.FirstRow || row > fit.LastRow)
            continue;
        if ((fit.FrameWidth > 0 && clip.frameWidth != fit.FrameWidth)
            || (fit.FrameHeight > 0 && clip.frameHeight != fit.FrameHeight)) {
            logs::Logf("Error(ClipLib::Load):  %s has frames of %dx%d; row %d needs %dx%d\n", desc.File,
                       clip.frameWidth, clip.frameHeight, row, fit.FrameWidth, fit.FrameHeight);
            return false;
        }
        if (fit.Glyphs <= 0)
            continue;
        // A glyph needs a row of pixels below the marker row.
        const int glyphs = BitmapFont::CountGlyphs(clip.Surface(), fit.Glyphs);
        if (glyphs < fit.Glyphs || clip.frameHeight < 2) {
            logs::Logf("Error(ClipLib::Load):  %s holds %d glyphs, %d pixels high; row %d needs %d\n", desc.File,
                       glyphs, clip.frameHeight - 1, row, fit.Glyphs);
            return false;
        }
    }
    return true;
}

void ClipLib::ApplyRow(LClip &clip, const ClipDesc &desc)
{
    clip.SetDelay(desc.Delay);
    clip.x = desc.X;
    clip.y = desc.Y;
    clip.z = desc.Z;
    clip.SelectSubpixelCopy();
    clip.anchorTextA = desc.AnchorsA;
    clip.anchorTextB = desc.AnchorsB;
    if (!IsEmptyText(desc.Sequence))
        clip.SetSequence(desc.Sequence);
    // The fixed anchor point applies only when both anchor texts are empty; a single text is
    // enough to switch to LoadAnchors.
    bool noA = IsEmptyText(desc.AnchorsA);
    bool noB = IsEmptyText(desc.AnchorsB);
    if (noA && noB)
        clip.SetAnchor(desc.AnchorX, desc.AnchorY);
    else
        clip.LoadAnchors(noA);
}

// Gives null for a row without a cached prototype. The cache keeps ownership, so the pointer is
// good only until Clear, Init or UseTable.
const LClip *ClipLib::Get(int row) const
{
    auto found = cache.find(row);
    return found == cache.end() ? nullptr : found->second.get();
}

void ClipLib::Clear()
{
    cache.clear();
}

// Returns the previous hook so that a caller can put it back afterwards.
ClipLib::FailureHook ClipLib::SetFailureHook(FailureHook hook)
{
    FailureHook previous = failureHook;
    failureHook = hook ? hook : &ClipLib::DefaultFailure;
    return previous;
}

// Does not return, so the null results after Fail are seen only under a replaced hook.
void ClipLib::DefaultFailure(const char *message)
{
    LogLine("%s", message);
    std::exit(-1);
}

// The file text must not be null, which is why callers pass "" instead. The message lives only for
// the length of the hook call, so a hook that keeps it must copy it.
void ClipLib::Fail(const char *file)
{
    const std::string message = std::string("Error loading file ") + file + ". Please reinstall.";
    failureHook(message.c_str());
}
