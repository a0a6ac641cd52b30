/*
 * Collects broken rules as plain sentences and prints a readable dump of the game, changing
 * nothing in the window or the game. Check hands one shared list through the piece checks when the
 * window has a game, and through the clip check in either case; a rule that fails adds a line and
 * the checks go on, so one fault can give several lines. AllDrops supplies the roster of drops
 * from which the pool and clip checks work out who owns what. The set from ClipsOf must be taken
 * before a game adds its clips, because Check counts everything in it as owned. Pool sizes are
 * judged against Globals.Speed, so that value and the pools must have been changed together before
 * a check.
 */
#pragma once

// The rules a running game keeps between any two ticks, checked from the
// outside on the main window and its game: the field, the tree, the ring,
// the satellite and spark pools, and the ownership of every clip in the
// play scene. The soak driver checks them after every tick; tests use them
// to pin down what a fault broke.

#include "base/Globals.h"
#include "game/Game.h"
#include "game/GameField.h"
#include "game/GameState.h"
#include "pieces/Drop.h"
#include "pieces/DropTarget.h"
#include "pieces/GameTarget.h"
#include "pieces/SatellitePool.h"
#include "pieces/SkipColors.h"
#include "pieces/Sparks.h"
#include "pieces/Tips.h"
#include "scene/LEngine.h"
#include "screens/GMainWindow.h"
#include "screens/GWndHelp.h"
#include "screens/GWndMap.h"
#include "screens/GWndMessage.h"
#include "screens/GWndOptions.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace invariants {

// Drop states in which a drop is on its way between cells or leaving the
// field; a column may look broken while one of them runs.
inline bool InTransit(const Drop &d)
{
    // This list and the one in AtRest do not overlap. A state found in neither gives false in
    // both, so such a drop neither excuses a hole in a column nor has its position checked.
    switch (d.state) {
    case Drop::Born:
    case Drop::Falling:
    case Drop::Sinking:
    case Drop::Sunk:
    case Drop::Sliding:
    case Drop::Vanishing:
    case Drop::Done:
        return true;
    default:
        return false;
    }
}

// Drop states in which a drop rests in its cell.
inline bool AtRest(const Drop &d)
{
    // Landing counts as rest here, so a landing drop whose clip has no waypoints left must already
    // be drawn exactly on its cell.
    switch (d.state) {
    case Drop::Idle:
    case Drop::ActiveOk:
    case Drop::ActiveBad:
    case Drop::Hinting:
    case Drop::Landing:
        return true;
    default:
        return false;
    }
}

// Appends the swarm as it stands, null entries and repeats included, so that the caller can still
// see and report them.
inline void AddSwarm(const Drop *drop, std::vector<const Satellite *> &out)
{
    if (!drop)
        return;
    for (const Satellite *s : drop->satellites.list)
        out.push_back(s);
}

// Every drop the game holds, wherever it is.
inline std::vector<const Drop *> AllDrops(const Game &g)
{
    // Nothing is filtered for repeats: a drop held in two places is listed twice, and CheckPools
    // then reports its satellites as shared between two swarms.
    std::vector<const Drop *> drops;
    for (const Drop *d : g.Parts().field.cells)
        if (d)
            drops.push_back(d);
    for (const Drop *d : g.Parts().tree.slots)
        if (d)
            drops.push_back(d);
    for (const Drop *d : g.Parts().ring.slots)
        if (d)
            drops.push_back(d);
    for (const Drop *d : g.Parts().flying)
        if (d)
            drops.push_back(d);
    if (g.Parts().rainCarrier)
        drops.push_back(g.Parts().rainCarrier);
    return drops;
}

