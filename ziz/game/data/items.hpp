#pragma once
// Item data of the game data, through the forms cloned at run time.

#include <cstdint>
#include <optional>

#include "ziz/snap/gamedata/items.hpp"

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// The archetype of a base effect that runs a script.
inline constexpr std::int64_t ARCHETYPE_SCRIPT = 1;

// The entry of the game data's item table for the form, or for the form a
// clone was made from, with what the running game set for the form: its
// flags word, and the script of a script effect. None when the game data
// has no entry.
std::optional<snap::ItemData> item_data(const Game& game, FormId form);

// The form a clone was made from (the clone rule of clones.hpp).
FormId instance_source(const Game& game, FormId form);

}  // namespace ziz::game
