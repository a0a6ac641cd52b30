#include "scene/LEngine.h"

#include "scene/LClipControl.h"

#include "clips/Surface.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_set>
#include <utility>

std::vector<DirtyRect> FrameDirtyList;
bool HoverClaimed = false;
long dbgOps, dbgOpPx, dbgPieces, dbgCost, dbgWholeCost, dbgWhole, dbgGuess;
double dbgT[6];
#include <x86intrin.h>
static inline double Tk() { return __rdtsc() / 2100.0; }
LEngine *CurrentScene = nullptr;

namespace {

// Depth of the proxy clips of dialogs over a root scene, plus one.
constexpr int32_t ProxyBaseDepth = -1000000;
// Stand-in for a zero velocity component, so the direction needs no division
// by zero.
constexpr double TinySpeed = 0.00001;

// trunc toward zero, kept inside the range of int so that far-off positions
// cannot overflow.
int Trunc(double v)
{
    if (!(v > -1e9))
        return -1000000000;
    if (v > 1e9)
        return 1000000000;
    return static_cast<int>(v);
}

double Sign(double v)
{
    return v > 0 ? 1.0 : (v < 0 ? -1.0 : 0.0);
}

bool Overlap(const DirtyRect &a, const DirtyRect &b)
{
    return a.top < b.bottom && b.left < a.right && b.top < a.bottom && a.left < b.right;
}

// The rectangle within 0..w, 0..h as a blit rectangle; false when empty.
bool ToSdlRect(int left, int top, int right, int bottom, int w, int h, SDL_Rect &out)
{
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, w);
    bottom = std::min(bottom, h);
    if (left >= right || top >= bottom)
        return false;
    out.x = static_cast<Sint16>(left);
    out.y = static_cast<Sint16>(top);
    out.w = static_cast<Uint16>(right - left);
    out.h = static_cast<Uint16>(bottom - top);
    return true;
}

// Grows a to the smallest rectangle holding a and b.
void Grow(DirtyRect &a, const DirtyRect &b)
{
    a.left = std::min(a.left, b.left);
    a.top = std::min(a.top, b.top);
    a.right = std::max(a.right, b.right);
    a.bottom = std::max(a.bottom, b.bottom);
}

// Cells over a scene, for finding what lies in an area without walking
// whole lists. Anything outside the scene falls into the border cells.
class CellGrid {
public:
    // The cells touched by a rectangle: its pixel columns left .. right - 1
    // and rows top .. bottom - 1, or column left and row top alone where it
    // is empty. Two rectangles that overlap always share a cell.
    struct Span {
        int col0, col1, row0, row1;
        int Count() const { return (col1 - col0 + 1) * (row1 - row0 + 1); }
    };

    // Cells of 1 << minShift pixels or more.
    void Reset(int w, int h, int minShift)
    {
        shift = minShift;
        while ((w >> shift) >= MaxCells || (h >> shift) >= MaxCells)
            ++shift;
        cols = std::max(1, (w + (1 << shift) - 1) >> shift);
        rows = std::max(1, (h + (1 << shift) - 1) >> shift);
        cells.resize(static_cast<size_t>(cols) * rows);
        for (std::vector<int> &cell : cells)
            cell.clear();
    }

    Span SpanOf(int left, int top, int right, int bottom) const
    {
        return {Col(std::min(left, right - 1)), Col(std::max(left, right - 1)), Row(std::min(top, bottom - 1)),
                Row(std::max(top, bottom - 1))};
    }

    std::vector<int> &At(int col, int row) { return cells[static_cast<size_t>(row) * cols + col]; }

    void Add(const Span &span, int id)
    {
        for (int r = span.row0; r <= span.row1; ++r)
            for (int c = span.col0; c <= span.col1; ++c)
                At(c, r).push_back(id);
    }

private:
    static constexpr int MaxCells = 32;

    // Arithmetic shifts round toward minus infinity, as a cell index must.
    int Col(int v) const { return std::clamp(v >> shift, 0, cols - 1); }
    int Row(int v) const { return std::clamp(v >> shift, 0, rows - 1); }

    int shift = 4;
    int cols = 1;
    int rows = 1;
    std::vector<std::vector<int>> cells;
};

// Cells of 16 pixels for merging rectangles.
constexpr int RectCellShift = 4;
// Rectangles covering more cells than this are matched by walking the list.
constexpr int LinearSpan = 48;
// Frame lists longer than this are merged into through a grid.
constexpr size_t IndexedListLength = 24;

// ---------------------------------------------------------------------------
// Copies between surfaces

// Whether copying rows of bytes gives exactly what SDL's blit gives: the
// same pixel layout, no colour key, no alpha blending, surfaces in plain
// memory that need no locking.
bool PlainCopy(const SDL_Surface *src, const SDL_Surface *dst)
{
    constexpr Uint32 srcSpecial = SDL_SRCCOLORKEY | SDL_SRCALPHA | SDL_RLEACCEL | SDL_RLEACCELOK | SDL_HWSURFACE |
                                  SDL_HWACCEL | SDL_ASYNCBLIT;
    constexpr Uint32 dstSpecial = SDL_HWSURFACE | SDL_ASYNCBLIT | SDL_RLEACCEL;
    if (src == dst || (src->flags & srcSpecial) || (dst->flags & dstSpecial) || src->offset || dst->offset)
        return false;
    const SDL_PixelFormat *a = src->format;
    const SDL_PixelFormat *b = dst->format;
    return a->BytesPerPixel >= 2 && a->BitsPerPixel == b->BitsPerPixel && a->BytesPerPixel == b->BytesPerPixel &&
           a->Rmask == b->Rmask && a->Gmask == b->Gmask && a->Bmask == b->Bmask && a->Amask == b->Amask;
}

