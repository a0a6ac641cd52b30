/*
 * Stores and restores which slots of a row are occupied, one boolean property per slot; the drops
 * themselves are not saved.
 */
#include "pieces/SlotFlags.h"

#include "storage/LProperties.h"

#include <cstdio>

namespace {

std::string FlagName(int c)
{
    // Ten letters, at most eleven characters for a 32-bit int and the terminator need 22 bytes.
    char name[24];
    std::snprintf(name, sizeof name, "DropNumber%d", c);
    return name;
}

} // namespace

void SaveSlotFlags(const std::string &base, const std::vector<Drop *> &slots)
{
    for (size_t c = 0; c < slots.size(); ++c) {
        bool held = slots[c] != nullptr;
        Properties.ExchangeBool(base.c_str(), FlagName(static_cast<int>(c)).c_str(), held, 1, false);
    }
}

bool LoadSlotFlags(const std::string &base, int count, const std::function<void(int)> &place)
{
    for (int c = 0; c < count; ++c) {
        bool held = false;
        if (!Properties.ExchangeBool(base.c_str(), FlagName(c).c_str(), held, 0, false))
            return false;
        if (held)
            place(c);
    }
    return true;
}
