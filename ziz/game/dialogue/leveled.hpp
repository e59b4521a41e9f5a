#pragma once
// The loaded actors' leveled picks made again (and, with it, the current
// contents of a leveled list).

#include <cstdint>
#include <optional>

#include "ziz/game/data/leveled_lists.hpp"

namespace ziz::game {

struct Game;

// The actors of the loaded cells, in id order, get their outfit from
// their resolved base when they have none yet, then roll their weapon
// mods; errors of the world are dropped.
void repick_loaded_actors(Game& game);

}  // namespace ziz::game