// SDL_BlitSurface without its per-call overhead: the same clipping against
// the source and the destination's clip rectangle, then the same low-level
// blit, or a plain row copy where that gives the same bytes.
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
    if (w <= 0 || h <= 0)
        return;

    if (PlainCopy(src, dst)) {
        const int bpp = src->format->BytesPerPixel;
        const Uint8 *in = static_cast<const Uint8 *>(src->pixels) + sy * src->pitch + sx * bpp;
        Uint8 *out = static_cast<Uint8 *>(dst->pixels) + dy * dst->pitch + dx * bpp;
        const size_t bytes = static_cast<size_t>(w) * bpp;
        for (int row = 0; row < h; ++row, in += src->pitch, out += dst->pitch)
            std::memcpy(out, in, bytes);
        return;
    }
    SDL_Rect s = {static_cast<Sint16>(sx), static_cast<Sint16>(sy), static_cast<Uint16>(w), static_cast<Uint16>(h)};
    SDL_Rect d = {static_cast<Sint16>(dx), static_cast<Sint16>(dy), static_cast<Uint16>(w), static_cast<Uint16>(h)};
    LowerBlitSurface(src, &s, dst, &d);
}

// Rough costs of painting, in machine instructions, to choose between
// repainting the rectangles and repainting the whole scene.
constexpr long BlitCallCost = 300;  // one blit through SDL
constexpr long CopyCallCost = 60;   // one plain copy
constexpr long CopyRowCost = 20;
constexpr long BlendPixelCost = 24; // per-pixel alpha
constexpr long KeyPixelCost = 6;    // colour key or surface alpha
constexpr long CopyPixelCost = 1;

long CopyCost(long width, long height)
{
    return CopyCallCost + height * CopyRowCost + width * height * CopyPixelCost;
}

// The cost of drawing width x height pixels of a clip's image onto dest.
long DrawCost(const SDL_Surface *pixels, const SDL_Surface *dest, long width, long height)
{
    if (PlainCopy(pixels, dest))
        return CopyCost(width, height);
    const long perPixel = (pixels->flags & SDL_SRCALPHA) && pixels->format->Amask ? BlendPixelCost : KeyPixelCost;
    return BlitCallCost + height * CopyRowCost + width * height * perPixel;
}

}

bool ClipRectToScreen(const DirtyRect &rect, int screenW, int screenH, SDL_Rect &out)
{
    return ToSdlRect(rect.left, rect.top, rect.right, rect.bottom, screenW, screenH, out);
}

// Scope of a call into outside code (clip and control handlers, callbacks of
// derived scenes). It notices when that code deletes the scene, and a walk
// guard also keeps the lists safe to walk while that code adds, removes or
// deletes clips.
class LEngine::Guard {
public:
    Guard(LEngine &owner, bool isWalk) : scene(owner), outer(owner.goneFlag), walk(isWalk)
    {
        scene.goneFlag = &gone;
        if (walk)
            ++scene.busy;
    }
    ~Guard()
    {
        if (gone) {
            if (outer)
                *outer = true;
            return;
        }
        scene.goneFlag = outer;
        if (walk && --scene.busy == 0)
            scene.Sweep();
    }
    Guard(const Guard &) = delete;
    Guard &operator=(const Guard &) = delete;

    bool gone = false;

private:
    LEngine &scene;
    bool *outer;
    bool walk;
};

// The frame list while a scene merges many rectangles into it. Merge gives
// exactly the list that MergeRect's walk gives: the walk takes, in list
// order, every rectangle of the scene that overlaps the growing one; here a
// grid of cells finds the first such rectangle after the last one taken.
class LEngine::RectIndex {
public:
    void Load(const std::vector<DirtyRect> &list, const LEngine *scene, int w, int h)
    {
        owner = scene;
        grid.Reset(w, h, RectCellShift);
        entries.clear();
        for (const DirtyRect &rect : list)
            Add(rect);
    }

    void Merge(DirtyRect rect)
    {
        for (int after = -1;;) {
            const int next = FirstOverlap(rect, after);
            if (next < 0)
                break;
            Grow(rect, entries[static_cast<size_t>(next)].rect);
            entries[static_cast<size_t>(next)].alive = false;
            after = next;
        }
        if (!rect.Empty())
            Add(rect);
    }

    void Store(std::vector<DirtyRect> &list) const
    {
        list.clear();
        for (const Entry &entry : entries)
            if (entry.alive)
                list.push_back(entry.rect);
    }

private:
    struct Entry {
        DirtyRect rect;
        bool alive;
    };

    void Add(const DirtyRect &rect)
    {
        const int id = static_cast<int>(entries.size());
        entries.push_back(Entry{rect, true});
        if (rect.owner == owner)
            grid.Add(grid.SpanOf(rect.left, rect.top, rect.right, rect.bottom), id);
    }

    // The first rectangle of the scene after position after that overlaps
    // rect, or -1.
    int FirstOverlap(const DirtyRect &rect, int after)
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
        int best = -1;
        for (int r = span.row0; r <= span.row1; ++r) {
            for (int c = span.col0; c <= span.col1; ++c) {
                std::vector<int> &cell = grid.At(c, r);
                for (size_t k = 0; k < cell.size();) {
                    const int id = cell[k];
                    const Entry &entry = entries[static_cast<size_t>(id)];
                    if (!entry.alive) {
                        // Taken out earlier: forget it here.
                        cell[k] = cell.back();
                        cell.pop_back();
                        continue;
                    }
                    if (id > after && (best < 0 || id < best) && Overlap(rect, entry.rect))
                        best = id;
                    ++k;
                }
            }
        }
        return best;
    }

    const LEngine *owner = nullptr;
    CellGrid grid;
    std::vector<Entry> entries; // in list order, then the merged results
};

