/*
 * Keeps seven colour slots with their drops and markers, and steps the tree through its phases.
 * PlaceDrop puts a drop in its slot and enters Arriving; Tick goes on to Ready once the flights
 * have ended. StartRainbow enters Collecting, from which ticks lead through Returning, where the
 * drops are deleted and their satellites kept, back to Ready. SetState does the work of entering a
 * phase, CheckPhaseOnce decides when it is over and PhaseDone picks the next. NeededColours is the
 * shared source for what is accepted and which markers pulse.
 */
#include "pieces/GameTarget.h"

#include "audio/LSound.h"
#include "base/Random.h"
#include "clips/LClip.h"
#include "pieces/Drop.h"
#include "pieces/DropTarget.h"
#include "pieces/PlayContext.h"
#include "pieces/SlotFlags.h"
#include "pieces/Tips.h"
#include "scene/LEngine.h"
#include "storage/LProperties.h"

#include <cmath>

namespace {

// Speed per pixel of distance to the centre, so that all arrive together.
constexpr double CollectSpeedPerPixel = 0.0002;
// Slower than collecting: slot 0, 60 pixels from the centre, gets 0.0018 here against 0.012 there.
constexpr double ReturnSpeedPerPixel = 0.00003;
constexpr int CollectDepth = -10;

} // namespace

const int GameTarget::SlotX[SlotCount] = {223, 232, 240, 244, 248, 250, 254};
const int GameTarget::SlotY[SlotCount] = {72, 90, 108, 124, 142, 160, 178};

GameTarget::GameTarget(LEngine *scene, PlayContext *play, bool shown)
    : scene(scene),
      play(play),
      shown(shown),
      slots(SlotCount, nullptr)
{
}

GameTarget::~GameTarget()
{
    Clear();
}

int GameTarget::SlotDistance(int c)
{
    const double dx = CentreX - SlotX[c];
    const double dy = CentreY - SlotY[c];
    // Truncated to whole pixels. Slot 0 gives sqrt(1 + 3600), so 60; slot 6 gives sqrt(900 +
    // 2116), so 54.
    return static_cast<int>(std::sqrt(dx * dx + dy * dy));
}

void GameTarget::Build()
{
    Clear();
    for (int c = 0; c < SlotCount; ++c) {
        // The marker's visibility is set by Create on the next line, which overrides the true
        // passed here.
        DropTarget *marker = new DropTarget(scene, true);
        marker->Create(c, SlotX[c], SlotY[c], shown);
        markers.push_back(marker);
    }
    state = Building;
}

void GameTarget::Clear()
{
    for (Drop *&drop : slots) {
        delete drop;
        drop = nullptr;
    }
    for (DropTarget *marker : markers) {
        marker->Release();
        delete marker;
    }
    markers.clear();
    // Satellites kept for a rain carrier that never took them (the game
    // moved on before its rainbow) go back to the pool.
    for (Satellite *satellite : satellites)
        SatellitesPool.Release(satellite);
    satellites.clear();
}

// Walks up from slot 0: free slots overwrite needA until the first drop is met, and the first free
// slot after it becomes needB. With drops in 2 and 3 the result is {1, 4}; with drops in 0 and 1
// it is {-1, 2}. An empty tree leaves needA at 6, which is why that case is replaced by AnyColour
// afterwards.
NeededPair GameTarget::NeededColours() const
{
    NeededPair need = {-1, -1};
    bool filled = false;
    for (int c = 0; c < SlotCount; ++c) {
        if (slots[c]) {
            filled = true;
        } else if (filled) {
            need.needB = c;
            break;
        } else {
            need.needA = c;
        }
    }
    if (!filled)
        need = {AnyColour, AnyColour};
    else if (need.needA == -1 && need.needB == -1)
        need = {NoColour, NoColour};
    return need;
}

bool GameTarget::Accepts(const Drop &drop) const
{
    const NeededPair need = NeededColours();
    if (need.needA == AnyColour && need.needB == AnyColour)
        return true;
    return drop.colour == need.needA || drop.colour == need.needB;
}

bool GameTarget::PlaceDrop(Drop *drop, int pause)
{
    // The range check must come first: a colour of -1 would otherwise match a side that has no
    // free slot, and -1 would be used as a slot index.
    if (!drop || drop->colour < 0 || drop->colour >= SlotCount)
        return false;
    const NeededPair need = NeededColours();
    const int preferred = (need.needA == AnyColour && need.needB == AnyColour) ? drop->colour : need.needA;
    int slot;
    if (preferred == drop->colour)
        slot = preferred;
    else if (need.needB == drop->colour)
        slot = need.needB;
    else
        return false;
    if (slots[slot])
        return false;
    // From here the tree deletes the drop, in Clear or on entering Returning, so the caller must
    // not.
    slots[slot] = drop;
    drop->SetClipsVisible(shown);
    drop->FlyToTree(SlotX[slot], SlotY[slot], pause);
    SetState(Arriving);
    return true;
}

