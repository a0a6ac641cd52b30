#pragma once

// What a bonus does to the running game when it reaches the sky. The game
// implements these; each bonus row (pieces/BonusTable.h) names the effect
// that calls them.
class BonusEffects {
public:
    virtual ~BonusEffects() = default;

    // Lightning strikes the field's column under x.
    virtual void StrikeColumnUnder(int x) = 0;
    // The cloud adds the level's bonus drops.
    virtual void AddBonusDrops() = 0;
    // Horizontal lightning: the land absorbs the field's bottom row.
    virtual void HorizontalLightning() = 0;
};
