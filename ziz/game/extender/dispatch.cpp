#include "ziz/game/extender/dispatch.hpp"

namespace ziz::game {

// The game library has no command module yet: every name is another's.
script::CommandResult call_function_by_name(Game&, const CommandContext&, std::string_view, bool, FormId,
                                            std::vector<script::ScriptValue>) {
  return script::CommandResult{script::CommandResult::NotMine{}};
}

// No command module registers a name yet, so no opcode has any.
const std::vector<std::string>& global_table_lookup(std::uint16_t) {
  static const std::vector<std::string> none;
  return none;
}

}  // namespace ziz::game
