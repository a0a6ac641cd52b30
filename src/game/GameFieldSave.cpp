// The field in a saved game: its width, left edge and one pair per cell;
// a loaded field is refused unless some play of a level could leave it.

#include "game/GameField.h"

#include "pieces/BonusTable.h"
#include "pieces/Drop.h"
#include "storage/LProperties.h"

#include <cstdio>
#include <string>

namespace {

// A saved width beyond this cannot come from a real level.
constexpr int MaxSavedColumns = 64;

bool IsSavedColour(int colour)
{
    return (colour >= 0 && colour <= LastDropColour) || FindBonus(colour);
}

} // namespace

void GameField::Save(const std::string &prefix)
{
    const std::string p = prefix + "GameField.";
    Properties.ExchangeInt(p.c_str(), "FieldW", FieldW, 1);
    Properties.ExchangeInt(p.c_str(), "Field_LeftX", Field_LeftX, 1);
    char name[32];
    for (int i = 0; i < FieldW * FieldRows; ++i) {
        const Drop *drop = cells[static_cast<size_t>(i)];
        int value[2] = {drop ? 1 : 0, drop ? drop->colour : 0};
        std::snprintf(name, sizeof name, "DropNumber%d", i);
        Properties.ExchangeIntPair(p.c_str(), name, value, 1);
    }
}

bool GameField::Load(const std::string &prefix)
{
    const std::string p = prefix + "GameField.";
    int width = FieldW;
    int leftX = Field_LeftX;
    Properties.ExchangeInt(p.c_str(), "FieldW", width, 0);
    Properties.ExchangeInt(p.c_str(), "Field_LeftX", leftX, 0);
    if (width < 0 || width > MaxSavedColumns) {
        Properties.Refuse("holds a field of " + std::to_string(width) + " columns");
        return false;
    }
    if (leftX < 0 || leftX > FieldAreaW - CellWidth * width) {
        Properties.Refuse("holds a field whose left edge " + std::to_string(leftX) + " lies off the play area");
        return false;
    }
    Setup(owner, width);
    Field_LeftX = leftX;
    char name[32];
    for (int i = 0; i < FieldW * FieldRows; ++i) {
        int value[2] = {0, 0};
        std::snprintf(name, sizeof name, "DropNumber%d", i);
        if (!Properties.ExchangeIntPair(p.c_str(), name, value, 0))
            return false;
        if (value[0] != 1)
            continue;
        if (!IsSavedColour(value[1])) {
            Properties.Refuse("holds a drop of colour " + std::to_string(value[1]) + " in cell " + std::to_string(i));
            return false;
        }
        Drop *drop = new Drop(scene, play, true);
        drop->PlaceIdle(CellX(i % FieldW), CellY(i / FieldW), value[1], false);
        cells[static_cast<size_t>(i)] = drop;
    }
    // Columns rest on the ground without gaps at the end of every turn.
    for (int c = 0; c < FieldW; ++c) {
        for (int r = TopRow(c); r < FieldRows; ++r) {
            if (!At(c, r)) {
                Properties.Refuse("holds a hole under a drop in column " + std::to_string(c));
                return false;
            }
        }
    }
    RefreshCovered(0, 0);
    return true;
}
