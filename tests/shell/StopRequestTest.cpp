// The program on its real data, headless, with input through the event
// pump: once the player has asked to quit, the program ends after the game
// has finished its turn and saved, whatever else the player does meanwhile.

#include "support/ShellRun.h"

#include "game/Game.h"
#include "game/GameState.h"
#include "pieces/Drop.h"
#include "pieces/PlayArea.h"
#include "scene/LClipButton.h"
#include "screens/GWndMessage.h"
#include "screens/ScreenKeys.h"
#include "support/GameStage.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <unistd.h>

namespace {

// The program over the built archive for one player, without the begin
// help; skipped where the build has no archive.
class StopRequest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip in SetUp also keeps the test body from running, so Start is not reached without
        // the archive.
        if (access(shellrun::BuiltArchive().c_str(), R_OK) != 0)
            GTEST_SKIP() << "no data.dat beside the build's tests";
    }

    // A failed ASSERT only returns from this function, so callers wrap it in
    // ASSERT_NO_FATAL_FAILURE to stop the test as well.
    void Start(const char *player)
    {
        shellrun::EnvironmentOptions options;
        options.player = player;
        env = std::make_unique<shellrun::Environment>(options);
        ASSERT_TRUE(env->ready) << env->error;
        Globals.DontShowBeginHelp = true;
    }

    // Built by Start rather than SetUp because each test names its own player. It lives until the
    // fixture is destroyed, after the session in the test body is gone.
    std::unique_ptr<shellrun::Environment> env;
};

TEST_F(StopRequest, ACloseRequestWhileADropFliesAndTheGameIsPausedEndsTheProgram)
{
    ASSERT_NO_FATAL_FAILURE(Start("Paused"));

    // The callback is a small state machine that keeps its place here between calls. The captured
    // locals must outlive session.Run().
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
        // Upper bound for a run that gets stuck. It ends the session without setting the flags, so
        // the assertions after Run tell which step was missed.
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
            // Until the main window is the current scene, Enter is pressed on every tenth pass to
            // get through whatever screen is in front.
            if (CurrentScene != w) {
                if (s.passes % 10 == 0)
                    s.Key(keys::Enter);
                return;
            }
            if (g->State() != WAIT_PLAYER)
                return;
            // Takes the first column from the left whose top drop exists, is no bonus kind and is
            // accepted by the tree. If none fits, the step stays at Start and the search repeats
            // on the next pass.
            for (int c = 0; c < Stage(g).field.FieldW; ++c) {
                const int row = Stage(g).field.TopRow(c);
                const Drop *d = Stage(g).field.At(c, row);
                if (d && !IsBonusKind(d->colour) && Stage(g).tree.Accepts(*d)) {
                    // Half a cell is added to the cell's corner so that the click lands in its
                    // middle.
                    aimX = Stage(g).field.CellX(c) + playarea::CellWidth / 2;
                    aimY = playarea::CellY(row) + playarea::CellHeight / 2;
                    s.Move(aimX, aimY);
                    step = Step::Aimed;
                    return;
                }
            }
            return;
        // The click repeats on each pass until the game reports the drop on its way to the tree.
        case Step::Aimed:
            s.Down(aimX, aimY);
            s.Up(aimX, aimY);
            if (g->State() == DROP_TO_TREE) {
                flew = true;
                // Space goes out in the same call that saw the flight begin, so no further pass
                // can let the drop land before the pause.
                s.Key(keys::Space);
                pausedWhileFlying = w->Paused();
                step = Step::Flying;
            }
            return;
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
    // Checked in the order of the steps, so the first failure names the earliest one not reached.
    ASSERT_TRUE(flew) << "no drop was sent to the tree";
    ASSERT_TRUE(pausedWhileFlying);
    ASSERT_GE(closeAt, 0);
    // If the close was asked for at pass 1200, the loop must have ended before pass 1700.
    EXPECT_LT(session.passes - closeAt, 500)
        << "the program closed only after " << session.passes - closeAt << " ticks";
}

// Plays until the first level waits for the player, then hands over.
class WaitingGame {
public:
    // The game's first wait is latched in ready: from then on the callback runs on each pass with
    // a window and a game, even if a message is in front or the state has changed. A callback that
    // should act once needs its own guard.
    explicit WaitingGame(std::function<void(shellrun::Session &, GMainWindow &, Game &)> then)
        : then(then)
    {
    }
    void operator()(shellrun::Session &s)
    {
        if (s.passes > 20000) {
            s.End();
            if (CurrentScene)
                s.Quit();
            return;
        }
        GMainWindow *w = s.Window();
        Game *g = s.CurrentGame();
        if (!w || !g)
            return;
        if (!ready) {
            if (CurrentScene != w) {
                if (s.passes % 10 == 0)
                    s.Key(keys::Enter);
                return;
            }
            if (g->State() != WAIT_PLAYER)
                return;
            ready = true;
        }
        then(s, *w, *g);
    }

private:
    std::function<void(shellrun::Session &, GMainWindow &, Game &)> then;
    bool ready = false;
};

// Moves the pointer onto the control before pressing. A null control fails the test but returns
// only from here, so the caller carries on.
void Click(shellrun::Session &s, const LEngine &scene, const LClipControl *control)
{
    ASSERT_NE(control, nullptr);
    int x = 0;
    int y = 0;
    shellrun::Session::ControlPoint(scene, *control, x, y);
    s.Move(x, y);
    s.Down(x, y);
    s.Up(x, y);
}

TEST_F(StopRequest, ANewGameAskedForWhileQuittingDoesNotCancelTheQuit)
{
    ASSERT_NO_FATAL_FAILURE(Start("Quitter"));

    long quitAt = -1;
    bool asked = false;
    shellrun::Session session(false);
    session.beforePass = WaitingGame([&](shellrun::Session &s, GMainWindow &w, Game &) {
        // WaitingGame calls this on later passes too; quitAt doubles as the mark that the clicks
        // have been made.
        if (quitAt >= 0)
            return;
        // Quit, then at once the new-game button and Yes, before the game
        // has had a tick to stop.
        s.End();
        Click(s, w, w.quitButton);
        Click(s, w, w.newGameButton);
        // Must be read between the click and Enter, while the question is still in front; Enter
        // then answers it.
        asked = CurrentScene == w.messageWindow.get();
        s.Key(keys::Enter);
        quitAt = s.passes;
    });
    session.Run();
    ASSERT_GE(quitAt, 0);
    EXPECT_TRUE(asked);
    EXPECT_LT(session.passes - quitAt, 500) << "the program closed only after " << session.passes - quitAt << " ticks";
}

} // namespace
