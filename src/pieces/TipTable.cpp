#include "pieces/Tips.h"

// Fields: id, kind, maxPerLevel, maxPerGame, rank, text, perGame, perLevel,
// parity, showing, lastShown. The reserved tip is never asked for and only
// exists on odd levels; Covered and MissingColour (rank 0) ignore every limit.
// clang-format off
const TipRecord TipTable[TipCount] = {
    {Index(TipId::Reserved),         6, 0, 0, 11, nullptr,                                                                                 0, 0,  1, false, NeverShown},
    {Index(TipId::PulsingCloud),     3, 3, 6,  1, "A pulsating cloud shows that you can place the drop of the proper colour on it.",     0, 0, -1, false, NeverShown},
    {Index(TipId::SendableDrop),     1, 2, 5,  1, "This drop may be sent to the tree. Click or tap it.",                                 0, 0, -1, false, NeverShown},
    {Index(TipId::RainbowCollected), 3, 1, 2,  1, "All the 7 drops have been collected - they go to a rainbow.",                         0, 0, -1, false, NeverShown},
    {Index(TipId::UpperLayerOnly),   3, 2, 4,  1, "Only the upper layer drops may be sent to the tree.",                                 0, 0, -1, false, NeverShown},
    {Index(TipId::BonusLight),       2, 1, 2,  1, "Bonus - the vertical row of drops has been destroyed.",                               0, 0, -1, false, NeverShown},
    {Index(TipId::BonusLightGor),    2, 1, 2,  1, "Bonus - the lower row of drops has been absorbed by the land.",                       0, 0, -1, false, NeverShown},
    {Index(TipId::BonusDrop),        2, 1, 2,  1, "Bonus - new drops will be added from a cloud.",                                       0, 0, -1, false, NeverShown},
    {Index(TipId::CloudAddsDrops),   2, 1, 1,  1, "Clicking on the cloud makes it possible to add the drops.",                           0, 0, -1, false, NeverShown},
    {Index(TipId::DropsInField),     1, 1, 3,  1, "Current amount of drops in the field.",                                               0, 0, -1, false, NeverShown},
    {Index(TipId::LevelGoal),        5, 1, 3,  1, "The amount of drops in the field, necessary to complete the level.",                  0, 0, -1, false, NeverShown},
    {Index(TipId::Covered),          0, 0, 0,  0, "This drop is covered from the top. It can not be moved to the tree.",                 0, 0, -1, false, NeverShown},
    {Index(TipId::MissingColour),    0, 0, 0,  0, "This drop can not be moved to the tree now. Missing colour.",                         0, 0, -1, false, NeverShown},
    {Index(TipId::PauseKey),         6, 1, 1,  1, "        SPACE - pause game.",                                                         0, 0, -1, false, NeverShown},
    {Index(TipId::HelpKey),          6, 1, 1,  1, "        F1 - Help window.",                                                           0, 0, -1, false, NeverShown},
    {Index(TipId::TipsInOptions),    6, 1, 1,  1, "You may disable tips in options.",                                                    0, 0, -1, false, NeverShown},
    {Index(TipId::Purpose),          6, 1, 2,  1, "The purpose of the game is to build a rainbow across all the sky.",                   0, 0, -1, false, NeverShown},
    {Index(TipId::Blank),            6, 7, 7,  1, nullptr,                                                                               0, 0, -1, false, NeverShown},
    {Index(TipId::PlayCurrentLevel), 6, 7, 7,  1, "Click to play current level.",                                                        0, 0, -1, false, NeverShown},
};
// clang-format on
