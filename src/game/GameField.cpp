/*
 * Holds the playing field's drops in one flat array, row by row from the top, and decides where
 * new ones land, which may be taken and what moves when one is gone. The array owns its drops;
 * PickDrop and LaunchTopBonuses empty the cell as they hand a drop over. StrikeColumn and
 * AbsorbBottomRow only start a change, and Tick later deletes the drops that have finished and
 * closes the gaps left by sunk ones. Setup sizes the array for FieldW columns, and the index
 * arithmetic depends on the two agreeing.
 */
#include "game/GameField.h"

#include "clips/LClip.h"
#include "pieces/Drop.h"
#include "pieces/GameTarget.h"
#include "pieces/Tips.h"
#include "scene/LEngine.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Tips the field gives after refused taps.
// Refused taps of a level before they earn a hint.
constexpr int BadTapsBeforeHint = 3;

} // namespace

GameField::GameField(LEngine *scene, PlayContext *play, bool shown)
    : scene(scene),
      play(play),
      shown(shown)
{
}

GameField::~GameField()
{
    Clear();
}

void GameField::Setup(FieldOwner *fieldOwner, int columns)
{
    Clear();
    owner = fieldOwner;
    FieldW = std::max(columns, 0);
    cells.assign(static_cast<size_t>(FieldW) * FieldRows, nullptr);
    columnDepths.assign(static_cast<size_t>(FieldW), 0);
    Field_LeftX = playarea::FieldLeft(FieldW);
    full = false;
}

// Uses the scene to remove the mists, so the scene must outlive the field. FieldW keeps its value
// while the array becomes empty, a case that At covers by checking the size.
void GameField::Clear()
{
    for (LClip *mist : fadingMists)
        scene->RemoveClip(mist, true);
    fadingMists.clear();
    for (Drop *drop : cells)
        delete drop;
    cells.clear();
}

void GameField::SetShown(bool v)
{
    shown = v;
    for (Drop *drop : cells)
        if (drop)
            drop->SetShown(v);
    for (LClip *mist : fadingMists)
        mist->SetVisible(v);
}

void GameField::ClearSatellites()
{
    for (Drop *drop : cells)
        if (drop)
            drop->ClearSatellites();
}

bool GameField::Contains(int x, int y) const
{
    return x >= Field_LeftX && x < Field_LeftX + CellWidth * FieldW && y >= FieldTop
        && y < FieldTop + CellHeight * FieldRows;
}

// The bounds test comes first because division rounds towards zero: a point just left of the field
// would otherwise count as column 0. On false, column and row are untouched.
bool GameField::CellAt(int x, int y, int &column, int &row) const
{
    if (!Contains(x, y))
        return false;
    column = (x - Field_LeftX) / CellWidth;
    row = (y - FieldTop) / CellHeight;
    return true;
}

Drop *GameField::At(int column, int row) const
{
    if (column < 0 || column >= FieldW || row < 0 || row >= FieldRows)
        return nullptr;
    const size_t i = static_cast<size_t>(Index(column, row));
    return i < cells.size() ? cells[i] : nullptr;
}

// The row above the topmost drop: FieldRows - 1 in an empty column, -1 in a full or nonexistent
// one. Holes beneath a drop are not seen.
int GameField::LandingRow(int column) const
{
    if (column < 0 || column >= FieldW)
        return -1;
    int empty = 0;
    while (empty < FieldRows && !At(column, empty))
        ++empty;
    return empty - 1;
}

// Rows count downwards, so a smaller result means a taller column, and an empty column gives
// FieldRows.
int GameField::TopRow(int column) const
{
    for (int row = 0; row < FieldRows; ++row)
        if (At(column, row))
            return row;
    return FieldRows;
}

bool GameField::IsEmpty() const
{
    return std::all_of(cells.begin(), cells.end(), [](const Drop *d) { return d == nullptr; });
}

// Besides counting, tells each drop how many others lie above it in its column. This works because
// the array runs from the top row down: two drops in rows 4 and 5 get depths 0 and 1.
int GameField::CountDrops()
{
    std::fill(columnDepths.begin(), columnDepths.end(), 0);
    int n = 0;
    for (size_t i = 0; i < cells.size(); ++i) {
        if (!cells[i])
            continue;
        int32_t &depth = columnDepths[i % static_cast<size_t>(FieldW)];
        cells[i]->SetStackDepth(depth);
        ++depth;
        ++n;
    }
    return n;
}

