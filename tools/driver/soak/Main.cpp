// rdsoak: plays the real game headless for as long as asked, the way many
// players at once would: a bot that plays well, taps anywhere, taps on the
// cloud, pauses with space and with the focus, the options (speed, tips,
// volume), help and new-game dialogs, the demonstration, quitting and
// resuming, and the window system's close request. After every tick the
// game's rules are checked; a broken rule prints the tick, the seed and the
// state and ends the run with exit code 1. Everything is drawn from the
// seed, so a run repeats exactly.
//
//   rdsoak --ticks N --seed S [--record FILE] [--replay FILE] [--print-save]
//          [--data ARCHIVE] [--quiet]
//
// Build it with the sanitizers (-DRD_SANITIZE=ON) to have leaks and memory
// faults found as well.

#include "support/SaveFiles.h"
#include "support/ShellRun.h"

#include "game/Game.h"
#include "game/GameState.h"
#include "pieces/Drop.h"
#include "pieces/PlayArea.h"
#include "scene/LClipButton.h"
#include "scene/LClipCheckBox.h"
#include "screens/GVolume.h"
#include "screens/GWndHelp.h"
#include "screens/GWndMap.h"
#include "screens/GWndMessage.h"
#include "screens/GWndOptions.h"
#include "screens/ScreenKeys.h"
#include "support/GameStage.h"

#include <SDL/SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

using shellrun::Event;
using shellrun::Session;

namespace {

// The soak's own report; the game's log and output go to a file.
FILE *report = stdout;
FILE *problems = stderr;

// Filled by ParseOptions and then left alone. Soak keeps a reference to it, so it has to outlive
// the soak. The default of 200000 ticks at 20 ms each is 4000 seconds, about 67 minutes.
struct Options {
    long ticks = 200000;
    unsigned seed = 1;
    std::string record;
    std::string replay;
    std::string archive;
    bool printSave = false;
    bool quiet = false;
    bool steady = false;
};

void Usage()
{
    std::fprintf(stderr,
                 "usage: rdsoak [--ticks N] [--seed S] [--record FILE] [--replay FILE] [--print-save]\n"
                 "              [--data ARCHIVE] [--quiet] [--steady]\n"
                 "  --ticks N      ticks of 20 ms to play (default 200000, over an hour of game time)\n"
                 "  --seed S       seed of the player's choices and of the game's generator (default 1)\n"
                 "  --record FILE  writes every input event with its tick, for a replay\n"
                 "  --replay FILE  plays a recording instead of choosing, from the seed it names\n"
                 "  --print-save   prints the saved game's keys and values at the end\n"
                 "  --data ARCHIVE the game's data.dat (default: the build's bin/data.dat)\n"
                 "  --quiet        no progress lines\n"
                 "  --steady       mostly the bot, interruptions five times as far apart: levels get won\n");
}

// An option with a value takes the following argument by advancing i. When such an option stands
// last, without its value, it matches no branch and ends in the final else, so main prints the
// usage. A tick count of 0 is accepted: the soak then starts ending the program at its first pass.
bool ParseOptions(int argc, char **argv, Options &o)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--ticks" && hasValue) {
            o.ticks = std::strtol(argv[++i], nullptr, 10);
        } else if (arg == "--seed" && hasValue) {
            o.seed = static_cast<unsigned>(std::strtoul(argv[++i], nullptr, 10));
        } else if (arg == "--record" && hasValue) {
            o.record = argv[++i];
        } else if (arg == "--replay" && hasValue) {
            o.replay = argv[++i];
        } else if (arg == "--data" && hasValue) {
            o.archive = argv[++i];
        } else if (arg == "--print-save") {
            o.printSave = true;
        } else if (arg == "--quiet") {
            o.quiet = true;
        } else if (arg == "--steady") {
            o.steady = true;
        } else {
            return false;
        }
    }
    return o.ticks >= 0;
}

// What happened, for the closing report.
struct Tally {
    long botMoves = 0;
    long randomTaps = 0;
    long cloudTaps = 0;
    long keys = 0;
    long pauses = 0;
    long focusLosses = 0;
    long optionsChanged = 0;
    long helpShown = 0;
    long newGames = 0;
    long demos = 0;
    long quits = 0;
    long closeRequests = 0;
    // Observe counts a win on the change into PRE_END_LEVEL_GOOD, leaving demonstrations out.
    long levelsWon = 0;
    long levelsLost = 0;
    // Kept as the game's round, which starts at 0; the report adds 1.
    int highestLevel = 0;
};

