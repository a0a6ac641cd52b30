/*
 * Drives scenes by hand, tick by tick, and checks how clips follow their waypoints and how they
 * leave a scene. The time passed to a tick is fixed, so distances and tick counts can be worked
 * out beforehand. One scene subclass records the arrivals reported to it, and one clip subclass
 * reports its own destruction. Both can run an action in the middle of a tick, which is how some
 * tests remove clips, or the scene itself, while the tick is still at work on them.
 */
#include "SceneFixture.h"

#include "scene/LClipButton.h"

#include <cmath>
#include <functional>

using namespace scenetest;

namespace {

const Colour Grey{128, 128, 128, 255};

// Keeps the tag beside the clip because the clip may be deleted before the test looks. The last
// field tells a finished path from a waypoint with more to follow.
struct Arrival {
    LClip *clip;
    int32_t tag;
    bool last;
};

// Records the arrivals it is told about and runs an optional action on them.
class WatchingScene : public LEngine {
public:
    using LEngine::LEngine;
    void OnClipWaypoint(LClip *clip, const Waypoint &waypoint) override
    {
        // The record comes first: the action may delete this scene, and after that no member may
        // be touched.
        arrivals.push_back({clip, waypoint.tag, false});
        if (onArrival)
            onArrival(clip, waypoint);
    }
    void OnClipPathDone(LClip *clip, const Waypoint &waypoint) override
    {
        arrivals.push_back({clip, waypoint.tag, true});
        if (onArrival)
            onArrival(clip, waypoint);
    }
    std::vector<Arrival> arrivals;
    std::function<void(LClip *, const Waypoint &)> onArrival;
};

// A clip that reports its destruction and counts its ticks.
class TrackedClip : public LClip {
public:
    // The flag is not owned. It may be null, but otherwise it must stay valid until the clip is
    // deleted.
    explicit TrackedClip(bool *destroyed)
        : destroyed(destroyed)
    {
    }
    ~TrackedClip() override
    {
        if (destroyed)
            *destroyed = true;
    }
    void Tick(int ms) override
    {
        ++ticks;
        LClip::Tick(ms);
    }
    void OnPathFinished(const Waypoint &waypoint) override
    {
        if (onPathFinished)
            onPathFinished(this, waypoint);
    }
    bool *destroyed;
    int ticks = 0;
    std::function<void(TrackedClip *, const Waypoint &)> onPathFinished;
};

// The caller gets a bare pointer and hands it to a scene. MakeFrames returns a plain LClip
// pointer, so its result is dropped to keep the derived type.
TrackedClip *MakeTracked(bool *destroyed, double x, double y)
{
    auto *clip = new TrackedClip(destroyed);
    MakeFrames(clip, 4, 4, 1, false, [](int, int, int) { return Grey; });
    clip->SetPosition(x, y);
    return clip;
}

// Speed is a share of the 320x240 scene per 30 ms: 0.01 means 3.2 pixels across or 2.4 down.
Waypoint Move(double x, double y, double speed, int32_t tag = 0, bool removeWhenDone = false)
{
    Waypoint wp;
    wp.x = x;
    wp.y = y;
    wp.speed = speed;
    wp.tag = tag;
    wp.removeWhenDone = removeWhenDone;
    return wp;
}

// A speed of 0 turns the waypoint into a pause: x holds its length and y counts the time spent, so
// Pause(100) has y at 40 after two 20 ms ticks.
Waypoint Pause(double ms, int32_t tag = 0)
{
    return Move(ms, 0, 0, tag);
}

// Only addresses are compared, so a clip already deleted can be looked up.
template <class List> bool Holds(const List &list, const LClip *clip)
{
    for (const auto *entry : list) {
        if (entry == clip)
            return true;
    }
    return false;
}

} // namespace

