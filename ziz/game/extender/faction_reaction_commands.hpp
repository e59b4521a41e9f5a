#pragma once
// Table entry 1: GetFactionReaction and ModFactionReaction, over the same
// reactions SetFactionReaction writes.

#include <optional>
#include <span>
#include <string_view>

#include "ziz/game/extender/dispatch.hpp"

namespace ziz::game {

script::CommandResult faction_reaction_commands(Game& game, const DispatchCall& call);

// The module's commands, and its names packed from them.
std::span<const ModuleCommand> faction_reaction_command_list();
extern const CommandNames FACTION_REACTION_NAMES;

}  // namespace ziz::game
