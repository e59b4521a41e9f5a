#pragma once
// The extender's commands as the built-in functions reach them by opcode:
// the opcode catalogue's share of them.

#include <span>

#include "ziz/game/functions/registry_services.hpp"

namespace ziz::game {

// The commands of every module that carry an opcode, in the order of the
// module table.
std::span<const CommandOpcode> module_command_opcodes();

}  // namespace ziz::game
