// The rule machine of the game: entering a state, finishing it, the action
// of each state on every tick, adding drops, judging taps, bonuses and the
// ring's drops. Each table reads top to bottom in state order.

#include "game/Game.h"

#include "audio/LSound.h"
#include "base/Random.h"
#include "clips/ClipLib.h"
#include "clips/LClip.h"
#include "game/LevelTable.h"
#include "pieces/Drop.h"
#include "scene/LEngine.h"

#include <algorithm>

namespace {

constexpr int TipHint = 2;
constexpr int TipMovableDrop = 4;
constexpr int TipCloud = 8;

// Where a drop given to the ring starts its flight.
constexpr int RingLaunchY = 254;
// The tree's centre, where the rain carrier takes off.
constexpr int CarrierStartX = GameTarget::CentreX;
constexpr int CarrierStartY = GameTarget::CentreY;
// Height of the lightning clip over the struck column.
constexpr int LightningY = 100;
// Ring drops wait this long before flying to the tree, each 200 ms later.
constexpr int RingDropFirstDelay = 1500;
constexpr int RingDropDelayStep = 200;
constexpr int RingReplacementExtraDelay = 40;
// A state machine pass that keeps changing state this often is a fault.
constexpr int MaxPassesPerTick = 1000;

bool Holds(const std::vector<int> &colours, int colour)
{
    return std::find(colours.begin(), colours.end(), colour) != colours.end();
}

// A needed colour to force: -1 (no slot on that side) takes the other one.
int ChooseNeeded(const NeededPair &need)
{
    const int a = need.needA == -1 ? need.needB : need.needA;
    const int b = need.needB == -1 ? need.needA : need.needB;
    return rnd::Next() % 2 == 1 ? a : b;
}

bool IsLightOrCloud(int state)
{
    return state == LIGHT_GOR || state == LIGHT || state == ADD_DROPS_CLOUD;
}

} // namespace

const char *GameStateName(int state)
{
    switch (state) {
    case IDLE: return "IDLE";
    case CHOOSE_NEXT: return "CHOOSE_NEXT";
    case SHOW_MAP: return "SHOW_MAP";
    case SHOW_MAP_AFTER_LOAD: return "SHOW_MAP_AFTER_LOAD";
    case NEW_GAME: return "NEW_GAME";
    case BEGIN_HELP: return "BEGIN_HELP";
    case SLIDE_DROPS: return "SLIDE_DROPS";
    case START_LEVEL: return "START_LEVEL";
    case PRE_END_LEVEL_BAD: return "PRE_END_LEVEL_BAD";
    case PRE_END_LEVEL_GOOD: return "PRE_END_LEVEL_GOOD";
    case END_LEVEL_GOOD: return "END_LEVEL_GOOD";
    case END_LEVEL_BAD: return "END_LEVEL_BAD";
    case WAIT_PLAYER: return "WAIT_PLAYER";
    case WAIT_CLOUD: return "WAIT_CLOUD";
    case BONUS_FLIGHT: return "BONUS_FLIGHT";
    case DROP_TO_TREE: return "DROP_TO_TREE";
    case LIGHT_GOR: return "LIGHT_GOR";
    case LIGHT: return "LIGHT";
    case NEXT_LEVEL: return "NEXT_LEVEL";
    case WAIT_FIRST_ON_TREE: return "WAIT_FIRST_ON_TREE";
    case RAINBOW: return "RAINBOW";
    case ADD_NEEDED_DROP: return "ADD_NEEDED_DROP";
    case BEGIN_DROPS: return "BEGIN_DROPS";
    case ADD_DROPS_CLOUD: return "ADD_DROPS_CLOUD";
    case ADD_DROPS_RAINBOW: return "ADD_DROPS_RAINBOW";
    case ADD_DROPS_COLUMN: return "ADD_DROPS_COLUMN";
    case REMOVE_COLUMN: return "REMOVE_COLUMN";
    default: return "?";
    }
}

// ---------------------------------------------------------------------------
// Entering a state