// Plays one Session from its beforePass hook. Decide picks an action; what has to happen in later
// passes goes into script as steps, and no new choice is made until that queue is empty and
// busyUntil has come. The player's choices all draw from the one rng, so adding, removing or
// moving a draw changes everything that follows it for the same seed.
class Soak {
public:
    Soak(Session &session, const Options &options, const std::string &scratch)
        : s(session),
          options(options),
          scratch(scratch),
          rng(options.seed)
    {
        // The first times are drawn here in the body because Apart needs s, options and rng to be
        // set up. For a steady player the first quit falls at pass 10000 to 30000 instead of 2000
        // to 6000.
        nextQuit = Apart(2000, 6000);
        nextPause = Apart(500, 4000);
        nextFocus = Apart(1000, 6000);
        nextOptions = Apart(1000, 8000);
        nextHelp = Apart(2000, 12000);
        nextNewGame = Apart(4000, 16000);
        nextDemo = Apart(3000, 15000);
        nextClose = Apart(15000, 40000);
        NewPhase();
    }

    // Before every pass: the rules, the watchdogs, then this pass's input.
    void BeforePass()
    {
        // Nothing is checked before the first pass, when no tick has been played. Afterwards the
        // check comes ahead of any new input, so a broken rule is reported for the tick that has
        // just run.
        if (s.passes > 0)
            CheckRules();
        if (traceFrom >= 0 && s.passes >= traceFrom)
            Trace();
        // Stays above the end test so that the watchdogs keep running while the program is being
        // shut down.
        Observe();
        // From the limit on no more choices are made and steps still queued are dropped by the
        // return. QuitAsPlayer is told how many passes have gone by since the limit, starting at
        // 0. If the program is still running more than 20000 passes later, the soak fails.
        if (s.passes >= options.ticks) {
            s.End();
            if (s.passes > options.ticks + 20000)
                Fail({"the program did not end after the soak"});
            shellrun::QuitAsPlayer(s, s.passes - options.ticks);
            return;
        }
        while (!script.empty() && script.front().at <= s.passes) {
            // The step leaves the queue before it runs, because act may queue more through Later.
            // A step added with a delay of 0 is played by this same loop.
            std::function<void()> act = std::move(script.front().act);
            script.pop_front();
            act();
        }
        if (script.empty() && s.passes >= busyUntil)
            Decide();
        if (!options.quiet && s.passes > 0 && s.passes % 20000 == 0)
            Progress();
    }

    void Report() const
    {
        // One pass is 20 ms, so 200000 passes print as 66.7 minutes.
        std::fprintf(report, "rdsoak: %ld ticks (%.1f minutes of game time), seed %u, %d runs of the main window\n",
                     s.passes, s.passes * 20.0 / 60000.0, options.seed, s.runs);
        std::fprintf(report,
                     "rdsoak: %ld bot moves, %ld random taps, %ld cloud taps, %ld keys, %ld pauses, %ld focus "
                     "losses\n",
                     tally.botMoves, tally.randomTaps, tally.cloudTaps, tally.keys, tally.pauses, tally.focusLosses);
        std::fprintf(report,
                     "rdsoak: %ld options changes, %ld help windows, %ld new-game questions, %ld demonstrations, "
                     "%ld quits, %ld close requests\n",
                     tally.optionsChanged, tally.helpShown, tally.newGames, tally.demos, tally.quits,
                     tally.closeRequests);
        std::fprintf(report, "rdsoak: %ld levels won, %ld lost, highest level %d\n", tally.levelsWon, tally.levelsLost,
                     tally.highestLevel + 1);
    }

    Tally tally;

private:
    struct Step {
        // An absolute pass number, compared with s.passes; Later works it out from a delay.
        long at;
        std::function<void()> act;
    };

    // What Decide falls back on when no dialog, demonstration, interruption or pause comes first.
    // Idle makes no move of its own, but the interruptions still happen during it.
    enum class Phase { Bot, Chaos, Cloud, Idle };