// Walks each column from the top row down, so one flag per column is enough to tell a hole under a
// drop from the empty space above the pile.
inline void CheckField(const Game &g, std::vector<std::string> &broken)
{
    const GameField &f = g.Parts().field;
    // The size has to be right before anything is read by column and row, hence the return; the
    // walk below relies on FieldW times FieldRows cells.
    if (static_cast<int>(f.cells.size()) != f.FieldW * GameField::FieldRows) {
        broken.push_back("the field has " + std::to_string(f.cells.size()) + " cells for " + std::to_string(f.FieldW)
                         + " columns");
        return;
    }
    // A field whose right edge lies exactly on FieldAreaW is accepted. A misplaced field is still
    // walked, since its cells can be read all the same.
    if (f.Field_LeftX < 0 || f.Field_LeftX + f.FieldW * GameField::CellWidth > GameField::FieldAreaW) {
        broken.push_back("the field lies outside the play area: left " + std::to_string(f.Field_LeftX) + ", "
                         + std::to_string(f.FieldW) + " columns");
    }
    // One flag serves the whole field: a drop in transit in any column excuses holes in all of
    // them until it has come to rest.
    bool moving = false;
    for (const Drop *d : f.cells)
        if (d && InTransit(*d))
            moving = true;
    // Kept across columns, so a drop that sits in two different columns is found as well as one
    // repeated within a column.
    std::set<const Drop *> seen;
    for (int c = 0; c < f.FieldW; ++c) {
        bool above = false; // a drop was found higher up in this column
        for (int r = 0; r < GameField::FieldRows; ++r) {
            const Drop *d = f.At(c, r);
            if (!d) {
                // With drops in rows 3 and 5 and none in row 4, row 4 is reported. Empty cells
                // below the lowest drop count too, so a settled column must reach the bottom row.
                if (above && !moving)
                    broken.push_back("column " + std::to_string(c) + " has a hole in row " + std::to_string(r)
                                     + " under a drop, with no drop moving");
                continue;
            }
            above = true;
            if (!seen.insert(d).second)
                broken.push_back("one drop fills two cells, the second at " + std::to_string(c) + ","
                                 + std::to_string(r));
            const bool bonus = IsBonusKind(d->colour);
            if (!(d->colour >= 0 && d->colour <= LastDropColour) && !bonus)
                broken.push_back("cell " + std::to_string(c) + "," + std::to_string(r) + " holds colour "
                                 + std::to_string(d->colour));
            // A hidden game finishes moves at once without drawing them; it
            // is saved and set up anew before it is shown again.
            if (f.shown && d->clip && AtRest(*d) && d->clip->waypoints.empty()) {
                // The casts drop any fraction, so a clip at 40.7 compares as 40. Clips that still
                // have waypoints were left out above, as they are not yet where they are going.
                const int x = static_cast<int>(d->clip->x);
                const int y = static_cast<int>(d->clip->y);
                if (x != f.CellX(c) || y != GameField::CellY(r))
                    broken.push_back("the drop resting in cell " + std::to_string(c) + "," + std::to_string(r)
                                     + " (state " + std::to_string(d->state) + ") is drawn at " + std::to_string(x)
                                     + "," + std::to_string(y) + ", not at " + std::to_string(f.CellX(c)) + ","
                                     + std::to_string(GameField::CellY(r)));
            }
        }
    }
}

// A slot's index is also the colour it must hold, so the run of neighbouring colours can be tested
// on slot numbers alone.
inline void CheckTree(const Game &g, std::vector<std::string> &broken)
{
    const GameTarget &t = g.Parts().tree;
    if (static_cast<int>(t.slots.size()) != GameTarget::SlotCount) {
        broken.push_back("the tree has " + std::to_string(t.slots.size()) + " slots");
        return;
    }
    int first = -1;
    int last = -1;
    int count = 0;
    for (int c = 0; c < GameTarget::SlotCount; ++c) {
        const Drop *d = t.slots[static_cast<size_t>(c)];
        if (!d)
            continue;
        if (first < 0)
            first = c;
        last = c;
        ++count;
        if (d->colour != c)
            broken.push_back("tree slot " + std::to_string(c) + " holds colour " + std::to_string(d->colour));
    }
    // Slots 3, 4 and 5 give 5 - 3 + 1 = 3, equal to the count, and pass; slots 3 and 5 give 3
    // against a count of 2 and fail. An empty tree has no run to test, which is why the count is
    // checked first.
    if (count > 0 && last - first + 1 != count)
        broken.push_back("the tree's drops are no run of neighbouring colours: " + std::to_string(count)
                         + " drops from slot " + std::to_string(first) + " to " + std::to_string(last));
}