bool Game::Enter(int state)
{
    if (state == iGameState)
        return false;

    // Refusals.
    switch (state) {
    case BEGIN_HELP:
        if (skipBeginHelp)
            return false;
        break;
    case LIGHT_GOR:
    case LIGHT:
    case ADD_DROPS_CLOUD:
        if (IsLightOrCloud(iGameState))
            return false;
        break;
    default:
        break;
    }

    // Entry actions.
    switch (state) {
    case NEW_GAME:
        tips.NewGame();
        if (savingText)
            savingText->SetVisible(false);
        stopPending = false;
        DeleteClip(gameOverClip);
        rainCarrier->SetState(Drop::Resting);
        CurrentRound = 0;
        Score = 0;
        break;
    case START_LEVEL:
        StartLevel();
        break;
    case WAIT_CLOUD:
        if (cloudHint && shown)
            cloudHint->SetVisible(true);
        CounterClickOnCloudBlink.Set(500, true);
        CounterClickOnCloudWait.Set(7000, true);
        break;
    case WAIT_FIRST_ON_TREE:
        CounterWaitFirstOnTree.Set(shown ? 1000 : 1, true);
        break;
    case RAINBOW:
        tree.StartRainbow();
        break;
    case ADD_NEEDED_DROP:
        BeginWave(1);
        break;
    case BEGIN_DROPS: {
        const LevelRow &level = Level();
        CounterAddBonusLight.Set(level.LightPeriod(), true);
        CounterAddBonusDrops.Set(level.BonusDropPeriod(), true);
        CounterAddBonusLightGor.Set(level.LightGorPeriod(), true);
        BeginDrops = level.BeginDrops();
        PlaySound(SoundNull);
        PlaySound(SoundLight2);
        BeginWave(BeginDrops);
        break;
    }
    case ADD_DROPS_RAINBOW:
        BeginWave(ScaledDropCount(Level().RainbowAdds()));
        break;
    case ADD_DROPS_COLUMN:
        BeginWave(ScaledDropCount(Level().ColumnAdds()));
        break;
    default:
        break;
    }

    previousState = iGameState;
    SetStateDirect(state);

    // The map is opened once the state is set, so that a host that closes
    // it at once finishes SHOW_MAP and not the state before it.
    if (state == SHOW_MAP && shown && !demo)
        host.OpenMap(CurrentRound);
    return true;
}

void Game::SetStateDirect(int state)
{
    const int old = iGameState;
    iGameState = state;
    if (onStateChange && old != state)
        onStateChange(old, state);
}

// ---------------------------------------------------------------------------
// Finishing a state

