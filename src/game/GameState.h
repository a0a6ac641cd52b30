#pragma once

#include <cstdint>

// The states of the game's rule machine. The numbers are stored in saved
// games ("iGameState"); values not listed are never entered.
enum GameState : int32_t {
    IDLE = 1,                // after construction
    CHOOSE_NEXT = 2,         // decides what follows a move or an addition of drops
    SHOW_MAP = 3,            // the level map is up (modal)
    SHOW_MAP_AFTER_LOAD = 4, // the level map after a saved game was loaded
    NEW_GAME = 5,            // a new game begins at level 0
    BEGIN_HELP = 9,          // the help window is up (modal)
    SLIDE_DROPS = 11,        // drops slide between columns of unequal height
    START_LEVEL = 12,        // the level is being set up
    PRE_END_LEVEL_BAD = 13,  // the field overflowed; lightning strikes every column
    PRE_END_LEVEL_GOOD = 14, // the level is won; the remaining drops rise into the rainbow
    END_LEVEL_GOOD = 16,     // waiting for a tap or 30 s before the next level
    END_LEVEL_BAD = 17,      // the game-over picture; waiting for a tap or 30 s
    WAIT_PLAYER = 18,        // waiting for the player
    WAIT_CLOUD = 19,         // no drop can go to the tree; the cloud hint is shown
    BONUS_FLIGHT = 20,       // bonus drops fly up to the sky
    DROP_TO_TREE = 21,       // drops fly to the tree
    LIGHT_GOR = 22,          // horizontal lightning; the bottom row sinks
    LIGHT = 25,              // lightning destroys one column
    NEXT_LEVEL = 26,         // the level number has changed
    WAIT_FIRST_ON_TREE = 29, // a short pause after the initial drops
    RAINBOW = 30,            // the full tree's drops are collected into the rainbow
    ADD_NEEDED_DROP = 31,    // one drop of a colour the tree needs is added
    BEGIN_DROPS = 32,        // the initial drops fall
    ADD_DROPS_CLOUD = 33,    // drops fall after a tap on the cloud or a bonus drop
    ADD_DROPS_RAINBOW = 34,  // drops fall after a rainbow
    ADD_DROPS_COLUMN = 35,   // drops fall after a column was removed
    REMOVE_COLUMN = 39,      // a missing colour costs an edge column and enters the ring
};

// The name of a state for logs and test messages; "?" for other numbers.
const char *GameStateName(int state);
