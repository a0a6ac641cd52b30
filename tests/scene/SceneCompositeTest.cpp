// The compositing paths against references built independently: every frame
// equals a picture composed from scratch with whole-image blits (BlitSurface,
// which is SDL's own blit on SDL 1.2), the rectangles handed to the display
// cover every pixel that changed, and the merged rectangle list equals a
// plain walk of the list however long it is.
#include "SceneFixture.h"

#include "base/Random.h"
#include "clips/Surface.h"

#include <algorithm>
#include <memory>

using namespace scenetest;

namespace {

int Pick(int n)
{
    return rnd::Next() % n;
}

// A surface of the same format and size as the given one.
SDL_Surface *SameKind(SDL_Surface *like)
{
    return SDL_ConvertSurface(like, like->format, SDL_SWSURFACE);
}

// The picture of a scene composed from scratch, one whole blit per clip: the
// background, then every visible clip in draw order, on dest at (0, 0).
void Compose(const LEngine &scene, SDL_Surface *dest)
{
    SDL_Rect from = {0, 0, scene.w, scene.h};
    SDL_Rect to = from;
    BlitSurface(scene.surface, &from, dest, &to);
    for (LClip *clip : scene.clips) {
        if (!clip || !clip->visible || !clip->Surface())
            continue;
        SDL_Rect src = {clip->source.x, clip->source.y, static_cast<Uint16>(clip->frameWidth),
                        static_cast<Uint16>(clip->frameHeight)};
        SDL_Rect dst = {static_cast<Sint16>(static_cast<int>(clip->x) - clip->anchorX),
                        static_cast<Sint16>(static_cast<int>(clip->y) - clip->anchorY), 0, 0};
        BlitSurface(clip->Surface(), &src, dest, &dst);
    }
}

// Where the first two pictures differ, as text; empty when they are equal.
std::string Difference(const std::vector<Uint32> &a, const std::vector<Uint32> &b, int width)
{
    if (a.size() != b.size())
        return "sizes differ";
    auto at = std::mismatch(a.begin(), a.end(), b.begin());
    if (at.first == a.end())
        return "";
    const long i = at.first - a.begin();
    return "first difference at x " + std::to_string(i % width) + ", y " + std::to_string(i / width);
}

// A pixel that changed on the screen but lies in none of the frame's
// rectangles would stay stale on the display; "" when there is none.
std::string UncoveredChange(const std::vector<Uint32> &before, const std::vector<Uint32> &after,
                            const std::vector<DirtyRect> &frame, int sw, int sh)
{
    std::vector<bool> covered(static_cast<size_t>(sw) * sh, false);
    for (const DirtyRect &r : frame) {
        SDL_Rect a;
        if (!ClipRectToScreen(r, sw, sh, a))
            continue;
        for (int y = a.y; y < a.y + a.h; ++y)
            for (int x = a.x; x < a.x + a.w; ++x)
                covered[static_cast<size_t>(y) * sw + x] = true;
    }
    for (size_t i = 0; i < before.size(); ++i) {
        if (before[i] != after[i] && !covered[i])
            return "changed pixel outside every rectangle at x " + std::to_string(i % sw) + ", y "
                + std::to_string(i / sw);
    }
    return "";
}

// Clips of every kind the blit has to handle: per-pixel alpha, opaque,
// colour key, surface alpha and another pixel layout; some with several
// frames, some anchored.
LClip *MixedClip(int kind, int w, int h)
{
    const Uint8 r = static_cast<Uint8>(Pick(256));
    const Uint8 g = static_cast<Uint8>(Pick(256));
    const int frames = Pick(4) == 0 ? 3 : 1;
    const bool alpha = kind == 0;
    LClip *clip = MakeFrames(new LClip, w, h, frames, alpha, [&](int f, int x, int y) {
        return Colour{static_cast<Uint8>(r + 50 * f), static_cast<Uint8>(g + 9 * x), static_cast<Uint8>(11 * y),
                      static_cast<Uint8>(alpha ? (37 * x + 23 * y + 60 * f) % 256 : 255)};
    });
    SDL_Surface *s = clip->Surface();
    if (kind == 2)
        SDL_SetColorKey(s, SDL_SRCCOLORKEY, ReadPixel(s, 0, 0));
    if (kind == 3)
        SDL_SetAlpha(s, SDL_SRCALPHA, static_cast<Uint8>(60 + Pick(150)));
    if (kind == 4) {
        // Red and blue swapped against the screen: every pixel is converted.
        SDL_PixelFormat swapped = *s->format;
        std::swap(swapped.Rmask, swapped.Bmask);
        std::swap(swapped.Rshift, swapped.Bshift);
        SDL_Surface *other = SDL_ConvertSurface(s, &swapped, SDL_SWSURFACE);
        SDL_FreeSurface(s);
        clip->image->surface = other;
    }
    if (frames > 1) {
        clip->playState = 0;
        clip->SetDelay(40);
    }
    if (Pick(3) == 0)
        clip->SetAnchor(w / 2, h / 2);
    return clip;
}

void PaintBackground(LEngine &scene, int seed)
{
    Paint(scene.surface, [seed](int x, int y) {
        return Colour{static_cast<Uint8>(x + seed), static_cast<Uint8>(2 * y), static_cast<Uint8>((x * y) ^ seed), 255};
    });
}

// A scene with many small alpha sprites (like satellites and sparks), a few
// large clips of every kind, and some that reach past the screen's edges.
struct Crowd {
    std::vector<LClip *> small;
    std::vector<LClip *> large;

