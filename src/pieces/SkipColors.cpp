/*
 * Holds up to one drop per colour and turns them around a small circle. A slot's index is its
 * colour; turning changes only rotation, which SlotPoint adds to find the place on screen. Put
 * starts a flight and sets Filling, and Tick then carries the ring through TurnStart and Turning
 * back to Idle as its drops come to rest. Take hands a drop out and refills its slot in the same
 * call.
 */
#include "pieces/SkipColors.h"

#include "base/Random.h"
#include "base/StartupTables.h"
#include "clips/LClip.h"
#include "pieces/Drop.h"
#include "pieces/SlotFlags.h"
#include "storage/LProperties.h"

namespace {

// Where a drop stands when its clip is gone.
constexpr int NoPoint = -100000;

bool IsColour(int colour)
{
    return colour >= 0 && colour < SkipColors::SlotCount;
}

} // namespace

SkipColors::SkipColors(LEngine *scene, PlayContext *play, bool shown)
    : scene(scene),
      play(play),
      shown(shown),
      slots(SlotCount, nullptr)
{
    Reset();
}

SkipColors::~SkipColors()
{
    for (Drop *&drop : slots) {
        delete drop;
        drop = nullptr;
    }
}

void SkipColors::Reset()
{
    rotation = stepsLeft = direction = 0;
    for (Drop *&drop : slots) {
        delete drop;
        drop = nullptr;
    }
    state = Idle;
}

void SkipColors::SlotPoint(int colour, int &x, int &y) const
{
    // Colour 5 at rotation 4 stands on point 9 % 7 = 2.
    const IntPoint &p = ColourRingPoints[(colour + rotation) % SlotCount];
    x = p.x;
    y = p.y;
}

Drop *SkipColors::Put(int colour, int x, int y)
{
    if (!IsColour(colour))
        return nullptr;
    // A colour already held keeps its drop, and the launch point is ignored. The ring still owns
    // whatever it returns.
    if (slots[colour])
        return slots[colour];
    Drop *drop = new Drop(scene, play, true);
    drop->ringLook = true;
    slots[colour] = drop;
    int tx, ty;
    SlotPoint(colour, tx, ty);
    drop->Launch(colour, x, y, tx, ty, shown, false, 0);
    // Makes Tick start a turn once every drop is at rest.
    state = Filling;
    return drop;
}

Drop *SkipColors::Take(int colour, int pause)
{
    if (!IsColour(colour) || !slots[colour])
        return nullptr;
    Drop *given = slots[colour];
    // Read before the replacement is launched, which starts from where the given drop stands.
    int fromX = NoPoint, fromY = NoPoint;
    if (given->clip)
        given->GetPoint(fromX, fromY);
    int sx, sy;
    SlotPoint(colour, sx, sy);
    Drop *replacement = new Drop(scene, play, true);
    replacement->ringLook = true;
    slots[colour] = replacement;
    // The target lies halfway between the slot's point and the centre: 100 and 140 give 120. The
    // state is left alone, so a replacement does not itself start a turn.
    replacement->Launch(colour, fromX, fromY, (sx + CentreX) / 2, (sy + CentreY) / 2, shown, true, pause);
    // The drop leaves the ring as a drop of the field's size.
    given->ringLook = false;
    if (given->clip)
        given->RefreshIdleLook(true);
    // The slot already points to the replacement, so the caller is now the owner.
    return given;
}

void SkipColors::StartTurning()
{
    // A turn waiting to begin keeps its draw; in other states a new one or two steps and a
    // direction are drawn.
    if (state == TurnStart)
        return;
    state = TurnStart;
    stepsLeft = 1 + rnd::Next() % 2;
    direction = rnd::Next() % 2;
}

void SkipColors::HoverAt(int x, int y)
{
    for (Drop *drop : slots)
        if (drop && drop->clip && drop->clip->IsInside(x, y) && drop->state == Drop::Idle)
            drop->Regroup();
}

int SkipColors::CountDrops() const
{
    int n = 0;
    for (const Drop *drop : slots)
        if (drop)
            ++n;
    return n;
}

std::vector<int> SkipColors::HeldColours() const
{
    std::vector<int> held;
    for (int c = 0; c < SlotCount; ++c)
        if (slots[c])
            held.push_back(c);
    return held;
}

void SkipColors::ClearSatellites()
{
    for (Drop *drop : slots)
        if (drop)
            drop->ClearSatellites();
}

// Settled after a flight, or Idle as loaded from a saved game: either way
// the drop stands still on its point and may turn with the ring.
bool SkipColors::AllAtRest() const
{
    for (const Drop *drop : slots)
        if (drop && drop->state != Drop::Settled && drop->state != Drop::Idle)
            return false;
    return true;
}

void SkipColors::TurnStep()
{
    state = Turning;
    if (!AllAtRest())
        return;
    // Adding SlotCount - 1 steps backward without going negative: 0 becomes 6.
    rotation = (rotation + (direction == 1 ? 1 : SlotCount - 1)) % SlotCount;
    for (int c = 0; c < SlotCount; ++c) {
        if (!slots[c])
            continue;
        int x, y;
        SlotPoint(c, x, y);
        slots[c]->Park(x, y);
    }
}

void SkipColors::AdvanceTurn()
{
    switch (state) {
    case Filling:
        StartTurning();
        break;
    case TurnStart:
        TurnStep();
        break;
    case Turning:
        // TurnStart has already made the first step. With stepsLeft at 2, the first pass here
        // makes the second step and the next one goes Idle.
        if (--stepsLeft <= 0)
            state = Idle;
        else
            TurnStep();
        break;
    default:
        break;
    }
}

bool SkipColors::CheckTurnOnce()
{
    const int before = state;
    switch (state) {
    case Filling:
    case Turning:
        if (AllAtRest())
            AdvanceTurn();
        break;
    case TurnStart:
        AdvanceTurn();
        break;
    default:
        break;
    }
    // A further step leaves the state at Turning and so returns false, which ends the loop in
    // Tick.
    return state != before;
}

void SkipColors::Tick(int ms)
{
    // Drops move first, so an arrival in this tick can start the turn at once.
    for (Drop *drop : slots)
        if (drop)
            drop->Tick(ms);
    while (CheckTurnOnce()) {
    }
}

void SkipColors::Save(const std::string &prefix)
{
    // Only the held colours are stored, not the rotation or a turn under way.
    SaveSlotFlags(prefix + "SkipColors.", slots);
}

bool SkipColors::Load(const std::string &prefix)
{
    // Also zeroes rotation, so SlotPoint yields unrotated points below.
    Reset();
    const bool complete = LoadSlotFlags(prefix + "SkipColors.", SlotCount, [this](int c) {
        int x, y;
        SlotPoint(c, x, y);
        Drop *drop = new Drop(scene, play, true);
        drop->ringLook = true;
        drop->PlaceIdle(x, y, c, true);
        slots[c] = drop;
    });
    if (!complete)
        return false;
    state = Idle;
    return true;
}