// Repaints a scene's rectangles: the background, then in draw order the
// part of every visible clip that lies in the rectangle. Plan first lists
// these copies and adds up their cost; when that passes the cost of
// repainting the whole scene, the whole scene is repainted instead.
class LEngine::Compositor {
public:
    void Begin(const LEngine &scene, const std::vector<DrawBox> &drawn, const SDL_Surface *destination)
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

    // Whether repainting rectangles at the given cost may be cheaper than
    // repainting the whole scene.
    bool Cheaper(long guess)
    {
        return guess <= floorCost || guess <= WholeCost();
    }

    // Before planning count rectangles: many get a grid of the clips.
    void Expect(size_t count)
    {
        if (count >= GridFrom && boxes->size() >= GridFrom)
            BuildGrid();
    }

    // Adds one rectangle; false once repainting the whole scene is cheaper.
    bool Plan(const DirtyRect &rect)
    {
        if (whole)
            return false;
        SDL_Rect area;
        if (!ToSdlRect(rect.left, rect.top, rect.right, rect.bottom, w, h, area))
            return true;
        const int left = area.x;
        const int top = area.y;
        const int right = area.x + area.w;
        const int bottom = area.y + area.h;
        pieces.push_back(Piece{area, ops.size()});
        cost += CopyCost(area.w, area.h);
        auto visit = [&](size_t i) {
            const DrawBox &box = (*boxes)[i];
            if (box.left >= right || box.right <= left || box.top >= bottom || box.bottom <= top)
                return;
            const int l = std::max(left, box.left);
            const int t = std::max(top, box.top);
            const int r = std::min(right, box.right);
            const int b = std::min(bottom, box.bottom);
            ops.push_back(Op{static_cast<int>(i), l, t, r, b});
            cost += DrawCost(box.pixels, dest, r - l, b - t);
        };
        if (gridReady)
            ForEachNear(left, top, right, bottom, visit);
        else
            for (size_t i = 0; i < boxes->size(); ++i)
                visit(i);
        if (cost > floorCost && cost > WholeCost())
            whole = true;
        return !whole;
    }

    bool Whole() const { return whole; }
    void Debug(long &nOps, long &opPx, long &nPieces, long &c, long &wc) { nOps = ops.size(); opPx = 0; for (auto &o : ops) opPx += (o.right-o.left)*(o.bottom-o.top); nPieces = pieces.size(); c = cost; wc = WholeCost(); }

    void Paint(SDL_Surface *background, SDL_Surface *destination) const
    {
        for (size_t p = 0; p < pieces.size(); ++p) {
            SDL_Rect from = pieces[p].area;
            BlitPiece(background, from, destination, from);
            const size_t end = p + 1 < pieces.size() ? pieces[p + 1].firstOp : ops.size();
            for (size_t k = pieces[p].firstOp; k < end; ++k)
                Draw(ops[k], destination);
        }
    }

    void PaintWhole(SDL_Surface *background, SDL_Surface *destination) const
    {
        SDL_Rect all;
        if (!ToSdlRect(0, 0, w, h, w, h, all))
            return;
        BlitPiece(background, all, destination, all);
        for (size_t i = 0; i < boxes->size(); ++i) {
            const DrawBox &box = (*boxes)[i];
            const Op op{static_cast<int>(i), std::max(0, box.left), std::max(0, box.top), std::min(w, box.right),
                        std::min(h, box.bottom)};
            if (op.left < op.right && op.top < op.bottom)
                Draw(op, destination);
        }
    }

private:
    // The rectangle's background copy and the clip copies after it.
    struct Piece {
        SDL_Rect area;
        size_t firstOp;
    };
    // One clip copied to the part of a rectangle it covers.
    struct Op {
        int box;
        int left, top, right, bottom;
    };

    // Rectangles and clips from which looking clips up in a grid pays.
    static constexpr size_t GridFrom = 6;

    // The cost of repainting the whole scene, worked out once when needed.
    long WholeCost()
    {
        if (wholeCost >= 0)
            return wholeCost;
        wholeCost = floorCost;
        for (const DrawBox &box : *boxes) {
            const long bw = std::min(box.right, w) - std::max(box.left, 0);
            const long bh = std::min(box.bottom, h) - std::max(box.top, 0);
            if (bw > 0 && bh > 0)
                wholeCost += DrawCost(box.pixels, dest, bw, bh);
        }
        return wholeCost;
    }

    void Draw(const Op &op, SDL_Surface *destination) const
    {
        const DrawBox &box = (*boxes)[static_cast<size_t>(op.box)];
        SDL_Rect src = {static_cast<Sint16>(op.left + box.clip->source.x - box.left),
                        static_cast<Sint16>(op.top + box.clip->source.y - box.top),
                        static_cast<Uint16>(op.right - op.left), static_cast<Uint16>(op.bottom - op.top)};
        SDL_Rect dst = {static_cast<Sint16>(op.left), static_cast<Sint16>(op.top), 0, 0};
        BlitPiece(box.pixels, src, destination, dst);
    }

    void BuildGrid()
    {
        grid.Reset(w, h, BoxCellShift);
        for (size_t i = 0; i < boxes->size(); ++i) {
            const DrawBox &box = (*boxes)[i];
            const int l = std::max(box.left, 0);
            const int t = std::max(box.top, 0);
            const int r = std::min(box.right, w);
            const int b = std::min(box.bottom, h);
            if (l < r && t < b)
                grid.Add(grid.SpanOf(l, t, r, b), static_cast<int>(i));
        }
        seen.assign(boxes->size(), 0);
        stamp = 0;
        gridReady = true;
    }

