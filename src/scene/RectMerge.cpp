#include "scene/RectMerge.h"

#include <limits>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

// The edges of a rectangle that overlaps nothing: of a taken one, and of
// one of another scene (its left edge one less, so that it is not taken
// for a gap).
constexpr int Gone = std::numeric_limits<int>::max();
constexpr int Never = std::numeric_limits<int>::min();

// Cells of 16 pixels for merging rectangles.
constexpr int RectCellShift = 4;
// Rectangles over more cells than this are kept in a list of their own:
// merging grows them again and again, and each time they would be taken out
// of and put into all their cells.
constexpr int LargeSpan = 6;

constexpr int NoneFound = std::numeric_limits<int>::max();

} // namespace

// ---------------------------------------------------------------------------
// RectWalk

void RectWalk::Load(const std::vector<DirtyRect> &list, const LEngine *scene)
{
    owner = scene;
    rects.clear();
    left.clear();
    top.clear();
    right.clear();
    bottom.clear();
    taken = 0;
    for (const DirtyRect &rect : list)
        Append(rect);
}

void RectWalk::Merge(DirtyRect rect)
{
    for (size_t from = 0;;) {
        const size_t hit = FirstOverlap(rect, from);
        if (hit == rects.size())
            break;
        Grow(rect, rects[hit]);
        TakeOut(hit);
        from = hit + 1;
    }
    if (!rect.Empty())
        Append(rect);
    if (taken * 2 > rects.size())
        CloseGaps();
}

void RectWalk::Store(std::vector<DirtyRect> &list) const
{
    list.clear();
    for (size_t i = 0; i < rects.size(); ++i)
        if (left[i] != Gone)
            list.push_back(rects[i]);
}

void RectWalk::Append(const DirtyRect &rect)
{
    rects.push_back(rect);
    const bool mine = rect.owner == owner;
    left.push_back(mine ? rect.left : Gone - 1);
    top.push_back(mine ? rect.top : Gone);
    right.push_back(mine ? rect.right : Never);
    bottom.push_back(mine ? rect.bottom : Never);
}

void RectWalk::TakeOut(size_t i)
{
    left[i] = Gone;
    top[i] = Gone;
    right[i] = Never;
    bottom[i] = Never;
    ++taken;
}

void RectWalk::CloseGaps()
{
    size_t keep = 0;
    for (size_t i = 0; i < rects.size(); ++i) {
        if (left[i] == Gone)
            continue;
        rects[keep] = rects[i];
        left[keep] = left[i];
        top[keep] = top[i];
        right[keep] = right[i];
        bottom[keep] = bottom[i];
        ++keep;
    }
    for (std::vector<int> *edges : {&left, &top, &right, &bottom})
        edges->resize(keep);
    rects.resize(keep);
    taken = 0;
}

size_t RectWalk::FirstOverlap(const DirtyRect &rect, size_t from) const
{
    const size_t n = rects.size();
    size_t i = from;
#ifdef __SSE2__
    const __m128i rectTop = _mm_set1_epi32(rect.top);
    const __m128i rectRight = _mm_set1_epi32(rect.right);
    const __m128i rectBottom = _mm_set1_epi32(rect.bottom);
    const __m128i rectLeft = _mm_set1_epi32(rect.left);
    for (; i + 4 <= n; i += 4) {
        const __m128i l = _mm_loadu_si128(reinterpret_cast<const __m128i *>(&left[i]));
        const __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i *>(&top[i]));
        const __m128i r = _mm_loadu_si128(reinterpret_cast<const __m128i *>(&right[i]));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(&bottom[i]));
        const __m128i hits = _mm_and_si128(_mm_and_si128(_mm_cmplt_epi32(rectTop, b), _mm_cmplt_epi32(l, rectRight)),
                                           _mm_and_si128(_mm_cmplt_epi32(t, rectBottom), _mm_cmplt_epi32(rectLeft, r)));
        const int mask = _mm_movemask_ps(_mm_castsi128_ps(hits));
        if (mask)
            return i + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
    }
