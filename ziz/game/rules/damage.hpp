#pragma once
// Damage that does not come from a hit, and the tests the hit path shares:
// which actors cannot be hurt, which are essential, whose damage and kills
// count as the player's.

#include <cstdint>
#include <optional>

#include "ziz/game/data/base_flags.hpp"

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// Health damage from an effect over time or a command: the difficulty
// scales it, the essential floor holds it, and a target brought to its
// floor is knocked out or killed (the killer paid its kill experience).
void apply_damage_to_actor(Game& game, FormId target, double damage, std::optional<FormId> attacker);

// After DamageActorValue changed an actor's Health: the actor dies (or, when
// essential, is knocked out) at 0 Health or below, unless a hit on it is
// being applied or it cannot die.
void kill_by_damage(Game& game, FormId actor);

// An invulnerable creature, a ghost (never the player) or a child.
bool is_unkillable(const Game& game, FormId actor);

// The player, a living teammate (unless bNoCompanionKillXP), or with
// bFrenzyGrantsPlayerXP a frenzied actor.
bool is_player_side(Game& game, FormId actor);

// The dead flag of the actor's entry; false without one.
bool actor_is_dead(const Game& game, FormId actor);


}  // namespace ziz::game
