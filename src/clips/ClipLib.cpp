#include "clips/ClipLib.h"

#include "base/Log.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

ClipLib ClipLibrary;

namespace {

ClipLib::FailureHook failureHook = &ClipLib::DefaultFailure;

bool IsEmptyText(const char *text)
{
    return text == nullptr || text[0] == '\0';
}

}

ClipLib::ClipLib(const ClipDesc *table, int rowCount, int initCount)
    : table(table), rowCount(rowCount), initCount(initCount)
{
}

ClipLib::~ClipLib()
{
    Clear();
}

void ClipLib::UseTable(const ClipDesc *newTable, int newRowCount, int newInitCount)
{
    Clear();
    table = newTable;
    rowCount = newRowCount;
    initCount = newInitCount;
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
    nextRow++;
    if (nextRow >= rowCount)
        done = 1;
    return Percent();
}

int ClipLib::Percent() const
{
    if (rowCount <= 0)
        return 100;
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
            if (std::strcmp(table[entry.first].File, desc.File) == 0) {
                sameFile = entry.second.get();
                break;
            }
        }
    }

    LClip *clip = new LClip();
    if (sameFile) {
        clip->Clone(*sameFile, deep);
    } else if (IsEmptyText(desc.File) ||
               !clip->LoadFromFile(desc.File, desc.Mask ? desc.Mask : "", desc.Frames,
                                   desc.KeepsAlphaMask(), desc.Columns, desc.Rows)) {
        delete clip;
        Fail(desc.File ? desc.File : "");
        return nullptr;
    }
    ApplyRow(*clip, desc);
    return clip;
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
    bool noA = IsEmptyText(desc.AnchorsA);
    bool noB = IsEmptyText(desc.AnchorsB);
    if (noA && noB)
        clip.SetAnchor(desc.AnchorX, desc.AnchorY);
    else
        clip.LoadAnchors(noA);
}

const LClip *ClipLib::Get(int row) const
{
    auto found = cache.find(row);
    return found == cache.end() ? nullptr : found->second.get();
}

void ClipLib::Clear()
{
    cache.clear();
}

ClipLib::FailureHook ClipLib::SetFailureHook(FailureHook hook)
{
    FailureHook previous = failureHook;
    failureHook = hook ? hook : &ClipLib::DefaultFailure;
    return previous;
}

void ClipLib::DefaultFailure(const char *message)
{
    LogLine("%s", message);
    std::exit(-1);
}

void ClipLib::Fail(const char *file)
{
    char message[1024];
    std::snprintf(message, sizeof message, "Error loading file %s. Please reinstall.", file);
    failureHook(message);
}