std::vector<int> GameField::MissingColours() const
{
    bool present[LastDropColour + 1] = {};
    for (const Drop *drop : cells)
        if (drop && drop->colour >= 0 && drop->colour <= LastDropColour)
            present[drop->colour] = true;
    std::vector<int> missing;
    for (int c = 0; c <= LastDropColour; ++c)
        if (!present[c])
            missing.push_back(c);
    return missing;
}

bool GameField::AllSettled() const
{
    for (const Drop *drop : cells)
        if (drop && (drop->state == Drop::Sinking || drop->state == Drop::Falling || drop->state == Drop::Sunk))
            return false;
    return true;
}

bool GameField::AnyBorn() const
{
    for (const Drop *drop : cells)
        if (drop && drop->state == Drop::Born)
            return true;
    return false;
}

bool GameField::IsUnbalanced() const
{
    for (int c = 1; c < FieldW; ++c)
        if (std::abs(TopRow(c) - TopRow(c - 1)) > 1)
            return true;
    return false;
}

std::vector<int> GameField::TopCells() const
{
    std::vector<int> tops;
    for (int c = 0; c < FieldW; ++c) {
        const int row = TopRow(c);
        if (row < FieldRows)
            tops.push_back(Index(c, row));
    }
    return tops;
}

// AnyColour is a wildcard only when both needs hold it; beside a real colour it is compared like
// one.
bool GameField::Matches(const Drop &drop, int needA, int needB) const
{
    return (needA == AnyColour && needB == AnyColour) || drop.colour == needA || drop.colour == needB;
}

// Shuffles the top cells and takes the first match. The result is the cell's centre or, with
// jitter, a random point inside the cell; it is NoPoint twice if no top drop matches. HintDrop
// passes that to CellAt, so it counts on NoPoint lying outside the field.
std::pair<int, int> GameField::FindMovablePoint(bool jitter) const
{
    const NeededPair need = owner ? owner->NeededColours() : NeededPair{AnyColour, AnyColour};
    std::vector<int> tops = TopCells();
    ShuffleList(tops);
    for (int i : tops) {
        if (!Matches(*cells[static_cast<size_t>(i)], need.needA, need.needB))
            continue;
        const int c = i % FieldW;
        const int r = i / FieldW;
        int ox = CellWidth / 2;
        int oy = CellHeight / 2;
        if (jitter) {
            ox = rnd::Next() % CellWidth;
            oy = rnd::Next() % CellHeight;
        }
        return {CellX(c) + ox, CellY(r) + oy};
    }
    return {NoPoint, NoPoint};
}

Drop *GameField::HintDrop() const
{
    const std::pair<int, int> p = FindMovablePoint(true);
    int column = 0;
    int row = 0;
    if (!CellAt(p.first, p.second, column, row))
        return nullptr;
    // A drop still on its way (falling from the cloud after the last
    // addition) is not pointed out: its spin would end its path where it is.
    Drop *drop = At(column, row);
    return drop && !drop->IsMoving() ? drop : nullptr;
}

// Lists the columns with the deepest landing row, but only if the field is uneven by at least
// minSpread. Landing rows 5, 2, 5 give columns 0 and 2 for a minSpread of 3, and nothing for 4. A
// full column counts as -1.
std::vector<int> GameField::LowestColumns(int minSpread) const
{
    std::vector<int> lowest;
    if (FieldW <= 0)
        return lowest;
    int lo = FieldRows;
    int hi = -1;
    for (int c = 0; c < FieldW; ++c) {
        const int d = LandingRow(c);
        lo = std::min(lo, d);
        hi = std::max(hi, d);
    }
    if (hi - lo < minSpread)
        return lowest;
    for (int c = 0; c < FieldW; ++c)
        if (LandingRow(c) == hi)
            lowest.push_back(c);
    return lowest;
}

