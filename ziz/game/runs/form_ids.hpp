#pragma once
// Ids that the game hands out at run time for what scripts make: lambda
// handles and the like, kept clear of every id already in use.

#include <cstdint>
#include <optional>

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// The first id in [from, to) that names no record of the game data and none
// of the game's lambdas or scripts compiled at run time.
std::optional<FormId> free_form_id(const Game& game, FormId from, FormId to);

}  // namespace ziz::game