    // Calls visit with every clip that may overlap the area (inside the
    // scene), in draw order.
    template <class Visit> void ForEachNear(int left, int top, int right, int bottom, Visit visit)
    {
        const CellGrid::Span span = grid.SpanOf(left, top, right, bottom);
        if (span.Count() > LinearSpan) {
            for (size_t i = 0; i < boxes->size(); ++i)
                visit(i);
            return;
        }
        if (span.Count() == 1) {
            // One cell lists its clips in draw order already.
            for (int id : grid.At(span.col0, span.row0))
                visit(static_cast<size_t>(id));
            return;
        }
        found.clear();
        ++stamp;
        for (int r = span.row0; r <= span.row1; ++r) {
            for (int c = span.col0; c <= span.col1; ++c) {
                for (int id : grid.At(c, r)) {
                    if (seen[static_cast<size_t>(id)] != stamp) {
                        seen[static_cast<size_t>(id)] = stamp;
                        found.push_back(id);
                    }
                }
            }
        }
        std::sort(found.begin(), found.end());
        for (int id : found)
            visit(static_cast<size_t>(id));
    }

    static constexpr int BoxCellShift = 5; // cells of 32 pixels

    int w = 0;
    int h = 0;
    const std::vector<DrawBox> *boxes = nullptr;
    const SDL_Surface *dest = nullptr;
    std::vector<Piece> pieces;
    std::vector<Op> ops;
    long cost = 0;
    long floorCost = 0;
    long wholeCost = -1;
    bool whole = false;
    bool gridReady = false;
    CellGrid grid;
    std::vector<unsigned> seen;
    unsigned stamp = 0;
    std::vector<int> found;
};

LEngine::LEngine(SDL_Surface *target, int x, int y, int w, int h, bool keepSurface)
    : keepSurface(keepSurface)
{
    Reset();
    this->target = target;
    SetRect(x, y, w, h);
}

LEngine::~LEngine()
{
    if (goneFlag)
        *goneFlag = true;
    goneFlag = nullptr;
    // Any walk still on the stack returns without touching the scene again.
    busy = 0;
    if (surface) {
        SDL_FreeSurface(surface);
        surface = nullptr;
    }
    RemoveAllClips(true);
    std::vector<LClip *> late;
    late.swap(doomed);
    for (LClip *clip : late)
        delete clip;
    FrameDirtyList.erase(std::remove_if(FrameDirtyList.begin(), FrameDirtyList.end(),
                                        [this](const DirtyRect &r) { return r.owner == this; }),
                         FrameDirtyList.end());
}

void LEngine::Reset()
{
    timeUnit = 30;
    needsSort = true;
    leftDown = false;
    InvalidateAll();
    proxy = nullptr;
    parent = nullptr;
    holder = nullptr;
    target = nullptr;
    surface = nullptr;
    FrameDirtyList.clear();
    clips.clear();
    controls.clear();
    movers.clear();
    flipState = 2;
    x = y = 0;
    w = h = 0;
}

LEngine *LEngine::Root()
{
    LEngine *scene = this;
    while (scene->parent)
        scene = scene->parent;
    return scene;
}

void LEngine::SetRect(int newX, int newY, int newW, int newH)
{
    x = static_cast<int16_t>(newX);
    y = static_cast<int16_t>(newY);
    if (newW != w || newH != h) {
        w = static_cast<uint16_t>(newW);
        h = static_cast<uint16_t>(newH);
        if (surface) {
            SDL_FreeSurface(surface);
            surface = nullptr;
        }
        CreateSurface();
    }
    SetPosition(newX, newY);
}

void LEngine::SetPosition(int newX, int newY)
{
    x = static_cast<int16_t>(newX);
    y = static_cast<int16_t>(newY);
    if (proxy)
        proxy->SetPosition(static_cast<double>(x), static_cast<double>(y));
}

void LEngine::CreateSurface()
{
    SDL_Surface *reference = target;
    if (!reference && proxy) {
        reference = proxy->Surface();
        proxy->changed = 1;
    }
    if (!reference)
        return;
    if (surface) {
        SDL_FreeSurface(surface);
        surface = nullptr;
    }
    SDL_Surface *blank = SDL_CreateRGBSurface(SDL_HWSURFACE, w, h, reference->format->BitsPerPixel,
                                              0, 0, 0, 0);
    if (!blank)
        return;
    surface = SDL_DisplayFormat(blank);
    SDL_FreeSurface(blank);
}

namespace {

// The surface the scene's root draws into: the game's screen, which is not
// the display when the shell enlarges the picture.
SDL_Surface *ScreenOf(LEngine &scene)
{
    if (SDL_Surface *screen = scene.Root()->target)
        return screen;
    return SDL_GetVideoSurface();
}

}

void LEngine::CentreOn(const SDL_Rect *rect)
{
    SDL_Rect area = {0, 0, 0, 0};
    if (rect) {
        area = *rect;
    } else if (SDL_Surface *screen = ScreenOf(*this)) {
        area.w = static_cast<Uint16>(screen->w);
        area.h = static_cast<Uint16>(screen->h);
    }
    int newX = area.x + (static_cast<int>(area.w) - static_cast<int>(w)) / 2;
    int newY = area.y + (static_cast<int>(area.h) - static_cast<int>(h)) / 2;
    SetPosition(std::max(newX, 0), std::max(newY, 0));
}

