#pragma once
// GetCommandOpcode, answered from the opcode catalogue, and
// GetDebugSelection, which never has a selection here.

#include <array>

#include "ziz/game/extender/dispatch.hpp"

namespace ziz::game {

inline constexpr CommandNames OPCODE_DEBUG_NAMES{"\x10" "getcommandopcode" "\x11" "getdebugselection"};
static_assert(OPCODE_DEBUG_NAMES.well_formed());

// The module's commands that carry an opcode in the catalogue.
inline constexpr std::array<CommandOpcode, 1> OPCODE_DEBUG_OPCODES{{{"GetCommandOpcode", 0x162C}}};

script::CommandResult opcode_debug_commands(Game& game, const CommandContext& context, std::string_view name,
                                            bool explicit_receiver, FormId explicit_ref,
                                            std::optional<FormId> receiver,
                                            std::span<const script::ScriptValue> args);

}  // namespace ziz::game
