#pragma once
// Presenting a placed actor or container when its cell comes in or it
// respawns. The base health of an actor is in base_health.hpp, one change of
// an actor value in effect_apply.hpp.

#include <cstdint>
#include <optional>

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// Fixes the reference's level and, for an actor, the base that supplies its
// inventory. `respawn` is 0 when a cell is brought in, 1 on a respawn.
void present_placed_ref(Game& game, FormId ref, std::uint32_t player_level, std::uint8_t respawn);

// Records the base whose items the reference carries: the base its inventory
// template picks, which need not be the base its traits gave it. Nothing is
// kept when it is both the reference's own base and the base it carries
// anyway (its live base, else its placed one's pick), nor when there is none.
void set_inventory_source(Game& game, FormId ref, std::optional<FormId> source);

}  // namespace ziz::game