void LEngine::Invalidate(int left, int top, int width, int height)
{
    // An empty rectangle would reach the display update, where a zero size
    // means the whole screen.
    const DirtyRect rect{left, top, left + width, top + height, this};
    if (!rect.Empty())
        pending.push_back(rect);
}

void LEngine::InvalidateAll()
{
    Invalidate(0, 0, w, h);
    flipState = 1;
}

// ---------------------------------------------------------------------------
// Draw list bookkeeping

template <class T>
void LEngine::EraseEntry(std::list<T *> &list, LClip *clip, bool all)
{
    for (auto it = list.begin(); it != list.end();) {
        if (*it == nullptr || static_cast<LClip *>(*it) != clip) {
            ++it;
            continue;
        }
        if (busy) {
            *it = nullptr;
            ++it;
        } else {
            it = list.erase(it);
        }
        if (!all)
            return;
    }
}

bool LEngine::TakeOut(LClip *clip)
{
    if (!clip)
        return false;
    auto it = std::find(clips.begin(), clips.end(), clip);
    if (it == clips.end())
        return false;
    if (busy)
        *it = nullptr;
    else
        clips.erase(it);
    const int lastX = Trunc(clip->lastLeft);
    const int lastY = Trunc(clip->lastTop);
    const int nowX = Trunc(clip->x);
    const int nowY = Trunc(clip->y);
    FrameDirtyList.push_back(DirtyRect{std::min(lastX, nowX), std::min(lastY, nowY),
                                       std::max(lastX, nowX) + clip->frameWidth,
                                       std::max(lastY, nowY) + clip->frameHeight, this});
    return true;
}

void LEngine::Dispose(LClip *clip)
{
    if (!clip)
        return;
    if (busy) {
        if (!IsDoomed(clip))
            doomed.push_back(clip);
    } else {
        delete clip;
    }
}

void LEngine::Discard(LClip *clip)
{
    TakeOut(clip);
    // No list may keep a pointer to a deleted clip.
    EraseEntry(clips, clip, true);
    EraseEntry(movers, clip, true);
    EraseEntry(controls, clip, true);
    Dispose(clip);
}

bool LEngine::IsDoomed(const LClip *clip) const
{
    return std::find(doomed.begin(), doomed.end(), clip) != doomed.end();
}

void LEngine::Sweep()
{
    clips.remove(nullptr);
    movers.remove(nullptr);
    controls.remove(nullptr);
    std::vector<LClip *> late;
    late.swap(doomed);
    for (LClip *clip : late)
        delete clip;
}

void LEngine::AddClip(LClip *clip)
{
    needsSort = true;
    if (!clip)
        return;
    // A clip taken out earlier and put back must be drawn again.
    clip->changed = 1;
    clips.push_back(clip);
}

void LEngine::AddControl(LClipControl *control)
{
    AddClip(control);
    if (control)
        controls.push_back(control);
}

void LEngine::AddMover(LClip *clip)
{
    AddClip(clip);
    if (clip)
        movers.push_back(clip);
}

void LEngine::RemoveClip(LClip *clip, bool deleteIt)
{
    if (!clip)
        return;
    const bool wasThere = TakeOut(clip);
    if (wasThere && deleteIt) {
        Discard(clip);
        return;
    }
    EraseEntry(controls, clip, false);
    // A clip outside the draw list no longer moves with the scene.
    EraseEntry(movers, clip, false);
}

void LEngine::RemoveAllClips(bool deleteThem)
{
    std::vector<LClip *> owned;
    if (deleteThem) {
        std::unordered_set<LClip *> seen;
        auto collect = [&](LClip *clip) {
            if (clip && seen.insert(clip).second)
                owned.push_back(clip);
        };
        for (LClipControl *control : controls) {
            if (control) {
                TakeOut(control);
                collect(control);
            }
        }
        for (LClip *clip : movers) {
            if (clip) {
                TakeOut(clip);
                collect(clip);
            }
        }
        for (LClip *clip : clips)
            collect(clip);
    }
    if (busy) {
        std::fill(clips.begin(), clips.end(), nullptr);
        std::fill(movers.begin(), movers.end(), nullptr);
        std::fill(controls.begin(), controls.end(), nullptr);
    } else {
        clips.clear();
        movers.clear();
        controls.clear();
    }
    for (LClip *clip : owned)
        Dispose(clip);
}

void LEngine::StampClip(LClip *clip)
{
    if (!clip || !surface)
        return;
    // A clip stamped while still in the lists leaves them first, so nothing
    // keeps a pointer to it and its last drawn area is repainted.
    RemoveClip(clip, false);
    if (SDL_Surface *pixels = clip->Surface()) {
        SDL_Rect from = {0, 0, static_cast<Uint16>(std::max(clip->frameWidth, 0)),
                         static_cast<Uint16>(std::max(clip->frameHeight, 0))};
        SDL_Rect to = {static_cast<Sint16>(Trunc(clip->x)), static_cast<Sint16>(Trunc(clip->y)), 0, 0};
        BlitSurface(pixels, &from, surface, &to);
    }
    Dispose(clip);
}

// ---------------------------------------------------------------------------
// Motion and animation