    void Fill(LEngine &scene, int smallCount, int largeCount = 8)
    {
        for (int i = 0; i < smallCount; ++i) {
            LClip *ball = MixedClip(0, 7, 7);
            ball->SetPosition(Pick(330) - 5, Pick(250) - 5);
            ball->z = Pick(5);
            scene.AddClip(ball);
            small.push_back(ball);
        }
        for (int i = 0; i < largeCount; ++i) {
            LClip *clip = MixedClip(i % 5, 20 + Pick(40), 15 + Pick(30));
            clip->SetPosition(Pick(340) - 20, Pick(260) - 20);
            clip->z = Pick(7) - 1;
            scene.AddClip(clip);
            large.push_back(clip);
        }
    }

    // Moves count small clips (all of them when count is larger) by a pixel
    // or two, and now and then changes a large one.
    void Stir(LEngine &scene, int count)
    {
        const bool all = count >= static_cast<int>(small.size());
        for (int i = 0; i < count && !small.empty(); ++i) {
            LClip *ball = all ? small[static_cast<size_t>(i) % small.size()]
                              : small[static_cast<size_t>(Pick(static_cast<int>(small.size())))];
            ball->SetPosition(ball->x + Pick(5) - 2, ball->y + Pick(5) - 2);
        }
        if (!large.empty() && Pick(3) == 0) {
            LClip *clip = large[static_cast<size_t>(Pick(static_cast<int>(large.size())))];
            switch (Pick(4)) {
            case 0:
                clip->SetPosition(clip->x + Pick(21) - 10, clip->y + Pick(21) - 10);
                break;
            case 1:
                clip->SetVisible(!clip->visible);
                break;
            case 2:
                clip->z = Pick(7) - 1;
                scene.MarkNeedsSort();
                break;
            default:
                clip->SetStep(clip->position + 1);
                break;
            }
        }
    }
};

} // namespace

