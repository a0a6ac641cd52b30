#pragma once
// Merging many rectangles into the frame list, each exactly as the plain
// walk of LEngine::MergeRect merges it: every rectangle of the scene that
// overlaps the growing one is taken, in list order, each looked at once,
// and the result goes to the end of the list. A walk over the rectangles'
// edges serves while the list is short, a grid of cells once it is long.

#include "scene/CellGrid.h"
#include "scene/LEngine.h"

#include <algorithm>
#include <cstddef>
#include <vector>

// Without branches: most tests fail or pass at random, which a branch
// would keep guessing wrong.
inline bool Overlap(const DirtyRect &a, const DirtyRect &b)
{
    return (a.top < b.bottom) & (b.left < a.right) & (b.top < a.bottom) & (a.left < b.right);
}

// Grows a to the smallest rectangle holding a and b.
inline void Grow(DirtyRect &a, const DirtyRect &b)
{
    a.left = std::min(a.left, b.left);
    a.top = std::min(a.top, b.top);
    a.right = std::max(a.right, b.right);
    a.bottom = std::max(a.bottom, b.bottom);
}

// Frame lists longer than this are merged into through a grid.
constexpr size_t IndexedListLength = 256;

// The frame list of a scene on a short walk: the edges of its rectangles
// lie side by side and four are looked at together. A taken rectangle is
// made one that overlaps nothing, and such gaps are closed once they are as
// many as the rectangles left.
class RectWalk {
public:
    void Load(const std::vector<DirtyRect> &list, const LEngine *scene);
    void Merge(DirtyRect rect);
    // Rectangles in the list.
    size_t Size() const { return rects.size() - taken; }
    void Store(std::vector<DirtyRect> &list) const;

private:
    void Append(const DirtyRect &rect);
    void TakeOut(size_t i);
    void CloseGaps();
    // The first rectangle of the scene from position from on that overlaps
    // rect, or rects.size().
    size_t FirstOverlap(const DirtyRect &rect, size_t from) const;

    const LEngine *owner = nullptr;
    std::vector<DirtyRect> rects; // in list order, with gaps
    std::vector<int> left, top, right, bottom;
    size_t taken = 0; // gaps among rects
};

// The frame list of a scene in a grid of cells, to find the rectangles a
// merge takes without walking the whole list.
class RectIndex {
public:
    void Load(const std::vector<DirtyRect> &list, const LEngine *scene, int w, int h);
    void Merge(DirtyRect rect);
    void Store(std::vector<DirtyRect> &list) const;

private:
    struct Entry {
        DirtyRect rect;
        bool alive;
        bool large;
    };

    void Add(const DirtyRect &rect);
    void TakeOut(int id);
    const std::vector<int> &LiveCell(int col, int row);
    // The first of ids (ascending) after position after and before best
    // that overlaps rect, or best.
    int FirstIn(const std::vector<int> &ids, const DirtyRect &rect, int after, int best) const;
    // The first rectangle of the scene after position after that overlaps
    // rect, or -1.
    int FirstOverlap(const DirtyRect &rect, int after);

    const LEngine *owner = nullptr;
    CellGrid grid;
    std::vector<int> dead;      // taken-out rectangles still listed in each cell
    std::vector<int> large;     // the large rectangles of the scene, in list order
    std::vector<Entry> entries; // in list order, then the merged results
};
