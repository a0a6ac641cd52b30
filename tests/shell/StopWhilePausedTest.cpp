// The program on its real data, headless, with input through the event
// pump: a game paused with space while a drop flies to the tree still
// finishes its turn, saves and closes when the window system asks the
// program to close.

#include "support/ShellRun.h"

#include "game/Game.h"
#include "game/GameState.h"
#include "pieces/Drop.h"
#include "screens/ScreenKeys.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

TEST(StopWhilePaused, ACloseRequestWhileADropFliesAndTheGameIsPausedEndsTheProgram)
{
    // Checked before the environment is built, since the test can't run without the archive.
    if (access(shellrun::BuiltArchive().c_str(), R_OK) != 0)
        GTEST_SKIP() << "no data.dat beside the build's tests";
    shellrun::EnvironmentOptions options;
    options.player = "Paused";
    // Declared before the session, so it is destroyed after it and is still there throughout the
    // run.
    shellrun::Environment env(options);
    ASSERT_TRUE(env.ready) << env.error;
    Globals.DontShowBeginHelp = true;

    // Each call of the callback handles one step; the step moves on only when the game has reached
    // the state it waits for.
    enum class Step { Start, Aimed, Flying, Closing } step = Step::Start;
    int aimX = 0;
    int aimY = 0;
    long closeAt = -1;
    bool flew = false;
    bool pausedWhileFlying = false;
    shellrun::Session session(false);
    session.beforePass = [&](shellrun::Session &s) {
        GMainWindow *w = s.Window();
        Game *g = s.CurrentGame();
        // Gives up on a stuck run. closeAt then stays -1 unless the close had already been asked
        // for.
        if (s.passes > 20000) {
            s.End();
            if (CurrentScene)
                s.Quit();
            return;
        }
        if (!w || !g)
            return;
        switch (step) {
        case Step::Start:
            if (CurrentScene != w) {
                if (s.passes % 10 == 0)
                    s.Key(keys::Enter);
                return;
            }
            // The field is searched only once the game waits for the player, as a click is meant
            // to count as a move.
            if (g->iGameState != WAIT_PLAYER)
                return;
            for (int c = 0; c < g->field.FieldW; ++c) {
                const int row = g->field.TopRow(c);
                const Drop *d = g->field.At(c, row);
                // An empty column gives a null drop and is passed over; bonus kinds and drops the
                // tree refuses are too.
                if (d && !IsBonusKind(d->colour) && g->tree.Accepts(*d)) {
                    aimX = g->field.CellX(c) + GameField::CellWidth / 2;
                    aimY = GameField::CellY(row) + GameField::CellHeight / 2;
                    s.Move(aimX, aimY);
                    step = Step::Aimed;
                    return;
                }
            }
            return;
        case Step::Aimed:
            s.Down(aimX, aimY);
            s.Up(aimX, aimY);
            // The state is read right after the click. If it has not changed, the same point is
            // clicked again on the next pass.
            if (g->iGameState == DROP_TO_TREE) {
                flew = true;
                s.Key(keys::Space);
                // Recorded at once, so the later assertion proves the pause took hold during the
                // flight and not after it.
                pausedWhileFlying = w->Paused();
                step = Step::Flying;
            }
            return;
        // Reached one pass after the pause, so the close request meets a game that is already
        // paused in mid-flight.
        case Step::Flying:
            // The window system's close: the game is to finish its turn.
            s.End();
            s.Quit();
            closeAt = s.passes;
            step = Step::Closing;
            return;
        case Step::Closing:
            return;
        }
    };
    session.Run();
    ASSERT_TRUE(flew) << "no drop was sent to the tree";
    ASSERT_TRUE(pausedWhileFlying);
    ASSERT_GE(closeAt, 0);
    // Counts only the passes after the request, so a slow start doesn't use up the limit of 500.
    EXPECT_LT(session.passes - closeAt, 500) << "the program closed only after " << session.passes - closeAt
                                              << " ticks";
}

}