TEST_F(SceneTest, PauseOfHundredMillisecondsEndsOnTheFifthTick)
{
    WatchingScene scene(screen, 0, 0, 320, 240, true);
    LClip *clip = Placed(MakeBox(4, 4, Grey), 10.5, 20.25, 0);
    clip->QueueWaypoint(Pause(100, 7), false, KeepDepth);
    scene.AddClip(clip);
    // Four ticks bring the count to 80 of 100 ms; the fifth reaches 100 and ends the pause.
    for (int tick = 1; tick <= 4; ++tick) {
        scene.Tick(20, 20);
        ASSERT_EQ(clip->waypoints.size(), 1u) << "tick " << tick;
        EXPECT_DOUBLE_EQ(clip->waypoints.front().y, 20.0 * tick);
    }
    EXPECT_TRUE(scene.arrivals.empty());
    scene.Tick(20, 20);
    EXPECT_TRUE(clip->waypoints.empty());
    ASSERT_EQ(scene.arrivals.size(), 1u);
    EXPECT_EQ(scene.arrivals[0].tag, 7);
    EXPECT_TRUE(scene.arrivals[0].last);
    // The pause's x and y are times and must not be taken for a destination.
    EXPECT_EQ(clip->x, 10.5);
    EXPECT_EQ(clip->y, 20.25);
}

TEST_F(SceneTest, StraightDownMovesOnlyVerticallyAndEndsOnTarget)
{
    WatchingScene scene(screen, 0, 0, 320, 240, true);
    LClip *clip = Placed(MakeBox(4, 4, Grey), 100.0, 50.0, 0);
    clip->QueueWaypoint(Move(100.0, 150.0, 0.01), false, KeepDepth);
    scene.AddClip(clip);
    double lastY = clip->y;
    int ticks = 0;
    while (!clip->waypoints.empty() && ticks < 200) {
        scene.Tick(20, 20);
        ++ticks;
        // The cast truncates, so 99.999 would fail here: x may stray a little above 100 but not
        // below.
        EXPECT_EQ(static_cast<int>(clip->x), 100) << "tick " << ticks;
        EXPECT_LT(std::fabs(clip->x - 100.0), 0.01) << "tick " << ticks;
        EXPECT_GT(clip->y, lastY) << "tick " << ticks;
        lastY = clip->y;
    }
    // 0.01 of 240 pixels per 30 ms is 1.6 pixels per 20 ms tick: 63 ticks.
    EXPECT_EQ(ticks, 63);
    // After 62 ticks the clip has covered 99.2 pixels. The 63rd step would pass the target, so
    // arrival has to set the exact coordinates.
    EXPECT_EQ(clip->x, 100.0);
    EXPECT_EQ(clip->y, 150.0);
}

TEST_F(SceneTest, OvershootLandsOnTheWaypointAndTheNextStartsNextTick)
{
    WatchingScene scene(screen, 0, 0, 320, 240, true);
    LClip *clip = Placed(MakeBox(4, 4, Grey), 10.0, 10.0, 0);
    // The target is 5 pixels away (3 across, 4 down), while speed 0.1 gives at least 16 pixels in
    // 20 ms.
    clip->QueueWaypoint(Move(13.0, 14.0, 0.1, 1), false, KeepDepth);
    clip->QueueWaypoint(Move(200.0, 14.0, 0.01, 2), false, KeepDepth);
    scene.AddClip(clip);

    scene.Tick(20, 20);
    // The step ends here; what is left of it is not carried on towards the second waypoint.
    EXPECT_EQ(clip->x, 13.0);
    EXPECT_EQ(clip->y, 14.0);
    ASSERT_EQ(scene.arrivals.size(), 1u);
    EXPECT_EQ(scene.arrivals[0].tag, 1);
    EXPECT_FALSE(scene.arrivals[0].last);
    ASSERT_EQ(clip->waypoints.size(), 1u);

    scene.Tick(20, 20);
    // 0.01 of 320 pixels per 30 ms, for 20 ms.
    EXPECT_NEAR(clip->x, 13.0 + 320 * 0.01 * 20 / 30, 1e-6);
    EXPECT_NEAR(clip->y, 14.0, 0.01);
}