    // Gives an absolute pass number, both ends included: Within(300, 4000) at pass 1000 lies
    // between 1300 and 5000.
    long Within(long lo, long hi) { return s.passes + std::uniform_int_distribution<long>(lo, hi)(rng); }
    // The next of the player's interruptions (quit, options, help...): a
    // steady player makes them five times as far apart.
    long Apart(long lo, long hi) { return options.steady ? Within(lo * 5, hi * 5) : Within(lo, hi); }
    int Random(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
    bool Chance(double p) { return std::uniform_real_distribution<double>(0, 1)(rng) < p; }

    // Queues act for delay passes from now (after what is already queued).
    void Later(long delay, std::function<void()> act)
    {
        // A step never gets an earlier time than the one queued before it. This keeps script
        // sorted, which BeforePass relies on, as it looks at the front alone. At pass 100 with the
        // last step due at 130, a delay of 5 gives 130 and not 105.
        long at = s.passes + delay;
        if (!script.empty() && script.back().at > at)
            at = script.back().at;
        script.push_back({at, std::move(act)});
    }

    // A tap as a finger makes it: there, pressed, lifted a little later.
    void Tap(int x, int y, long hold = -1)
    {
        s.Move(x, y);
        s.Down(x, y);
        // A negative hold means a random one of 0 to 3 passes. With 0 the press and the release
        // fall in the same pass; otherwise the release is queued, and Decide waits for it because
        // the script is not empty.
        const long lift = hold >= 0 ? hold : Random(0, 3);
        if (lift == 0)
            s.Up(x, y);
        else
            Later(lift, [this, x, y] { s.Up(x, y); });
    }

    void Key(int sym, int mod = 0)
    {
        ++tally.keys;
        s.Key(sym, mod);
    }

    // Presses a control of the current scene, if it is there.
    void Click(const LEngine *scene, const LClipControl *control)
    {
        // A tap carries a screen position and not the scene it is meant for, so the click is
        // dropped when another scene is current. A control that does not exist is dropped the same
        // way.
        if (!scene || !control || CurrentScene != scene)
            return;
        int x = 0;
        int y = 0;
        Session::ControlPoint(*scene, *control, x, y);
        Tap(x, y, Random(0, 2));
    }

    // A dialog of the main window is up over it.
    bool DialogUp() const { return s.Window() && CurrentScene && CurrentScene != s.Window(); }

    bool WindowCurrent() const { return s.Window() && CurrentScene == s.Window(); }

    void NewPhase()
    {
        // Of the 20 equally likely picks, 10 give Bot, 3 Chaos, 4 Cloud and 3 Idle. With --steady
        // picks 0 to 17 give Bot and the remaining two Idle, so Chaos and Cloud do not come up.
        const int pick = Random(0, 19);
        if (pick < 10 || (options.steady && pick < 18))
            phase = Phase::Bot;
        else if (pick < 13)
            phase = Phase::Chaos;
        else if (pick < 17)
            phase = Phase::Cloud;
        else
            phase = Phase::Idle;
        phaseEnd = Within(300, 4000);
    }

    // Makes at most one choice per call, trying the cases in order and returning from the first
    // that applies. Dialogs, the intro, a game that is stopping and the demonstration come before
    // the interruptions, so an interruption that falls due during them waits for a later call.
    // When several are due, the order below settles which goes first. The phase's own move comes
    // last.
    void Decide()
    {
        if (s.passes >= phaseEnd)
            NewPhase();
        if (DialogUp()) {
            HandleDialog();
            return;
        }
        if (!WindowCurrent()) {
            // The intro: now and then a tap, which it ignores.
            if (Chance(0.01))
                RandomTap();
            return;
        }
        // WindowCurrent has just shown that the window exists, so it can be dereferenced; the game
        // in it may still be null.
        GMainWindow &w = *s.Window();
        Game *g = w.CurrentGame();
        if (w.quitRequested || w.demoRequested) {
            // Stopping: the player may still tap; the game is hidden.
            if (Chance(0.05))
                RandomTap();
            return;
        }
        if (g && g->Snapshot().demo) {
            // Until demoUntil the demonstration plays undisturbed. If it is still on 5 passes
            // after the tap, this branch taps again.
            if (s.passes >= demoUntil) {
                // A tap anywhere on the play area stops it.
                Tap(Random(10, 220), Random(90, 220));
                busyUntil = s.passes + 5;
            }
            return;
        }
        if (s.passes >= nextClose) {
            // The next time is drawn before acting. Otherwise the request would still be due at
            // the following passes and be made again while the first one takes effect.
            nextClose = Apart(15000, 40000);
            ++tally.closeRequests;
            s.Quit();
            return;
        }
        if (s.passes >= nextQuit) {
            nextQuit = Apart(2000, 6000);
            ++tally.quits;
            Click(&w, w.quitButton);
            return;
        }
        if (s.passes >= nextDemo) {
            nextDemo = Apart(8000, 20000);
            ++tally.demos;
            // Counted from the click, so the time the current game needs to stop is part of it.
            demoUntil = Within(300, 4000);
            Click(&w, w.demoButton);
            return;
        }
        if (s.passes >= nextOptions) {
            nextOptions = Apart(3000, 9000);
            OptionsDialog();
            return;
        }
        if (s.passes >= nextHelp) {
            nextHelp = Apart(5000, 15000);
            ++tally.helpShown;
            if (Chance(0.5))
                Key(keys::F1);
            else
                Click(&w, w.helpButton);
            return;
        }
        if (s.passes >= nextNewGame) {
            nextNewGame = Apart(8000, 20000);
            ++tally.newGames;
            Click(&w, w.newGameButton);
            return;
        }
        if (s.passes >= nextPause) {
            nextPause = Apart(1000, 5000);
            ++tally.pauses;
            Key(keys::Space);
            // Any key, a tap or a right press resumes.
            Later(Random(10, 300), [this] {
                const int how = Random(0, 2);
                if (how == 0)
                    Key('a' + Random(0, 25));
                else if (how == 1)
                    RandomTap();
                else if (WindowCurrent())
                    s.Dispatch({0, "rdown", Random(0, playarea::ScreenW - 1), Random(0, playarea::ScreenH - 1)});
            });
            return;
        }
        if (s.passes >= nextFocus) {
            nextFocus = Apart(2000, 8000);
            ++tally.focusLosses;
            s.Focus(false);
            // The queued step keeps Decide from choosing anything while the focus is away. The
            // resuming key is queued from inside the step, so its 5 to 50 passes count from the
            // return of the focus.
            Later(Random(5, 500), [this] {
                s.Focus(true);
                // Back at the window, the player resumes.
                if (Chance(0.7))
                    Later(Random(5, 50), [this] { Key(keys::Space); });
            });
            return;
        }
        // Reached when a pause outlasts the steps meant to end it, for example after a focus loss
        // where the 0.7 chance did not come up. A letter key is then pressed in about one call out
        // of ten.
        if (w.Paused()) {
            if (Chance(0.1))
                Key('a' + Random(0, 25));
            return;
        }
        switch (phase) {
        case Phase::Bot:
            BotMove();
            break;
        case Phase::Chaos:
            ChaosMove();
            break;
        case Phase::Cloud:
            // Unlike the bot, this phase taps the cloud while the game waits for a drop too,
            // without looking for one that fits. After a level it goes on with a chance of 1 in 50
            // per decision.
            busyUntil = s.passes + Random(3, 15);
            if (g && (g->State() == WAIT_PLAYER || g->State() == WAIT_CLOUD) && Chance(0.6))
                CloudTap();
            else if (g && (g->State() == END_LEVEL_BAD || g->State() == END_LEVEL_GOOD) && Chance(0.02))
                RandomTap();
            break;
        case Phase::Idle:
            break;
        }
    }

    void RandomTap()
    {
        ++tally.randomTaps;
        Tap(Random(0, ScreenWidth - 1), Random(0, ScreenHeight - 1));
    }

    void CloudTap()
    {
        Game *g = s.CurrentGame();
        double cx = 0;
        double cy = 0;
        // Without a cloud position there is no tap and nothing is counted; the next decision tries
        // afresh.
        if (!g || !g->Parts().sky.CloudPosition(cx, cy))
            return;
        ++tally.cloudTaps;
        Tap(static_cast<int>(cx) + Random(-3, 3), static_cast<int>(cy) + Random(-3, 3));
    }

    // A good player: a top drop the tree takes (pointed at first, so that
    // it lights up), the cloud when none fits, a tap to go on after a level.
    void BotMove()
    {
        Game *g = s.CurrentGame();
        if (!g)
            return;
        // Set before the state is looked at, so the bot also leaves 2 to 12 passes between looks
        // while the game is busy with something else.
        busyUntil = s.passes + Random(2, 12);
        if (g->State() == WAIT_CLOUD) {
            CloudTap();
            return;
        }
        // A look comes about every 7 passes and taps once in 20, so the bot lingers some 140
        // passes on average at the end of a level.
        if (g->State() == END_LEVEL_GOOD || g->State() == END_LEVEL_BAD || g->State() == PRE_END_LEVEL_GOOD) {
            if (Chance(0.05))
                Tap(Random(20, 200), Random(100, 200));
            return;
        }
        if (g->State() != WAIT_PLAYER)
            return;
        const GameField &f = g->Parts().field;
        std::vector<std::pair<int, int>> fits;
        for (int c = 0; c < f.FieldW; ++c) {
            const int row = f.TopRow(c);
            const Drop *d = f.At(c, row);
            // A column counts only through the drop in its top row, and may have none there. Bonus
            // kinds are passed over, so the bot does not pick them even when they lie on top.
            if (d && !IsBonusKind(d->colour) && g->Parts().tree.Accepts(*d))
                fits.push_back({c, row});
        }
        if (fits.empty()) {
            CloudTap();
            return;
        }
        const std::pair<int, int> cell = fits[static_cast<size_t>(Random(0, static_cast<int>(fits.size()) - 1))];
        // Keeps three pixels clear of either edge of the cell, so that the tap cannot fall on a
        // neighbour: in a cell 18 wide the offset runs from 3 to 14.
        const int x = f.CellX(cell.first) + Random(3, playarea::CellWidth - 4);
        const int y = playarea::CellY(cell.second) + Random(3, playarea::CellHeight - 4);
        ++tally.botMoves;
        s.Move(x, y);
        Later(Random(1, 4), [this, x, y] { Tap(x, y); });
    }

    void ChaosMove()
    {
        busyUntil = s.passes + Random(1, 25);
        // The shares out of 20: 10 random taps, 2 cloud taps, 2 drags, 1 right press, 4 keys and 1
        // bare move.
        const int pick = Random(0, 19);
        if (pick < 10) {
            RandomTap();
        } else if (pick < 12) {
            CloudTap();
        } else if (pick < 14) {
            // A drag across the screen.
            int x = Random(0, ScreenWidth - 1);
            int y = Random(0, ScreenHeight - 1);
            s.Move(x, y);
            s.Down(x, y);
            const int moves = Random(1, 6);
            for (int i = 1; i <= moves; ++i) {
                x = Random(0, ScreenWidth - 1);
                y = Random(0, ScreenHeight - 1);
                Later(i, [this, x, y] { s.Move(x, y); });
            }
            // One move is queued per pass, with the button held throughout, and the release
            // follows where the last move ended. With 3 moves they come 1, 2 and 3 passes from now
            // and the release after 4.
            Later(moves + 1, [this, x, y] { s.Up(x, y); });
        } else if (pick < 15) {
            s.Dispatch({0, "rdown", Random(0, ScreenWidth - 1), Random(0, ScreenHeight - 1)});
            s.Dispatch({0, "rup", Random(0, ScreenWidth - 1), Random(0, ScreenHeight - 1)});
        } else if (pick < 19) {
            static const int someKeys[] = {keys::Space, keys::F1, keys::Enter, keys::Escape, keys::PadEnter,
                                           SDLK_F4,     SDLK_a,   SDLK_UP,     SDLK_LEFT,    SDLK_TAB};
            // The range has to follow the table above, which has ten entries.
            Key(someKeys[Random(0, 9)]);
        } else {
            s.Move(Random(0, ScreenWidth - 1), Random(0, ScreenHeight - 1));
        }
    }

    // Options: the speed and the tips switched, the volume set, then OK or
    // Cancel.
    void OptionsDialog()
    {
        GMainWindow &w = *s.Window();
        Click(&w, w.optionsButton);
        // The steps below keep this bare pointer, and each compares it with CurrentScene before
        // reading through it. If the dialog did not open, or has closed in the meantime, the
        // remaining steps do nothing. All four are queued at once; Later holds them to this order
        // even when a later one draws a shorter delay.
        GWndOptions *o = w.optionsWindow.get();
        Later(Random(5, 30), [this, o] {
            if (CurrentScene != o)
                return;
            // Aims at the speed that is not set at the moment, so that the click asks for a
            // change.
            if (Chance(0.6))
                Click(o, o->speedFastBox && o->speedFastBox->checked ? o->speedNormalBox : o->speedFastBox);
        });
        Later(Random(5, 30), [this, o] {
            if (CurrentScene == o && Chance(0.4))
                Click(o, o->tipsBox);
        });
        Later(Random(5, 30), [this, o] {
            if (CurrentScene != o || !Chance(0.3) || !o->soundSlider || !o->soundSlider->track)
                return;
            const LClip *track = o->soundSlider->track;
            // The track's position is relative to the dialog, hence the sum. The max keeps the
            // range valid for a track without width, as the distribution needs its lower bound not
            // to exceed the upper.
            const int x = o->x + static_cast<int>(track->x) + Random(0, std::max(track->frameWidth - 1, 0));
            const int y = o->y + static_cast<int>(track->y) + track->frameHeight / 2;
            Tap(x, y);
        });
        Later(Random(5, 40), [this, o] {
            if (CurrentScene != o)
                return;
            // OK is chosen seven times in ten, Cancel twice and Escape once. The tally counts OK
            // alone.
            const int how = Random(0, 9);
            if (how < 7) {
                ++tally.optionsChanged;
                Click(o, o->okButton);
            } else if (how < 9) {
                Click(o, o->cancelButton);
            } else {
                Key(keys::Escape);
            }
        });
    }

    // A dialog is up: it is answered after a moment.
    void HandleDialog()
    {
        GMainWindow &w = *s.Window();
        busyUntil = s.passes + Random(3, 60);
        // In the chaos phase a dialog gets a tap anywhere in three cases out of ten. If it stays
        // up, Decide comes back here once busyUntil has passed.
        if (phase == Phase::Chaos && Chance(0.3)) {
            RandomTap();
            return;
        }
        const int how = Random(0, 9);
        // The dialog is recognised by comparing the current scene with the windows the main window
        // owns. One that matches none of them gets Escape.
        if (CurrentScene == w.mapWindow.get()) {
            if (how < 5)
                Key(how < 4 ? keys::Enter : keys::PadEnter);
            else if (how < 9)
                Click(w.mapWindow.get(), w.mapWindow->okButton);
            else
                Key(keys::Escape);
        } else if (CurrentScene == w.helpWindow.get()) {
            GWndHelp *h = w.helpWindow.get();
            // Two draws in ten go to the check box rather than to a button. A window still up
            // after that is drawn for again at the next decision.
            if (how < 2)
                Click(h, h->dontShowBox);
            else if (how < 6)
                Click(h, h->okButton);
            else
                Key(how < 8 ? keys::Escape : keys::Enter);
        } else if (CurrentScene == w.messageWindow.get()) {
            GWndMessage *m = w.messageWindow.get();
            if (how < 3)
                Click(m, m->yesButton);
            else if (how < 7)
                Click(m, m->noButton);
            else
                Key(how < 8 ? keys::Enter : keys::Escape);
        } else if (CurrentScene == w.optionsWindow.get()) {
            // The steps of OptionsDialog usually answer this dialog. It arrives here when their
            // queue has run out and it is still up.
            GWndOptions *o = w.optionsWindow.get();
            Click(o, how < 5 ? o->okButton : o->cancelButton);
        } else {
            Key(keys::Escape);
        }
    }

    // Counts levels and watches for a game that stops moving.
    void Observe()
    {
        Game *g = s.CurrentGame();
        if (!g) {
            lastGame = nullptr;
            return;
        }
        // lastGame is compared and not followed, since the game it points to may be gone. A
        // different game restarts the clock, so that time spent in a state does not carry over
        // from one game to the next.
        if (g != lastGame) {
            lastGame = g;
            lastState = g->State();
            stateSince = s.passes;
        }
        if (g->State() != lastState) {
            // Counted on the change of state, once per win. A game first seen in this state has
            // set lastState above and is not counted.
            if (g->State() == PRE_END_LEVEL_GOOD && !g->Snapshot().demo)
                ++tally.levelsWon;
            lastState = g->State();
            stateSince = s.passes;
        }
        // Counts the moment losingLevel becomes set, not the ticks it stays set; losing holds its
        // value from the tick before.
        if (g->Snapshot().rules.losingLevel && !losing && !g->Snapshot().demo)
            ++tally.levelsLost;
        losing = g->Snapshot().rules.losingLevel;
        if (!g->Snapshot().demo)
            tally.highestLevel = std::max(tally.highestLevel, g->Snapshot().rules.round);
        GMainWindow *w = s.Window();
        // In these states the game may rightly stand still for as long as the player likes, so the
        // watchdog leaves them out. A state missing from this list counts as one the game must
        // leave by itself.
        const bool waiting = g->State() == WAIT_PLAYER || g->State() == WAIT_CLOUD || g->State() == SHOW_MAP
            || g->State() == SHOW_MAP_AFTER_LOAD || g->State() == BEGIN_HELP || g->State() == IDLE;
        // Time spent paused or under a dialog does not count as being stuck; the clock starts over
        // when the window is back in play.
        if (w && (w->Paused() || CurrentScene != w))
            stateSince = s.passes;
        // 20000 ticks are 400 seconds of game time.
        if (!waiting && s.passes - stateSince > 20000)
            Fail({std::string("the game has stayed in ") + GameStateName(g->State()) + " for 20000 ticks"});
        if (w && (w->quitRequested || w->demoRequested)) {
            // A negative stopSince means that no request is pending. The first tick that sees one
            // starts the clock, and the 2000 ticks allowed are 40 seconds of game time.
            if (stopSince < 0)
                stopSince = s.passes;
            if (s.passes - stopSince > 2000)
                Fail({"the game has not stopped 2000 ticks after the player asked to quit or for the "
                      "demonstration"});
        } else {
            stopSince = -1;
        }
    }

    // Every drop of the field with its state and position, each tick.
    void Trace() const
    {
        const Game *g = s.CurrentGame();
        std::fprintf(problems, "tick %ld %s:", s.passes, g ? GameStateName(g->State()) : "-");
        if (g) {
            std::fprintf(problems, " tree %d/%d carrier %d/%zu lent %d shown %d", g->Parts().tree.state,
                         g->Parts().tree.CountDrops(), g->Parts().rainCarrier->state,
                         g->Parts().rainCarrier->satellites.list.size(), SatellitesPool.LentCount(),
                         g->Snapshot().shown ? 1 : 0);
            // A drop is printed when it is off its cell's height or still has waypoints to go
            // through. A field at rest adds nothing to the line.
            for (int c = 0; c < g->Parts().field.FieldW; ++c)
                for (int r = 0; r < playarea::FieldRows; ++r)
                    if (const Drop *d = g->Parts().field.At(c, r))
                        if (d->clip
                            && (static_cast<int>(d->clip->y) != playarea::CellY(r) || !d->clip->waypoints.empty()))
                            std::fprintf(problems, " [%d,%d c%d s%d y%.1f wp%zu]", c, r, d->colour, d->state,
                                         d->clip->y, d->clip->waypoints.size());
        }
        std::fprintf(problems, "\n");
    }

    void CheckRules()
    {
        const std::vector<std::string> broken = s.Broken();
        if (!broken.empty())
            Fail(broken);
    }

    // Ends the process from wherever it is called, so callers need no way out of their own. No
    // destructor runs either, which leaves the scratch directory named in the message as it is.
    [[noreturn]] void Fail(const std::vector<std::string> &broken)
    {
        // The report is flushed by hand because _Exit need not write out buffered output, and so
        // that the progress lines come before the failure.
        std::fflush(report);
        std::fprintf(problems, "rdsoak: rule broken at tick %ld (seed %u, run %d):\n", s.passes, options.seed,
                     s.runs + 1);
        for (const std::string &line : broken)
            std::fprintf(problems, "  %s\n", line.c_str());
        if (GMainWindow *w = s.Window())
            std::fprintf(problems, "%s", invariants::Describe(*w).c_str());
        std::fprintf(problems, "rdsoak: the game's files and log are in %s\n", scratch.c_str());
        std::fprintf(problems, "rdsoak: repeat with --ticks %ld --seed %u\n", s.passes, options.seed);
        std::fflush(problems);
        // The objects alive now are no leak: skip the exit handlers.
        std::_Exit(1);
    }

    void Progress() const
    {
        const Game *g = s.CurrentGame();
        std::fprintf(report, "rdsoak: tick %ld, run %d, %s, level %d, %ld won, %ld lost\n", s.passes, s.runs + 1,
                     g ? GameStateName(g->State()) : "no game", g ? g->Snapshot().rules.round + 1 : 0, tally.levelsWon,
                     tally.levelsLost);
        std::fflush(report);
    }

    Session &s;
    const Options &options;
    std::string scratch;
    std::mt19937 rng;
    // Sorted by at, which Later sees to; BeforePass takes steps from the front.
    std::deque<Step> script;
    Phase phase = Phase::Bot;
    long phaseEnd = 0;
    // The first pass at which Decide may act again, provided the script is empty too.
    long busyUntil = 0;
    long nextQuit = 0;
    long nextPause = 0;
    long nextFocus = 0;
    long nextOptions = 0;
    long nextHelp = 0;
    long nextNewGame = 0;
    long nextDemo = 0;
    long nextClose = 0;
    long demoUntil = 0;
    const Game *lastGame = nullptr;
    int lastState = 0;
    bool losing = false;
    long stateSince = 0;
    long stopSince = -1;
    // Unset gives -1, which turns the trace off. A value of 1500 traces each pass from 1500 on,
    // and 0 starts at the beginning.
    long traceFrom = std::getenv("RD_SOAK_TRACE") ? std::strtol(std::getenv("RD_SOAK_TRACE"), nullptr, 10) : -1;
};

// The line for a missing save starts with # to stand apart from the key=value lines.
void PrintSave(const shellrun::Environment &env)
{
    savefiles::Pairs pairs;
    if (!savefiles::ReadPairs(env.SavePath(), pairs)) {
        std::fprintf(report, "# no saved game\n");
        return;
    }
    for (const auto &pair : pairs)
        std::fprintf(report, "%s=%s\n", pair.first.c_str(), pair.second.c_str());
}

} // namespace