// Returns false, and sets full, only when no column has room. True does not promise a new drop: if
// colour is negative and ringColours holds every colour up to LastDropColour, nothing is added.
bool GameField::AddDrop(int startY, int minSpread, int colour, const std::vector<int> &ringColours)
{
    // The column: among the deepest holes when the field is uneven enough.
    const std::vector<int> lowest = LowestColumns(minSpread);
    int column = 0;
    if (!lowest.empty())
        column = lowest[static_cast<size_t>(rnd::Next()) % lowest.size()];
    else if (FieldW > 0)
        column = rnd::Next() % FieldW;

    // A full column passes the drop to the nearest column with room, the
    // left one first at equal distance.
    int d = LandingRow(column);
    if (d < 0) {
        // From a full column 2 of 5 the order is 1, 3, 0, 4. Once column changes, d is no longer
        // negative and the loop ends, so the offsets are counted from the first choice.
        for (int i = 1; i < FieldW && d < 0; ++i) {
            if (column - i >= 0 && LandingRow(column - i) >= 0) {
                column -= i;
            } else if (column + i <= FieldW - 1 && LandingRow(column + i) >= 0) {
                column += i;
            } else {
                continue;
            }
            d = LandingRow(column);
        }
    }
    if (d < 0) {
        full = true;
        return false;
    }

    Drop *drop = new Drop(scene, play, true);
    if (colour < 0) {
        std::vector<int> candidates;
        for (int c = 0; c <= LastDropColour; ++c)
            if (std::find(ringColours.begin(), ringColours.end(), c) == ringColours.end())
                candidates.push_back(c);
        if (candidates.empty()) {
            delete drop;
            return true;
        }
        colour = candidates[static_cast<size_t>(rnd::Next()) % candidates.size()];
    }
    // A drop never lands on a bonus with a bonus colour or a forced colour.
    if (d < FieldRows - 1) {
        // Comes after the colour was chosen, so it overrides both the caller's colour and
        // ringColours.
        const Drop *below = At(column, d + 1);
        if (below && IsBonusKind(below->colour))
            colour = rnd::Next() % (LastDropColour + 1);
    }

    drop->Spawn(colour, CellX(column), startY, CellY(d), shown);
    cells[static_cast<size_t>(Index(column, d))] = drop;
    // Starts at the new drop's own row, so that one is marked covered too, until RefreshCovered
    // works out the tops again.
    for (int row = d; row < FieldRows; ++row) {
        if (Drop *below = At(column, row)) {
            below->covered = true;
            below->RefreshIdleLook(false);
        }
    }
    return true;
}

bool GameField::AddDropOfColour(int startY, int minSpread, int colour)
{
    return AddDrop(startY, minSpread, colour, {});
}

// Marks all but the top drop of each column as covered and returns whether some top drop fits a
// need. With both needs AnyColour the answer is true even for an empty field.
bool GameField::RefreshCovered(int needA, int needB)
{
    bool movable = needA == AnyColour && needB == AnyColour;
    for (int c = 0; c < FieldW; ++c) {
        bool top = true;
        for (int row = 0; row < FieldRows; ++row) {
            Drop *drop = At(c, row);
            if (!drop)
                continue;
            if (top && !movable && (drop->colour == needA || drop->colour == needB))
                movable = true;
            drop->covered = !top;
            drop->RefreshIdleLook(false);
            top = false;
        }
    }
    return movable;
}

// Sets the state that PickDrop later judges. Drops in the states listed below keep theirs, since
// Tick and RemoveVanished act on some of them, such as Done and Sunk.
void GameField::HoverAt(int column, int row, int needA, int needB)
{
    Drop *drop = At(column, row);
    if (!drop)
        return;
    drop->RestartMist();
    switch (drop->state) {
    case Drop::Born:
    case Drop::Done:
    case Drop::Vanishing:
    case Drop::Landing:
    case Drop::FlyingToTree:
    case Drop::FlyingToSky:
    case Drop::InSky:
    case Drop::Sinking:
    case Drop::Falling:
    case Drop::Sunk:
    case Drop::Bursting:
        return;
    default:
        break;
    }
    if (row > 0 && At(column, row - 1))
        drop->SetState(Drop::ActiveBad);
    else if (Matches(*drop, needA, needB))
        drop->SetState(Drop::ActiveOk);
    else
        drop->SetState(Drop::ActiveBad);
}

