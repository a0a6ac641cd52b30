/*
 * Repairs the changed areas of a scene by copying background and clip pixels, or repaints
 * everything when that is estimated to be cheaper. Begin takes the list of boxes in draw order,
 * Plan turns each dirty rectangle into a piece with its clipped draw operations and adds up the
 * cost, and Paint carries them out. Once Plan has returned false the plan is incomplete and
 * PaintWhole has to be used. BuildGrid may be called between Begin and Plan to shorten the search
 * for boxes. Operations hold indices into the list, so it must not change until painting is done.
 */
#include "scene/Compositor.h"

#include "clips/Surface.h"

#include <algorithm>
#include <cstring>

// True when copying rows of bytes gives the same picture as a blit. Colour key, alpha and RLE
// matter on the source because they change which pixels are written or how they are stored.
// One-byte formats are refused since their pixels are palette indices, and a surface onto itself
// because memcpy may not overlap.
bool PlainCopy(const SDL_Surface *src, const SDL_Surface *dst)
{
    constexpr Uint32 srcSpecial =
        SDL_SRCCOLORKEY | SDL_SRCALPHA | SDL_RLEACCEL | SDL_RLEACCELOK | SDL_HWSURFACE | SDL_HWACCEL | SDL_ASYNCBLIT;
    constexpr Uint32 dstSpecial = SDL_HWSURFACE | SDL_ASYNCBLIT | SDL_RLEACCEL;
    if (src == dst || (src->flags & srcSpecial) || (dst->flags & dstSpecial) || src->offset || dst->offset)
        return false;
    const SDL_PixelFormat *a = src->format;
    const SDL_PixelFormat *b = dst->format;
    return a->BytesPerPixel >= 2 && a->BitsPerPixel == b->BitsPerPixel && a->BytesPerPixel == b->BytesPerPixel
        && a->Rmask == b->Rmask && a->Gmask == b->Gmask && a->Bmask == b->Bmask && a->Amask == b->Amask;
}

// Clips against the source and the destination's clip rectangle in plain int, then copies; the
// size in to is ignored.
void BlitPiece(SDL_Surface *src, SDL_Rect from, SDL_Surface *dst, SDL_Rect to)
{
    if (src->locked || dst->locked) {
        // SDL refuses these; keep its answer.
        SDL_BlitSurface(src, &from, dst, &to);
        return;
    }
    int sx = from.x;
    int sy = from.y;
    int w = from.w;
    int h = from.h;
    int dx = to.x;
    int dy = to.y;
    // A source start left of the picture moves the target along with it: from.x -3, width 10 and
    // to.x 5 become 0, 7 and 8.
    if (sx < 0) {
        w += sx;
        dx -= sx;
        sx = 0;
    }
    w = std::min(w, src->w - sx);
    if (sy < 0) {
        h += sy;
        dy -= sy;
        sy = 0;
    }
    h = std::min(h, src->h - sy);
    const SDL_Rect &clip = dst->clip_rect;
    // A cut on the left or top also advances the source, or the picture would shift; a cut on the
    // right or bottom only shrinks the size. With a clip of 0 .. 100, dx 95 and w 10, the right
    // cut is 5.
    int cut = clip.x - dx;
    if (cut > 0) {
        w -= cut;
        dx += cut;
        sx += cut;
    }
    cut = dx + w - clip.x - clip.w;
    if (cut > 0)
        w -= cut;
    cut = clip.y - dy;
    if (cut > 0) {
        h -= cut;
        dy += cut;
        sy += cut;
    }
    cut = dy + h - clip.y - clip.h;
    if (cut > 0)
        h -= cut;
    // This has to come before the casts below, where a negative size would turn into a huge one.
    if (w <= 0 || h <= 0)
        return;

    if (PlainCopy(src, dst)) {
        const int bpp = src->format->BytesPerPixel;
        const Uint8 *in = static_cast<const Uint8 *>(src->pixels) + sy * src->pitch + sx * bpp;
        Uint8 *out = static_cast<Uint8 *>(dst->pixels) + dy * dst->pitch + dx * bpp;
        const size_t bytes = static_cast<size_t>(w) * bpp;
        // Each surface steps by its own pitch, which may be larger than the bytes of a row.
        for (int row = 0; row < h; ++row, in += src->pitch, out += dst->pitch)
            std::memcpy(out, in, bytes);
        return;
    }
    SDL_Rect s = {static_cast<Sint16>(sx), static_cast<Sint16>(sy), static_cast<Uint16>(w), static_cast<Uint16>(h)};
    SDL_Rect d = {static_cast<Sint16>(dx), static_cast<Sint16>(dy), static_cast<Uint16>(w), static_cast<Uint16>(h)};
    LowerBlitSurface(src, &s, dst, &d);
}

