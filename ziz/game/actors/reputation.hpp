#pragma once
// The script functions over the player's standing with the game's
// reputations (REPU records); the scores themselves, and what crimes do to
// them, are the AI's reputations (ai/reputations.hpp).

#include <cstdint>
#include <map>
#include <string_view>
#include <vector>

#include "ziz/game/ai/reputations.hpp"
#include "ziz/game/functions/registry.hpp"
#include "ziz/game/state/saved_player.hpp"

namespace ziz::game {

struct Game;
using FormId = std::uint32_t;

// The first argument as a reputation: a form in the reputation maxima, or
// typed "REPU".
Result<FormId> arg_reputation(const Game& game, CallArgs args);
// The second argument as an axis; any other value stops the running script.
Result<std::uint8_t> arg_reputation_axis(Game& game, CallArgs args);

// The commands that run without a calling reference.
bool is_referenceless_command(std::string_view name);

// RemoveReputationExact reputation, axis, amount: the command call's own.
CallResult remove_reputation_exact(Game& game, CallArgs args);

FunctionFamily reputation_functions();

}  // namespace ziz::game
