/*
 * Exercises scenes stacked as dialogs on one shared screen, checking both the bookkeeping and the
 * pixels. Show makes a scene current, and Close hands CurrentScene back to the parent, which is
 * told through OnChildClosed. A dialog over another scene has no target of its own and appears
 * through a proxy clip in the bottom scene's list, so drawing and stacking follow that list.
 */
#include "SceneFixture.h"

#include <algorithm>
#include <memory>

using namespace scenetest;

namespace {

const Colour Black{0, 0, 0, 255};
const Colour Yellow{255, 255, 0, 255};
const Colour Cyan{0, 255, 255, 255};
const Colour Magenta{255, 0, 255, 255};

struct Closing {
    LEngine *child;
    int result;
    int detail;
};

// Records closings in call order, so a test can tell which scene was notified and how often.
class ParentScene : public LEngine {
public:
    using LEngine::LEngine;
    void OnChildClosed(LEngine *child, int result, int detail) override { closed.push_back({child, result, detail}); }
    std::vector<Closing> closed;
};

bool InList(const LEngine &scene, const LClip *clip)
{
    // Compares addresses without reading through clip, so it also works for a proxy that has
    // already been taken away.
    return std::find(scene.clips.begin(), scene.clips.end(), clip) != scene.clips.end();
}

} // namespace

TEST_F(SceneTest, DialogsDrawThroughProxiesAtTheSameDepthLaterOnTop)
{
    ParentScene main(screen, 0, 0, 320, 240, true);
    SDL_FillRect(main.surface, nullptr, 0);
    main.Show();
    EXPECT_EQ(CurrentScene, &main);
    EXPECT_EQ(main.proxy, nullptr);
    EXPECT_EQ(main.target, screen);

    ParentScene first(screen, 0, 0, 100, 80, true);
    first.SetPosition(40, 30);
    Paint(first.surface, [](int, int) { return Yellow; });
    first.Show();
    EXPECT_EQ(CurrentScene, &first);
    EXPECT_EQ(first.parent, &main);
    EXPECT_EQ(first.target, nullptr);
    ASSERT_NE(first.proxy, nullptr);
    EXPECT_EQ(first.proxy->z, -1000001);
    EXPECT_TRUE(InList(main, first.proxy));

    // This dialog covers x 100 to 159 and y 80 to 129, the first one 40 to 139 and 30 to 109, so
    // (120, 90) lies in both and (150, 120) only here.
    LEngine second(screen, 0, 0, 60, 50, true);
    second.SetPosition(100, 80);
    Paint(second.surface, [](int, int) { return Cyan; });
    second.Show();
    ASSERT_NE(second.proxy, nullptr);
    // Equal depth leaves the order of appending to decide, so the later proxy has to be last in
    // the list.
    EXPECT_EQ(second.proxy->z, -1000001);
    EXPECT_TRUE(InList(main, second.proxy));
    EXPECT_EQ(main.clips.back(), second.proxy);

    Draw(CurrentScene);
    EXPECT_TRUE(SameRgb(RgbAt(screen, 45, 35), Yellow));
    EXPECT_TRUE(SameRgb(RgbAt(screen, 120, 90), Cyan)) << "the later dialog covers the earlier one";
    EXPECT_TRUE(SameRgb(RgbAt(screen, 150, 120), Cyan));
    EXPECT_TRUE(SameRgb(RgbAt(screen, 170, 120), Black));
    EXPECT_TRUE(SameRgb(RgbAt(screen, 10, 10), Black));

    // A clip moving in the upper dialog shows at its place on the screen.
    LClip *dot = Placed(MakeBox(5, 5, Magenta), 10, 10, 0);
    // The position counts from the dialog's corner: 10, 10 inside a dialog at 100, 80 gives 110,
    // 90 on the screen.
    second.AddClip(dot);
    Draw(CurrentScene);
    EXPECT_TRUE(SameRgb(RgbAt(screen, 112, 92), Magenta));
    dot->SetPosition(30, 20);
    Draw(CurrentScene);
    EXPECT_TRUE(SameRgb(RgbAt(screen, 112, 92), Cyan));
    EXPECT_TRUE(SameRgb(RgbAt(screen, 132, 102), Magenta));

    // Close resets second.proxy, so the address is kept for the search in the list.
    LClip *secondProxy = second.proxy;
    second.Close(-1, 5);
    EXPECT_EQ(CurrentScene, &first);
    EXPECT_EQ(second.proxy, nullptr);
    EXPECT_FALSE(InList(main, secondProxy));
    ASSERT_EQ(first.closed.size(), 1u);
    EXPECT_EQ(first.closed[0].child, &second);
    EXPECT_EQ(first.closed[0].result, -1);
    EXPECT_EQ(first.closed[0].detail, 5);
    Draw(CurrentScene);
    EXPECT_TRUE(SameRgb(RgbAt(screen, 120, 90), Yellow));
    EXPECT_TRUE(SameRgb(RgbAt(screen, 150, 120), Black));

    first.Close(-2, 0);
    EXPECT_EQ(CurrentScene, &main);
    ASSERT_EQ(main.closed.size(), 1u);
    EXPECT_EQ(main.closed[0].result, -2);
    EXPECT_TRUE(main.clips.empty());
    Draw(CurrentScene);
    EXPECT_TRUE(SameRgb(RgbAt(screen, 45, 35), Black));

    main.Close(-1, 0);
    EXPECT_EQ(CurrentScene, nullptr);
    EXPECT_TRUE(main.closed.size() == 1u);
}

