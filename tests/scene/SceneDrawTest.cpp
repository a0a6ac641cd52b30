/*
 * Checks the order in which clips are drawn, the rectangles a frame repaints and the picture that
 * results. Clips go to a scene with AddClip, then Draw or CollectFrame runs a frame; larger depths
 * are drawn first, so smaller ones end up on top. FrameDirtyList is shared between scenes, so
 * tests that look at rectangles empty it between steps. The last test applies seeded random
 * changes to a scene and a dialog and compares each incremental picture with a full redraw.
 */
#include "SceneFixture.h"

#include "base/Random.h"

#include <algorithm>
#include <memory>

using namespace scenetest;

namespace {

const Colour Red{255, 0, 0, 255};
const Colour Green{0, 255, 0, 255};
const Colour Blue{0, 0, 255, 255};

std::vector<LClip *> DrawOrder(const LEngine &scene)
{
    return std::vector<LClip *>(scene.clips.begin(), scene.clips.end());
}

// Draws the scene and returns the rectangles of the frame.
std::vector<DirtyRect> Collect(LEngine &scene)
{
    int count = 0;
    std::vector<DirtyRect> rects = scene.CollectFrame(count);
    // The queue outlives the call, and rectangles left in it could merge with those of the next
    // frame.
    FrameDirtyList.clear();
    return rects;
}

// Right and bottom are exclusive: a 10 pixel wide clip at 50 has left 50 and right 60.
bool SameRect(const DirtyRect &r, int left, int top, int right, int bottom)
{
    return r.left == left && r.top == top && r.right == right && r.bottom == bottom;
}

} // namespace

TEST_F(SceneTest, DrawListIsSortedByDepthLargestFirstAndStableAmongEquals)
{
    LEngine scene(screen, 0, 0, 320, 240, true);
    LClip *a = Placed(MakeBox(4, 4, Red), 0, 0, 5);
    LClip *b = Placed(MakeBox(4, 4, Red), 0, 0, 1);
    LClip *c = Placed(MakeBox(4, 4, Red), 0, 0, 5);
    LClip *d = Placed(MakeBox(4, 4, Red), 0, 0, 3);
    LClip *e = Placed(MakeBox(4, 4, Red), 0, 0, 1);
    for (LClip *clip : {a, b, c, d, e})
        scene.AddClip(clip);
    Draw(&scene);
    EXPECT_EQ(DrawOrder(scene), (std::vector<LClip *>{a, c, d, b, e}));
    EXPECT_FALSE(scene.needsSort);

    LClip *f = Placed(MakeBox(4, 4, Red), 0, 0, 5);
    LClip *g = Placed(MakeBox(4, 4, Red), 0, 0, 1);
    scene.AddClip(f);
    scene.AddClip(g);
    Draw(&scene);
    EXPECT_EQ(DrawOrder(scene), (std::vector<LClip *>{a, c, f, d, b, e, g}));

    // Writing z does not reorder the list by itself, so MarkNeedsSort has to follow. Going from 3
    // to 0 puts d after the clips of depth 1.
    d->z = 0;
    scene.MarkNeedsSort();
    Draw(&scene);
    EXPECT_EQ(DrawOrder(scene), (std::vector<LClip *>{a, c, f, b, e, g, d}));

    // Appending nothing still asks for a sort.
    scene.needsSort = false;
    scene.AddClip(nullptr);
    EXPECT_TRUE(scene.needsSort);
    EXPECT_EQ(scene.clips.size(), 7u);
}

TEST_F(SceneTest, LaterAppendedClipOfEqualDepthCoversAndDepthChangeRepaints)
{
    LEngine scene(screen, 0, 0, 320, 240, true);
    SDL_FillRect(scene.surface, nullptr, 0);
    scene.Show();
    // The boxes cover 100 to 119 and 110 to 129 on both axes, so (115, 115) is shared while (125,
    // 125) belongs to the second alone.
    LClip *first = Placed(MakeBox(20, 20, Green), 100, 100, 2);
    LClip *second = Placed(MakeBox(20, 20, Red), 110, 110, 2);
    scene.AddClip(first);
    scene.AddClip(second);
    Draw(&scene);
    EXPECT_TRUE(SameRgb(RgbAt(screen, 115, 115), Red));

    // More clips and a new sort keep the order of the two.
    scene.AddClip(Placed(MakeBox(5, 5, Blue), 0, 0, 9));
    scene.AddClip(Placed(MakeBox(5, 5, Blue), 200, 0, -9));
    Draw(&scene);
    EXPECT_TRUE(SameRgb(RgbAt(screen, 115, 115), Red));

    // Bringing the first clip to the front repaints the overlap although
    // nothing moved.
    first->z = 1;
    scene.MarkNeedsSort();
    Draw(&scene);
    EXPECT_TRUE(SameRgb(RgbAt(screen, 115, 115), Green));
    EXPECT_TRUE(SameRgb(RgbAt(screen, 125, 125), Red));
}

