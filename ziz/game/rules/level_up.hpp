#pragma once
// The level-up menu's test of a perk's requirements.

#include <cstdint>

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// The perk's requirement conditions for the player: OR-joined runs, all of
// them holding. A perk without a record, without conditions or with none
// listed qualifies.
bool trait_requirements_met(Game& game, FormId perk);

}  // namespace ziz::game