TEST_F(SceneTest, ElapsedTimeIsCappedAtFiveTimeUnits)
{
    LEngine scene(screen, 0, 0, 320, 240, true);
    auto *mover = new LMovingClip;
    MakeFrames(mover, 4, 4, 1, false, [](int, int, int) { return Grey; });
    mover->SetPosition(0, 0);
    mover->vx = 0.01;
    mover->vy = 0.0;
    scene.AddMover(mover);
    scene.Tick(30, 30);
    EXPECT_NEAR(mover->x, 3.2, 1e-9);
    // 1000 ms counts as 5 units of 30 ms, so the clip moves 5 * 3.2 = 16 pixels instead of about
    // 107.
    scene.Tick(1000, 1000);
    EXPECT_NEAR(mover->x, 3.2 + 16.0, 1e-9);
}

TEST_F(SceneTest, RemoveWhenDoneDeletesTheClipAndClearsEveryList)
{
    WatchingScene scene(screen, 0, 0, 320, 240, true);
    bool destroyed = false;
    auto *button = new LClipButton;
    MakeFrames(button, 4, 4, 3, false, [](int, int, int) { return Grey; });
    button->SetPosition(10, 10);
    button->QueueWaypoint(Move(12, 10, 0.1, 3, true), false, KeepDepth);
    scene.AddControl(button);
    TrackedClip *clip = MakeTracked(&destroyed, 20, 20);
    clip->QueueWaypoint(Move(20, 22, 0.1, 4, true), false, KeepDepth);
    scene.AddMover(clip);

    scene.Tick(20, 20);
    EXPECT_TRUE(destroyed);
    EXPECT_TRUE(scene.clips.empty());
    EXPECT_TRUE(scene.controls.empty());
    EXPECT_TRUE(scene.movers.empty());
    // Both clips are deleted by now, so the recorded pointers are stale and only the flags are
    // read.
    ASSERT_EQ(scene.arrivals.size(), 2u);
    EXPECT_TRUE(scene.arrivals[0].last && scene.arrivals[1].last);
}

