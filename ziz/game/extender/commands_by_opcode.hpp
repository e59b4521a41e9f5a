#pragma once
// The extender's commands as the built-in functions reach them by opcode:
// the opcode catalogue's share of them, and a call of an opcode that no
// function of the game's own answers.

#include <optional>
#include <span>

#include "ziz/game/functions/registry_services.hpp"

namespace ziz::game {

// The commands of every module that carry an opcode, in the order of the
// module table.
std::span<const CommandOpcode> module_command_opcodes();

// Runs the extender commands that share the call's opcode, by name, until
// one takes it (see OpcodeCall).
OpcodeCall call_by_opcode_names(Game& game, const ScriptCall& call, std::optional<FormId> receiver,
                                CallArgs arguments);

}  // namespace ziz::game
