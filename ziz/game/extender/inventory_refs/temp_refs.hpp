#pragma once
// Temporary inventory references: an id 0xFE400000 + n stands for pair n,
// a (container, item) pair, of the game's table while that pair exists.

#include <cstdint>
#include <optional>
#include <utility>

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// The (container, item) pair the id stands for; none for any other id.
std::optional<std::pair<FormId, FormId>> temp_inventory_pair(const Game& game, FormId id);

}  // namespace ziz::game
