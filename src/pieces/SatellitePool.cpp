/*
 * Lends satellite records, each with its clip, and takes them back for reuse. Acquire puts a free
 * record's clip into the scene and Release takes it out again. A record still lent when ReleaseAll
 * empties the pool moves to the orphans list and is deleted by its own later Release, so holders
 * can let go in any order.
 */
#include "pieces/SatellitePool.h"

#include "pieces/BallPool.h"
#include "scene/LEngine.h"

#include <algorithm>

SatellitePool SatellitesPool;
int MaxSatellites = 3;

SatellitePool::~SatellitePool()
{
    // Lent clips belong to the scene's draw list, which may be gone by now.
    for (Satellite *record : records) {
        if (!record->lent)
            delete record->clip;
        delete record;
    }
    for (Satellite *record : orphans)
        delete record;
}

void SatellitePool::Init(LEngine *newScene, int n)
{
    InitBallPool(*this, newScene, n, [this](LClip *clip) {
        clip->playState = 2;
        Satellite *record = new Satellite;
        record->clip = clip;
        records.push_back(record);
    });
}

void SatellitePool::ReleaseAll()
{
    for (Satellite *record : records) {
        if (record->lent) {
            // A swarm still holds it: it is deleted when that swarm lets go.
            record->orphan = true;
            orphans.push_back(record);
        } else {
            delete record->clip;
            delete record;
        }
    }
    records.clear();
    active = false;
}

Satellite *SatellitePool::Acquire()
{
    // Null here, or when the whole pool is lent, is a normal result that callers must handle.
    if (!active)
        return nullptr;
    for (Satellite *record : records) {
        if (record->lent)
            continue;
        record->lent = true;
        record->clip->SetVisible(true);
        record->clip->playState = 2;
        if (scene)
            scene->AddClip(record->clip);
        return record;
    }
    return nullptr;
}

void SatellitePool::Release(Satellite *satellite)
{
    if (!satellite)
        return;
    // Checked before active, which ReleaseAll has cleared: otherwise an orphan's Release would
    // return early and leave it undeleted.
    if (satellite->orphan) {
        auto it = std::find(orphans.begin(), orphans.end(), satellite);
        if (it == orphans.end())
            return;
        orphans.erase(it);
        if (scene)
            scene->RemoveClip(satellite->clip, false);
        delete satellite->clip;
        delete satellite;
        return;
    }
    // A second Release of a pooled record stops here, as lent is already false.
    if (!active || !satellite->lent)
        return;
    if (scene)
        scene->RemoveClip(satellite->clip, false);
    satellite->clip->SetVisible(false);
    satellite->lent = false;
}

void SatellitePool::SetUp(LEngine *newScene, int speed)
{
    // Speed 0 pairs the higher limit with the full pool; other speeds get 1 and the fast pool.
    MaxSatellites = speed == 0 ? 3 : 1;
    Init(newScene, speed == 0 ? SatellitePoolFull : SatellitePoolFast);
}

int SatellitePool::LentCount() const
{
    return static_cast<int>(std::count_if(records.begin(), records.end(), [](const Satellite *s) { return s->lent; }));
}
