#pragma once

#include "clips/ClipRows.h"
#include "pieces/BonusEffects.h"
#include "pieces/BonusRate.h"
#include "pieces/Drop.h"
#include "pieces/Tips.h"

#include <cstdint>
#include <iterator>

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
// its look, the tip shown as it flies to the sky, the level row's column
// that says every how many initial drops one comes, the key of the game's
// saved counter of that period, and its effect in the sky. The saved
// colours, the game's counter of each row and its period follow the rows; a
// new bonus is one row, one effect, its art, its level column and its
// counter among the saved ones (GameRules::SavedCounters).
struct BonusRow {
    int32_t kind;
    ClipRow clipRow;
    TipId tip;
    BonusRate rate;
    const char *counterKey;
    void (*effect)(BonusEffects &game, const Drop &bonus);
};

// clang-format off
inline constexpr BonusRow BonusTable[] = {
    {BonusLightKind,    ClipRow::BonusLight,    TipId::BonusLight,    BonusRate::Light,     "CounterAddBonusLight",    bonuseffect::StrikeColumn},
    {BonusDropKind,     ClipRow::BonusDrop,     TipId::BonusDrop,     BonusRate::BonusDrop, "CounterAddBonusDrops",    bonuseffect::AddDrops},
    {BonusLightGorKind, ClipRow::BonusLightGor, TipId::BonusLightGor, BonusRate::LightGor,  "CounterAddBonusLightGor", bonuseffect::StrikeBottomRow},
};
// clang-format on

inline constexpr int BonusCount = static_cast<int>(std::size(BonusTable));

// The place of a bonus kind's row in BonusTable; -1 for any other value.
constexpr int BonusIndex(int32_t kind)
{
    for (int i = 0; i < BonusCount; ++i)
        if (BonusTable[i].kind == kind)
            return i;
    return -1;
}

// The place of a row of BonusTable.
inline int BonusIndex(const BonusRow &row)
{
    return static_cast<int>(&row - BonusTable);
}

// The row of a bonus kind; null for any other value.
inline const BonusRow *FindBonus(int32_t kind)
{
    const int index = BonusIndex(kind);
    return index < 0 ? nullptr : &BonusTable[index];
}

// The row of a bonus kind; the first row for any other value.
inline const BonusRow &BonusOf(int32_t kind)
{
    const BonusRow *row = FindBonus(kind);
    return row ? *row : BonusTable[0];
}
