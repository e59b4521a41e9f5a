#pragma once
// Table entry 42: JIP LN's commands on messages, creatures and their model
// lists, and the destruction stages of destructible forms. Record fields
// go to the record-edit overlay; the disabled messages, creature model
// lists and edited destructible data live in the running game.

#include <optional>
#include <span>
#include <string_view>

#include "ziz/game/extender/dispatch.hpp"

namespace ziz::game {

script::CommandResult nvse_jip6_commands(Game& game, const DispatchCall& call);

// The module's commands, and its names packed from them.
std::span<const ModuleCommand> nvse_jip6_command_list();
extern const CommandNames NVSE_JIP6_NAMES;

}  // namespace ziz::game