// Hands the drop to the caller if the tree accepts it and nothing lies on it; otherwise it stays
// in its cell. Only a tap on an ActiveBad drop counts as refused. badTaps is not reset here, so
// the third refusal and each later one gives a hint.
Drop *GameField::PickDrop(int column, int row, int &badTaps)
{
    Drop *drop = At(column, row);
    if (!drop)
        return nullptr;
    const bool top = row == 0 || !At(column, row - 1);
    const bool accepted = owner && owner->TreeAccepts(*drop);
    if (accepted && (drop->state == Drop::ActiveOk || drop->state == Drop::Landing)) {
        if (!top)
            return nullptr;
        cells[static_cast<size_t>(Index(column, row))] = nullptr;
        return drop;
    }
    if (drop->state != Drop::ActiveBad)
        return nullptr;
    ++badTaps;
    if (badTaps < BadTapsBeforeHint || !owner)
        return nullptr;
    int cx = 0;
    int cy = 0;
    drop->GetCentre(cx, cy);
    if (top) {
        if (rnd::Next() % 2 == 0)
            owner->ForceTip(TipId::MissingColour, cx, cy);
        else
            owner->ShowTreeNeeds();
    } else {
        if (rnd::Next() % 2 == 0) {
            const std::pair<int, int> p = FindMovablePoint(false);
            owner->ForceTip(TipId::UpperLayerOnly, p.first, p.second);
        } else {
            owner->ForceTip(TipId::Covered, cx, cy);
        }
    }
    return nullptr;
}

// Takes bonuses from the top of each column down to the first other drop, so two stacked bonuses
// leave in one call. The pointers pass to flying, and the field no longer deletes them.
bool GameField::LaunchTopBonuses(std::vector<Drop *> &flying)
{
    bool sent = false;
    for (int c = 0; c < FieldW; ++c) {
        for (int row = 0; row < FieldRows; ++row) {
            Drop *drop = At(c, row);
            if (!drop)
                continue;
            if (!IsBonusKind(drop->colour))
                break;
            int x = 0;
            int y = 0;
            drop->GetPoint(x, y);
            Waypoint target;
            target.x = x;
            target.y = owner ? owner->BandMiddle(x) : 0;
            target.speed = 0.015;
            drop->FlyToSky(target);
            flying.push_back(drop);
            cells[static_cast<size_t>(Index(c, row))] = nullptr;
            sent = true;
        }
    }
    return sent;
}

// The delays grow from the top down: 200, 400, 600. Holes and bonuses already flying do not use
// one up. The mists move to fadingMists so that they can outlast their drops.
void GameField::StrikeColumn(int column)
{
    int k = 1;
    for (int row = 0; row < FieldRows; ++row) {
        Drop *drop = At(column, row);
        if (!drop || (IsBonusKind(drop->colour) && drop->state == Drop::FlyingToSky))
            continue;
        drop->Vanish(200 * k);
        if (LClip *mist = drop->DetachMist())
            fadingMists.push_back(mist);
        ++k;
    }
}

// The drops go in random order with delays 1, 301, 601 and keep their cells; Tick removes each one
// when it is Sunk.
void GameField::AbsorbBottomRow()
{
    std::vector<int> bottom;
    for (int c = 0; c < FieldW; ++c)
        if (At(c, FieldRows - 1))
            bottom.push_back(Index(c, FieldRows - 1));
    ShuffleList(bottom);
    for (size_t k = 0; k < bottom.size(); ++k)
        cells[static_cast<size_t>(bottom[k])]->Sink(300 * static_cast<int>(k) + 1);
}

// Moves the drops above index down one row. Working upwards from the gap means each target has
// just been vacated; the delete frees a drop still left there. For a gap in row 5, the drop in row
// 4 falls with delay 1 and the one in row 3 with 101.
void GameField::CloseGap(int index)
{
    if (FieldW <= 0 || index < 0 || index >= static_cast<int>(cells.size()))
        return;
    const int column = index % FieldW;
    int k = 0;
    for (int row = index / FieldW - 1; row >= 0; --row, ++k) {
        const size_t from = static_cast<size_t>(Index(column, row));
        if (!cells[from])
            continue;
        const size_t to = static_cast<size_t>(Index(column, row + 1));
        delete cells[to];
        cells[to] = cells[from];
        cells[from] = nullptr;
        cells[to]->Fall(100 * k + 1);
    }
}

