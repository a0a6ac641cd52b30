#include "scene/LEngine.h"

#include "scene/LClipControl.h"
#include "scene/RectMerge.h"

#include "clips/Surface.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <unordered_set>
#include <utility>

std::vector<DirtyRect> FrameDirtyList;
bool HoverClaimed = false;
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

// The cost of drawing one pixel of a clip's image onto dest; 0 where that
// is a plain copy.
long PixelCost(const SDL_Surface *pixels, const SDL_Surface *dest)
{
    if (PlainCopy(pixels, dest))
        return 0;
    return (pixels->flags & SDL_SRCALPHA) && pixels->format->Amask ? BlendPixelCost : KeyPixelCost;
}

// The cost of drawing width x height pixels of a clip's image at the given
// cost of a pixel (PixelCost).
long DrawCost(long pixelCost, long width, long height)
{
    if (pixelCost == 0)
        return CopyCost(width, height);
    return BlitCallCost + height * CopyRowCost + width * height * pixelCost;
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
            cost += DrawCost(box.pixelCost, r - l, b - t);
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
                wholeCost += DrawCost(box.pixelCost, bw, bh);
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

    // The grid is filled once a frame and then only read: its cells' lists
    // lie in one array, one after another, in draw order.
    void BuildGrid()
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
        for (size_t cell = 1; cell < cellStart.size(); ++cell)
            cellStart[cell] += cellStart[cell - 1];
        cellIds.resize(static_cast<size_t>(cellStart.back()));
        fill.assign(cellStart.begin(), cellStart.end() - 1);
        for (size_t i = 0; i < spans.size(); ++i)
            ForCells(spans[i], [this, i](size_t cell) { cellIds[static_cast<size_t>(fill[cell]++)] = static_cast<int>(i); });
        marks.assign((boxes->size() + 63) / 64, 0);
        gridReady = true;
    }

    template <class Visit> void ForCells(const CellGrid::Span &span, Visit visit) const
    {
        for (int r = span.row0; r <= span.row1; ++r)
            for (int c = span.col0; c <= span.col1; ++c)
                visit(grid.Index(c, r));
    }

    // The clips listed in a cell, in draw order.
    template <class Visit> void ForCell(int col, int row, Visit visit) const
    {
        const size_t cell = grid.Index(col, row);
        for (int k = cellStart[cell]; k < cellStart[cell + 1]; ++k)
            visit(cellIds[static_cast<size_t>(k)]);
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
        for (size_t word = low; word <= high && word < marks.size(); ++word) {
            std::uint64_t bits = marks[word];
            marks[word] = 0;
            while (bits) {
                visit(word * 64 + static_cast<size_t>(__builtin_ctzll(bits)));
                bits &= bits - 1;
            }
        }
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
    CellGrid grid;                      // for its cells' geometry
    std::vector<CellGrid::Span> spans;  // of each clip
    std::vector<int> cellStart;         // where each cell's list begins in cellIds
    std::vector<int> cellIds;
    std::vector<int> fill;
    std::vector<std::uint64_t> marks;   // of the clips met in ForEachNear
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
    drawEntries.clear();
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
int LEngine::EraseEntry(std::list<T *> &list, typename std::list<T *>::iterator from, LClip *clip, bool all)
{
    int erased = 0;
    for (auto it = from; it != list.end();) {
        if (*it == nullptr || static_cast<LClip *>(*it) != clip) {
            ++it;
            continue;
        }
        if (busy) {
            *it = nullptr;
            holes = true;
            ++it;
        } else {
            it = list.erase(it);
        }
        ++erased;
        if (!all)
            break;
    }
    return erased;
}

void LEngine::ForgetEntries(LClip *clip, int count)
{
    auto found = drawEntries.find(clip);
    if (found == drawEntries.end())
        return;
    found->second -= count;
    if (found->second <= 0)
        drawEntries.erase(found);
}

bool LEngine::TakeOut(LClip *clip)
{
    auto found = clip ? drawEntries.find(clip) : drawEntries.end();
    if (found == drawEntries.end())
        return false;
    // A clip's only entry is looked for from the end, where clips added
    // lately (sparks, satellites) lie; the first of several from the start.
    auto it = clips.end();
    if (found->second == 1)
        it = std::prev(std::find(clips.rbegin(), clips.rend(), clip).base());
    else
        it = std::find(clips.begin(), clips.end(), clip);
    TakeOutAt(it, clip);
    return true;
}

LEngine::ClipEntry LEngine::TakeOutAt(ClipEntry it, LClip *clip)
{
    ForgetEntries(clip, 1);
    if (busy) {
        *it = nullptr;
        holes = true;
        ++it;
    } else {
        it = clips.erase(it);
    }
    const int lastX = Trunc(clip->lastLeft);
    const int lastY = Trunc(clip->lastTop);
    const int nowX = Trunc(clip->x);
    const int nowY = Trunc(clip->y);
    FrameDirtyList.push_back(DirtyRect{std::min(lastX, nowX), std::min(lastY, nowY),
                                       std::max(lastX, nowX) + clip->frameWidth,
                                       std::max(lastY, nowY) + clip->frameHeight, this});
    return it;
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
    if (TakeOut(clip))
        ForgetEntries(clip, EraseEntry(clips, clips.begin(), clip, true));
    EraseEntry(movers, movers.begin(), clip, true);
    EraseEntry(controls, controls.begin(), clip, true);
    Dispose(clip);
}

void LEngine::DiscardAt(ClipEntry it, LClip *clip)
{
    auto found = drawEntries.find(clip);
    if (found == drawEntries.end() || found->second != 1) {
        // Entries elsewhere: the one at it may not be the first.
        Discard(clip);
        return;
    }
    // No list may keep a pointer to a deleted clip; the draw list had only
    // this entry.
    TakeOutAt(it, clip);
    EraseEntry(movers, movers.begin(), clip, true);
    EraseEntry(controls, controls.begin(), clip, true);
    Dispose(clip);
}

bool LEngine::IsDoomed(const LClip *clip) const
{
    return std::find(doomed.begin(), doomed.end(), clip) != doomed.end();
}

void LEngine::Sweep()
{
    if (holes) {
        clips.remove(nullptr);
        movers.remove(nullptr);
        controls.remove(nullptr);
        holes = false;
    }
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
    ++drawEntries[clip];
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
    EraseEntry(controls, controls.begin(), clip, false);
    // A clip outside the draw list no longer moves with the scene.
    EraseEntry(movers, movers.begin(), clip, false);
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
        holes = true;
    } else {
        clips.clear();
        movers.clear();
        controls.clear();
    }
    drawEntries.clear();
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
            DiscardAt(it, clip);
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
                        DiscardAt(it, clip);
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
    // The clips with their depths and their places before the sort.
    struct Entry {
        LClip *clip;
        int32_t z;
        int place;
    };
    static std::vector<Entry> order;
    static std::vector<Entry> merged;
    order.clear();
    for (LClip *clip : clips)
        order.push_back(Entry{clip, clip->z, static_cast<int>(order.size())});
    auto deeper = [](const Entry &a, const Entry &b) { return a.z > b.z; };
    // Mostly clips were appended to a list in depth order: sorting only
    // those and merging them in, the list's own clips first among equal
    // depths, gives what a stable sort of the whole list gives.
    const auto unsortedFrom = std::is_sorted_until(order.begin(), order.end(), deeper);
    if (unsortedFrom == order.end())
        return;
    std::stable_sort(unsortedFrom, order.end(), deeper);
    merged.resize(order.size());
    std::merge(order.begin(), unsortedFrom, unsortedFrom, order.end(), merged.begin(), deeper);

    // Clips whose drawing order changed against others must be repainted even
    // though they did not move: the clips that keep their relative order form
    // the longest increasing run of old places; every other clip is marked.
    const size_t n = merged.size();
    static std::vector<int> tails;  // position in order of the smallest tail of each length
    static std::vector<int> before; // predecessor in the run
    static std::vector<char> kept;
    tails.clear();
    before.assign(n, -1);
    for (size_t j = 0; j < n; ++j) {
        const int old = merged[j].place;
        // Mostly the run just grows.
        auto pos = !tails.empty() && merged[static_cast<size_t>(tails.back())].place < old
                       ? tails.end()
                       : std::lower_bound(tails.begin(), tails.end(), old, [](int t, int v) {
                             return merged[static_cast<size_t>(t)].place < v;
                         });
        if (pos != tails.begin())
            before[j] = *(pos - 1);
        if (pos == tails.end())
            tails.push_back(static_cast<int>(j));
        else
            *pos = static_cast<int>(j);
    }
    kept.assign(n, 0);
    for (int j = tails.empty() ? -1 : tails.back(); j >= 0; j = before[static_cast<size_t>(j)])
        kept[static_cast<size_t>(j)] = 1;

    auto it = clips.begin();
    for (size_t j = 0; j < n; ++j, ++it) {
        *it = merged[j].clip;
        if (!kept[j])
            merged[j].clip->changed = 1;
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
    // Each rectangle costs at least its background and the clip's own part
    // (none when it is not drawn).
    long pixelCost = -1;
    auto add = [&](const DirtyRect &rect) {
        rects.push_back(rect);
        SDL_Rect area;
        if (!ToSdlRect(rect.left, rect.top, rect.right, rect.bottom, w, h, area))
            return;
        guess += CopyCost(area.w, area.h);
        if (pixelCost >= 0)
            guess += DrawCost(pixelCost, area.w, area.h);
    };
    for (LClip *clip : clips) {
        if (!clip || !(clip->visible || clip->changed || clip->lastVisible))
            continue;
        SDL_Surface *pixels = clip->visible ? clip->Surface() : nullptr;
        pixelCost = pixels ? PixelCost(pixels, dest) : -1;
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
                              Trunc(clip->frameHeight + clip->lastTop), this});
            }
            if (clip->visible)
                add(DirtyRect{cx, cy, cx + clip->frameWidth, cy + clip->frameHeight, this});
        }
        clip->lastLeft = cx;
        clip->lastTop = cy;
        clip->lastVisible = clip->visible;
        clip->changed = 0;
        // Where each visible clip is drawn this frame, in draw order.
        if (pixels)
            boxes.push_back(DrawBox{clip, pixels, cx, cy, cx + clip->frameWidth, cy + clip->frameHeight, pixelCost});
    }
}

