#pragma once

#include "clips/ClipRows.h"
#include "pieces/BonusEffects.h"
#include "pieces/Drop.h"
#include "pieces/Tips.h"

#include <cstdint>

// The effects of the bonuses in the sky, one each: what the game does when
// the bonus drop reaches it.
namespace bonuseffect {

// Lightning strikes the column under the bonus.
inline void StrikeColumn(BonusEffects &game, const Drop &bonus)
{
    int x = 0;
    int y = 0;
    bonus.GetPoint(x, y);
    game.StrikeColumnUnder(x);
}

inline void AddDrops(BonusEffects &game, const Drop &)
{
    game.AddBonusDrops();
}

inline void StrikeBottomRow(BonusEffects &game, const Drop &)
{
    game.HorizontalLightning();
}

} // namespace bonuseffect

// The bonus drops, one row each, in the order a wave of initial drops tries
// them: the kind (the value a bonus drop's colour takes), the clip row of
// its look, the tip shown as it flies to the sky, the level table's column
// that says every how many initial drops one comes, the key of the game's
// saved counter of that period, and its effect in the sky. A new bonus is
// one row, one effect and its art.
struct BonusRow {
    int32_t kind;
    ClipRow clipRow;
    TipId tip;
    int levelColumn;
    const char *counterKey;
    void (*effect)(BonusEffects &game, const Drop &bonus);
};

inline constexpr BonusRow BonusTable[] = {
    {BonusLightKind, ClipRow::BonusLight, TipId::BonusLight, 5, "CounterAddBonusLight", bonuseffect::StrikeColumn},
    {BonusDropKind, ClipRow::BonusDrop, TipId::BonusDrop, 3, "CounterAddBonusDrops", bonuseffect::AddDrops},
    {BonusLightGorKind, ClipRow::BonusLightGor, TipId::BonusLightGor, 4, "CounterAddBonusLightGor",
     bonuseffect::StrikeBottomRow},
};

// The row of a bonus kind; null for any other value.
inline const BonusRow *FindBonus(int32_t kind)
{
    for (const BonusRow &row : BonusTable)
        if (row.kind == kind)
            return &row;
    return nullptr;
}

// The row of a bonus kind; the first row for any other value.
inline const BonusRow &BonusOf(int32_t kind)
{
    const BonusRow *row = FindBonus(kind);
    return row ? *row : BonusTable[0];
}
