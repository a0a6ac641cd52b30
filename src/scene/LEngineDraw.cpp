// The frame of a scene: sorting the draw list by depth, collecting the
// rectangles that changed, merging them into the frame list and painting
// them (Compositor.cpp).
#include "scene/Compositor.h"
#include "scene/LEngineParts.h"
#include "scene/RectMerge.h"

#include <algorithm>
#include <vector>

bool ClipRectToScreen(const DirtyRect &rect, int screenW, int screenH, SDL_Rect &out)
{
    return ToSdlRect(rect.left, rect.top, rect.right, rect.bottom, screenW, screenH, out);
}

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
            : std::lower_bound(tails.begin(), tails.end(), old,
                               [](int t, int v) { return merged[static_cast<size_t>(t)].place < v; });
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
        const bool moved =
            clip->visible != clip->lastVisible || clip->lastLeft != cx || clip->lastTop != cy || clip->changed;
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
    FrameDirtyList.erase(std::remove_if(FrameDirtyList.begin(), FrameDirtyList.end(), inside), FrameDirtyList.end());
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
