#include "base/Globals.h"

GlobalSettings Globals;

bool IsUsablePlayerName(const std::string &name)
{
    if (name.empty() || name.size() > MaxPlayerNameLength)
        return false;
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7f || c == '/' || c == '\\')
            return false;
    return true;
}
