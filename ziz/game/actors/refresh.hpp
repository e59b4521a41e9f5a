#pragma once
// Bringing an actor up to date before its values are read and after its
// equipment, perks or spells changed.

#include <cstdint>

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// The live actor's derived state: the world's carry-weight bonus follows
// its Strength and Carry Weight.
void refresh_actor(Game& game, FormId actor);
// The actor's AI records: the abilities its race and base grant join its
// spells, and those are brought in line with its active effects.
void refresh_actor_ai(Game& game, FormId actor);

// The whole refresh, in its order: the derived state, the perk abilities
// when the actor needs them, the player's Pack Rat weights, the abilities
// its race and base grant, the abilities among its spells, the
// enchantments of what it wears. It runs with `guard`
// set; with `guard` already set (a refresh calling back into a reader)
// nothing runs.
void refresh_actor_state(Game& game, FormId actor, bool& guard);
// The whole refresh after an actor's equipment changed, under the game's
// refresh guard: a refresh started from inside one returns at once.
void refresh_actor_equipment(Game& game, FormId actor);

}  // namespace ziz::game
