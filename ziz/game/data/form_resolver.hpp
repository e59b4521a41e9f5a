#pragma once
// The base form of anything a script can name as a reference.

#include <cstdint>
#include <optional>

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// A temporary inventory reference gives its item; a live, the player's,
// a placed or a deleted created reference its base; a weapon base itself;
// anything else none.
std::optional<FormId> resolve_form_id(const Game& game, FormId id);

}  // namespace ziz::game