// As in the tree, the slot index is the colour, but gaps between filled slots are allowed here.
inline void CheckRing(const Game &g, std::vector<std::string> &broken)
{
    const SkipColors &ring = g.Parts().ring;
    if (static_cast<int>(ring.slots.size()) != SkipColors::SlotCount) {
        broken.push_back("the ring has " + std::to_string(ring.slots.size()) + " slots");
        return;
    }
    for (int c = 0; c < SkipColors::SlotCount; ++c) {
        const Drop *d = ring.slots[static_cast<size_t>(c)];
        if (d && d->colour != c)
            broken.push_back("ring slot " + std::to_string(c) + " holds colour " + std::to_string(d->colour));
    }
}

// Whether a drop's swarm holds the satellite.
inline bool HeldByADrop(const Game &g, const Satellite *s)
{
    // The roster is built anew for each call, so the cost grows with the number of drops times the
    // number of satellites asked about.
    for (const Drop *d : AllDrops(g))
        for (const Satellite *mine : d->satellites.list)
            if (mine == s)
                return true;
    return false;
}

inline void CheckPools(const Game &g, std::vector<std::string> &broken)
{
    const SatellitePool &pool = SatellitesPool;
    // The expected size follows the current speed, with 0 standing for the full pool. Code that
    // changes Globals.Speed must set up the pool again before the next check, as
    // GameDriver::ChangeSpeed does.
    const int wantSatellites = Globals.Speed == 0 ? SatellitePoolFull : SatellitePoolFast;
    if (pool.IsActive() && pool.Size() != wantSatellites)
        broken.push_back("the satellite pool holds " + std::to_string(pool.Size()) + " records at speed "
                         + std::to_string(Globals.Speed));
    if (pool.LentCount() > pool.Size())
        broken.push_back("more satellites lent than the pool holds");

    // Every satellite a swarm holds is lent by the pool (or left over from
    // an emptied pool), and every lent one belongs to some swarm; the tree
    // holds its collected drops' satellites until the rain carrier takes
    // them or the tree is built anew.
    std::vector<const Satellite *> held;
    for (const Drop *d : AllDrops(g))
        AddSwarm(d, held);
    // This list is separate from the swarms of the drops in the tree's slots, which AllDrops has
    // already covered. Without it these satellites would be reported as lent but belonging to no
    // swarm.
    for (const Satellite *s : g.Parts().tree.satellites)
        held.push_back(s);
    // Turning the list into a set reports a satellite once here even if several swarms hold it;
    // the sharing itself is caught by the per-drop pass further down.
    const std::set<const Satellite *> heldSet(held.begin(), held.end());
    const std::set<const Satellite *> records(pool.records.begin(), pool.records.end());
    for (const Satellite *s : heldSet) {
        // Null has to be dealt with before the flags are read. The set folds several null entries
        // into one, so they give a single message.
        if (!s) {
            broken.push_back("a swarm holds a null satellite");
            continue;
        }
        // A satellite among the pool's records must be marked lent; one outside them is accepted
        // only with its orphan flag set.
        if (records.count(s)) {
            if (!s->lent)
                broken.push_back("a swarm holds a satellite the pool has taken back");
        } else if (!s->orphan) {
            broken.push_back("a swarm holds a satellite the pool does not know");
        }
    }
    // The same link from the other side: a record still marked lent that nobody holds would never
    // find its way back through a swarm.
    for (const Satellite *s : pool.records)
        if (s->lent && !heldSet.count(s))
            broken.push_back("a lent satellite belongs to no swarm");
    for (const Satellite *s : g.Parts().tree.satellites)
        if (HeldByADrop(g, s))
            broken.push_back("the tree keeps a satellite that a drop holds");
    // Each swarm holds a satellite once, and only one drop's swarm holds it.
    std::set<const Satellite *> inDrops;
    // The set own starts empty for each drop while inDrops spans them all. Testing own first keeps
    // the two faults apart: a repeat inside one swarm is reported as held twice and not also as
    // shared with another drop.
    for (const Drop *d : AllDrops(g)) {
        std::set<const Satellite *> own;
        for (const Satellite *s : d->satellites.list) {
            if (!own.insert(s).second)
                broken.push_back("a swarm holds one satellite twice");
            else if (!inDrops.insert(s).second)
                broken.push_back("two drops' swarms hold the same satellite");
        }
    }

    const Sparks &sparks = g.Parts().sparks;
    const int wantSparks = Globals.Speed == 0 ? SparkPoolFull : SparkPoolFast;
    // The size is compared only while the pool is active; the count of live sparks below is
    // checked regardless.
    if (sparks.active && sparks.Size() != wantSparks)
        broken.push_back("the spark pool holds " + std::to_string(sparks.Size()) + " sparks at speed "
                         + std::to_string(Globals.Speed));
    if (sparks.LiveCount() > sparks.Size())
        broken.push_back("more sparks live than the pool holds");
}