// Returns 0 after a good run, 1 when a replay breaks a rule or does not end, and 2 when the
// arguments or the setup are wrong. A rule broken in a soak does not come back here: Fail leaves
// with 1 directly.
int main(int argc, char **argv)
{
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        Usage();
        return 2;
    }
    shellrun::EnvironmentOptions envOptions;
    if (!options.archive.empty())
        envOptions.archive = options.archive;
    envOptions.seed = options.seed;
    envOptions.player = "Soak";
    // A replay starts the game's generator from the recording's seed.
    std::vector<Event> events;
    if (!options.replay.empty()) {
        std::string error;
        // Writes the recording's seed over the one from --seed. This has to happen before the
        // Environment is built from envOptions.
        if (!shellrun::ReadRecording(options.replay, events, error, &envOptions.seed)) {
            std::fprintf(problems, "rdsoak: %s\n", error.c_str());
            return 2;
        }
    }
    int code = 0;
    {
        // Declared first in this block, so it is destroyed last, after the output redirection and
        // the session that were set up within it.
        shellrun::Environment env(envOptions);
        if (!env.ready) {
            std::fprintf(stderr, "rdsoak: %s\n", env.error.c_str());
            return 2;
        }
        shellrun::GameOutputToFile output(env.root + "/stdout.txt");
        Session session;
        std::ofstream record;
        if (!options.record.empty()) {
            record.open(options.record);
            if (!record) {
                std::fprintf(problems, "rdsoak: cannot write %s\n", options.record.c_str());
                return 2;
            }
            // The header gives the arguments of the run and its seed; the events follow, one to a
            // line, as onEvent reports them.
            record << "# rdsoak --seed " << options.seed << " --ticks " << options.ticks
                   << (options.steady ? " --steady" : "") << "\n"
                   << "# seed " << options.seed << "\n";
            session.onEvent = [&record](const Event &e) { record << shellrun::FormatEvent(e) << "\n"; };
        }
        if (!options.replay.empty()) {
            bool failed = false;
            // Leaves 20000 ticks after the last event for the game to finish: with the last event
            // at 5000 the limit is 25000, and with no events it is 20000.
            const long limit = (events.empty() ? 0 : events.back().tick) + 20000;
            // Unlike the soak, a replay goes on after a broken rule. The failed flag keeps the
            // report to the first tick that broke one and turns up in the exit code.
            auto check = [&](Session &s) {
                if (failed || s.passes == 0)
                    return;
                const std::vector<std::string> broken = s.Broken();
                if (broken.empty())
                    return;
                failed = true;
                std::fprintf(problems, "rdsoak: rule broken at tick %ld of the replay:\n", s.passes);
                for (const std::string &line : broken)
                    std::fprintf(problems, "  %s\n", line.c_str());
            };
            const bool ended = shellrun::Replay(session, events, limit, check);
            if (!options.quiet)
                std::fprintf(report, "rdsoak: replayed %zu events in %ld ticks\n", events.size(), session.passes);
            code = failed || !ended ? 1 : 0;
        } else {
            Soak soak(session, options, env.root);
            // The hook refers to soak, a local of this block, so Run has to be over before the
            // block ends. Report is reached only when Fail has not ended the process.
            session.beforePass = [&soak](Session &) { soak.BeforePass(); };
            session.Run();
            soak.Report();
        }
        // Has to stay inside the block, since the save is found through env.
        if (options.printSave)
            PrintSave(env);
        if (!options.quiet)
            std::fprintf(report, "rdsoak: the game wrote %ld bytes to its log\n", output.Size());
    }
    return code;
}
