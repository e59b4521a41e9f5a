#pragma once
// Health taken outside a hit.

#include <cstdint>
#include <optional>

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// Takes `amount` (positive) of the actor's Health as damage; an actor
// whose Health reaches 0 dies by the caster. A dead actor takes none.
void apply_damage_to_actor(Game& game, FormId actor, double amount, std::optional<FormId> caster);

}  // namespace ziz::game