// The clips of the main window itself: its frame, its pause text and its
// buttons, taken right after it was constructed.
using ClipSet = std::set<const LClip *>;

inline ClipSet ClipsOf(const LEngine &scene)
{
    ClipSet set;
    for (const LClip *clip : scene.clips)
        if (clip)
            set.insert(clip);
    return set;
}

// Null clips may go in here unchecked, because OwnedClips removes the null entry at the end.
inline void AddDropClips(const Drop *d, ClipSet &owned)
{
    if (!d)
        return;
    owned.insert(d->clip);
    owned.insert(d->mistClip);
    for (const Satellite *s : d->satellites.list)
        if (s)
            owned.insert(s->clip);
}

// Every clip that some owner holds in the play scene of window.
inline ClipSet OwnedClips(const GMainWindow &window, const ClipSet &windowOwn)
{
    // Starting from the window's own clips keeps its frame, text and buttons from being reported
    // as strays.
    ClipSet owned = windowOwn;
    // Dialogs are looked at before the game, so their proxies count as owned even when the window
    // has no game.
    for (const LEngine *dialog :
         {static_cast<const LEngine *>(window.mapWindow.get()), static_cast<const LEngine *>(window.helpWindow.get()),
          static_cast<const LEngine *>(window.optionsWindow.get()),
          static_cast<const LEngine *>(window.messageWindow.get())})
        if (dialog)
            owned.insert(dialog->proxy);
    const Game *g = window.CurrentGame();
    if (!g)
        return owned;
    for (const LClip *clip : g->SceneClips())
        owned.insert(clip);
    for (const Drop *d : AllDrops(*g))
        AddDropClips(d, owned);
    for (const Satellite *s : g->Parts().tree.satellites)
        if (s)
            owned.insert(s->clip);
    // These mists are in the field's own list, so going through the mistClip of each drop is not
    // enough to find them.
    for (const LClip *mist : g->Parts().field.fadingMists)
        owned.insert(mist);
    for (const DropTarget *marker : g->Parts().tree.markers)
        if (marker)
            owned.insert(marker->clip);
    for (const ShownTip &tip : g->Parts().tips.OnScreen()) {
        owned.insert(tip.box);
        owned.insert(tip.arrow);
    }
    owned.insert(g->Parts().sky.rainbowClip);
    owned.insert(g->Parts().sky.cloudClip);
    owned.insert(g->Parts().sky.veil);
    for (const Spark &spark : g->Parts().sparks.list)
        owned.insert(spark.clip);
    // One erase covers all the unchecked inserts above. The early return without a game skips it,
    // which does no harm because CheckClips passes over null clips before looking them up.
    owned.erase(nullptr);
    return owned;
}

// The test runs one way: a clip in the scene needs an owner, but an owned clip missing from the
// scene is not reported. A new part that puts clips into the play scene must be added to
// OwnedClips, or its clips show up here as strays.
inline void CheckClips(const GMainWindow &window, const ClipSet &windowOwn, std::vector<std::string> &broken)
{
    const ClipSet owned = OwnedClips(window, windowOwn);
    ClipSet inScene;
    int strays = 0;
    std::string example;
    for (const LClip *clip : window.clips) {
        if (!clip)
            continue;
        if (!inScene.insert(clip).second)
            broken.push_back("a clip is twice in the play scene's draw list");
        if (!owned.count(clip)) {
            // Strays are counted and reported in one line, with only the first described, so a
            // large leak does not flood the report.
            if (strays++ == 0) {
                char text[160];
                std::snprintf(text, sizeof text, " (the first at %d,%d, %dx%d, depth %d, %s)",
                              static_cast<int>(clip->x), static_cast<int>(clip->y), clip->frameWidth, clip->frameHeight,
                              clip->z, clip->visible ? "visible" : "hidden");
                example = text;
            }
        }
    }
    if (strays > 0)
        broken.push_back(std::to_string(strays) + " clip(s) in the play scene that no owner holds" + example);
}