TEST_F(SceneTest, DeletedClipsNeverStayInMoversOrControls)
{
    struct Case {
        const char *name;
        std::function<void(LEngine &, LClip *)> remove;
    };
    const std::vector<Case> cases = {
        {"remove request",
         [](LEngine &scene, LClip *clip) {
             clip->removeRequest = 1;
             scene.Tick(20, 20);
         }},
        {"RemoveClip with delete", [](LEngine &scene, LClip *clip) { scene.RemoveClip(clip, true); }},
        {"RemoveAllClips", [](LEngine &scene, LClip *) { scene.RemoveAllClips(true); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LEngine scene(screen, 0, 0, 320, 240, true);
        bool moverGone = false;
        TrackedClip *mover = MakeTracked(&moverGone, 5, 5);
        scene.AddMover(mover);
        auto *control = new LClipButton;
        MakeFrames(control, 4, 4, 3, false, [](int, int, int) { return Grey; });
        scene.AddControl(control);
        // Both kinds in one list as well, to catch a double delete.
        scene.AddControl(control);

        c.remove(scene, mover);
        EXPECT_TRUE(moverGone);
        EXPECT_FALSE(Holds(scene.movers, mover));
        EXPECT_FALSE(Holds(scene.clips, mover));
        // RemoveAllClips runs a second time here. Its lambda ignores the clip it is given, so it
        // does not matter whether the control still exists.
        c.remove(scene, control);
        EXPECT_FALSE(Holds(scene.controls, control));
        EXPECT_FALSE(Holds(scene.clips, control));
    }
}

TEST_F(SceneTest, ClipRemovedByArrivalCallbackIsDeletedOnceAndNotTicked)
{
    WatchingScene scene(screen, 0, 0, 320, 240, true);
    bool destroyed = false;
    TrackedClip *clip = MakeTracked(&destroyed, 0, 0);
    // The waypoint asks for removal as well, so two requests meet on one clip and must lead to a
    // single delete.
    clip->QueueWaypoint(Move(1, 0, 0.1, 0, true), false, KeepDepth);
    bool nextDestroyed = false;
    TrackedClip *next = MakeTracked(&nextDestroyed, 50, 0);
    scene.AddClip(clip);
    scene.AddClip(next);
    // The callback deletes the arriving clip and the one after it.
    scene.onArrival = [&](LClip *arrived, const Waypoint &) {
        // RemoveClip is asked to delete, yet the object must last until the tick has finished
        // walking the clips.
        scene.RemoveClip(arrived, true);
        scene.RemoveClip(next, true);
        EXPECT_FALSE(destroyed) << "deleted inside the walk";
    };
    scene.Tick(20, 20);
    EXPECT_TRUE(destroyed);
    EXPECT_TRUE(nextDestroyed);
    EXPECT_TRUE(scene.clips.empty());
}

TEST_F(SceneTest, ClipThatRemovesItselfOnArrivalSurvivesUntilItsCallReturns)
{
    WatchingScene scene(screen, 0, 0, 320, 240, true);
    bool destroyed = false;
    // Starts true so that the test fails if the callback does not run.
    bool destroyedDuringCall = true;
    TrackedClip *clip = MakeTracked(&destroyed, 0, 0);
    clip->QueueWaypoint(Pause(20), false, KeepDepth);
    // The clip's own hook runs before the scene would be told of the finished path.
    clip->onPathFinished = [&](TrackedClip *self, const Waypoint &) {
        scene.RemoveClip(self, true);
        destroyedDuringCall = destroyed;
        self->userValue = 1; // still a live object
    };
    scene.AddClip(clip);
    scene.Tick(20, 20);
    EXPECT_FALSE(destroyedDuringCall);
    EXPECT_TRUE(destroyed);
    EXPECT_TRUE(scene.arrivals.empty()) << "the scene is not told about a clip already gone";
}

TEST_F(SceneTest, TickMovesThisSceneAndEveryOneBelow)
{
    LEngine root(screen, 0, 0, 320, 240, true);
    root.Show();
    LClip *below = Placed(MakeBox(4, 4, Grey), 0, 0, 0);
    below->QueueWaypoint(Pause(40), false, KeepDepth);
    root.AddClip(below);
    LEngine dialog(screen, 0, 0, 100, 100, true);
    dialog.Show();
    LClip *above = Placed(MakeBox(4, 4, Grey), 0, 0, 0);
    above->QueueWaypoint(Pause(40), false, KeepDepth);
    dialog.AddClip(above);
    // The dialog is the current scene, and its tick must reach the root beneath it too. After 20
    // ms the 40 ms pauses are still queued, so front() is valid.
    CurrentScene->Tick(20, 20);
    EXPECT_EQ(below->waypoints.front().y, 20.0);
    EXPECT_EQ(above->waypoints.front().y, 20.0);
    // The dialog is destroyed before the root, so it first gives up its place as current scene.
    dialog.Close(-2, 0);
}

TEST_F(SceneTest, SceneDeletedByItsOwnCallbackEndsTheTickSafely)
{
    LEngine root(screen, 0, 0, 320, 240, true);
    root.Show();
    auto *dialog = new WatchingScene(screen, 0, 0, 100, 100, true);
    dialog->Show();
    bool destroyed = false;
    TrackedClip *clip = MakeTracked(&destroyed, 0, 0);
    clip->QueueWaypoint(Pause(20), false, KeepDepth);
    dialog->AddClip(clip);
    // A second clip waits behind the first, so the tick would walk on into a deleted scene if it
    // did not stop.
    TrackedClip *later = MakeTracked(nullptr, 0, 0);
    dialog->AddClip(later);
    // This function is stored in the dialog, so the delete destroys it while it runs; nothing may
    // follow the delete.
    dialog->onArrival = [dialog](LClip *, const Waypoint &) {
        dialog->Close(-1, 0);
        delete dialog;
    };
    CurrentScene->Tick(20, 20);
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(CurrentScene, &root);
}
