#include "ziz/game/extender/commands_by_opcode.hpp"

#include <vector>

#include "ziz/game/extender/dispatch.hpp"

namespace ziz::game {

std::span<const CommandOpcode> module_command_opcodes() {
  static const std::vector<CommandOpcode> table = [] {
    std::vector<CommandOpcode> t;
    for (const ModuleNames& m : registered_module_names()) t.insert(t.end(), m.opcodes.begin(), m.opcodes.end());
    return t;
  }();
  return table;
}

}  // namespace ziz::game
