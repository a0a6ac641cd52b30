// The player's moves and what follows them: choosing the next state,
// waiting for a tap, drops flying to the tree, sliding columns, bonuses,
// the ring's drops and the full tree's rainbow.

#include "game/Game.h"

#include "clips/LClip.h"
#include "game/LevelTable.h"
#include "pieces/BonusTable.h"
#include "pieces/Drop.h"

#include <algorithm>

namespace {

// The tree's centre, where the rain carrier takes off.
constexpr int CarrierStartX = GameTarget::CentreX;
constexpr int CarrierStartY = GameTarget::CentreY;
// Ring drops wait this long before flying to the tree, each 200 ms later.
constexpr int RingDropFirstDelay = 1500;
constexpr int RingDropDelayStep = 200;
constexpr int RingReplacementExtraDelay = 40;

} // namespace

bool Game::Holds(const std::vector<int> &colours, int colour)
{
    return std::find(colours.begin(), colours.end(), colour) != colours.end();
}

// A bonus on top flies first; then a colour missing from the field and
// the ring costs a column; then the player may move, or must tap the cloud.
void Game::FinishChooseNext()
{
    if (field.LaunchTopBonuses(flying)) {
        Enter(BONUS_FLIGHT);
        return;
    }
    const std::vector<int> held = ring.HeldColours();
    for (int colour : field.MissingColours()) {
        if (!Holds(held, colour)) {
            missingColour = colour;
            StartColumnRemoval();
            return;
        }
    }
    const NeededPair need = tree.NeededColours();
    Enter(field.RefreshCovered(need.needA, need.needB) ? WAIT_PLAYER : WAIT_CLOUD);
}

void Game::SlideOrChooseNext()
{
    if (field.IsUnbalanced())
        SlideDrops();
    else
        Enter(CHOOSE_NEXT);
}

void Game::StepWaitPlayer(int ms)
{
    if (!hintTimer.Advance(ms))
        return;
    if (Drop *d = field.HintDrop()) {
        d->Hint();
        int cx = 0;
        int cy = 0;
        d->GetCentre(cx, cy);
        tips.Show(TipId::SendableDrop, cx, cy, nullptr, false);
    }
}

void Game::EnterWaitCloud()
{
    if (cloudHint && shown)
        cloudHint->SetVisible(true);
    rules.Counters().CounterClickOnCloudBlink.Set(500, true);
    rules.Counters().CounterClickOnCloudWait.Set(7000, true);
}

void Game::StepWaitCloud(int ms)
{
    if (rules.Counters().CounterClickOnCloudBlink.Advance(ms) && cloudHint)
        cloudHint->SetVisible(!cloudHint->visible);
    if (!shown || rules.Counters().CounterClickOnCloudWait.Advance(ms))
        Finish();
}

void Game::FinishWaitCloud()
{
    if (cloudHint)
        cloudHint->SetVisible(false);
    AddDropsFromCloud(rules.DropsPerCloudTap());
}

void Game::DropToTree(Drop *drop)
{
    if (!Enter(DROP_TO_TREE))
        return;
    rules.AddScore(1);
    RefreshNumbers(-1);
    field.AddFadingMist(drop->DetachMist());
    if (!tree.PlaceDrop(drop, 0))
        delete drop;
    field.LaunchTopBonuses(flying);
    SendRingDrops();
}

void Game::FinishDropToTree()
{
    if (tree.IsFull())
        Enter(RAINBOW);
    else
        SlideOrChooseNext();
}

void Game::SlideDrops()
{
    if (rules.State() != SLIDE_DROPS && !Enter(SLIDE_DROPS))
        return;
    field.SlideOne();
}

// The full tree's drops are collected: the rain carrier takes their
// satellites to the rainbow, and the field is refilled.
void Game::FinishRainbow()
{
    SatelliteList kept;
    tree.CopySatellites(kept);
    rainCarrier->AdoptSatellites(kept);
    // The carrier holds them now; the tree's list would only go stale.
    tree.satellites.clear();
    int ex = 0;
    int ey = 0;
    sky.RainbowEdgePoint(rules.Percent(), ex, ey);
    rainCarrier->CarryToRainbow(CarrierStartX, CarrierStartY, ex, ey);
    rainbowPending = true;
    Enter(ADD_DROPS_RAINBOW);
}

int Game::Tap(int x, int y)
{
    if (tips.Tap(x, y))
        return 0;
    int column = 0;
    int row = 0;
    if (rules.State() == WAIT_PLAYER && field.CellAt(x, y, column, row)) {
        TapCell(column, row);
    } else if (rules.State() == WAIT_CLOUD) {
        Finish();
    } else if (rules.State() == PRE_END_LEVEL_GOOD || rules.State() == END_LEVEL_GOOD) {
        rules.SetStateDirect(END_LEVEL_GOOD);
        Finish();
    } else if (rules.State() == PRE_END_LEVEL_BAD || rules.State() == END_LEVEL_BAD || rules.Losing()) {
        LevelLost();
    }
    if (rules.State() == WAIT_PLAYER && sky.IsCloudHit(x, y)) {
        AddDropsFromCloud(rules.DropsPerCloudTap());
        tips.Hide(TipId::CloudAddsDrops);
    }
    return 0;
}

// A tap on a cell while the game waits for the player: a top drop the tree
// accepts flies to it.
void Game::TapCell(int column, int row)
{
    // The press is judged where it lands, as if the pointer had rested
    // there first: a touch or a quick click moves and presses at once.
    const NeededPair need = tree.NeededColours();
    field.HoverAt(column, row, need.needA, need.needB);
    Drop *d = field.PickDrop(column, row, badTaps);
    if (d && tree.Accepts(*d)) {
        badTaps = 0;
        DropToTree(d);
        tips.Hide(TipId::SendableDrop);
        tips.Hide(TipId::UpperLayerOnly);
    }
}

void Game::ApplyBonus(Drop *bonus)
{
    // A level that is over takes no more bonuses.
    if (rules.Losing() || rules.State() == PRE_END_LEVEL_GOOD || rules.State() == END_LEVEL_GOOD
        || rules.State() == NEXT_LEVEL || rules.State() == NEW_GAME || rules.State() == SHOW_MAP)
        return;
    if (const BonusRow *row = FindBonus(bonus->colour))
        row->effect(*this, *bonus);
}

void Game::StrikeColumnUnder(int x)
{
    Lightning((x - field.Field_LeftX) / GameField::CellWidth, false);
}

void Game::AddBonusDrops()
{
    AddDropsFromCloud(rules.Level().BonusDropAdds());
}

void Game::SendRingDrops()
{
    int delay = RingDropFirstDelay;
    const std::vector<int> held = ring.HeldColours();
    for (int sent = 0; sent < GameTarget::SlotCount; ++sent) {
        const NeededPair need = tree.NeededColours();
        int colour;
        if (Holds(held, need.needA))
            colour = need.needA;
        else if (Holds(held, need.needB))
            colour = need.needB;
        else
            return;
        Drop *drop = ring.Take(colour, RingReplacementExtraDelay + delay);
        if (!drop)
            return;
        if (!tree.PlaceDrop(drop, delay)) {
            delete drop;
            return;
        }
        rules.RotateRingLater();
        delay += RingDropDelayStep;
    }
}
