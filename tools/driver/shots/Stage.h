#pragma once

#include <string>

namespace shots {

// Writes into dir the saved game that a fresh copy of the game (its default
// player) resumes with a scene worth checking:
//   ring  the ring holds six colours and the field's bottom rows are full;
//   win   the same with six drops in the tree and a drop of the seventh
//         colour on top of a column, whose centre is printed ("x y"): a tap
//         there wins the level;
//   full  the third level with every cell of the field but one filled: two
//         taps on the cloud lose it.
// Returns 0 when written, 1 when the scene could not be made, 2 for an
// unknown name.
int Stage(const std::string &name, const std::string &dir);

} // namespace shots
