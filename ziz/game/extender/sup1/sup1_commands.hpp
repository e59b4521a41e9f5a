#pragma once
// Table entry 33: the SUP plugin's rounding and number words, distances
// and headings between points, the random or closest actor near a point,
// topic and topic-info queries, a Cyrillic test of a text and the player's
// over-encumbrance.

#include <optional>
#include <span>
#include <string_view>

#include "ziz/game/extender/dispatch.hpp"

namespace ziz::game {

script::CommandResult nvse_sup1_commands(Game& game, const DispatchCall& call);

// The module's commands, and its names packed from them.
std::span<const ModuleCommand> nvse_sup1_command_list();
extern const CommandNames NVSE_SUP1_NAMES;

}  // namespace ziz::game
