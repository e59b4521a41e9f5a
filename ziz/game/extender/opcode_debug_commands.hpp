#pragma once
// GetCommandOpcode, answered from the opcode catalogue, and
// GetDebugSelection, which never has a selection here.

#include <array>
#include <span>

#include "ziz/game/extender/dispatch.hpp"

namespace ziz::game {

// The module's commands, and its names packed from them.
std::span<const ModuleCommand> opcode_debug_command_list();
extern const CommandNames OPCODE_DEBUG_NAMES;

// The module's commands that carry an opcode in the catalogue.
inline constexpr std::array<CommandOpcode, 1> OPCODE_DEBUG_OPCODES{{{"GetCommandOpcode", 0x162C}}};

script::CommandResult opcode_debug_commands(Game& game, const DispatchCall& call);

}  // namespace ziz::game
