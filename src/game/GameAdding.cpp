// Adding drops: the waves from the cloud (after a tap, a bonus, a rainbow
// or a removed column), the initial drops of a level and the single drop of
// a needed colour; one drop per firing of CounterAddDrop, at once when
// hidden.

#include "game/Game.h"

#include "audio/LSound.h"
#include "base/Random.h"
#include "clips/LClip.h"
#include "game/LevelTable.h"
#include "pieces/BonusTable.h"
#include "pieces/Drop.h"

namespace {

// A needed colour to force: -1 (no slot on that side) takes the other one.
int ChooseNeeded(const NeededPair &need)
{
    const int a = need.needA == -1 ? need.needB : need.needA;
    const int b = need.needB == -1 ? need.needA : need.needB;
    return rnd::Next() % 2 == 1 ? a : b;
}

} // namespace

void Game::EnterBeginDrops()
{
    const LevelRow &level = rules.Level();
    for (const BonusRow &bonus : BonusTable)
        rules.BonusCounter(bonus).Set(level.Period(bonus.rate), true);
    const int drops = rules.TakeBeginDrops();
    PlaySound(SoundNull);
    PlaySound(SoundLight2);
    BeginWave(drops);
}

void Game::AddDropsFromCloud(int n)
{
    if (!Enter(ADD_DROPS_CLOUD))
        return;
    BeginWave(n);
}

// The field's overflow flag is cleared with it: a level is lost only by
// the wave that found no room, not by an earlier refill that overflowed
// (after a rainbow or a removed column, which play goes on from).
void Game::BeginWave(int n)
{
    PlayCounters &counters = rules.Counters();
    if (cloudHint)
        cloudHint->SetVisible(false);
    counters.CounterAddDrop.Set(100, true);
    counters.CounterNumberAddDrop.Set(n, false);
    field.full = false;
}

void Game::StepAddNeeded(int ms)
{
    PlayCounters &counters = rules.Counters();
    if (!counters.CounterAddDrop.Advance(ms) && shown)
        return;
    if (counters.CounterNumberAddDrop.Stoped) {
        Finish();
        return;
    }
    const int colour = ChooseNeeded(tree.NeededColours());
    if (!field.AddDropOfColour(CloudY(), 1, colour)) {
        Finish();
        return;
    }
    counters.CounterNumberAddDrop.Advance(1);
    RefreshNumbers(-1);
}

void Game::StepAdding(int ms)
{
    PlayCounters &counters = rules.Counters();
    if (!counters.CounterAddDrop.Advance(ms) && shown)
        return;
    if (counters.CounterNumberAddDrop.Stoped) {
        if (!field.AnyBorn())
            Finish();
        return;
    }
    if (!AddOneDrop()) {
        Finish();
        return;
    }
    counters.CounterNumberAddDrop.Advance(1);
    RefreshNumbers(-1);
}

// One drop of the wave: a bonus when its counter fires (among the initial
// drops only), else a drop of a needed colour when no top drop can go to
// the tree, else any.
bool Game::AddOneDrop()
{
    const int y0 = CloudY();
    // No bonus among the last two rows' worth of initial drops.
    const int lastRows = 2 * rules.Level().FieldW();
    const bool bonusAllowed =
        rules.State() == BEGIN_DROPS && rules.Counters().CounterNumberAddDrop.Count < rules.BeginDrops() - lastRows;
    if (bonusAllowed)
        for (const BonusRow &bonus : BonusTable)
            if (rules.BonusCounter(bonus).Advance(1))
                return field.AddDropOfColour(y0, 1, bonus.kind);
    int colour = -1;
    if (rules.Counters().CounterAddDrop.Count == 0) {
        const NeededPair need = tree.NeededColours();
        if (!field.RefreshCovered(need.needA, need.needB))
            colour = ChooseNeeded(need);
    }
    return field.AddDrop(y0, 1, colour, ring.HeldColours());
}

// The percent falls with the drops added, unless the tree or the rain
// carrier is about to change it.
void Game::LowerPercentAfterAdding()
{
    if (!tree.IsFull() && rainCarrier->state == Drop::Resting)
        UpdatePercent(-1);
}

void Game::FinishCloudAdding()
{
    const bool treeFull = tree.IsFull();
    LowerPercentAfterAdding();
    if (field.full)
        EnterPreEndLevelBad();
    else if (treeFull)
        Enter(RAINBOW);
    else
        AfterAdding();
}

void Game::FinishBeginDrops()
{
    LowerPercentAfterAdding();
    if (field.full)
        EnterPreEndLevelBad();
    else
        Enter(WAIT_FIRST_ON_TREE);
}

void Game::FinishRefill()
{
    LowerPercentAfterAdding();
    AfterAdding();
}

// After drops were added: play on when some top drop can go to the tree,
// otherwise add a drop of a needed colour.
bool Game::AfterAdding()
{
    const NeededPair need = tree.NeededColours();
    if (field.RefreshCovered(need.needA, need.needB)) {
        SlideOrChooseNext();
        return true;
    }
    if (!Enter(ADD_NEEDED_DROP)) {
        // Already adding a needed drop whose colour was lost (it landed on a
        // bonus): add one more, so that the game never stalls here.
        rules.Counters().CounterNumberAddDrop.Set(1, false);
        field.full = false;
    }
    return false;
}