bool GameTarget::IsFull() const
{
    for (const Drop *drop : slots)
        if (!drop)
            return false;
    return true;
}

bool GameTarget::AllArrived() const
{
    // An empty tree counts as arrived.
    for (const Drop *drop : slots)
        if (drop && drop->state == Drop::FlyingToTree)
            return false;
    return true;
}

int GameTarget::CountDrops() const
{
    int n = 0;
    for (const Drop *drop : slots)
        if (drop)
            ++n;
    return n;
}

void GameTarget::SetShown(bool v)
{
    shown = v;
    for (DropTarget *marker : markers)
        marker->SetShown(v);
    for (Drop *drop : slots)
        if (drop)
            drop->SetShown(v);
}

void GameTarget::HoverAt(int x, int y)
{
    for (Drop *drop : slots)
        if (drop && drop->clip && drop->clip->IsInside(x, y) && drop->state == Drop::Idle)
            drop->Regroup();
}

void GameTarget::ShowNeeded(bool force)
{
    if (state == Arriving || state == Ready)
        UpdateMarkers(true, force);
}

void GameTarget::CloseMarkers()
{
    for (DropTarget *marker : markers)
        marker->Fade();
}

void GameTarget::RiseAll()
{
    for (Drop *drop : slots)
        if (drop)
            drop->RiseToRainbow();
}

void GameTarget::ClearSatellites()
{
    for (Drop *drop : slots)
        if (drop)
            drop->ClearSatellites();
}

void GameTarget::StartRainbow()
{
    SetState(Collecting);
    Sound.Play(SoundCommonDrops, 2);
}

void GameTarget::CopySatellites(SatelliteList &out) const
{
    out.insert(out.end(), satellites.begin(), satellites.end());
}

void GameTarget::PointTipAt(int c, bool force)
{
    if (!play || c >= static_cast<int>(markers.size()))
        return;
    const LClip *clip = markers[c]->clip;
    if (!clip)
        return;
    const int x = static_cast<int>(clip->x) + clip->frameWidth / 2;
    const int y = static_cast<int>(clip->y) + clip->frameHeight / 2;
    play->ShowTip(TipId::PulsingCloud, x, y, force);
}

void GameTarget::UpdateMarkers(bool showTip, bool force)
{
    const NeededPair need = NeededColours();
    const int a = need.needA;
    // A missing upper side becomes 7, past the last slot, so that no slot compares as above it. A
    // missing lower side can stay -1, since no slot is below that. For drops in 2 and 3 the bounds
    // are 1 and 4: markers 1 and 4 pulse, 2 and 3 fade, 0, 5 and 6 stand still.
    const int b = need.needB == -1 ? SlotCount : need.needB;
    if (play)
        play->HideTip(TipId::PulsingCloud);

    if (a == AnyColour && b == AnyColour) {
        // Drawn even when no tip is wanted, so the call advances the random sequence in both
        // cases.
        const int n = rnd::Next() % SlotCount;
        for (DropTarget *marker : markers)
            marker->Pulse();
        if (showTip)
            PointTipAt(n, force);
        return;
    }
    // A full tree has no slot to point at; the markers keep the state they have.
    if (a == NoColour && b == NoColour)
        return;
    for (int c = 0; c < static_cast<int>(markers.size()); ++c) {
        if (c < a || c > b) {
            markers[c]->Still();
        } else if (c == a || c == b) {
            if (showTip)
                PointTipAt(c, force);
            markers[c]->Pulse();
        } else {
            markers[c]->Fade();
        }
    }
}

