#include "pieces/Tips.h"

// Fields: id, kind, maxPerLevel, maxPerGame, rank, text, perGame, perLevel,
// parity, showing, lastShown. Tip 0 is never asked for and only exists on
// odd levels; tips 11 and 12 (rank 0) ignore every limit.
const TipRecord TipTable[TipCount] = {
    { 0, 6, 0, 0, 11, nullptr,                                                                                 0, 0,  1, false, NeverShown},
    { 1, 3, 3, 6,  1, "A pulsating cloud shows that you can place the drop of the proper colour on it.",     0, 0, -1, false, NeverShown},
    { 2, 1, 2, 5,  1, "This drop may be sent to the tree. Click or tap it.",                                 0, 0, -1, false, NeverShown},
    { 3, 3, 1, 2,  1, "All the 7 drops have been collected - they go to a rainbow.",                         0, 0, -1, false, NeverShown},
    { 4, 3, 2, 4,  1, "Only the upper layer drops may be sent to the tree.",                                 0, 0, -1, false, NeverShown},
    { 5, 2, 1, 2,  1, "Bonus - the vertical row of drops has been destroyed.",                               0, 0, -1, false, NeverShown},
    { 6, 2, 1, 2,  1, "Bonus - the lower row of drops has been absorbed by the land.",                       0, 0, -1, false, NeverShown},
    { 7, 2, 1, 2,  1, "Bonus - new drops will be added from a cloud.",                                       0, 0, -1, false, NeverShown},
    { 8, 2, 1, 1,  1, "Clicking on the cloud makes it possible to add the drops.",                           0, 0, -1, false, NeverShown},
    { 9, 1, 1, 3,  1, "Current amount of drops in the field.",                                               0, 0, -1, false, NeverShown},
    {10, 5, 1, 3,  1, "The amount of drops in the field, necessary to complete the level.",                  0, 0, -1, false, NeverShown},
    {11, 0, 0, 0,  0, "This drop is covered from the top. It can not be moved to the tree.",                 0, 0, -1, false, NeverShown},
    {12, 0, 0, 0,  0, "This drop can not be moved to the tree now. Missing colour.",                         0, 0, -1, false, NeverShown},
    {13, 6, 1, 1,  1, "        SPACE - pause game.",                                                         0, 0, -1, false, NeverShown},
    {14, 6, 1, 1,  1, "        F1 - Help window.",                                                           0, 0, -1, false, NeverShown},
    {15, 6, 1, 1,  1, "You may disable tips in options.",                                                    0, 0, -1, false, NeverShown},
    {16, 6, 1, 2,  1, "The purpose of the game is to build a rainbow across all the sky.",                   0, 0, -1, false, NeverShown},
    {17, 6, 7, 7,  1, nullptr,                                                                               0, 0, -1, false, NeverShown},
    {18, 6, 7, 7,  1, "Click to play current level.",                                                        0, 0, -1, false, NeverShown},
};