TEST_F(SceneTest, OnePixelMoveGivesOneMergedRectangle)
{
    LEngine scene(screen, 0, 0, 320, 240, true);
    scene.Show();
    LClip *clip = Placed(MakeBox(10, 10, Red), 50, 50, 0);
    scene.AddClip(clip);
    Draw(&scene);

    clip->SetPosition(51.0, 50.0);
    std::vector<DirtyRect> rects = Collect(scene);
    ASSERT_EQ(rects.size(), 1u);
    // The old columns 50 to 60 and the new ones 51 to 61 join, so the vacated column is repainted
    // too.
    EXPECT_TRUE(SameRect(rects[0], 50, 50, 61, 60));
    EXPECT_EQ(rects[0].owner, &scene);

    // A sub-pixel move draws nothing new.
    clip->SetPosition(51.7, 50.4);
    // 51.7 and 50.4 still land on pixel 51, 50, since the fraction is dropped, not rounded.
    EXPECT_TRUE(Collect(scene).empty());
}

TEST_F(SceneTest, ClipRectanglesMergeOnlyOverlapsOfTheSameSceneInOnePass)
{
    struct Case {
        const char *name;
        std::vector<DirtyRect> before; // queued ahead of the clip's rectangle; owner null = this scene
        int clipX, clipY, clipW, clipH;
        std::vector<DirtyRect> after;
    };
    LEngine other(screen, 0, 0, 320, 240, true);
    // The clip's rectangle grows while it passes through the queue once from the front. In the
    // fourth case it starts as 12, 5, 22, 30, misses the first entry and takes in the second,
    // becoming 12, 0, 30, 30. It now overlaps the first entry, which still stays separate.
    const std::vector<Case> cases = {
        {"overlap grows to the union", {{0, 0, 10, 10, nullptr}}, 5, 5, 10, 10, {{0, 0, 15, 15, nullptr}}},
        {"touching edges stay apart",
         {{0, 0, 10, 10, nullptr}},
         10,
         0,
         10,
         10,
         {{0, 0, 10, 10, nullptr}, {10, 0, 20, 10, nullptr}}},
        {"another scene's rectangle is left alone",
         {{0, 0, 10, 10, &other}},
         5,
         5,
         10,
         10,
         {{0, 0, 10, 10, &other}, {5, 5, 15, 15, nullptr}}},
        {"rectangles passed earlier are not looked at again",
         {{25, 15, 35, 20, nullptr}, {20, 0, 30, 10, nullptr}},
         12,
         5,
         10,
         25,
         {{25, 15, 35, 20, nullptr}, {12, 0, 30, 30, nullptr}}},
        {"several overlaps collapse into one",
         {{0, 0, 4, 4, nullptr}, {30, 30, 40, 40, nullptr}},
         2,
         2,
         30,
         30,
         {{0, 0, 40, 40, nullptr}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LEngine scene(screen, 0, 0, 320, 240, true);
        scene.AddClip(Placed(MakeBox(c.clipW, c.clipH, Red), c.clipX, c.clipY, 0));
        // Emptied after AddClip, so that only the case's own rectangles are waiting when the frame
        // is collected.
        FrameDirtyList.clear();
        for (DirtyRect r : c.before) {
            // The scene is made anew for each case, so the table cannot hold its address; it is
            // filled in here on a copy.
            if (!r.owner)
                r.owner = &scene;
            FrameDirtyList.push_back(r);
        }
        std::vector<DirtyRect> rects = Collect(scene);
        ASSERT_EQ(rects.size(), c.after.size());
        for (size_t i = 0; i < rects.size(); ++i) {
            const DirtyRect &want = c.after[i];
            EXPECT_TRUE(SameRect(rects[i], want.left, want.top, want.right, want.bottom)) << "rectangle " << i;
            EXPECT_EQ(rects[i].owner, want.owner ? want.owner : &scene) << "rectangle " << i;
        }
    }
}

TEST_F(SceneTest, RemovalQueuesTheLastDrawnAndTheCurrentArea)
{
    LEngine scene(screen, 0, 0, 320, 240, true);
    LClip *clip = Placed(MakeBox(10, 8, Red), 40, 30, 0);
    scene.AddClip(clip);
    Draw(&scene);
    clip->SetPosition(44.5, 20.0);
    scene.RemoveClip(clip, false);
    ASSERT_EQ(FrameDirtyList.size(), 1u);
    // The clip was drawn at 40 to 50 by 30 to 38 and now stands at 44 to 54 by 20 to 28. The two
    // areas do not overlap, yet one rectangle spans both.
    EXPECT_TRUE(SameRect(FrameDirtyList[0], 40, 20, 54, 38));
    FrameDirtyList.clear();

    // A clip that is not in the list is left alone.
    scene.RemoveClip(clip, true);
    // The second argument asks for deletion, which must not happen to an unlisted clip: the test
    // still owns it and deletes it below.
    EXPECT_TRUE(FrameDirtyList.empty());
    delete clip;
}

TEST_F(SceneTest, ScreenRectangleIsClippedAndEmptyWhenOffScreen)
{
    SDL_Rect out;
    ASSERT_TRUE(ClipRectToScreen(DirtyRect{-5, 230, 10, 260, nullptr}, 320, 240, out));
    EXPECT_EQ(out.x, 0);
    EXPECT_EQ(out.y, 230);
    EXPECT_EQ(out.w, 10);
    EXPECT_EQ(out.h, 10);
    // Column 320 is already past the last one, 319. The rectangle after it has equal left and
    // right edges and so counts as empty.
    EXPECT_FALSE(ClipRectToScreen(DirtyRect{320, 0, 330, 10, nullptr}, 320, 240, out));
    EXPECT_FALSE(ClipRectToScreen(DirtyRect{5, 5, 5, 9, nullptr}, 320, 240, out));
}

TEST_F(SceneTest, StampedClipBecomesBackgroundAndLeavesTheLists)
{
    LEngine scene(screen, 0, 0, 320, 240, true);
    SDL_FillRect(scene.surface, nullptr, 0);
    scene.Show();
    LClip *clip = Placed(MakeBox(6, 6, Blue), 30, 40, 0);
    clip->SetAnchor(3, 3); // the stamp ignores the anchor
    scene.AddClip(clip);
    Draw(&scene);
    scene.StampClip(clip);
    EXPECT_TRUE(scene.clips.empty());
    // The stamp covers 30 to 35 by 40 to 45, starting at the clip's plain position, while the clip
    // itself was drawn 3 pixels further up and left.
    EXPECT_TRUE(SameRgb(RgbAt(scene.surface, 30, 40), Blue));
    EXPECT_TRUE(SameRgb(RgbAt(scene.surface, 35, 45), Blue));
    EXPECT_TRUE(SameRgb(RgbAt(scene.surface, 29, 40), Colour{0, 0, 0, 255}));
    Draw(&scene);
    // Where the clip was drawn (27..33) now shows the background again.
    EXPECT_TRUE(SameRgb(RgbAt(screen, 27, 37), Colour{0, 0, 0, 255}));
    EXPECT_TRUE(SameRgb(RgbAt(screen, 31, 41), Blue));
}

// The dirty-rectangle path must leave exactly the picture a full redraw
// gives, after any mix of moves, hides, depth changes, animation, removals
// and a dialog shown and closed over the scene.
namespace {

// The clips of a scene that the test may still touch, and clips it took out
// without deleting (the test owns those until it puts them back).
struct Population {
    std::vector<LClip *> live;
    std::vector<LClip *> parked;

    ~Population()
    {
        // Live clips are left to the scene that holds them; deleting them here as well would free
        // them twice.
        for (LClip *clip : parked)
            delete clip;
    }
};

class RecordingScene : public LEngine {
public:
    using LEngine::LEngine;
    // The scene removes such a clip itself, so the pointer is dropped here before RandomChange can
    // pick it again. With people null nothing is tracked.
    void OnClipPathDone(LClip *clip, const Waypoint &waypoint) override
    {
        if (waypoint.removeWhenDone && people)
            people->live.erase(std::remove(people->live.begin(), people->live.end(), clip), people->live.end());
    }
    Population *people = nullptr;
};

int Pick(int n)
{
    return rnd::Next() % n;
}

double Between(double lo, double hi)
{
    return rnd::Uniform(lo, hi);
}

LClip *RandomClip(int areaW, int areaH)
{
    // Sizes run from 3 to 42 pixels. About a third of the clips get two or three frames, and about
    // seven in ten get varying alpha.
    const int w = 3 + Pick(40);
    const int h = 3 + Pick(40);
    const int frames = Pick(3) == 0 ? 2 + Pick(2) : 1;
    const bool alpha = Pick(10) < 7;
    const Uint8 r = static_cast<Uint8>(Pick(256));
    const Uint8 g = static_cast<Uint8>(Pick(256));
    const Uint8 b = static_cast<Uint8>(Pick(256));
    const int a0 = 20 + Pick(236);
    LClip *clip = MakeFrames(new LClip, w, h, frames, alpha, [&](int f, int x, int y) {
        // The sums wrap at 256 and depend on frame and pixel, so a wrong frame or a shifted copy
        // tends to show.
        Colour c{static_cast<Uint8>(r + 40 * f), static_cast<Uint8>(g + 3 * x), static_cast<Uint8>(b + 5 * y),
                 static_cast<Uint8>(alpha ? (a0 + 13 * x + 7 * y + 50 * f) % 256 : 255)};
        return c;
    });
    if (frames > 1) {
        clip->playState = 0;
        clip->SetDelay(20 + Pick(80));
        if (Pick(3) == 0)
            clip->SetSequence(frames == 2 ? "0,1,i,1" : "0,1,2,i,s1");
    }
    clip->SetAnchor(Pick(3) == 0 ? w / 2 : 0, Pick(3) == 0 ? h / 2 : 0);
    // The range reaches past the edges, so clips may be cut off or lie wholly outside the scene.
    clip->SetPosition(Between(-30, areaW + 10), Between(-30, areaH + 10));
    // Only seven depths, -3 to 3, make ties common, which also puts the order among equals to the
    // test.
    clip->z = Pick(7) - 3;
    return clip;
}

// One random change; the population is kept near the given size.
void RandomChange(LEngine &scene, Population &people, size_t size)
{
    std::vector<LClip *> &live = people.live;
    // With size 40 a clip is added without fail below 20, one time in three from 20 to 39, and not
    // here from 40 on. This also leaves live non-empty for the pick below.
    if (live.size() < size / 2 || (live.size() < size && Pick(3) == 0)) {
        LClip *clip = RandomClip(scene.w, scene.h);
        scene.AddClip(clip);
        live.push_back(clip);
        return;
    }
    const size_t index = static_cast<size_t>(Pick(static_cast<int>(live.size())));
    LClip *clip = live[index];
    switch (Pick(14)) {
    case 0:
    case 1:
        clip->SetPosition(clip->x + Between(-6, 6), clip->y + Between(-6, 6));
        break;
    case 2:
        clip->SetVisible(!clip->visible);
        break;
    case 3:
    case 4:
    case 5:
        clip->z = Pick(7) - 3;
        scene.MarkNeedsSort();
        break;
    case 6:
        // The entry leaves live because RemoveClip with true deletes the clip, and a later change
        // must not pick it.
        live.erase(live.begin() + static_cast<long>(index));
        scene.RemoveClip(clip, true);
        break;
    case 7:
        // The clip is only flagged and its removal is left to the scene, so the test lets go of
        // the pointer at once.
        live.erase(live.begin() + static_cast<long>(index));
        clip->removeRequest = 1;
        break;
    case 8: {
        Waypoint wp;
        wp.x = Between(-20, scene.w);
        wp.y = Between(-20, scene.h);
        wp.speed = Between(0.005, 0.08);
        // Such a clip stays in live while it travels; OnClipPathDone takes it out at the end.
        wp.removeWhenDone = Pick(4) == 0;
        clip->QueueWaypoint(wp, true, Pick(2) ? KeepDepth : Pick(7) - 3);
        scene.MarkNeedsSort();
        break;
    }
    case 9:
        clip->SetStep(clip->position + 1);
        break;
    case 10:
        // The clip returns at the end of those with equal depth, so an overlap can change although
        // nothing moved.
        scene.RemoveClip(clip, false);
        scene.AddClip(clip);
        break;
    case 11:
        clip->SetAnchor(Pick(5), Pick(5));
        break;
    case 12:
        live.erase(live.begin() + static_cast<long>(index));
        // With false the clip is not deleted, and parked owns it until case 13 hands it back to
        // the scene.
        scene.RemoveClip(clip, false);
        people.parked.push_back(clip);
        break;
    case 13:
        if (!people.parked.empty()) {
            LClip *back = people.parked.back();
            people.parked.pop_back();
            scene.AddClip(back);
            live.push_back(back);
        }
        break;
    }
}

void PaintBackground(LEngine &scene, int seed)
{
    // The colour depends on the place, so background restored from a wrong offset shows up. The
    // seed sets the dialog's pattern apart from the root's.
    Paint(scene.surface, [seed](int x, int y) {
        return Colour{static_cast<Uint8>(x * 3 + seed), static_cast<Uint8>(y * 5), static_cast<Uint8>((x ^ y) + seed),
                      255};
    });
}

} // namespace

TEST_F(SceneTest, DirtyRepaintMatchesFullRedrawPixelForPixel)
{
    rnd::Reset(2024);
    // Declared before root and therefore destroyed after it, since root keeps a pointer to it.
    Population rootPeople;
    RecordingScene root(screen, 0, 0, 320, 240, true);
    PaintBackground(root, 0);
    root.people = &rootPeople;
    root.Show();
    for (int i = 0; i < 40; ++i)
        RandomChange(root, rootPeople, 40);

    std::unique_ptr<Population> dialogPeople;
    std::unique_ptr<RecordingScene> dialog;
    // Counts rectangles smaller than the screen, not frames. The check at the end makes sure that
    // the comparison was not merely one full redraw against another.
    long dirtyFrames = 0;
    for (int frame = 0; frame < 150; ++frame) {
        SCOPED_TRACE(frame);
        if (frame == 40) {
            dialogPeople = std::make_unique<Population>();
            dialog = std::make_unique<RecordingScene>(screen, 0, 0, 150, 110, true);
            dialog->people = dialogPeople.get();
            dialog->CentreOn(nullptr);
            PaintBackground(*dialog, 90);
            dialog->Show();
            for (int i = 0; i < 15; ++i)
                RandomChange(*dialog, *dialogPeople, 12);
        }
        if (frame == 110) {
            dialog->Close(-1, 0);
            // The dialog goes before the population that its people pointer refers to.
            dialog.reset();
            dialogPeople.reset();
        }
        for (int i = 0; i < 3; ++i)
            RandomChange(root, rootPeople, 40);
        if (dialog) {
            for (int i = 0; i < 2; ++i)
                RandomChange(*dialog, *dialogPeople, 12);
            // While the dialog is open this holds at frames 51, 68, 85 and 102, and each shift is
            // at most 3 pixels per axis.
            if (frame % 17 == 0)
                dialog->SetPosition(dialog->x + Pick(7) - 3, dialog->y + Pick(7) - 3);
        }

        LEngine *current = CurrentScene;
        ASSERT_NE(current, nullptr);
        // Time advances once per frame. The full redraw below must show the same state, so it runs
        // without another Tick.
        current->Tick(20, 20);
        int count = 0;
        for (const DirtyRect &r : current->CollectFrame(count)) {
            // A dialog is drawn through its proxy in root, so root owns the rectangles even while
            // the dialog is current.
            ASSERT_EQ(r.owner, &root);
            if ((r.right - r.left) * (r.bottom - r.top) < 320 * 240)
                ++dirtyFrames;
        }
        FrameDirtyList.clear();
        // CollectFrame has painted the screen by now, so this is the incremental picture, taken
        // before the full redraw replaces it.
        const std::vector<Uint32> dirty = Snapshot(screen);

        // The whole parent chain is invalidated; with the dialog alone, stale pixels of root
        // around it could survive in both pictures and go unnoticed.
        for (LEngine *scene = current; scene; scene = scene->parent)
            scene->InvalidateAll();
        Draw(current);
        const std::vector<Uint32> full = Snapshot(screen);
        // std::mismatch is given no end for the second range, so that range must not be shorter
        // than the first.
        ASSERT_EQ(dirty.size(), full.size());
        auto mismatch = std::mismatch(dirty.begin(), dirty.end(), full.begin());
        // The index is turned back into a place on the 320 pixel wide screen: 1000 becomes x 40, y
        // 3.
        ASSERT_TRUE(mismatch.first == dirty.end())
            << "first wrong pixel at x " << (mismatch.first - dirty.begin()) % 320 << ", y "
            << (mismatch.first - dirty.begin()) / 320;
    }
    EXPECT_GT(dirtyFrames, 100);
}