TEST_F(SceneTest, EveryFrameEqualsAPictureComposedFromScratchAndItsRectanglesCoverEveryChange)
{
    rnd::Reset(77);
    LEngine root(screen, 0, 0, 320, 240, true);
    PaintBackground(root, 0);
    root.Show();
    Crowd crowd;
    crowd.Fill(root, 220);

    std::unique_ptr<LEngine> dialog;
    Crowd dialogCrowd;
    SDL_Surface *reference = SameKind(screen);
    ASSERT_NE(reference, nullptr);
    std::vector<Uint32> before = Snapshot(screen);
    int wholeFrames = 0;
    int partFrames = 0;
    for (int frame = 0; frame < 160; ++frame) {
        SCOPED_TRACE(frame);
        if (frame == 70) {
            dialog = std::make_unique<LEngine>(screen, 0, 0, 140, 100, true);
            dialog->CentreOn(nullptr);
            PaintBackground(*dialog, 40);
            dialog->Show();
            dialogCrowd.Fill(*dialog, 60);
        }
        if (frame == 120) {
            dialog->Close(-1, 0);
            dialog.reset();
            dialogCrowd = Crowd();
        }
        // Busy, calm and still stretches, in turn.
        const int phase = (frame / 10) % 3;
        crowd.Stir(root, phase == 0 ? 220 : (phase == 1 ? 6 : 0));
        if (dialog)
            dialogCrowd.Stir(*dialog, phase == 0 ? 60 : 3);

        int count = 0;
        const std::vector<DirtyRect> rects = CurrentScene->CollectFrame(count);
        FrameDirtyList.clear();
        const std::vector<Uint32> after = Snapshot(screen);
        const std::string stale = UncoveredChange(before, after, rects, 320, 240);
        ASSERT_EQ(stale, "");
        const bool whole = std::any_of(rects.begin(), rects.end(), [](const DirtyRect &r) {
            return r.left <= 0 && r.top <= 0 && r.right >= 320 && r.bottom >= 240;
        });
        if (whole)
            ++wholeFrames;
        else if (!rects.empty())
            ++partFrames;

        if (dialog) {
            SDL_Surface *own = SameKind(dialog->proxy->Surface());
            Compose(*dialog, own);
            const std::string diff = Difference(Snapshot(own), Snapshot(dialog->proxy->Surface()), dialog->w);
            SDL_FreeSurface(own);
            ASSERT_EQ(diff, "") << "in the dialog";
        }
        Compose(root, reference);
        ASSERT_EQ(Difference(Snapshot(reference), after, 320), "");
        before = after;
    }
    SDL_FreeSurface(reference);
    // Both ways of repainting were taken.
    EXPECT_GT(wholeFrames, 10);
    EXPECT_GT(partFrames, 30);
}

TEST_F(SceneTest, BlitsKeepToTheTargetClipRectangleAndTheImageEdges)
{
    rnd::Reset(9);
    SDL_Surface *target = SameKind(screen);
    ASSERT_NE(target, nullptr);
    SDL_FillRect(target, nullptr, SDL_MapRGB(target->format, 1, 2, 3));
    SDL_Rect clipArea = {30, 20, 200, 150};
    SDL_SetClipRect(target, &clipArea);
    LEngine scene(target, 0, 0, 320, 240, true);
    PaintBackground(scene, 5);
    scene.Show();
    Crowd crowd;
    crowd.Fill(scene, 120);
    // A clip whose frame reaches past its image: only the image is drawn.
    LClip *wide = MixedClip(1, 10, 10);
    wide->frameWidth = 30;
    wide->SetPosition(50, 60);
    scene.AddClip(wide);

    SDL_Surface *reference = SameKind(screen);
    ASSERT_NE(reference, nullptr);
    for (int frame = 0; frame < 30; ++frame) {
        SCOPED_TRACE(frame);
        crowd.Stir(scene, frame % 2 ? 120 : 4);
        wide->SetPosition(wide->x + 1, wide->y);
        Draw(&scene);
        SDL_SetClipRect(reference, nullptr);
        SDL_FillRect(reference, nullptr, SDL_MapRGB(reference->format, 1, 2, 3));
        SDL_SetClipRect(reference, &clipArea);
        Compose(scene, reference);
        ASSERT_EQ(Difference(Snapshot(reference), Snapshot(target), 320), "");
    }
    SDL_FreeSurface(reference);
    SDL_FreeSurface(target);
}