// Evens out one random pair of neighbouring columns whose tops differ by more than a row. With
// tops in rows 6 and 3, the taller column's drop in row 5 slides across and those in rows 4 and 3
// come down one, leaving tops 5 and 4.
void GameField::SlideOne()
{
    std::vector<std::pair<int, int>> pairs; // (shorter, taller)
    for (int c = 1; c < FieldW; ++c) {
        const int a = TopRow(c - 1);
        const int b = TopRow(c);
        if (std::abs(b - a) > 1)
            pairs.push_back(b > a ? std::make_pair(c, c - 1) : std::make_pair(c - 1, c));
    }
    if (pairs.empty())
        return;
    ShuffleList(pairs);
    const int f = pairs.front().first;
    const int g = pairs.front().second;
    const int r = TopRow(f) - 1;
    if (r <= 0 || r >= FieldRows)
        return;
    Drop *moving = At(g, r);
    if (!moving)
        return;
    cells[static_cast<size_t>(Index(f, r))] = moving;
    cells[static_cast<size_t>(Index(g, r))] = nullptr;
    moving->Slide(CellX(f), CellY(r));
    int k = 0;
    for (int row = r - 1; row >= 0; --row, ++k) {
        Drop *above = At(g, row);
        if (!above)
            continue;
        cells[static_cast<size_t>(Index(g, row + 1))] = above;
        cells[static_cast<size_t>(Index(g, row))] = nullptr;
        above->Fall(10 * k + 1);
    }
}

void GameField::RemoveEdgeColumn(bool left)
{
    if (FieldW <= 0)
        return;
    const int removed = left ? 0 : FieldW - 1;
    std::vector<Drop *> next;
    next.reserve(static_cast<size_t>(FieldW - 1) * FieldRows);
    for (int row = 0; row < FieldRows; ++row) {
        for (int c = 0; c < FieldW; ++c) {
            Drop *drop = cells[static_cast<size_t>(Index(c, row))];
            if (c == removed)
                delete drop;
            else
                next.push_back(drop);
        }
    }
    // The copying above needs the old width for Index, so FieldW shrinks only after it.
    cells.swap(next);
    FieldW -= 1;
    columnDepths.assign(static_cast<size_t>(FieldW), 0);
    // Moving the left border keeps the remaining columns where they were on the screen.
    if (left)
        Field_LeftX += CellWidth;
}

void GameField::RaiseRandomTopDrop()
{
    std::vector<int> tops = TopCells();
    if (tops.empty())
        return;
    ShuffleList(tops);
    cells[static_cast<size_t>(tops.front())]->RiseToRainbow();
}

// With burst the cell must hold a drop. The local name is a reference to the cell, so setting it
// to null empties the cell.
void GameField::DeleteDrop(int index, bool burst)
{
    Drop *&drop = cells[static_cast<size_t>(index)];
    if (burst)
        drop->ReleaseClips(true);
    delete drop;
    drop = nullptr;
}

// Returns true once no drop is Vanishing any more. The cells it empties stay as holes, since
// nothing is moved down here.
bool GameField::RemoveVanished()
{
    bool vanishing = false;
    for (size_t i = 0; i < cells.size(); ++i) {
        if (!cells[i])
            continue;
        if (cells[i]->state == Drop::Done)
            DeleteDrop(static_cast<int>(i), true);
        else if (cells[i]->state == Drop::Vanishing)
            vanishing = true;
    }
    return !vanishing;
}

void GameField::AddFadingMist(LClip *mist)
{
    if (mist)
        fadingMists.push_back(mist);
}

void GameField::Tick(int ms)
{
    for (size_t i = 0; i < cells.size(); ++i) {
        if (!cells[i])
            continue;
        if (cells[i]->state == Drop::Done)
            DeleteDrop(static_cast<int>(i), true);
        else
            cells[i]->Tick(ms);
    }
    // Runs after the drops have ticked, so one that reached Sunk in this call is replaced from
    // above without waiting for the next.
    for (int c = 0; c < FieldW; ++c) {
        const int i = Index(c, FieldRows - 1);
        Drop *drop = cells[static_cast<size_t>(i)];
        if (drop && drop->state == Drop::Sunk) {
            DeleteDrop(i, false);
            CloseGap(i);
        }
    }
    // The index advances only past a mist that is kept, since erase moves the next one into place
    // i.
    for (size_t i = 0; i < fadingMists.size();) {
        if (fadingMists[i]->playState == 2) {
            scene->RemoveClip(fadingMists[i], true);
            fadingMists.erase(fadingMists.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
}
