#pragma once

#include "clips/ClipRows.h"
#include "pieces/Drop.h"
#include "pieces/Tips.h"

#include <cstdint>

// The bonus drops, one row each, in the order a wave of initial drops tries
// them: the kind (the value a bonus drop's colour takes), the clip row of
// its look, the tip shown as it flies to the sky, the level table's column
// that says every how many initial drops one comes, and the key of the
// game's saved counter of that period. Its effect in the sky is the game's
// (Game::ApplyBonus).
struct BonusRow {
    int32_t kind;
    ClipRow clipRow;
    TipId tip;
    int levelColumn;
    const char *counterKey;
};

inline constexpr BonusRow BonusTable[] = {
    {BonusLightKind, ClipRow::BonusLight, TipId::BonusLight, 5, "CounterAddBonusLight"},
    {BonusDropKind, ClipRow::BonusDrop, TipId::BonusDrop, 3, "CounterAddBonusDrops"},
    {BonusLightGorKind, ClipRow::BonusLightGor, TipId::BonusLightGor, 4, "CounterAddBonusLightGor"},
};

// The row of a bonus kind; the first row for any other value.
inline const BonusRow &BonusOf(int32_t kind)
{
    for (const BonusRow &row : BonusTable)
        if (row.kind == kind)
            return row;
    return BonusTable[0];
}
