#pragma once
// Table entry 25: casino chips and winnings, a quest's script delay, the
// texts, notes, submenus and flags of terminal menu items, and the texture
// paths and traits of effect shaders (EFSH) and media sets (MSET) through
// the record-edit overlay.

#include <optional>
#include <span>
#include <string_view>

#include "ziz/game/extender/dispatch.hpp"

namespace ziz::game {

script::CommandResult nvse_jg3_commands(Game& game, const DispatchCall& call);

// The module's commands, and its names packed from them.
std::span<const ModuleCommand> nvse_jg3_command_list();
extern const CommandNames NVSE_JG3_NAMES;

}  // namespace ziz::game
