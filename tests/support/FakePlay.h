#pragma once

#include "pieces/PlayContext.h"
#include "pieces/Tips.h"

#include <vector>

class Sparks;

namespace fixtures {

// Stands in for the running game the pieces are handed: it records the tips
// shown and hidden and lends the sparks a test gives it (none by default).
class FakePlay : public PlayContext {
public:
    struct TipCall {
        int id;
        int x;
        int y;
        bool force;
    };

    bool ShowTip(TipId id, int x, int y, bool force) override
    {
        shown.push_back({Index(id), x, y, force});
        return true;
    }

    bool HideTip(TipId id) override
    {
        hidden.push_back(Index(id));
        return true;
    }

    Sparks *GameSparks() override { return sparks; }

    std::vector<TipCall> shown;
    std::vector<int> hidden;
    Sparks *sparks = nullptr;
};

} // namespace fixtures
