#pragma once

#include <functional>
#include <string>
#include <vector>

class Drop;

// The tree and the ring save which of their colour slots hold a drop, as
// the flags "DropNumber0", "DropNumber1", ... under base.
void SaveSlotFlags(const std::string &base, const std::vector<Drop *> &slots);

// Reads the flags of count slots in order and calls place(c) for each slot
// that held a drop; false at the first missing flag (slots placed so far
// stay placed).
bool LoadSlotFlags(const std::string &base, int count, const std::function<void(int)> &place);