void LEngine::Update(int elapsedMs, int)
{
    double f = timeUnit > 0 ? static_cast<double>(elapsedMs) / timeUnit : 5.0;
    f = std::min(f, 5.0);
    const double scaleX = w * f;
    const double scaleY = h * f;

    Guard guard(*this, true);

    for (auto it = movers.begin(); it != movers.end(); ++it) {
        auto *mover = dynamic_cast<LMovingClip *>(*it);
        if (!mover)
            continue;
        mover->SetPosition(mover->x + mover->vx * scaleX, mover->y + mover->vy * scaleY);
        if (guard.gone)
            return;
    }

    for (auto it = clips.begin(); it != clips.end(); ++it) {
        LClip *clip = *it;
        if (!clip)
            continue;
        // After each call into outside code: stop when the scene is gone, and
        // leave the clip alone when that code took it out.
        auto lost = [&]() { return guard.gone || *it != clip; };

        if (clip->removeRequest) {
            Discard(clip);
            continue;
        }

        if (!clip->waypoints.empty()) {
            Waypoint &front = clip->waypoints.front();
            bool done = false;
            if (front.speed == 0) {
                front.y += elapsedMs;
                done = front.y >= front.x;
            } else {
                const Waypoint wp = front;
                const double dx = wp.x - clip->x;
                const double dy = wp.y - clip->y;
                double vx = 0;
                double vy = 0;
                const bool noDx = std::fabs(dx) < TinySpeed;
                const bool noDy = std::fabs(dy) < TinySpeed;
                if (noDx) {
                    vx = TinySpeed;
                    vy = Sign(dy) * wp.speed;
                }
                if (noDy) {
                    vy = TinySpeed;
                    vx = Sign(dx) * wp.speed;
                }
                if (!noDx && !noDy) {
                    const double t = std::fabs(dy / dx);
                    const double m = std::sqrt(wp.speed * wp.speed / (t * t + 1));
                    vx = Sign(dx) * m;
                    vy = Sign(dy) * m * t;
                }
                const double sx = vx * scaleX;
                const double sy = vy * scaleY;
                if (sx * sx + sy * sy >= dx * dx + dy * dy) {
                    done = true;
                    clip->SetPosition(wp.x, wp.y);
                } else {
                    clip->SetPosition(clip->x + sx, clip->y + sy);
                }
                if (lost()) {
                    if (guard.gone)
                        return;
                    continue;
                }
            }

            if (done && !clip->waypoints.empty()) {
                const Waypoint wp = clip->waypoints.front();
                clip->waypoints.pop_front();
                if (!clip->waypoints.empty()) {
                    clip->OnWaypointReached(wp);
                    if (lost()) {
                        if (guard.gone)
                            return;
                        continue;
                    }
                    OnClipWaypoint(clip, wp);
                } else {
                    clip->OnPathFinished(wp);
                    if (lost()) {
                        if (guard.gone)
                            return;
                        continue;
                    }
                    OnClipPathDone(clip, wp);
                    if (!lost() && wp.removeWhenDone) {
                        Discard(clip);
                        continue;
                    }
                }
                if (lost()) {
                    if (guard.gone)
                        return;
                    continue;
                }
            }
        }

        clip->Tick(elapsedMs);
        if (guard.gone)
            return;
    }
}

void LEngine::Tick(int elapsedMs, int frameMs)
{
    LEngine *below = nullptr;
    {
        Guard guard(*this, false);
        Update(elapsedMs, frameMs);
        if (guard.gone)
            return;
        below = parent;
    }
    if (below)
        below->Tick(elapsedMs, frameMs);
}

// ---------------------------------------------------------------------------
// Drawing

void LEngine::SortClips()
{
    std::vector<std::pair<LClip *, int>> order;
    order.reserve(clips.size());
    int index = 0;
    for (LClip *clip : clips)
        order.emplace_back(clip, index++);
    std::stable_sort(order.begin(), order.end(),
                     [](const std::pair<LClip *, int> &a, const std::pair<LClip *, int> &b) {
                         return a.first->z > b.first->z;
                     });

    // Clips whose drawing order changed against others must be repainted even
    // though they did not move: the clips that keep their relative order form
    // the longest increasing run of old places; every other clip is marked.
    const size_t n = order.size();
    std::vector<int> tails;        // position in order of the smallest tail of each length
    std::vector<int> before(n, -1); // predecessor in the run
    for (size_t j = 0; j < n; ++j) {
        const int old = order[j].second;
        auto pos = std::lower_bound(tails.begin(), tails.end(), old,
                                    [&](int t, int v) { return order[t].second < v; });
        if (pos != tails.begin())
            before[j] = *(pos - 1);
        if (pos == tails.end())
            tails.push_back(static_cast<int>(j));
        else
            *pos = static_cast<int>(j);
    }
    std::vector<bool> kept(n, false);
    for (int j = tails.empty() ? -1 : tails.back(); j >= 0; j = before[j])
        kept[j] = true;

    auto it = clips.begin();
    for (size_t j = 0; j < n; ++j, ++it) {
        *it = order[j].first;
        if (!kept[j])
            order[j].first->changed = 1;
    }
}

void LEngine::MergeRect(DirtyRect rect)
{
    size_t keep = 0;
    for (size_t i = 0; i < FrameDirtyList.size(); ++i) {
        const DirtyRect &other = FrameDirtyList[i];
        if (other.owner == this && Overlap(rect, other)) {
            Grow(rect, other);
            continue;
        }
        if (keep != i)
            FrameDirtyList[keep] = other;
        ++keep;
    }
    FrameDirtyList.resize(keep);
    if (!rect.Empty())
        FrameDirtyList.push_back(rect);
}