void GameTarget::SetState(int s)
{
    if (s == state)
        return;
    // Set before the entry work below; a request for the current phase has already returned, so
    // flights are not queued twice.
    state = s;
    switch (s) {
    case Collecting:
        if (play)
            play->ShowTip(TipId::RainbowCollected, CentreX, CentreY, false);
        for (int c = 0; c < SlotCount; ++c) {
            if (c < static_cast<int>(markers.size()))
                markers[c]->Shrink();
            Drop *drop = slots[c];
            if (!drop)
                continue;
            Waypoint w;
            w.x = CentreX;
            w.y = CentreY;
            // Speed grows with distance, so the ratio is the same for each slot: 60 / 0.012 and 54
            // / 0.0108 are both 5000. A hidden tree adds 1.0, which shortens the flight greatly.
            w.speed = SlotDistance(c) * CollectSpeedPerPixel + (shown ? 0.0 : 1.0);
            if (drop->clip)
                drop->clip->QueueWaypoint(w, true, CollectDepth);
            if (drop->mistClip)
                drop->mistClip->QueueWaypoint(w, true, CollectDepth);
        }
        // The waypoints carry a new depth for the clips, so the scene's drawing order has to be
        // worked out again.
        scene->MarkNeedsSort();
        break;
    case Returning:
        satellites.clear();
        for (int c = 0; c < SlotCount; ++c) {
            if (c < static_cast<int>(markers.size())) {
                // Must precede Move, which takes the clip's current height as the start of the
                // flight.
                markers[c]->SetPosition(CentreX, CentreY);
                markers[c]->Move(SlotX[c], SlotY[c], SlotDistance(c) * ReturnSpeedPerPixel + (shown ? 0.0 : 1.0));
            }
            Drop *drop = slots[c];
            if (!drop)
                continue;
            // The satellites are moved out before the drop is deleted, so that they outlive it in
            // the tree's list.
            drop->satellites.TakeAll(satellites);
            drop->ReleaseClips(false);
            delete drop;
            slots[c] = nullptr;
        }
        break;
    default:
        break;
    }
}

void GameTarget::PhaseDone()
{
    switch (state) {
    case Arriving:
    case Building:
        SetState(Ready);
        break;
    case Collecting:
        SetState(Returning);
        break;
    case Returning:
        // The tree is empty again, so any colour fits and the whole set pulses.
        for (DropTarget *marker : markers)
            marker->Pulse();
        SetState(Ready);
        break;
    default:
        break;
    }
}

bool GameTarget::CheckPhaseOnce()
{
    const int before = state;
    switch (state) {
    case Arriving:
        if (AllArrived()) {
            UpdateMarkers(false, false);
            PhaseDone();
        }
        break;
    case Building: {
        bool born = false;
        // Waits for the markers' own ticks to take them out of MarkerBorn; one that is still
        // appearing holds the phase.
        for (const DropTarget *marker : markers)
            born = born || marker->state == DropTarget::MarkerBorn;
        if (!born)
            PhaseDone();
        break;
    }
    case Collecting: {
        bool moving = false;
        for (const Drop *drop : slots)
            moving = moving || (drop && drop->IsMoving());
        if (!moving)
            PhaseDone();
        break;
    }
    case Returning: {
        bool moving = false;
        for (const DropTarget *marker : markers)
            moving = moving || (marker->clip && !marker->clip->waypoints.empty());
        if (!moving)
            PhaseDone();
        break;
    }
    default:
        break;
    }
    return state != before;
}

void GameTarget::Tick(int ms)
{
    // Repeats so that a phase with nothing to wait for is passed within the same tick. It ends
    // because the phases lead to Ready, which CheckPhaseOnce does not leave. The markers and drops
    // tick afterwards, so their progress is judged on the next call.
    while (CheckPhaseOnce()) {
    }
    for (DropTarget *marker : markers)
        marker->Tick();
    for (Drop *drop : slots)
        if (drop)
            drop->Tick(ms);
}

void GameTarget::Save(const std::string &prefix)
{
    SaveSlotFlags(prefix + "GameTarget.", slots);
}

bool GameTarget::Load(const std::string &prefix)
{
    // Runs before any key is read, so a failed load leaves a rebuilt tree, perhaps with some drops
    // in it, and not the former one.
    Build();
    const bool complete = LoadSlotFlags(prefix + "GameTarget.", SlotCount, [this](int c) {
        Drop *drop = new Drop(scene, play, true);
        slots[c] = drop;
        // A drop that flew in rests covered; a loaded one looks the same.
        drop->covered = true;
        drop->PlaceIdle(SlotX[c], SlotY[c], c, true);
    });
    if (!complete)
        return false;
    if (!HoldsARun()) {
        Properties.Refuse("holds tree drops that are no run of neighbouring colours");
        return false;
    }
    UpdateMarkers(false, false);
    // Assigned directly in place of Building, which Build left; the next Tick finds no drop in
    // flight and goes on to Ready.
    state = Arriving;
    return true;
}

bool GameTarget::HoldsARun() const
{
    int first = -1;
    int last = -1;
    for (int c = 0; c < SlotCount; ++c) {
        if (!slots[static_cast<size_t>(c)])
            continue;
        if (first < 0)
            first = c;
        last = c;
    }
    // A run has no gaps, so its span equals its count. Drops in 2, 3 and 4 give 3 and 3; drops in
    // 2, 3 and 5 give 4 and 3 and are refused.
    return first < 0 || last - first + 1 == CountDrops();
}
