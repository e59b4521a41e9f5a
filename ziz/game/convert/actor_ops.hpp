#pragma once
// Three operations on actors that several game modules share: presenting a
// placed actor or container when its cell comes in or it respawns, the base
// health of an actor, and applying one change of an actor value.

#include <cstdint>

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// Fixes the reference's level and, for an actor, the base that supplies its
// inventory. `respawn` is 0 when a cell is brought in, 1 on a respawn.
void present_placed_ref(Game& game, FormId ref, std::uint32_t player_level, std::uint8_t respawn);

// The base health from the actor's level and Endurance.
double npc_base_health(Game& game, FormId ref);

// One change of an actor value; a decrease of a SPECIAL value or a skill
// stops at zero. `applied` receives what was applied.
struct ActorValueChange {
  double amount = 0;
  double applied = 0;
  std::uint16_t code = 0;
  std::uint8_t mode = 0;  // set: a permanent change
};
void ref_effect_apply(Game& game, FormId actor, ActorValueChange& change);

}  // namespace ziz::game