TEST_F(SceneTest, RepaintingTheWholeSceneHandsOnOneRectangleAndThoseReachingOutside)
{
    rnd::Reset(3);
    LEngine scene(screen, 0, 0, 320, 240, true);
    PaintBackground(scene, 1);
    scene.Show();
    Crowd crowd;
    crowd.Fill(scene, 250, 0);
    LClip *edge = MixedClip(1, 20, 10);
    edge->SetPosition(-8, 100);
    scene.AddClip(edge);
    Draw(&scene);

    // Every sprite moves: repainting the whole scene is the cheaper way.
    for (LClip *ball : crowd.small)
        ball->SetPosition(std::clamp(ball->x + 1, 0.0, 310.0), std::clamp(ball->y + 1, 0.0, 230.0));
    edge->SetPosition(-7, 100);
    int count = 0;
    std::vector<DirtyRect> rects = scene.CollectFrame(count);
    FrameDirtyList.clear();
    auto whole = std::find_if(rects.begin(), rects.end(), [](const DirtyRect &r) {
        return r.left <= 0 && r.top <= 0 && r.right >= 320 && r.bottom >= 240;
    });
    ASSERT_NE(whole, rects.end());
    for (const DirtyRect &r : rects) {
        EXPECT_EQ(r.owner, &scene);
        if (&r != &*whole) {
            EXPECT_TRUE(r.left < 0 || r.top < 0 || r.right > 320 || r.bottom > 240)
                << r.left << "," << r.top << " - " << r.right << "," << r.bottom;
        }
    }
    // The clip reaching past the left edge still reports its area.
    EXPECT_TRUE(std::any_of(rects.begin(), rects.end(), [](const DirtyRect &r) {
        return r.left <= -8 && r.top <= 100 && r.right >= 13 && r.bottom >= 110;
    }));

    // One sprite moving repaints only around it.
    LClip *one = crowd.small.front();
    one->SetPosition(one->x - 1, one->y);
    rects = scene.CollectFrame(count);
    FrameDirtyList.clear();
    ASSERT_FALSE(rects.empty());
    for (const DirtyRect &r : rects)
        EXPECT_LT((r.right - r.left) * (r.bottom - r.top), 400);
}

namespace {

// The merge as the plain walk does it: every rectangle of the scene that
// overlaps the growing one is taken out, in one pass from the start.
void WalkMerge(std::vector<DirtyRect> &list, DirtyRect rect, const LEngine *owner)
{
    std::vector<DirtyRect> kept;
    for (const DirtyRect &other : list) {
        const bool overlap =
            rect.top < other.bottom && other.left < rect.right && other.top < rect.bottom && rect.left < other.right;
        if (other.owner == owner && overlap) {
            rect.left = std::min(rect.left, other.left);
            rect.top = std::min(rect.top, other.top);
            rect.right = std::max(rect.right, other.right);
            rect.bottom = std::max(rect.bottom, other.bottom);
        } else {
            kept.push_back(other);
        }
    }
    if (!rect.Empty())
        kept.push_back(rect);
    list.swap(kept);
}

// A clip without pixels: it has a place and a size, so it makes dirty
// rectangles, but nothing is drawn for it.
LClip *Outline(double x, double y, int w, int h)
{
    auto *clip = new LClip;
    clip->frameWidth = w;
    clip->frameHeight = h;
    clip->SetPosition(x, y);
    return clip;
}

} // namespace

