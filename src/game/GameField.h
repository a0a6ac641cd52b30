#pragma once

#include "base/Random.h"
#include "pieces/GameTarget.h"
#include "pieces/PlayArea.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class Drop;
class LClip;
class LEngine;
class PlayContext;
enum class TipId : int;

// Shuffles a list in place (Fisher-Yates on the game's generator), so that
// a session replays exactly from the same seed.
template <class T> void ShuffleList(std::vector<T> &list)
{
    for (size_t i = list.size(); i > 1; --i) {
        const size_t j = static_cast<size_t>(rnd::Next()) % i;
        std::swap(list[i - 1], list[j]);
    }
}

// What the field asks of the game it belongs to: the tree's wishes, the
// tips it shows after bad taps and where the sky's band runs.
class FieldOwner {
public:
    virtual ~FieldOwner() = default;
    virtual NeededPair NeededColours() const = 0;
    virtual bool TreeAccepts(const Drop &drop) const = 0;
    // Shows tip id at (x, y) even over another tip.
    virtual void ForceTip(TipId id, int x, int y) = 0;
    // Lets the tree show the colours it needs.
    virtual void ShowTreeNeeds() = 0;
    // The middle of the rainbow band at column x.
    virtual int BandMiddle(int x) const = 0;
};

// The grid of drops in the lower part of the play screen: ten rows of as
// many columns as the level gives, filled from the bottom. It owns the
// drops in its cells, chooses where and in which colour a new drop falls,
// lets columns settle and slide, answers taps and performs the field side
// of the bonuses. It never changes the game's state itself.
class GameField {
public:
    static constexpr int FieldRows = playarea::FieldRows;
    static constexpr int CellWidth = playarea::CellWidth;
    static constexpr int CellHeight = playarea::CellHeight;
    static constexpr int FieldTop = playarea::FieldTop;
    static constexpr int FieldAreaW = playarea::FieldAreaW;
    // FindMovablePoint's answer when no top drop can go to the tree.
    static constexpr int NoPoint = -100;

    // play: the running game, handed to every drop of the field.
    GameField(LEngine *scene, PlayContext *play, bool shown);
    ~GameField();
    GameField(const GameField &) = delete;
    GameField &operator=(const GameField &) = delete;

    // Set-up.
    void Setup(FieldOwner *owner, int columns);
    void Clear();
    void SetShown(bool v);
    void ClearSatellites();

    // Queries.
    bool Contains(int x, int y) const;
    // The cell of a point in the field; false outside.
    bool CellAt(int x, int y, int &column, int &row) const;
    // The row just above the column's top drop; 9 when empty, -1 when full.
    int LandingRow(int column) const;
    // The row of the column's top drop; 10 when empty.
    int TopRow(int column) const;
    bool IsEmpty() const;
    // Also tells every drop its depth in its column (SetStackDepth).
    int CountDrops();
    // Colours 0..6 of which no drop lies in the field, increasing.
    std::vector<int> MissingColours() const;
    bool AllSettled() const;
    bool AnyBorn() const;
    bool IsUnbalanced() const;
    // A point on a top drop the tree accepts, (NoPoint, NoPoint) if none.
    std::pair<int, int> FindMovablePoint(bool jitter) const;
    Drop *HintDrop() const;

    // Changes.
    // colour < 0: free choice among the colours not in ringColours.
    bool AddDrop(int startY, int minSpread, int colour, const std::vector<int> &ringColours);
    bool AddDropOfColour(int startY, int minSpread, int colour);
    bool RefreshCovered(int needA, int needB);
    void HoverAt(int column, int row, int needA, int needB);
    // The drop, taken out of its cell, when it may go to the tree; else
    // null, counting a refused tap in badTaps (hints from the third on).
    Drop *PickDrop(int column, int row, int &badTaps);
    bool LaunchTopBonuses(std::vector<Drop *> &flying);
    void StrikeColumn(int column);
    void AbsorbBottomRow();
    void CloseGap(int index);
    void SlideOne();
    void RemoveEdgeColumn(bool left);
    void RaiseRandomTopDrop();
    bool RemoveVanished();
    // Takes over a dissolving mist clip (already in the scene).
    void AddFadingMist(LClip *mist);
    void Tick(int ms);

    // Keys under prefix + "GameField.". Load is false at the first missing
    // key, and false (refused in the property file) for a width beyond any
    // level, a field off the play area, a colour no drop has, or a hole
    // under a drop.
    void Save(const std::string &prefix);
    bool Load(const std::string &prefix);

    // The drop in cell (column, row), null when empty or outside.
    Drop *At(int column, int row) const;
    int Index(int column, int row) const { return column + row * FieldW; }
    int CellX(int column) const { return Field_LeftX + CellWidth * column; }
    static int CellY(int row) { return playarea::CellY(row); }

    FieldOwner *owner = nullptr;      // not owned; null in tests of the field alone
    LEngine *scene;                   // not owned
    PlayContext *play;                // not owned; the game, handed to the drops
    std::vector<Drop *> cells;        // owned, FieldW x 10, row-major
    std::vector<LClip *> fadingMists; // owned
    int32_t FieldW = 0;
    int32_t Field_LeftX = 0;
    // Set when AddDrop found no free cell; cleared by Setup and by the game
    // at the start of every wave of drops.
    bool full = false;
    bool shown;
    std::vector<int32_t> columnDepths;

private:
    std::vector<int> LowestColumns(int minSpread) const;
    // Index of each non-empty column's top drop, left to right.
    std::vector<int> TopCells() const;
    bool Matches(const Drop &drop, int needA, int needB) const;
    void DeleteDrop(int index, bool burst);
};
