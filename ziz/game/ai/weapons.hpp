#pragma once
// What the iteration modules ask of an actor's weapons.

#include <cstdint>
#include <optional>

#include "ziz/sim/inventory.hpp"

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// Whether the actor carries a weapon: by its live inventory when the world
// holds one (WEAP stacks adding up to more than 0), else by the starting
// inventory of the base that supplies its inventory, where a leveled item
// list counts as a weapon too.
bool actor_has_weapon(const Game& game, FormId actor);

// The attributes of the item's first equipped stack that holds any units.
std::optional<sim::ItemExtra> equipped_stack(const sim::Inventory& inventory, FormId item);

}  // namespace ziz::game