// Every broken rule of the window's game; empty when all hold.
inline std::vector<std::string> Check(const GMainWindow &window, const ClipSet &windowOwn)
{
    std::vector<std::string> broken;
    if (const Game *g = window.CurrentGame()) {
        CheckField(*g, broken);
        CheckTree(*g, broken);
        CheckRing(*g, broken);
        CheckPools(*g, broken);
        // A name beginning with a question mark is taken as the sign of a state number that
        // GameStateName does not know.
        if (GameStateName(g->State())[0] == '?')
            broken.push_back("the game is in state " + std::to_string(g->State()) + ", which does not exist");
        if (g->Snapshot().rules.percent < 0 || g->Snapshot().rules.percent > 100)
            broken.push_back("Percent is " + std::to_string(g->Snapshot().rules.percent));
    }
    // Run without a game too, so clips left in the scene after the game is gone are still found.
    CheckClips(window, windowOwn, broken);
    return broken;
}

// The game's state in a few lines, for a report.
inline std::string Describe(const GMainWindow &window)
{
    std::ostringstream out;
    out << "main window: " << (window.Paused() ? "paused" : "running") << ", " << window.clips.size()
        << " clips in its scene";
    if (window.demoRequested)
        out << ", demonstration requested";
    if (window.quitRequested)
        out << ", quit requested";
    out << "\n";
    const Game *g = window.CurrentGame();
    if (!g) {
        out << "no game\n";
        return out.str();
    }
    out << "game: " << GameStateName(g->State()) << " (return " << GameStateName(g->Snapshot().rules.returnState)
        << ", previous " << GameStateName(g->Snapshot().rules.previousState) << "), level " << g->Snapshot().rules.round
        << ", score " << g->Snapshot().rules.score << ", percent " << g->Snapshot().rules.percent
        << (g->Snapshot().shown ? "" : ", hidden") << (g->Snapshot().stopPending ? ", stopping" : "")
        << (g->Snapshot().demo ? ", demonstration" : "") << ", speed " << Globals.Speed << "\n";
    out << "field: " << g->Parts().field.FieldW << " columns from x " << g->Parts().field.Field_LeftX << "\n";
    for (int r = 0; r < GameField::FieldRows; ++r) {
        out << "  ";
        for (int c = 0; c < g->Parts().field.FieldW; ++c) {
            const Drop *d = g->Parts().field.At(c, r);
            if (!d) {
                out << "  .   ";
                continue;
            }
            char cell[16];
            // Colour, then state, padded to six characters to line up with the text for an empty
            // cell: colour 3 in state 5 prints as " 3/5  ". Longer numbers push the rest of the
            // row to the right.
            std::snprintf(cell, sizeof cell, "%2d/%-2d ", d->colour, d->state);
            out << cell;
        }
        out << "\n";
    }
    out << "tree:";
    for (const Drop *d : g->Parts().tree.slots)
        out << ' ' << (d ? std::to_string(d->colour) + "/" + std::to_string(d->state) : std::string("."));
    out << " (state " << g->Parts().tree.state << ")\nring:";
    for (const Drop *d : g->Parts().ring.slots)
        out << ' ' << (d ? std::to_string(d->colour) + "/" + std::to_string(d->state) : std::string("."));
    out << " (state " << g->Parts().ring.state << ")\n";
    // A rain carrier state of -1 means there is no carrier.
    out << "flying bonuses " << g->Parts().flying.size() << ", rain carrier state "
        << (g->Parts().rainCarrier ? g->Parts().rainCarrier->state : -1) << ", satellites lent "
        << SatellitesPool.LentCount() << " of " << SatellitesPool.Size() << ", sparks live "
        << g->Parts().sparks.LiveCount() << " of " << g->Parts().sparks.Size() << ", tips on screen "
        << g->Parts().tips.OnScreen().size() << "\n";
    return out.str();
}

} // namespace invariants