TEST_F(SceneTest, ShowIgnoresTheSceneAlreadyShown)
{
    LEngine main(screen, 0, 0, 320, 240, true);
    main.Show();
    main.Show();
    EXPECT_EQ(CurrentScene, &main);
    EXPECT_EQ(main.parent, nullptr);
    EXPECT_EQ(main.flipState, 1);
}

// Deleting the current scene without closing it leaves no current scene
// rather than a dangling one.
TEST_F(SceneTest, DeletingTheCurrentSceneLeavesNone)
{
    LEngine main(screen, 0, 0, 320, 240, true);
    main.Show();
    auto dialog = std::make_unique<LEngine>(screen, 0, 0, 50, 40, false);
    dialog->Show();
    ASSERT_EQ(CurrentScene, dialog.get());
    // Unlike Close, destruction does not hand over to main, although main is still alive.
    dialog.reset();
    EXPECT_EQ(CurrentScene, nullptr);
}

TEST_F(SceneTest, CloseFreesTheSurfaceUnlessKeptAndShowMakesANewOne)
{
    LEngine main(screen, 0, 0, 320, 240, true);
    main.Show();
    LEngine dialog(screen, 0, 0, 50, 40, false);
    dialog.Show();
    ASSERT_NE(dialog.surface, nullptr);
    // The dialog was built with false as its last argument, so Close frees its surface and the
    // next Show has to make another.
    dialog.Close(-1, 0);
    EXPECT_EQ(dialog.surface, nullptr);
    EXPECT_NE(main.surface, nullptr);
    dialog.Show();
    ASSERT_NE(dialog.surface, nullptr);
    EXPECT_EQ(dialog.surface->w, 50);
    dialog.Close(-1, 0);
}

TEST_F(SceneTest, CentreOnPlacesTheSceneInTheMiddleAndNeverLeftOfZero)
{
    LEngine dialog(screen, 0, 0, 101, 60, true);
    dialog.CentreOn(nullptr);
    // Half of 320 - 101 is 109.5, and the fraction is dropped.
    EXPECT_EQ(dialog.x, 109);
    EXPECT_EQ(dialog.y, 90);
    SDL_Rect small = {10, 20, 50, 40};
    dialog.CentreOn(&small);
    // 10 + (50 - 101) / 2 is negative and is raised to 0, while 20 + (40 - 60) / 2 gives 10.
    EXPECT_EQ(dialog.x, 0);
    EXPECT_EQ(dialog.y, 10);
}
