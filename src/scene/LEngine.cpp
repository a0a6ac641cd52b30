#include "scene/LEngine.h"

#include "scene/LClipControl.h"

#include <algorithm>
#include <cmath>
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

void LEngine::CentreOn(const SDL_Rect *rect)
{
    SDL_Rect area = {0, 0, 0, 0};
    if (rect) {
        area = *rect;
    } else if (SDL_Surface *screen = SDL_GetVideoSurface()) {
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
    needsSort = true;
    if (!control)
        return;
    control->changed = 1;
    clips.push_back(control);
    controls.push_back(control);
}

void LEngine::AddMover(LClip *clip)
{
    needsSort = true;
    if (!clip)
        return;
    clip->changed = 1;
    clips.push_back(clip);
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
        SDL_BlitSurface(pixels, &from, surface, &to);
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
            rect.left = std::min(rect.left, other.left);
            rect.top = std::min(rect.top, other.top);
            rect.right = std::max(rect.right, other.right);
            rect.bottom = std::max(rect.bottom, other.bottom);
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

void LEngine::ClipDirtyRects()
{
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
                MergeRect(DirtyRect{lastX, lastY, Trunc(clip->frameWidth + clip->lastLeft),
                                    Trunc(clip->frameHeight + clip->lastTop), this});
            }
            if (clip->visible)
                MergeRect(DirtyRect{cx, cy, cx + clip->frameWidth, cy + clip->frameHeight, this});
        }
        clip->lastLeft = cx;
        clip->lastTop = cy;
        clip->lastVisible = clip->visible;
        clip->changed = 0;
    }
}

void LEngine::Repaint(const DirtyRect &rect, SDL_Surface *dest)
{
    SDL_Rect area;
    if (!ToSdlRect(rect.left, rect.top, rect.right, rect.bottom, w, h, area))
        return;
    SDL_Rect from = area;
    SDL_Rect to = area;
    SDL_BlitSurface(surface, &from, dest, &to);

    const int left = area.x;
    const int top = area.y;
    const int right = area.x + area.w;
    const int bottom = area.y + area.h;
    for (const DrawBox &box : boxes) {
        const int l = std::max(left, box.left);
        const int t = std::max(top, box.top);
        const int r = std::min(right, box.right);
        const int b = std::min(bottom, box.bottom);
        if (l >= r || t >= b)
            continue;
        SDL_Rect src = {static_cast<Sint16>(l + box.clip->source.x - box.left),
                        static_cast<Sint16>(t + box.clip->source.y - box.top), static_cast<Uint16>(r - l),
                        static_cast<Uint16>(b - t)};
        SDL_Rect dst = {static_cast<Sint16>(l), static_cast<Sint16>(t), 0, 0};
        SDL_BlitSurface(box.pixels, &src, dest, &dst);
    }
}

void LEngine::DrawDirty()
{
    SDL_Surface *dest = target ? target : (proxy ? proxy->Surface() : nullptr);
    if (!dest || !surface)
        return;
    ClipDirtyRects();
    boxes.clear();
    for (LClip *clip : clips) {
        if (!clip || !clip->visible || !clip->Surface())
            continue;
        const int cx = Trunc(clip->x) - clip->anchorX;
        const int cy = Trunc(clip->y) - clip->anchorY;
        boxes.push_back(DrawBox{clip, clip->Surface(), cx, cy, cx + clip->frameWidth, cy + clip->frameHeight});
    }
    // A child's rectangles go to the root scene, which holds its proxy clip;
    // positions of every scene shown over others are root coordinates.
    LEngine *root = parent ? Root() : nullptr;
    for (DirtyRect &rect : FrameDirtyList) {
        if (rect.owner != this)
            continue;
        Repaint(rect, dest);
        if (root) {
            rect.left += x;
            rect.right += x;
            rect.top += y;
            rect.bottom += y;
            rect.owner = root;
        }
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
    LClipControl *result = nullptr;
    Guard guard(*this, true);
    for (auto it = controls.begin(); it != controls.end(); ++it) {
        LClipControl *control = *it;
        if (!control || !control->visible)
            continue;
        const bool took = control->OnPointerMove(lx, ly, leftDown);
        if (guard.gone)
            return nullptr;
        if (took)
            result = control;
    }
    return result && !IsDoomed(result) ? result : nullptr;
}

LClipControl *LEngine::OnLeftDown(int px, int py)
{
    leftDown = true;
    const int lx = px - x;
    const int ly = py - y;
    LClipControl *result = nullptr;
    Guard guard(*this, true);
    for (auto it = controls.begin(); it != controls.end(); ++it) {
        LClipControl *control = *it;
        if (!control || !control->visible)
            continue;
        const bool took = control->OnPointerDown(lx, ly);
        if (guard.gone)
            return nullptr;
        if (took)
            result = control;
    }
    return result && !IsDoomed(result) ? result : nullptr;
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
