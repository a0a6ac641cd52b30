// The rule machine of the game as a table: for every state, what entering
// it does, what it does on each tick and how it finishes (what refuses a
// state is a rule of its own, GameRules::Refuses). Each switch reads top to bottom in state order; the actions
// live by theme: set-up and the windows (GameSetup.cpp), adding drops
// (GameAdding.cpp), lightning and removed columns (GameLightning.cpp),
// moves, the ring and the rainbow (GameMoves.cpp), the end of a level
// (GameEndLevel.cpp).

#include "game/Game.h"

#include "game/LevelTable.h"
#include "pieces/Drop.h"

namespace {

// A state machine pass that keeps changing state this often is a fault.
constexpr int MaxPassesPerTick = 1000;

} // namespace

// clang-format off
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
    if (state == rules.State() || rules.Refuses(state))
        return false;
    RunEntry(state);
    rules.Change(state);

    // The map is opened once the state is set, so that a host that closes
    // it at once finishes SHOW_MAP and not the state before it.
    if (state == SHOW_MAP && shown && !demo)
        host.OpenMap(rules.Round());
    return true;
}

// Entry actions that belong to the state whoever enters it; the entries
// with actions of their own (DropToTree, Lightning, ...) run theirs after
// Enter succeeded.
void Game::RunEntry(int state)
{
    switch (state) {
    case NEW_GAME: EnterNewGame(); break;
    case START_LEVEL: StartLevel(); break;
    case WAIT_CLOUD: EnterWaitCloud(); break;
    case WAIT_FIRST_ON_TREE: rules.Counters().CounterWaitFirstOnTree.Set(shown ? 1000 : 1, true); break;
    case RAINBOW: tree.StartRainbow(); break;
    case ADD_NEEDED_DROP: BeginWave(1); break;
    case BEGIN_DROPS: EnterBeginDrops(); break;
    case ADD_DROPS_RAINBOW: BeginWave(ScaledDropCount(rules.Level().RainbowAdds())); break;
    case ADD_DROPS_COLUMN: BeginWave(ScaledDropCount(rules.Level().ColumnAdds())); break;
    default: break;
    }
}

int Game::ScaledDropCount(int base) const
{
    return GameRules::ScaledDropCount(base, ring.CountDrops());
}

// ---------------------------------------------------------------------------
// Finishing a state

void Game::Finish()
{
    switch (rules.State()) {
    case CHOOSE_NEXT: FinishChooseNext(); break;
    case SHOW_MAP: Enter(START_LEVEL); break;
    case SHOW_MAP_AFTER_LOAD:
    case BEGIN_HELP: rules.SetStateDirect(rules.ReturnState()); break;
    case NEW_GAME:
    case NEXT_LEVEL: Enter(SHOW_MAP); break;
    case START_LEVEL:
        rules.AllowResume();
        Enter(BEGIN_DROPS);
        break;
    case PRE_END_LEVEL_BAD: EnterEndLevelBad(); break;
    case PRE_END_LEVEL_GOOD: EnterEndLevelGood(); break;
    case END_LEVEL_GOOD: NextLevel(); break;
    case WAIT_CLOUD: FinishWaitCloud(); break;
    case DROP_TO_TREE: FinishDropToTree(); break;
    case SLIDE_DROPS: SlideOrChooseNext(); break;
    case BONUS_FLIGHT:
    case WAIT_FIRST_ON_TREE: Enter(CHOOSE_NEXT); break;
    case LIGHT: FinishLight(); break;
    case LIGHT_GOR: FinishLightGor(); break;
    case RAINBOW: FinishRainbow(); break;
    case ADD_NEEDED_DROP:
    case ADD_DROPS_CLOUD: FinishCloudAdding(); break;
    case BEGIN_DROPS: FinishBeginDrops(); break;
    case ADD_DROPS_RAINBOW:
    case ADD_DROPS_COLUMN: FinishRefill(); break;
    case REMOVE_COLUMN: FinishRemoveColumn(); break;
    case IDLE:
    case WAIT_PLAYER:
    case END_LEVEL_BAD:
    default: break;
    }
}

// ---------------------------------------------------------------------------
// The action of each state on every tick

void Game::StepState(int ms)
{
    for (int pass = 0; pass < MaxPassesPerTick; ++pass) {
        const int before = rules.State();
        StepOnce(ms);
        if (rules.State() == before)
            return;
    }
}

void Game::StepOnce(int ms)
{
    switch (rules.State()) {
    case CHOOSE_NEXT:
    case NEW_GAME:
    case START_LEVEL:
    case NEXT_LEVEL: Finish(); break;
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
    case PRE_END_LEVEL_BAD: StepPreEndLevelBad(); break;
    case PRE_END_LEVEL_GOOD: StepPreEndLevelGood(ms); break;
    case END_LEVEL_GOOD:
    case END_LEVEL_BAD: StepEndLevel(ms); break;
    case WAIT_PLAYER: StepWaitPlayer(ms); break;
    case WAIT_CLOUD: StepWaitCloud(ms); break;
    case BONUS_FLIGHT:
        if (flying.empty())
            Finish();
        break;
    case DROP_TO_TREE:
        if (flying.empty() && (!tree.IsFull() || tree.AllArrived()))
            Finish();
        break;
    case WAIT_FIRST_ON_TREE:
        if (rules.Counters().CounterWaitFirstOnTree.Advance(ms))
            Finish();
        break;
    case RAINBOW:
        if (tree.state != GameTarget::Collecting)
            Finish();
        break;
    case ADD_NEEDED_DROP: StepAddNeeded(ms); break;
    case BEGIN_DROPS:
    case ADD_DROPS_CLOUD:
    case ADD_DROPS_RAINBOW:
    case ADD_DROPS_COLUMN: StepAdding(ms); break;
    case IDLE:
    case REMOVE_COLUMN:
    default: break;
    }
}
// clang-format on