TEST_F(SceneTest, LongRectangleListsMergeExactlyAsThePlainWalk)
{
    // A large scene, so that repainting it whole never pays and the merged
    // list itself comes back.
    SDL_Surface *big = SDL_CreateRGBSurface(SDL_SWSURFACE, 1024, 1024, 32, 0xff0000, 0xff00, 0xff, 0);
    ASSERT_NE(big, nullptr);
    LEngine other(big, 0, 0, 16, 16, true);
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(round);
        rnd::Reset(round + 1);
        LEngine scene(big, 0, 0, 1024, 1024, true);
        std::vector<LClip *> frames;
        // Dense rounds pile rectangles up so that merges chain; some lie
        // far outside the scene; in the last rounds a few are large.
        const bool large = round >= 6;
        const int count = large ? 300 : 50 + 90 * round;
        const int spread = round % 2 && !large ? 200 : 1100;
        for (int i = 0; i < count; ++i) {
            const int size = large && Pick(20) == 0 ? 160 : 12;
            LClip *clip = Outline(Pick(spread) - 40, Pick(spread) - 40, 1 + Pick(size), 1 + Pick(size));
            if (Pick(20) == 0)
                clip->SetPosition(-5000 + Pick(100), 3000 + Pick(100));
            scene.AddClip(clip);
            frames.push_back(clip);
        }
        // A diagonal chain of overlapping clips, shown in the measured frame,
        // grows one rectangle across much of the scene.
        if (large) {
            for (int i = 0; i < 60; ++i) {
                LClip *clip = Outline(300 + 8 * i, 300 + 8 * i, 12, 12);
                clip->SetVisible(false);
                scene.AddClip(clip);
            }
        }
        Draw(&scene);
        if (large)
            for (LClip *clip : scene.clips)
                if (!clip->visible)
                    clip->SetVisible(true);

        for (LClip *clip : frames) {
            if (Pick(3) == 0)
                clip->SetPosition(clip->x + Pick(9) - 4, clip->y + Pick(9) - 4);
            if (Pick(15) == 0)
                clip->SetVisible(!clip->visible);
        }
        // Rectangles already queued: the scene's own, some empty or turned
        // inside out (a clip of no size), and another scene's.
        std::vector<DirtyRect> queued;
        for (int i = 0; i < 40; ++i) {
            const int l = Pick(spread) - 40;
            const int t = Pick(spread) - 40;
            const int kind = Pick(6);
            const int r = kind == 0 ? l : (kind == 1 ? l - 3 : l + 1 + Pick(30));
            const int b = kind == 2 ? t - 2 : t + 1 + Pick(30);
            queued.push_back(DirtyRect{l, t, r, b, Pick(5) == 0 ? &other : &scene});
        }
        FrameDirtyList = queued;

        // The walk, clip by clip in draw order, as the scene merges.
        std::vector<DirtyRect> expected = queued;
        for (LClip *clip : scene.clips) {
            const int cx = static_cast<int>(clip->x) - clip->anchorX;
            const int cy = static_cast<int>(clip->y) - clip->anchorY;
            const bool changed =
                clip->visible != clip->lastVisible || clip->lastLeft != cx || clip->lastTop != cy || clip->changed;
            if (!changed)
                continue;
            if (clip->lastVisible)
                WalkMerge(expected,
                          DirtyRect{static_cast<int>(clip->lastLeft), static_cast<int>(clip->lastTop),
                                    static_cast<int>(clip->frameWidth + clip->lastLeft),
                                    static_cast<int>(clip->frameHeight + clip->lastTop), &scene},
                          &scene);
            if (clip->visible)
                WalkMerge(expected, DirtyRect{cx, cy, cx + clip->frameWidth, cy + clip->frameHeight, &scene}, &scene);
        }

        int drawn = 0;
        const std::vector<DirtyRect> rects = scene.CollectFrame(drawn);
        FrameDirtyList.clear();
        ASSERT_EQ(rects.size(), expected.size());
        for (size_t i = 0; i < rects.size(); ++i) {
            const DirtyRect &a = rects[i];
            const DirtyRect &b = expected[i];
            ASSERT_TRUE(a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom
                        && a.owner == b.owner)
                << "rectangle " << i << ": " << a.left << "," << a.top << " - " << a.right << "," << a.bottom
                << " instead of " << b.left << "," << b.top << " - " << b.right << "," << b.bottom;
        }
    }
    SDL_FreeSurface(big);
}
