#pragma once
// Temporary inventory references: an id 0xFE400000 + n stands for pair n,
// a (container, item) pair, of the game's table while that pair exists.

#include <cstdint>
#include <optional>
#include <utility>

#include "ziz/base/result.hpp"

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// The (container, item) pair the id stands for; none for any other id.
std::optional<std::pair<FormId, FormId>> temp_inventory_pair(const Game& game, FormId id);

// The temporary reference of (container, item) when the container's live
// inventory holds units of the item (the pair is appended when new); none
// when it holds none, is deleted or has no inventory. Fails with
// "temporary inventory references exhausted" when the table is full.
Result<std::optional<FormId>> held_item_ref(Game& game, FormId container, FormId item);

}  // namespace ziz::game
