#pragma once

#include "shots/Pictures.h"

namespace shots {

// The ring of skipped colours of a staged game just resumed: it holds the
// colours 0..5 on its unrotated points. Each drop must stand apart from the
// others and from the count in the middle, and show its own colour there.
// Prints a line per colour; returns the number of failures.
int CheckRing(const Picture &shot);

// The field's bottom row against the row above it, both full: down to the
// lowest 4 pixels of the bottom row (which the grass may hide) its drops show
// their own looks, nothing of the interface in front, and they are as
// saturated as the drops above, no veil over them. Prints a line; returns
// the number of failures.
int CheckBottomRow(const Picture &shot, int columns);

} // namespace shots