void Game::Finish()
{
    switch (iGameState) {
    case CHOOSE_NEXT: {
        if (field.LaunchTopBonuses(flying)) {
            Enter(BONUS_FLIGHT);
            break;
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
        break;
    }
    case SHOW_MAP:
        Enter(START_LEVEL);
        break;
    case SHOW_MAP_AFTER_LOAD:
    case BEGIN_HELP:
        SetStateDirect(returnState);
        break;
    case NEW_GAME:
    case NEXT_LEVEL:
        Enter(SHOW_MAP);
        break;
    case START_LEVEL:
        NeedNewGame = false;
        Enter(BEGIN_DROPS);
        break;
    case PRE_END_LEVEL_BAD:
        EnterEndLevelBad();
        break;
    case PRE_END_LEVEL_GOOD:
        EnterEndLevelGood();
        break;
    case END_LEVEL_GOOD:
        NextLevel();
        break;
    case WAIT_CLOUD:
        if (cloudHint)
            cloudHint->SetVisible(false);
        AddDropsFromCloud(DropsPerCloudTap());
        break;
    case DROP_TO_TREE:
        if (tree.IsFull()) {
            Enter(RAINBOW);
            break;
        }
        [[fallthrough]];
    case SLIDE_DROPS:
        if (field.IsUnbalanced())
            SlideDrops();
        else
            Enter(CHOOSE_NEXT);
        break;
    case BONUS_FLIGHT:
    case WAIT_FIRST_ON_TREE:
        Enter(CHOOSE_NEXT);
        break;
    case LIGHT:
        if (SetREMOVE_COLUMN) {
            SetREMOVE_COLUMN = false;
            SetStateDirect(REMOVE_COLUMN);
            Finish();
            break;
        }
        if (SetPRE_END_LEVEL_BAD_AfterLIGHT) {
            sky.ThickenVeil();
            Enter(PRE_END_LEVEL_BAD);
            break;
        }
        [[fallthrough]];
    case LIGHT_GOR: {
        const bool treeFull = tree.IsFull();
        if (!treeFull && rainCarrier->state == Drop::Resting) {
            PlaySound(SoundAddRain);
            UpdatePercent(+1);
        }
        if (treeFull)
            Enter(RAINBOW);
        else if (field.IsUnbalanced())
            SlideDrops();
        else
            Enter(CHOOSE_NEXT);
        break;
    }
    case RAINBOW: {
        SatelliteList kept;
        tree.CopySatellites(kept);
        rainCarrier->AdoptSatellites(kept);
        // The carrier holds them now; the tree's list would only go stale.
        tree.satellites.clear();
        int ex = 0;
        int ey = 0;
        sky.RainbowEdgePoint(Percent, ex, ey);
        rainCarrier->CarryToRainbow(CarrierStartX, CarrierStartY, ex, ey);
        rainbowPending = true;
        Enter(ADD_DROPS_RAINBOW);
        break;
    }
    case ADD_NEEDED_DROP:
    case ADD_DROPS_CLOUD: {
        const bool treeFull = tree.IsFull();
        if (!treeFull && rainCarrier->state == Drop::Resting)
            UpdatePercent(-1);
        if (field.full)
            EnterPreEndLevelBad();
        else if (treeFull)
            Enter(RAINBOW);
        else
            AfterAdding();
        break;
    }
    case BEGIN_DROPS:
        if (!tree.IsFull() && rainCarrier->state == Drop::Resting)
            UpdatePercent(-1);
        if (field.full)
            EnterPreEndLevelBad();
        else
            Enter(WAIT_FIRST_ON_TREE);
        break;
    case ADD_DROPS_RAINBOW:
    case ADD_DROPS_COLUMN:
        if (!tree.IsFull() && rainCarrier->state == Drop::Resting)
            UpdatePercent(-1);
        AfterAdding();
        break;
    case REMOVE_COLUMN: {
        field.RemoveEdgeColumn(removeLeftColumn);
        const int fromX = struckColumn * GameField::CellWidth + field.Field_LeftX -
                          (removeLeftColumn ? GameField::CellWidth : 0);
        ring.Put(missingColour, fromX, RingLaunchY);
        removeLeftColumn = !removeLeftColumn;
        const NeededPair need = tree.NeededColours();
        const std::vector<int> held = ring.HeldColours();
        if (Holds(held, need.needA) || Holds(held, need.needB)) {
            Enter(DROP_TO_TREE);
            SendRingDrops();
        } else {
            Enter(ADD_DROPS_COLUMN);
        }
        break;
    }
    case IDLE:
    case WAIT_PLAYER:
    case END_LEVEL_BAD:
    default:
        break;
    }
}

// After drops were added: play on when some top drop can go to the tree,
// otherwise add a drop of a needed colour.
bool Game::AfterAdding()
{
    const NeededPair need = tree.NeededColours();
    if (field.RefreshCovered(need.needA, need.needB)) {
        if (field.IsUnbalanced())
            SlideDrops();
        else
            Enter(CHOOSE_NEXT);
        return true;
    }
    if (!Enter(ADD_NEEDED_DROP)) {
        // Already adding a needed drop whose colour was lost (it landed on a
        // bonus): add one more, so that the game never stalls here.
        CounterNumberAddDrop.Set(1, false);
        field.full = false;
    }
    return false;
}

// ---------------------------------------------------------------------------
// Entries with actions of their own

void Game::DropToTree(Drop *drop)
{
    if (!Enter(DROP_TO_TREE))
        return;
    Score = std::min(Score + 1, MaxScore);
    RefreshNumbers(-1);
    field.AddFadingMist(drop->DetachMist());
    if (!tree.PlaceDrop(drop, 0))
        delete drop;
    field.LaunchTopBonuses(flying);
    SendRingDrops();
}

void Game::SlideDrops()
{
    if (iGameState != SLIDE_DROPS && !Enter(SLIDE_DROPS))
        return;
    field.SlideOne();
}

void Game::StartColumnRemoval()
{
    if (!Enter(REMOVE_COLUMN))
        return;
    struckColumn = removeLeftColumn ? 0 : field.FieldW - 1;
    Lightning(struckColumn, true);
    SetREMOVE_COLUMN = true;
}

void Game::Lightning(int column, bool removal)
{
    if (!Enter(LIGHT))
        return;
    const int r = rnd::Next();
    const char *sequence = "0,1,2,1,2,3,2,3,4,i";
    int sound = SoundLight2;
    if (!removal) {
        switch (r % 4) {
        case 0: sequence = "0,1,2,3,4,i"; sound = SoundLight1; break;
        case 1: sequence = "0,1,2,1,0,1,2,3,2,3,4,i"; sound = SoundLight2; break;
        case 2: sequence = "0,1,2,1,2,3,4,i"; sound = SoundLight1; break;
        default: sequence = "0,1,2,3,2,3,4,i"; sound = SoundLight1; break;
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
    if (cloudHint)
        cloudHint->SetVisible(false);
    CounterAddDrop.Set(100, true);
    CounterNumberAddDrop.Set(n, false);
    field.full = false;
}

// What both end-of-level screens show on entry.
void Game::ShowEndScreen()
{
    UpdatePercent(0);
    PlaySound(SoundGameOver);
    if (continueText)
        continueText->SetVisible(shown);
    for (LClip *clip : {dropsLabel, dropsBox})
        if (clip)
            clip->SetVisible(false);
}

void Game::EnterPreEndLevelBad()
{
    if (!Enter(PRE_END_LEVEL_BAD))
        return;
    ShowEndScreen();
    SetPRE_END_LEVEL_BAD_AfterLIGHT = true;
    columnsToStrike.clear();
    for (int c = 0; c < field.FieldW; ++c)
        columnsToStrike.push_back(c);
    ShuffleList(columnsToStrike);
}

void Game::EnterPreEndLevelGood()
{
    if (!Enter(PRE_END_LEVEL_GOOD))
        return;
    // A loss that had begun is over: the level is won, and is saved as the
    // start of the next one.
    SetPRE_END_LEVEL_BAD_AfterLIGHT = false;
    columnsToStrike.clear();
    DeleteClip(gameOverClip);
    ShowEndScreen();
    ShowLevelComplete();
    clearTimer.Set(250, true);
    tree.CloseMarkers();
    tree.RiseAll();
    if (cloudHint)
        cloudHint->SetVisible(false);
    if (demoPointer && demoPointer->visible) {
        Waypoint corner;
        corner.speed = shown ? 0.015 : 1.015;
        demoPointer->QueueWaypoint(corner, true, KeepDepth);
    }
}

void Game::EnterEndLevelGood()
{
    if (!Enter(END_LEVEL_GOOD))
        return;
    endWait.Set(30000, true);
}

void Game::EnterEndLevelBad()
{
    if (!Enter(END_LEVEL_BAD))
        return;
    endWait.Set(30000, true);
    DeleteClip(gameOverClip);
    gameOverClip = ClipLibrary.Load(GameOverRow, false);
    if (gameOverClip)
        scene->AddClip(gameOverClip);
    LabelLevelLost();
    sky.ThickenVeil();
}

void Game::NextLevel()
{
    if (Enter(NEXT_LEVEL))
        CurrentRound += 1;
}

void Game::LevelLost()
{
    // One level back (down by two, then up by one on entering NEXT_LEVEL);
    // the level number changes only when the game really moves on, so a
    // second tap before the next tick cannot take it back twice.
    if (CurrentRound - 2 >= -1) {
        if (Enter(NEXT_LEVEL))
            CurrentRound -= 1;
    } else {
        Enter(NEW_GAME);
    }
}

void Game::ShowMapAfterLoad()
{
    if (!Enter(SHOW_MAP_AFTER_LOAD))
        return;
    if (previousState != BEGIN_HELP && previousState != SHOW_MAP)
        returnState = previousState;
    if (shown && !demo)
        host.OpenMap(CurrentRound);
}

void Game::ShowBeginHelp()
{
    const bool entered = Enter(BEGIN_HELP);
    skipBeginHelp = false;
    if (!entered)
        return;
    if (previousState != SHOW_MAP && previousState != SHOW_MAP_AFTER_LOAD)
        returnState = previousState;
    host.OpenHelp();
}

// ---------------------------------------------------------------------------
// The action of each state on every tick

void Game::StepState(int ms)
{
    for (int pass = 0; pass < MaxPassesPerTick; ++pass) {
        const int before = iGameState;
        StepOnce(ms);
        if (iGameState == before)
            return;
    }
}

bool Game::Blink(LClip *clip, int ms)
{
    if (!clip || !clip->userPointer)
        return false;
    if (!static_cast<Counter *>(clip->userPointer)->Advance(ms))
        return false;
    clip->SetVisible(!clip->visible);
    return true;
}

void Game::StepOnce(int ms)
{
    switch (iGameState) {
    case CHOOSE_NEXT:
    case NEW_GAME:
    case START_LEVEL:
    case NEXT_LEVEL:
        Finish();
        break;
    case SHOW_MAP:
    case SHOW_MAP_AFTER_LOAD:
        if (demo || !shown)
            Finish();
        break;
    case BEGIN_HELP:
        if (!shown)
            Finish();
        break;
    case SLIDE_DROPS:
    case LIGHT_GOR:
        if (field.AllSettled())
            Finish();
        break;
    case LIGHT:
        if (field.RemoveVanished())
            Finish();
        break;
    case PRE_END_LEVEL_BAD:
        if (columnsToStrike.empty() || !shown) {
            Finish();
            break;
        }
        Lightning(columnsToStrike.back(), false);
        columnsToStrike.pop_back();
        if (continueText)
            continueText->SetVisible(!continueText->visible);
        break;
    case PRE_END_LEVEL_GOOD:
        if (field.IsEmpty() || !shown)
            Finish();
        else if (clearTimer.Advance(ms))
            field.RaiseRandomTopDrop();
        Blink(continueText, ms);
        UpdatePercent(0);
        break;
    case END_LEVEL_GOOD:
        if (endWait.Advance(ms) || !shown)
            NextLevel();
        else
            Blink(continueText, ms);
        break;
    case END_LEVEL_BAD:
        if (endWait.Advance(ms) || !shown)
            LevelLost();
        else
            Blink(continueText, ms);
        break;
    case WAIT_PLAYER:
        if (hintTimer.Advance(ms)) {
            if (Drop *d = field.HintDrop()) {
                d->Hint();
                int cx = 0;
                int cy = 0;
                d->GetCentre(cx, cy);
                tips.Show(TipHint, cx, cy, nullptr, false);
            }
        }
        break;
    case WAIT_CLOUD:
        if (CounterClickOnCloudBlink.Advance(ms) && cloudHint)
            cloudHint->SetVisible(!cloudHint->visible);
        if (!shown || CounterClickOnCloudWait.Advance(ms))
            Finish();
        break;
    case BONUS_FLIGHT:
        if (flying.empty())
            Finish();
        break;
    case DROP_TO_TREE:
        if (flying.empty() && (!tree.IsFull() || tree.AllArrived()))
            Finish();
        break;
    case WAIT_FIRST_ON_TREE:
        if (CounterWaitFirstOnTree.Advance(ms))
            Finish();
        break;
    case RAINBOW:
        if (tree.state != GameTarget::Collecting)
            Finish();
        break;
    case ADD_NEEDED_DROP:
        StepAddNeeded(ms);
        break;
    case BEGIN_DROPS:
    case ADD_DROPS_CLOUD:
    case ADD_DROPS_RAINBOW:
    case ADD_DROPS_COLUMN:
        StepAdding(ms);
        break;
    case IDLE:
    case REMOVE_COLUMN:
    default:
        break;
    }
}

// ---------------------------------------------------------------------------
// Adding drops: one per firing of CounterAddDrop (at once when hidden)

void Game::StepAddNeeded(int ms)
{
    if (!CounterAddDrop.Advance(ms) && shown)
        return;
    if (CounterNumberAddDrop.Stoped) {
        Finish();
        return;
    }
    const int colour = ChooseNeeded(tree.NeededColours());
    if (!field.AddDropOfColour(CloudY(), 1, colour)) {
        Finish();
        return;
    }
    CounterNumberAddDrop.Advance(1);
    RefreshNumbers(-1);
}

void Game::StepAdding(int ms)
{
    if (!CounterAddDrop.Advance(ms) && shown)
        return;
    if (CounterNumberAddDrop.Stoped) {
        if (!field.AnyBorn())
            Finish();
        return;
    }
    const int y0 = CloudY();
    // No bonus among the last two rows' worth of initial drops.
    const bool bonusAllowed =
        iGameState == BEGIN_DROPS && CounterNumberAddDrop.Count < BeginDrops - 2 * Level().FieldW();
    bool added;
    if (bonusAllowed && CounterAddBonusLight.Advance(1)) {
        added = field.AddDropOfColour(y0, 1, BonusLightKind);
    } else if (bonusAllowed && CounterAddBonusDrops.Advance(1)) {
        added = field.AddDropOfColour(y0, 1, BonusDropKind);
    } else if (bonusAllowed && CounterAddBonusLightGor.Advance(1)) {
        added = field.AddDropOfColour(y0, 1, BonusLightGorKind);
    } else {
        int colour = -1;
        if (CounterAddDrop.Count == 0) {
            const NeededPair need = tree.NeededColours();
            if (!field.RefreshCovered(need.needA, need.needB))
                colour = ChooseNeeded(need);
        }
        added = field.AddDrop(y0, 1, colour, ring.HeldColours());
    }
    if (!added) {
        Finish();
        return;
    }
    CounterNumberAddDrop.Advance(1);
    RefreshNumbers(-1);
}

// ---------------------------------------------------------------------------
// Taps, bonuses and the ring's drops

int Game::Tap(int x, int y)
{
    if (tips.Tap(x, y))
        return 0;
    int column = 0;
    int row = 0;
    if (iGameState == WAIT_PLAYER && field.CellAt(x, y, column, row)) {
        // The press is judged where it lands, as if the pointer had rested
        // there first: a touch or a quick click moves and presses at once.
        const NeededPair need = tree.NeededColours();
        field.HoverAt(column, row, need.needA, need.needB);
        Drop *d = field.PickDrop(column, row, badTaps);
        if (d && tree.Accepts(*d)) {
            badTaps = 0;
            DropToTree(d);
            tips.Hide(TipHint);
            tips.Hide(TipMovableDrop);
        }
    } else if (iGameState == WAIT_CLOUD) {
        Finish();
    } else if (iGameState == PRE_END_LEVEL_GOOD || iGameState == END_LEVEL_GOOD) {
        SetStateDirect(END_LEVEL_GOOD);
        Finish();
    } else if (iGameState == PRE_END_LEVEL_BAD || iGameState == END_LEVEL_BAD || SetPRE_END_LEVEL_BAD_AfterLIGHT) {
        LevelLost();
    }
    if (iGameState == WAIT_PLAYER && sky.IsCloudHit(x, y)) {
        AddDropsFromCloud(DropsPerCloudTap());
        tips.Hide(TipCloud);
    }
    return 0;
}

void Game::ApplyBonus(Drop *bonus)
{
    // A level that is over takes no more bonuses.
    if (SetPRE_END_LEVEL_BAD_AfterLIGHT || iGameState == PRE_END_LEVEL_GOOD || iGameState == END_LEVEL_GOOD ||
        iGameState == NEXT_LEVEL || iGameState == NEW_GAME || iGameState == SHOW_MAP)
        return;
    switch (bonus->colour) {
    case BonusLightKind: {
        int x = 0;
        int y = 0;
        bonus->GetPoint(x, y);
        Lightning((x - field.Field_LeftX) / GameField::CellWidth, false);
        break;
    }
    case BonusDropKind:
        AddDropsFromCloud(Level().BonusDropAdds());
        break;
    case BonusLightGorKind:
        HorizontalLightning();
        break;
    default:
        break;
    }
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
        NeedRotateSkipColors = true;
        delay += RingDropDelayStep;
    }
}

int Game::DropsPerCloudTap()
{
    if (CounterAddDropWaveNumber.Advance(1))
        CounterAddDropWave.Advance(1);
    return CounterAddDropWave.Count + 1;
}

int Game::ScaledDropCount(int base) const
{
    const int k = ring.CountDrops();
    if (k > 4)
        return 1;
    const double m = (7 - k) * (1.0 / 7) * base + 0.5;
    return m < 1 ? 1 : static_cast<int>(m);
}
