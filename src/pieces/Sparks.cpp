/*
 * Runs a fixed set of spark clips that are reused rather than created per burst; an invisible clip
 * marks a free record. Spawn takes records through Acquire and gives them speed and an end step,
 * and Tick moves them until they reach that step or leave the top. A chained spark then throws
 * smaller groups of unchained ones, which end the chain. Changes to the set raise needsSort, and
 * Tick sorts by time after its loop.
 */
#include "pieces/Sparks.h"

#include "base/Random.h"
#include "pieces/BallPool.h"
#include "scene/LEngine.h"

#include <algorithm>

namespace {

constexpr int ShadeCount = 14;
constexpr int SizesPerShade = 6;
constexpr int SparkDepth = -100; // in front of everything on the play screen

} // namespace

Sparks::~Sparks()
{
    // The owner goes before its scene, so the scene still holds the clips.
    ReleaseAll();
}

void Sparks::Init(LEngine *newScene, int n)
{
    InitBallPool(*this, newScene, n, [this](LClip *clip) {
        Spark spark;
        spark.clip = clip;
        list.push_back(spark);
    });
    needsSort = true;
}

void Sparks::ReleaseAll()
{
    for (Spark &spark : list) {
        // The clip leaves the scene before it is deleted, so the scene is not left with a dangling
        // pointer.
        if (scene)
            scene->RemoveClip(spark.clip, false);
        delete spark.clip;
    }
    list.clear();
    shown = 0;
    active = false;
}

void Sparks::HideAll()
{
    if (!active)
        return;
    for (Spark &spark : list) {
        if (scene)
            scene->RemoveClip(spark.clip, false);
        spark.clip->SetVisible(false);
        spark.time = 0;
    }
    shown = 0;
    needsSort = true;
}

Spark *Sparks::Acquire(uint32_t parentTime)
{
    if (!active || list.empty())
        return nullptr;
    // Released records have time 0, so sorting brings them to the front, where the search below
    // begins.
    needsSort = true;
    Spark *taken = nullptr;
    for (Spark &spark : list) {
        if (!spark.clip->visible) {
            taken = &spark;
            break;
        }
    }
    if (taken) {
        taken->clip->SetVisible(true);
        ++shown;
        if (scene)
            scene->AddClip(taken->clip);
    } else {
        // Every spark is in use: the newest one is taken over as it is.
        taken = &list.back();
    }
    taken->vx = taken->vy = 0;
    // Zero asks for a new stamp; a spark thrown by another shares its parent's, so the sort keeps
    // them together.
    if (parentTime == 0)
        taken->time = ++clock;
    else
        taken->time = parentTime;
    return taken;
}

void Sparks::Release(Spark &spark)
{
    if (!active)
        return;
    needsSort = true;
    if (scene)
        scene->RemoveClip(spark.clip, false);
    // Tested before hiding, so releasing a record twice does not lower the count twice.
    if (spark.clip->visible)
        --shown;
    spark.clip->SetVisible(false);
    spark.time = 0;
}

void Sparks::Spawn(int shade, int x, int y, uint32_t parentTime, bool chained, int n)
{
    // For n = 9 the spread is 0 to 2 and the count 7 to 11; n = 3 always gives 3. Below 3 the
    // modulo would divide by zero.
    const int spread = n / 3 != 0 ? rnd::Next() % (n / 3) : 0;
    const int count = (rnd::Next() & 1) ? n + spread : n - spread;
    for (int i = 0; i < count; ++i) {
        Spark *spark = Acquire(parentTime);
        if (!spark)
            continue;
        LClip &clip = *spark->clip;
        spark->shade = shade;
        clip.SetPosition(x, y);
        clip.z = SparkDepth;
        const int steps = clip.StepCount();
        clip.SetStep(shade * steps / ShadeCount + (chained ? SizesPerShade - 1 : 0));
        // With 84 steps, a chained spark of shade 0 starts at 5 and ends at -1, wrapped to 83; an
        // unchained one of shade 13 runs from 78 to 84, wrapped to 0.
        int end = clip.position + (chained ? -SizesPerShade : SizesPerShade);
        if (end < 0)
            end += steps;
        else if (end >= steps)
            end -= steps;
        spark->endStep = end;
        clip.SetDelay(100 + rnd::Next() % 101);
        clip.playState = chained ? 1 : 0;
        spark->vx = rnd::Uniform(-0.6, 0.6);
        spark->vy = rnd::Uniform(0, 0.6);
    }
    if (scene)
        scene->MarkNeedsSort();
}

void Sparks::Tick()
{
    // A pending sort must still run when nothing is shown.
    if (shown == 0 && !needsSort)
        return;
    // Indexes stay valid: throwing groups only reuses records.
    for (size_t i = 0; i < list.size(); ++i) {
        if (!list[i].clip->visible)
            continue;
        LClip &clip = *list[i].clip;
        // The starting vy of up to 0.6 is used up within about 30 ticks, so a spark sinks a little
        // and then rises.
        list[i].vy -= 0.02;
        clip.SetPosition(clip.x + list[i].vx, clip.y + list[i].vy);
        if (clip.y < 0) {
            Release(list[i]);
            continue;
        }
        if (clip.position != list[i].endStep)
            continue;
        if (clip.playState == 1) {
            const int groups = 1 + rnd::Next() % 3;
            for (int g = 0; g < groups; ++g) {
                int shade = list[i].shade + ((rnd::Next() & 1) ? 1 : -1);
                if (shade < 0)
                    shade += ShadeCount;
                Spawn(shade, static_cast<int>(clip.x), static_cast<int>(clip.y), list[i].time, false, 3);
            }
        }
        // Comes after the throw, because it zeroes the time the new sparks inherit.
        Release(list[i]);
    }
    // Sorting inside the loop would move records under its index.
    if (needsSort) {
        std::stable_sort(list.begin(), list.end(), [](const Spark &a, const Spark &b) { return a.time < b.time; });
        needsSort = false;
    }
}

int Sparks::LiveCount() const
{
    return static_cast<int>(
        std::count_if(list.begin(), list.end(), [](const Spark &s) { return s.clip->visible != 0; }));
}
