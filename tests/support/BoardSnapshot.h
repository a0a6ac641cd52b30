#pragma once

// What a saved and resumed (or a restored) game must have kept of the board:
// the field's colours, the tree's slots, the ring, the rainbow's percent,
// the score and the level.

#include "game/Game.h"
#include "pieces/Drop.h"

#include <vector>

namespace boards {

struct Board {
    std::vector<int> cells; // colour per cell, -1 when empty
    int fieldW = 0;
    int leftX = 0;
    std::vector<bool> tree;
    std::vector<int> ring;
    int percent = 0;
    int score = 0;
    int round = 0;

    bool operator==(const Board &o) const
    {
        return cells == o.cells && fieldW == o.fieldW && leftX == o.leftX && tree == o.tree && ring == o.ring
            && percent == o.percent && score == o.score && round == o.round;
    }
};

inline Board BoardOf(const Game &g)
{
    Board b;
    for (const Drop *drop : g.Parts().field.cells)
        b.cells.push_back(drop ? drop->colour : -1);
    b.fieldW = g.Parts().field.FieldW;
    b.leftX = g.Parts().field.Field_LeftX;
    for (int c = 0; c < GameTarget::SlotCount; ++c)
        b.tree.push_back(g.Parts().tree.Slot(c) != nullptr);
    b.ring = g.Parts().ring.HeldColours();
    b.percent = g.Snapshot().rules.percent;
    b.score = g.Snapshot().rules.score;
    b.round = g.Snapshot().rules.round;
    return b;
}

} // namespace boards
