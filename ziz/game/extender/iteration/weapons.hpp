#pragma once
// What the iteration modules ask of an actor's weapons.

#include <cstdint>

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// Whether the actor carries a weapon: by its live inventory when the world
// holds one (WEAP stacks adding up to more than 0), else by the starting
// inventory of the base that supplies its inventory, where a leveled item
// list counts as a weapon too.
bool actor_has_weapon(const Game& game, FormId actor);

}  // namespace ziz::game
