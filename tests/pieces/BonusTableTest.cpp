/*
 * Checks that looking up a bonus kind gives a row whose effect makes one particular call on the
 * game, and that other kinds give no row at all. The effect runs against a recorder that turns
 * each call into text, so a wrong, absent or extra call shows up as a differing list.
 */
#include "pieces/BonusTable.h"

#include "support/PieceFixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using piecetest::PieceScene;

namespace {

// Records what the bonus effects ask of the game.
class RecordedEffects : public BonusEffects {
public:
    void StrikeColumnUnder(int x) override { calls.push_back("column under " + std::to_string(x)); }
    void AddBonusDrops() override { calls.push_back("bonus drops"); }
    void HorizontalLightning() override { calls.push_back("horizontal lightning"); }

    std::vector<std::string> calls;
};

using BonusTableTest = PieceScene;

TEST_F(BonusTableTest, EachBonusTakesItsOwnEffectAndAnyOtherKindNone)
{
    struct Case {
        int32_t kind;
        const char *call;
    };
    // The 93 must come from the bonus itself: it is the x passed to PlaceIdle below.
    const Case cases[] = {{BonusLightKind, "column under 93"},
                          {BonusDropKind, "bonus drops"},
                          {BonusLightGorKind, "horizontal lightning"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        Drop &bonus = NewDrop();
        bonus.PlaceIdle(93, 40, c.kind, false);
        const BonusRow *row = FindBonus(c.kind);
        ASSERT_NE(row, nullptr);
        // A new recorder per case keeps earlier calls out of the comparison.
        RecordedEffects game;
        row->effect(game, bonus);
        EXPECT_EQ(game.calls, std::vector<std::string>{c.call});
    }
    for (const int32_t other : {0, LastDropColour, 7, BonusLightGorKind + 1, -1})
        EXPECT_EQ(FindBonus(other), nullptr) << other;
}

} // namespace