void LEngine::MergeClipRects(const std::vector<DirtyRect> &rects)
{
    // Both give the list that MergeRect's walk gives: a walk while the
    // list is short, an index once it is long.
    static RectWalk walk;
    static RectIndex index;
    walk.Load(FrameDirtyList, this);
    bool indexed = false;
    for (const DirtyRect &rect : rects) {
        if (!indexed && walk.Size() > IndexedListLength) {
            walk.Store(FrameDirtyList);
            index.Load(FrameDirtyList, this, w, h);
            indexed = true;
        }
        if (indexed)
            index.Merge(rect);
        else
            walk.Merge(rect);
    }
    if (indexed)
        index.Store(FrameDirtyList);
    else
        walk.Store(FrameDirtyList);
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
    ClipDirtyRects(rects, dest, guess);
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
        rects.clear();
        work.Expect(static_cast<size_t>(std::count_if(FrameDirtyList.begin(), FrameDirtyList.end(),
                                                      [this](const DirtyRect &r) { return r.owner == this; })));
        for (const DirtyRect &rect : FrameDirtyList) {
            if (rect.owner == this && !work.Plan(rect))
                break;
        }
        whole = work.Whole();
    }
    if (whole) {
        // The same pixels as repainting every rectangle; one rectangle of
        // the scene's size replaces those that lie inside it.
        work.PaintWhole(surface, dest);
        CoverWhole(rects);
    } else {
        work.Paint(surface, dest);
    }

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
        if (scene->needsSort) {
            scene->SortClips();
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