void LEngine::ClipDirtyRects(std::vector<DirtyRect> &rects, const SDL_Surface *dest, long &guess)
{
    rects.clear();
    boxes.clear();
    guess = 0;
    // Each rectangle costs at least its background and the clip's own part.
    auto add = [&](const DirtyRect &rect, const LClip *clip) {
        rects.push_back(rect);
        SDL_Rect area;
        if (!ToSdlRect(rect.left, rect.top, rect.right, rect.bottom, w, h, area))
            return;
        guess += CopyCost(area.w, area.h);
        if (clip->visible && clip->Surface())
            guess += DrawCost(clip->Surface(), dest, area.w, area.h);
    };
    for (LClip *clip : clips) {
        if (!clip || !(clip->visible || clip->changed || clip->lastVisible))
            continue;
        const int cx = Trunc(clip->x) - clip->anchorX;
        const int cy = Trunc(clip->y) - clip->anchorY;
        const bool moved = clip->visible != clip->lastVisible || clip->lastLeft != cx ||
                           clip->lastTop != cy || clip->changed;
        if (moved) {
            // Only where the clip was drawn and where it will be drawn needs
            // repainting.
            if (clip->lastVisible) {
                const int lastX = Trunc(clip->lastLeft);
                const int lastY = Trunc(clip->lastTop);
                add(DirtyRect{lastX, lastY, Trunc(clip->frameWidth + clip->lastLeft),
                              Trunc(clip->frameHeight + clip->lastTop), this},
                    clip);
            }
            if (clip->visible)
                add(DirtyRect{cx, cy, cx + clip->frameWidth, cy + clip->frameHeight, this}, clip);
        }
        clip->lastLeft = cx;
        clip->lastTop = cy;
        clip->lastVisible = clip->visible;
        clip->changed = 0;
        // Where each visible clip is drawn this frame, in draw order.
        if (clip->visible) {
            if (SDL_Surface *pixels = clip->Surface())
                boxes.push_back(DrawBox{clip, pixels, cx, cy, cx + clip->frameWidth, cy + clip->frameHeight});
        }
    }
}

void LEngine::MergeClipRects(const std::vector<DirtyRect> &rects)
{
    // Long lists are merged through an index that gives the same result as
    // MergeRect's walk; short ones are walked directly.
    RectIndex *index = nullptr;
    for (const DirtyRect &rect : rects) {
        if (!index && FrameDirtyList.size() > IndexedListLength) {
            static RectIndex shared;
            index = &shared;
            index->Load(FrameDirtyList, this, w, h);
        }
        if (index)
            index->Merge(rect);
        else
            MergeRect(rect);
    }
    if (index)
        index->Store(FrameDirtyList);
}

void LEngine::CoverWhole(const std::vector<DirtyRect> &unmerged)
{
    auto inside = [this](const DirtyRect &r) {
        return r.owner == this && r.left >= 0 && r.top >= 0 && r.right <= w && r.bottom <= h;
    };
    FrameDirtyList.erase(std::remove_if(FrameDirtyList.begin(), FrameDirtyList.end(), inside),
                         FrameDirtyList.end());
    if (w > 0 && h > 0)
        FrameDirtyList.push_back(DirtyRect{0, 0, w, h, this});
    // Areas reaching out of the scene are still handed on.
    for (const DirtyRect &rect : unmerged)
        if (!inside(rect))
            MergeRect(rect);
}

void LEngine::DrawDirty()
{
    SDL_Surface *dest = target ? target : (proxy ? proxy->Surface() : nullptr);
    if (!dest || !surface)
        return;
    // The clips' rectangles, in the order the merge takes them.
    static std::vector<DirtyRect> rects;
    long guess = 0;
    double t0 = Tk();
    ClipDirtyRects(rects, dest, guess);
    double t1 = Tk(), t2 = t1, t3 = t1;
    const bool queued = std::any_of(FrameDirtyList.begin(), FrameDirtyList.end(),
                                    [this](const DirtyRect &r) { return r.owner == this; });
    if (rects.empty() && !queued)
        return;

    static Compositor work;
    work.Begin(*this, boxes, dest);
    // When a first guess from the unmerged rectangles already passes the
    // cost of repainting the whole scene, merging and planning are skipped.
    bool whole = !work.Cheaper(guess);
    if (!whole) {
        MergeClipRects(rects);
        t2 = Tk();
        rects.clear();
        work.Expect(static_cast<size_t>(std::count_if(FrameDirtyList.begin(), FrameDirtyList.end(),
                                                      [this](const DirtyRect &r) { return r.owner == this; })));
        for (const DirtyRect &rect : FrameDirtyList) {
            if (rect.owner == this && !work.Plan(rect))
                break;
        }
        whole = work.Whole();
        t3 = Tk();
    }
    extern long dbgOps, dbgOpPx, dbgPieces, dbgCost, dbgWholeCost, dbgWhole, dbgGuess;
    work.Debug(dbgOps, dbgOpPx, dbgPieces, dbgCost, dbgWholeCost); dbgWhole = whole; dbgGuess = guess;
    if (whole) {
        // The same pixels as repainting every rectangle; one rectangle of
        // the scene's size replaces those that lie inside it.
        work.PaintWhole(surface, dest);
        CoverWhole(rects);
    } else {
        work.Paint(surface, dest);
    }
    double t4 = Tk();
    dbgT[0] = t1 - t0; dbgT[1] = t2 - t1; dbgT[2] = t3 - t2; dbgT[3] = t4 - t3;

    // A child's rectangles go to the root scene, which holds its proxy clip;
    // positions of every scene shown over others are root coordinates.
    LEngine *root = parent ? Root() : nullptr;
    if (!root)
        return;
    for (DirtyRect &rect : FrameDirtyList) {
        if (rect.owner != this)
            continue;
        rect.left += x;
        rect.right += x;
        rect.top += y;
        rect.bottom += y;
        rect.owner = root;
    }
}

