// Lightning: the bonus's strike on one column, the horizontal lightning
// that sinks the bottom row, and the strike that removes an edge column
// for a colour missing from the field and the ring.

#include "game/Game.h"

#include "audio/LSound.h"
#include "base/Random.h"
#include "clips/LClip.h"
#include "pieces/Drop.h"

namespace {

// Where a drop given to the ring starts its flight.
constexpr int RingLaunchY = 254;
// Height of the lightning clip over the struck column.
constexpr int LightningY = 100;

} // namespace

void Game::Lightning(int column, bool removal)
{
    if (!Enter(LIGHT))
        return;
    const int r = rnd::Next();
    const char *sequence = "0,1,2,1,2,3,2,3,4,i";
    int sound = SoundLight2;
    if (!removal) {
        switch (r % 4) {
        case 0:
            sequence = "0,1,2,3,4,i";
            sound = SoundLight1;
            break;
        case 1:
            sequence = "0,1,2,1,0,1,2,3,2,3,4,i";
            sound = SoundLight2;
            break;
        case 2:
            sequence = "0,1,2,1,2,3,4,i";
            sound = SoundLight1;
            break;
        default:
            sequence = "0,1,2,3,2,3,4,i";
            sound = SoundLight1;
            break;
        }
    }
    if (lightClip) {
        lightClip->SetVisible(shown);
        lightClip->playState = 0;
        lightClip->SetSequence(sequence);
        lightClip->SetStep(0);
        lightClip->SetPosition(field.Field_LeftX + GameField::CellWidth * column, LightningY);
    }
    PlaySound(sound);
    field.StrikeColumn(column);
}

void Game::HorizontalLightning()
{
    if (!Enter(LIGHT_GOR))
        return;
    PlaySound(SoundLight3);
    if (lightGorClip) {
        lightGorClip->SetVisible(shown);
        lightGorClip->playState = 0;
        lightGorClip->SetStep(0);
    }
    field.AbsorbBottomRow();
}

// The lightning that ends is the removal's, one of a lost level's, or a
// bonus's.
void Game::FinishLight()
{
    if (rules.EndColumnRemovalLight()) {
        rules.SetStateDirect(REMOVE_COLUMN);
        Finish();
        return;
    }
    if (rules.Losing()) {
        sky.ThickenVeil();
        Enter(PRE_END_LEVEL_BAD);
        return;
    }
    FinishLightGor();
}

void Game::FinishLightGor()
{
    const bool treeFull = tree.IsFull();
    if (!treeFull && rainCarrier->state == Drop::Resting) {
        PlaySound(SoundAddRain);
        UpdatePercent(+1);
    }
    if (treeFull)
        Enter(RAINBOW);
    else
        SlideOrChooseNext();
}

void Game::StartColumnRemoval()
{
    if (!Enter(REMOVE_COLUMN))
        return;
    struckColumn = rules.RemoveLeftColumn() ? 0 : field.FieldW - 1;
    Lightning(struckColumn, true);
    rules.StartColumnRemoval();
}

// The struck edge column goes; its missing colour enters the ring, and the
// ring's drops the tree needs fly to it.
void Game::FinishRemoveColumn()
{
    field.RemoveEdgeColumn(rules.RemoveLeftColumn());
    const int fromX =
        struckColumn * GameField::CellWidth + field.Field_LeftX - (rules.RemoveLeftColumn() ? GameField::CellWidth : 0);
    ring.Put(missingColour, fromX, RingLaunchY);
    rules.SwapEdge();
    const NeededPair need = tree.NeededColours();
    const std::vector<int> held = ring.HeldColours();
    if (Holds(held, need.needA) || Holds(held, need.needB)) {
        Enter(DROP_TO_TREE);
        SendRingDrops();
    } else {
        Enter(ADD_DROPS_COLUMN);
    }
}
