#pragma once
// The weapon mods an NPC's equipped weapon is given when the actor is
// created, reset, resurrected or respawned.

#include <cstdint>

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// The mod bits given to the actor's weapon (bits 1, 2 and 4 for its three
// mod slots); 0 when none. The game's NPC weapon-mod switch is off and
// nothing turns it on, so no actor rolls.
std::uint8_t actor_leveled_pick(Game& game, FormId actor);

}  // namespace ziz::game