// Only pointers to drawn and destination are kept, so both must outlive the plan. The grid of the
// last list is dropped, and wholeCost -1 means not yet worked out.
void LEngine::Compositor::Begin(const LEngine &scene, const std::vector<DrawBox> &drawn, const SDL_Surface *destination)
{
    w = scene.w;
    h = scene.h;
    boxes = &drawn;
    dest = destination;
    pieces.clear();
    ops.clear();
    gridReady = false;
    whole = false;
    cost = 0;
    wholeCost = -1;
    // The whole repaint copies at least the whole background.
    floorCost = CopyCost(w, h);
}

template <class Visit> void LEngine::Compositor::ForCells(const CellGrid::Span &span, Visit visit) const
{
    for (int r = span.row0; r <= span.row1; ++r)
        for (int c = span.col0; c <= span.col1; ++c)
            visit(grid.Index(c, r));
}

// The ids of a cell lie in cellIds from cellStart[cell] up to, but not including, cellStart[cell +
// 1].
template <class Visit> void LEngine::Compositor::ForCell(int col, int row, Visit visit) const
{
    const size_t cell = grid.Index(col, row);
    for (int k = cellStart[cell]; k < cellStart[cell + 1]; ++k)
        visit(cellIds[static_cast<size_t>(k)]);
}

// Visits in draw order every box that may touch the area, each once. Boxes that only share a cell,
// or all boxes for a large area, are visited too, so the visitor must test the overlap itself.
template <class Visit> void LEngine::Compositor::ForEachNear(int left, int top, int right, int bottom, Visit visit)
{
    const CellGrid::Span span = grid.SpanOf(left, top, right, bottom);
    if (span.Count() > LinearSpan) {
        for (size_t i = 0; i < boxes->size(); ++i)
            visit(i);
        return;
    }
    if (span.Count() == 1) {
        // One cell lists its clips in draw order already.
        ForCell(span.col0, span.row0, [&](int id) { visit(static_cast<size_t>(id)); });
        return;
    }
    // The clips of several cells, each once, in draw order: one bit a
    // clip, read out word by word.
    size_t low = marks.size();
    size_t high = 0;
    for (int r = span.row0; r <= span.row1; ++r) {
        for (int c = span.col0; c <= span.col1; ++c) {
            ForCell(c, r, [&](int id) {
                const size_t word = static_cast<size_t>(id) / 64;
                marks[word] |= std::uint64_t{1} << (id % 64);
                low = std::min(low, word);
                high = std::max(high, word);
            });
        }
    }
    // Ids 3 and 70 are bit 3 of word 0 and bit 6 of word 1, and come out as 3 and 70. Each word is
    // zeroed as it is read, because the next call expects empty marks. The test against
    // marks.size() matters when there are no boxes at all.
    for (size_t word = low; word <= high && word < marks.size(); ++word) {
        std::uint64_t bits = marks[word];
        marks[word] = 0;
        while (bits) {
            visit(word * 64 + static_cast<size_t>(__builtin_ctzll(bits)));
            bits &= bits - 1;
        }
    }
}

// Worked out at most once per Begin, and only when Plan asks for it.
long LEngine::Compositor::WholeCost()
{
    if (wholeCost >= 0)
        return wholeCost;
    wholeCost = floorCost;
    for (const DrawBox &box : *boxes) {
        const long bw = std::min(box.right, w) - std::max(box.left, 0);
        const long bh = std::min(box.bottom, h) - std::max(box.top, 0);
        if (bw > 0 && bh > 0)
            wholeCost += DrawCost(box.pixelCost, bw, bh);
    }
    return wholeCost;
}

bool LEngine::Compositor::Plan(const DirtyRect &rect)
{
    if (whole)
        return false;
    SDL_Rect area;
    // Nothing to paint for this rectangle, but planning may go on, hence true.
    if (!ToSdlRect(rect.left, rect.top, rect.right, rect.bottom, w, h, area))
        return true;
    const int left = area.x;
    const int top = area.y;
    const int right = area.x + area.w;
    const int bottom = area.y + area.h;
    // The piece notes ops.size() before its own operations are added; Paint relies on that to find
    // where they begin.
    pieces.push_back(Piece{area, ops.size()});
    cost += CopyCost(area.w, area.h);
    auto visit = [&](size_t i) {
        const DrawBox &box = (*boxes)[i];
        // Edges are half open, so a box whose right equals left only touches the area and is
        // skipped.
        if (box.left >= right || box.right <= left || box.top >= bottom || box.bottom <= top)
            return;
        const int l = std::max(left, box.left);
        const int t = std::max(top, box.top);
        const int r = std::min(right, box.right);
        const int b = std::min(bottom, box.bottom);
        ops.push_back(Op{static_cast<int>(i), l, t, r, b});
        cost += DrawCost(box.pixelCost, r - l, b - t);
    };
    if (gridReady)
        ForEachNear(left, top, right, bottom, visit);
    else
        for (size_t i = 0; i < boxes->size(); ++i)
            visit(i);
    // The cheap test against floorCost spares the walk in WholeCost. With a floor of 1000 and a
    // whole cost of 1500, a sum of 900 asks nothing, 1200 goes on and 1600 gives up the plan.
    if (cost > floorCost && cost > WholeCost())
        whole = true;
    return !whole;
}

