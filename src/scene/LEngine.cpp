// The scene itself: its geometry, the bookkeeping of its clip lists, and
// showing and closing it over another scene. Its input, the motion of its
// clips and its frame are in LEngineInput.cpp, LEngineMotion.cpp,
// LEngineDraw.cpp and Compositor.cpp.
#include "scene/LEngine.h"

#include "scene/LClipControl.h"
#include "scene/LEngineParts.h"

#include "clips/Surface.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <unordered_set>

std::vector<DirtyRect> FrameDirtyList;
bool HoverClaimed = false;

namespace {

// Depth of the proxy clips of dialogs over a root scene, plus one.
constexpr int32_t ProxyBaseDepth = -1000000;

LEngine *currentScene = nullptr;

} // namespace

LEngine *const &CurrentScene = currentScene;

void SetCurrentScene(LEngine *scene)
{
    currentScene = scene;
}

LEngine::LEngine(SDL_Surface *target, int x, int y, int w, int h, bool keepSurface)
    : keepSurface(keepSurface)
{
    Reset();
    this->target = target;
    SetRect(x, y, w, h);
}

LEngine::~LEngine()
{
    if (CurrentScene == this)
        SetCurrentScene(nullptr);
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
    shown = false;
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
    SDL_Surface *blank = SDL_CreateRGBSurface(SDL_HWSURFACE, w, h, reference->format->BitsPerPixel, 0, 0, 0, 0);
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

} // namespace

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

// ---------------------------------------------------------------------------
// Showing and closing

void LEngine::Show()
{
    if (CurrentScene == this)
        return;
    if (proxy) {
        // Shown again without a Close: the old proxy must not stay behind.
        Root()->RemoveClip(proxy, true);
        proxy = nullptr;
    }
    shown = true;
    parent = CurrentScene;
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
    SetCurrentScene(this);
    InvalidateAll();
    if (parent)
        parent->InvalidateAll();
    if (!surface)
        CreateSurface();
}

void LEngine::Close(int result, int detail)
{
    if (shown) {
        LEngine *below = parent;
        SetCurrentScene(below);
        shown = false;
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