#endif
    for (; i < n; ++i) {
        if ((rect.top < bottom[i]) & (left[i] < rect.right) & (top[i] < rect.bottom) & (rect.left < right[i]))
            return i;
    }
    return n;
}

// ---------------------------------------------------------------------------
// RectIndex

void RectIndex::Load(const std::vector<DirtyRect> &list, const LEngine *scene, int w, int h)
{
    owner = scene;
    grid.Reset(w, h, RectCellShift);
    dead.assign(grid.CellCount(), 0);
    entries.clear();
    large.clear();
    for (const DirtyRect &rect : list)
        Add(rect);
}

void RectIndex::Merge(DirtyRect rect)
{
    for (int after = -1;;) {
        const int next = FirstOverlap(rect, after);
        if (next < 0)
            break;
        Grow(rect, entries[static_cast<size_t>(next)].rect);
        TakeOut(next);
        after = next;
    }
    if (!rect.Empty())
        Add(rect);
}

void RectIndex::Store(std::vector<DirtyRect> &list) const
{
    list.clear();
    for (const Entry &entry : entries)
        if (entry.alive)
            list.push_back(entry.rect);
}

void RectIndex::Add(const DirtyRect &rect)
{
    const int id = static_cast<int>(entries.size());
    const CellGrid::Span span = grid.SpanOf(rect.left, rect.top, rect.right, rect.bottom);
    const bool isLarge = rect.owner == owner && span.Count() > LargeSpan;
    entries.push_back(Entry{rect, true, isLarge});
    if (rect.owner != owner)
        return;
    if (isLarge)
        large.push_back(id);
    else
        grid.Add(span, id);
}

// A taken rectangle leaves the large list at once; in cells it stays,
// counted, until such rectangles are half of a cell.
void RectIndex::TakeOut(int id)
{
    Entry &entry = entries[static_cast<size_t>(id)];
    entry.alive = false;
    if (entry.large) {
        large.erase(std::lower_bound(large.begin(), large.end(), id));
        return;
    }
    const CellGrid::Span span = grid.SpanOf(entry.rect.left, entry.rect.top, entry.rect.right, entry.rect.bottom);
    for (int r = span.row0; r <= span.row1; ++r)
        for (int c = span.col0; c <= span.col1; ++c)
            ++dead[grid.Index(c, r)];
}

const std::vector<int> &RectIndex::LiveCell(int col, int row)
{
    std::vector<int> &cell = grid.At(col, row);
    int &gone = dead[grid.Index(col, row)];
    if (gone > 0 && static_cast<size_t>(gone) * 2 >= cell.size()) {
        cell.erase(std::remove_if(cell.begin(), cell.end(),
                                  [this](int id) { return !entries[static_cast<size_t>(id)].alive; }),
                   cell.end());
        gone = 0;
    }
    return cell;
}

int RectIndex::FirstIn(const std::vector<int> &ids, const DirtyRect &rect, int after, int best) const
{
    for (auto it = std::upper_bound(ids.begin(), ids.end(), after); it != ids.end() && *it < best; ++it) {
        const Entry &entry = entries[static_cast<size_t>(*it)];
        if (entry.alive && Overlap(rect, entry.rect))
            return *it;
    }
    return best;
}

// The cells and the large list hold their rectangles in list order (each
// is added with the next position), so each is looked at only from after
// on and only up to the best found so far.
int RectIndex::FirstOverlap(const DirtyRect &rect, int after)
{
    const CellGrid::Span span = grid.SpanOf(rect.left, rect.top, rect.right, rect.bottom);
    if (span.Count() > LinearSpan) {
        for (size_t i = static_cast<size_t>(after + 1); i < entries.size(); ++i) {
            const Entry &entry = entries[i];
            if (entry.alive && entry.rect.owner == owner && Overlap(rect, entry.rect))
                return static_cast<int>(i);
        }
        return -1;
    }
    int best = FirstIn(large, rect, after, NoneFound);
    for (int r = span.row0; r <= span.row1; ++r)
        for (int c = span.col0; c <= span.col1; ++c)
            best = FirstIn(LiveCell(c, r), rect, after, best);
    return best == NoneFound ? -1 : best;
}