void LEngine::Compositor::Draw(const Op &op, SDL_Surface *destination) const
{
    const DrawBox &box = (*boxes)[static_cast<size_t>(op.box)];
    // The offset inside the box is added to the clip's source corner: op.left 120, box.left 100
    // and source.x 64 read from column 84.
    SDL_Rect src = {static_cast<Sint16>(op.left + box.clip->source.x - box.left),
                    static_cast<Sint16>(op.top + box.clip->source.y - box.top), static_cast<Uint16>(op.right - op.left),
                    static_cast<Uint16>(op.bottom - op.top)};
    SDL_Rect dst = {static_cast<Sint16>(op.left), static_cast<Sint16>(op.top), 0, 0};
    BlitPiece(box.pixels, src, destination, dst);
}

void LEngine::Compositor::Paint(SDL_Surface *background, SDL_Surface *destination) const
{
    for (size_t p = 0; p < pieces.size(); ++p) {
        SDL_Rect from = pieces[p].area;
        BlitPiece(background, from, destination, from);
        // A piece's operations end where the next piece's begin, and the last piece's at the end
        // of ops.
        const size_t end = p + 1 < pieces.size() ? pieces[p + 1].firstOp : ops.size();
        for (size_t k = pieces[p].firstOp; k < end; ++k)
            Draw(ops[k], destination);
    }
}

void LEngine::Compositor::PaintWhole(SDL_Surface *background, SDL_Surface *destination) const
{
    SDL_Rect all;
    if (!ToSdlRect(0, 0, w, h, w, h, all))
        return;
    BlitPiece(background, all, destination, all);
    for (size_t i = 0; i < boxes->size(); ++i) {
        const DrawBox &box = (*boxes)[i];
        const Op op{static_cast<int>(i), std::max(0, box.left), std::max(0, box.top), std::min(w, box.right),
                    std::min(h, box.bottom)};
        // Skips boxes outside the scene, whose negative sizes would wrap in Draw's Uint16 casts.
        if (op.left < op.right && op.top < op.bottom)
            Draw(op, destination);
    }
}

// Lists the boxes of each cell in one flat array: count per cell, sum up the starts, then fill.
// Begin must have run, as it sets the scene size and the list.
void LEngine::Compositor::BuildGrid()
{
    grid.Reset(w, h, BoxCellShift);
    spans.clear();
    cellStart.assign(grid.CellCount() + 1, 0);
    for (const DrawBox &box : *boxes) {
        const int l = std::max(box.left, 0);
        const int t = std::max(box.top, 0);
        const int r = std::min(box.right, w);
        const int b = std::min(box.bottom, h);
        // An empty span for a clip outside the scene.
        const CellGrid::Span span = l < r && t < b ? grid.SpanOf(l, t, r, b) : CellGrid::Span{0, -1, 0, -1};
        spans.push_back(span);
        ForCells(span, [this](size_t cell) { ++cellStart[cell + 1]; });
    }
    // Counts of 2, 0 and 3 turn {0, 2, 0, 3} into {0, 2, 2, 5}, so the third cell owns entries 2
    // to 4.
    for (size_t cell = 1; cell < cellStart.size(); ++cell)
        cellStart[cell] += cellStart[cell - 1];
    cellIds.resize(static_cast<size_t>(cellStart.back()));
    // The write positions advance in a copy, so that cellStart keeps the starts for ForCell.
    fill.assign(cellStart.begin(), cellStart.end() - 1);
    // Going through the boxes in list order leaves the ids of each cell ascending, which
    // ForEachNear needs for its single-cell case.
    for (size_t i = 0; i < spans.size(); ++i)
        ForCells(spans[i],
                 [this, i](size_t cell) { cellIds[static_cast<size_t>(fill[cell]++)] = static_cast<int>(i); });
    // One bit per box, rounded up to whole words: 65 boxes take 2.
    marks.assign((boxes->size() + 63) / 64, 0);
    gridReady = true;
}
