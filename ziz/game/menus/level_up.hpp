#pragma once
// The level-up menu's test of a perk's requirements.

namespace ziz::snap {
struct PerkData;
}

namespace ziz::game {

struct Game;

// The perk's requirement conditions for the player: OR-joined runs, all of
// them holding; a perk without conditions, or with none listed, qualifies.
bool perk_requirements_met(Game& game, const snap::PerkData& perk);

}  // namespace ziz::game