std::vector<DirtyRect> &LEngine::CollectFrame(int &clipCount)
{
    for (LEngine *scene = this; scene; scene = scene->parent) {
        FrameDirtyList.insert(FrameDirtyList.end(), scene->pending.begin(), scene->pending.end());
        scene->pending.clear();
        clipCount += static_cast<int>(scene->clips.size());
        dbgT[4] = 0;
        if (scene->needsSort) {
            double a = Tk();
            scene->SortClips();
            dbgT[4] = Tk() - a;
            scene->needsSort = false;
        }
        scene->DrawDirty();
    }
    return FrameDirtyList;
}

// ---------------------------------------------------------------------------
// Input

// Offers an event to every visible control in order; the last one that
// took it, unless it is being deleted. Nothing when a handler deleted the
// scene itself.
template <class Offer>
LClipControl *LEngine::LastVisibleTaker(Offer offer)
{
    LClipControl *result = nullptr;
    Guard guard(*this, true);
    for (auto it = controls.begin(); it != controls.end(); ++it) {
        LClipControl *control = *it;
        if (!control || !control->visible)
            continue;
        const bool took = offer(control);
        if (guard.gone)
            return nullptr;
        if (took)
            result = control;
    }
    return result && !IsDoomed(result) ? result : nullptr;
}

LClipControl *LEngine::OnMouseMove(int px, int py)
{
    if (leftDown) {
        for (LClipControl *control : controls) {
            if (control && control->pressed)
                return nullptr;
        }
    }
    HoverClaimed = false;
    const int lx = px - x;
    const int ly = py - y;
    return LastVisibleTaker([&](LClipControl *control) { return control->OnPointerMove(lx, ly, leftDown); });
}

LClipControl *LEngine::OnLeftDown(int px, int py)
{
    leftDown = true;
    const int lx = px - x;
    const int ly = py - y;
    return LastVisibleTaker([&](LClipControl *control) { return control->OnPointerDown(lx, ly); });
}

LClipControl *LEngine::OnLeftUp(int px, int py)
{
    leftDown = false;
    const int lx = px - x;
    const int ly = py - y;
    LClipControl *last = nullptr;
    Guard guard(*this, true);
    for (auto it = controls.begin(); it != controls.end(); ++it) {
        LClipControl *control = *it;
        if (!control)
            continue;
        if (!control->visible) {
            // The release ends the press wherever it happens; a control
            // hidden meanwhile is not offered it but must not stay pressed.
            control->pressed = 0;
            continue;
        }
        last = control;
        if (!control->pressed)
            continue;
        const bool clicked = control->OnPointerUp(lx, ly);
        if (guard.gone)
            return nullptr;
        if (clicked && *it == control) {
            OnControl(control);
            return control;
        }
    }
    return last && !IsDoomed(last) ? last : nullptr;
}

int LEngine::OnKeyDown(int keySymbol, int modifiers)
{
    Guard guard(*this, true);
    for (auto it = controls.begin(); it != controls.end(); ++it) {
        LClipControl *control = *it;
        if (!control || !control->takesKeys)
            continue;
        control->OnKeyDown(keySymbol, modifiers);
        if (guard.gone)
            return 0;
    }
    return 0;
}

void LEngine::ForwardToKeyControls(uint8_t byteValue, int intValue)
{
    Guard guard(*this, true);
    for (auto it = controls.begin(); it != controls.end(); ++it) {
        LClipControl *control = *it;
        if (!control || !control->takesKeys)
            continue;
        control->OnKeyNotify(byteValue, intValue);
        if (guard.gone)
            return;
    }
}

int LEngine::OnRightDown(int, int)
{
    return 0;
}

int LEngine::OnRightUp(int, int)
{
    return 0;
}

int LEngine::OnKeyUp(int, int)
{
    return 0;
}

int LEngine::OnWheelDown(int, int)
{
    return 0;
}

int LEngine::OnWheelUp(int, int)
{
    return 0;
}

void LEngine::OnActivate(bool)
{
}

void LEngine::OnControl(LClipControl *)
{
}

void LEngine::OnClipWaypoint(LClip *, const Waypoint &)
{
}

void LEngine::OnClipPathDone(LClip *, const Waypoint &)
{
}

void LEngine::OnChildClosed(LEngine *, int, int)
{
}

// ---------------------------------------------------------------------------
// Showing and closing

void LEngine::Show(LEngine **newHolder)
{
    if (!newHolder || *newHolder == this)
        return;
    if (proxy) {
        // Shown again without a Close: the old proxy must not stay behind.
        Root()->RemoveClip(proxy, true);
        proxy = nullptr;
    }
    holder = newHolder;
    parent = *newHolder;
    if (parent) {
        int32_t depth = ProxyBaseDepth;
        LEngine *grand = parent->parent;
        if (grand && grand->proxy)
            depth = grand->proxy->z;
        proxy = new LClip;
        proxy->frameWidth = w;
        proxy->frameHeight = h;
        proxy->SetPosition(static_cast<double>(x), static_cast<double>(y));
        proxy->z = depth - 1;
        proxy->MakeCanvas(false);
        LEngine *root = parent->Root();
        root->AddClip(proxy);
        root->needsSort = true;
        target = nullptr;
    }
    *holder = this;
    InvalidateAll();
    if (parent)
        parent->InvalidateAll();
    if (!surface)
        CreateSurface();
}

void LEngine::Close(int result, int detail)
{
    if (holder) {
        LEngine *below = parent;
        *holder = below;
        holder = nullptr;
        if (below) {
            if (proxy) {
                Root()->RemoveClip(proxy, true);
                proxy = nullptr;
            }
            Guard guard(*this, false);
            below->OnChildClosed(this, result, detail);
            below->InvalidateAll();
            if (guard.gone)
                return;
        }
    }
    if (!keepSurface && surface) {
        SDL_FreeSurface(surface);
        surface = nullptr;
    }
}
