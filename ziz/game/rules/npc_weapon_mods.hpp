#pragma once
// The weapon mods an NPC's equipped weapon is given when the actor is
// created, reset, resurrected or respawned.

#include <cstdint>

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// Rolls the mods of an NPC's equipped weapon once and installs them on its
// stack: the mod bits given (bits 1, 2 and 4 for the weapon's three mod
// slots), 0 when none. The player, creatures, an actor not yet outfitted and
// an actor rolled before answer 0, as does every actor while the game's NPC
// weapon-mod switch is off. The roll depends only on the world's seed, the
// actor, the weapon and the actor's leveled seed, with a chance that grows
// with the actor's level.
std::uint8_t actor_leveled_pick(Game& game, FormId actor);

// Lets the next roll of the actor go ahead.
void clear_mod_roll_block(Game& game, FormId actor);

}  // namespace ziz::game
